/*
 * Provides a family of collision entry points, one for each listed pairing of shape kinds, which
 * ignore their shapes and matrices and report no contact. They come in two signatures: the mesh
 * and heightmap pairings take an extra uint32_t between the second shape and the first matrix, the
 * others do not. The routines call nothing and share no state, so they can be called in any order.
 */
#include "eengine/ecollisionpairs.h"

// TODO(narrow phase): every routine answers false without touching the result.

bool Collision_ShapeShape(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&, eCollisionResult&) {
    // The result object keeps the caller's earlier contents, so code that reuses one object across
    // several tests must go by the return value and not by what it finds inside.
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
// The extra uint32_t shifts both matrices one place to the right. This form therefore needs a
// different function pointer type from Collision_ShapeShape, and one table of plain pointers
// cannot hold both.
bool Collision_ShapeMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                         eCollisionResult&) {
    return false;
}
bool Collision_ShapeHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                              eCollisionResult&) {
    return false;
}
// Both shapes arrive as plain eShape, so a call with them reversed still compiles. The name is the
// guide to the order: here the box comes first, while the other sphere pairings, such as
// Collision_SphereCapsule, put the sphere first.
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
// Has the same parameter list as Collision_ShapeMesh, so the two can stand in for each other
// behind one function pointer, which Collision_SphereSphere cannot.
bool Collision_SphereMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                          eCollisionResult&) {
    return false;
}
bool Collision_SphereHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                               eCollisionResult&) {
    return false;
}
bool Collision_BoxBox(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&, eCollisionResult&) {
    return false;
}
bool Collision_BoxMultiSphere(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                              eCollisionResult&) {
    return false;
}
bool Collision_BoxCapsule(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&, eCollisionResult&) {
    return false;
}
bool Collision_BoxConvex(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&, eCollisionResult&) {
    return false;
}
bool Collision_BoxCompound(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                           eCollisionResult&) {
    return false;
}
// For two shapes of one kind the name gives no hint which is first, so callers have to keep one
// order themselves if they compare results between calls.
bool Collision_MultiSphereMultiSphere(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                                      eCollisionResult&) {
    return false;
}
bool Collision_MultiSphereCapsule(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                                  eCollisionResult&) {
    return false;
}
bool Collision_MultiSphereConvex(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                                 eCollisionResult&) {
    return false;
}
bool Collision_MultiSphereCompound(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                                   eCollisionResult&) {
    return false;
}
bool Collision_CapsuleCapsule(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                              eCollisionResult&) {
    return false;
}
bool Collision_CapsuleConvex(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                             eCollisionResult&) {
    return false;
}
bool Collision_CapsuleCompound(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                               eCollisionResult&) {
    return false;
}
bool Collision_ConvexConvex(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                            eCollisionResult&) {
    return false;
}
bool Collision_ConvexCompound(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                              eCollisionResult&) {
    return false;
}
// The last of the five-parameter routines; those below it all carry the extra uint32_t.
bool Collision_CompoundCompound(const eShape&, const eShape&, const mMatrix4&, const mMatrix4&,
                                eCollisionResult&) {
    return false;
}
bool Collision_BoxMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                       eCollisionResult&) {
    return false;
}
bool Collision_BoxHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                            eCollisionResult&) {
    return false;
}
bool Collision_MultiSphereMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                               eCollisionResult&) {
    return false;
}
bool Collision_MultiSphereHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                                    eCollisionResult&) {
    return false;
}
bool Collision_CapsuleMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                           eCollisionResult&) {
    return false;
}
bool Collision_CapsuleHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                                eCollisionResult&) {
    return false;
}
bool Collision_ConvexMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                          eCollisionResult&) {
    return false;
}
// The name says ConvexHull where Collision_ConvexMesh says Convex, so code that pastes routine
// names together from shape kinds needs an exception for this one.
bool Collision_ConvexHullHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                                   eCollisionResult&) {
    return false;
}
bool Collision_CompoundMesh(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                            eCollisionResult&) {
    return false;
}
bool Collision_CompoundHeightmap(const eShape&, const eShape&, uint32_t, const mMatrix4&, const mMatrix4&,
                                 eCollisionResult&) {
    return false;
}
