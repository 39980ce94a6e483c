#include "eengine/ecollisionpairs.h"

// TODO(narrow phase): every routine answers false without touching the result.

bool Collision_ShapeShape(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&, eCollisionResult&) {
    return false;
}
bool Collision_ShapeMultiSphere(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                                eCollisionResult&) {
    return false;
}
bool Collision_ShapeCompound(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                             eCollisionResult&) {
    return false;
}
bool Collision_ShapeMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                         eCollisionResult&) {
    return false;
}
bool Collision_ShapeHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                              eCollisionResult&) {
    return false;
}
bool Collision_BoxSphere(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&, eCollisionResult&) {
    return false;
}
bool Collision_SphereSphere(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                            eCollisionResult&) {
    return false;
}
bool Collision_SphereMultiSphere(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                                 eCollisionResult&) {
    return false;
}
bool Collision_SphereCapsule(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                             eCollisionResult&) {
    return false;
}
bool Collision_SphereConvex(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                            eCollisionResult&) {
    return false;
}
bool Collision_SphereCompound(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                              eCollisionResult&) {
    return false;
}
bool Collision_SphereMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                          eCollisionResult&) {
    return false;
}
bool Collision_SphereHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                               eCollisionResult&) {
    return false;
}
