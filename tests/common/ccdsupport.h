#pragma once
// Test and benchmark helper: a shape at a pose handed to libccd, which asks for its support points
// through a callback, so that libccd's algorithms run on exactly our shapes.

#include <ccd/ccd.h>

#include "eengine/ephysics/eshape.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

struct CcdObject {
    const eShape* shape;
    const mMatrix4* transform;
};

inline void CcdSupport(const void* object, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    const CcdObject* o = static_cast<const CcdObject*>(object);
    mVector3 d(float(dir->v[0]), float(dir->v[1]), float(dir->v[2])), p;
    d.Normalize();
    o->shape->GetSupportPoint(d, *o->transform, p);
    out->v[0] = p.x, out->v[1] = p.y, out->v[2] = p.z;
}

inline ccd_t MakeCcd() {
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = CcdSupport;
    ccd.support2 = CcdSupport;
    ccd.max_iterations = 100;
    return ccd;
}
