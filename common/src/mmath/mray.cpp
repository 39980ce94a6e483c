/*
 * Builds rays with a unit direction and separate length, and takes them into a matrix's space,
 * keeping the length unchanged.
 */
#include "mmath/mray.h"

#include "mmath/mmatrix4.h"

mRay::mRay(const mVector3& a, const mVector3& b) : m_origin(a) {
    m_direction.Sub(b, a);
    m_fLength = m_direction.Normalize();
}

void mRay::InverseTransform(const mRay& ray, const mMatrix4& m) {
    m_origin.InverseTransform(ray.m_origin, m);
    m_direction.InverseRotate(ray.m_direction, m);
    m_fLength = ray.m_fLength;
}
