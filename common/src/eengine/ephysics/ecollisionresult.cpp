/*
 * Stores the outcome of one collision test: a list of contacts, and an axis that counts only while
 * bSeparated is set. The editing methods rewrite the first nContacts entries in place, so they
 * must run after the contacts have been added.
 */
#include "eengine/ephysics/ecollisionresult.h"

#include "ccore/cassert.h"
#include "mmath/mmatrix4.h"

void eCollisionResult::ReportTooMany() {
    cREPORT("Object Object Collision resulted in too many contacts, please reduce collision complexity");
}

const eCollisionContact& eCollisionResult::GetContact(int index) const {
    static const eCollisionContact s_none = {mVector3::Zero(), mVector3::Zero(), mVector3::Zero(), 0.0f, {}};
    cASSERT((index >= 0) && (index < nContacts));
    // Repeats the asserted range, so an index that gets past the assertion yields the shared zero
    // contact instead of a read outside the array.
    if (index < 0 || index >= nContacts) return s_none;
    return contacts[index];
}

void eCollisionResult::SetSeparated(const mVector3& axis) {
    bSeparated = true;
    vSeparatingAxis = axis;
    vSeparatingAxis.Normalize();
}

bool eCollisionResult::GetSeparatingAxis(mVector3& out) const {
    if (!bSeparated) return false;
    out = vSeparatingAxis;
    return true;
}

void eCollisionResult::SetSubShapes(uint8_t a, uint8_t b) {
    // A goes in the low byte and B in the high byte: a = 3 and b = 2 give 0x0203.
    const uint16_t word = static_cast<uint16_t>(a | (b << 8));
    for (int i = 0; i < nContacts; ++i) contacts[i].key.SetSubShapes(word);
}

void eCollisionResult::SetSubShapeA(uint8_t a) {
    for (int i = 0; i < nContacts; ++i) {
        eCollisionFeatureKey& key = contacts[i].key;
        // Masking with 0xFF00 keeps B's byte: 0x0203 with a = 5 becomes 0x0205.
        key.SetSubShapes(static_cast<uint16_t>((key.GetSubShapes() & 0xFF00) | a));
    }
}

void eCollisionResult::Reverse() {
    for (int i = 0; i < nContacts; ++i) contacts[i].vNormal.NegateSelf();
}

void eCollisionResult::Transform(const mMatrix4& matrix) {
    if (bSeparated) {
        const mVector3 axis = vSeparatingAxis;
        vSeparatingAxis.Rotate(axis, matrix);
    }
    for (int i = 0; i < nContacts; ++i) {
        eCollisionContact& c = contacts[i];
        const mVector3 normal = c.vNormal, a = c.vPointA, b = c.vPointB;
        // The normal is a direction, so it is only rotated, while the two points also take the
        // translation.
        c.vNormal.Rotate(normal, matrix);
        c.vPointA.Transform(a, matrix);
        c.vPointB.Transform(b, matrix);
    }
}
