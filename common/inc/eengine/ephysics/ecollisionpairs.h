/*
 * Declares the narrow-phase routines as free functions, chosen by the kinds of the two shapes. The
 * caller passes both shapes, their transforms in the same order and a result to fill; the bool is
 * the verdict, while contacts or a separating axis travel in the result. A mixed pair is declared
 * in one order of kinds, so a caller holding it the other way round exchanges shapes and
 * transforms together and then turns the normals back. Both shapes are plain eShape references, so
 * the compiler cannot catch a mix-up.
 */
#pragma once
// The pair routines that the shapes' typed collide operations call. Each fills the result with
// normals from its first shape to its second (Collision_ShapeShape: from its second to its first)
// and answers whether the shapes touch. A mesh or heightmap routine also takes the sub-index of
// the chunk or cell that the broadphase pair stands for. Shapes are passed as their base; the name
// says the kinds.

#include <cstdint>

// AddContact appends and the class has no method that empties it, so give each call a newly
// constructed result. Its constructor leaves the axis unset; after a false answer ask
// GetSeparatingAxis, which tells whether there is one.
class eCollisionResult;
class eShape;
class mMatrix4;

// A generic shape (cylinder or triangle) against any kind.
bool Collision_ShapeShape(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                          eCollisionResult& result);
// Normals run from a to b here, so a caller that flips the result of Collision_ShapeShape must not
// flip this one.
bool Collision_ShapeMultiSphere(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                                eCollisionResult& result);
bool Collision_ShapeCompound(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                             eCollisionResult& result);
// One call covers one triangle group. A body over groups 4, 5 and 6 has three pairs, hence three
// calls and three results, each with its own 64 contact slots.
bool Collision_ShapeMesh(const eShape& a, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                         const mMatrix4& tb, eCollisionResult& result);
bool Collision_ShapeHeightmap(const eShape& a, const eShape& heightmap, uint32_t subIndex, const mMatrix4& ta,
                              const mMatrix4& tb, eCollisionResult& result);

// The sphere's pairs.
bool Collision_BoxSphere(const eShape& box, const eShape& sphere, const mMatrix4& ta, const mMatrix4& tb,
                         eCollisionResult& result);
bool Collision_SphereSphere(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                            eCollisionResult& result);
// The sphere comes first from here on, whereas Collision_BoxSphere takes it second; ta is the
// sphere's transform here.
bool Collision_SphereMultiSphere(const eShape& sphere, const eShape& multiSphere, const mMatrix4& ta,
                                 const mMatrix4& tb, eCollisionResult& result);
bool Collision_SphereCapsule(const eShape& sphere, const eShape& capsule, const mMatrix4& ta,
                             const mMatrix4& tb, eCollisionResult& result);
bool Collision_SphereConvex(const eShape& sphere, const eShape& hull, const mMatrix4& ta, const mMatrix4& tb,
                            eCollisionResult& result);
// Without a sub-index the call stands for the whole compound, so the contacts of its children
// share the 64 slots: nine children giving eight contacts each make 72, and the last eight are
// dropped.
bool Collision_SphereCompound(const eShape& sphere, const eShape& compound, const mMatrix4& ta,
                              const mMatrix4& tb, eCollisionResult& result);
// A false answer speaks for this chunk alone; the sphere may still touch a neighbouring one, which
// is why each pair keeps its own separating axis.
bool Collision_SphereMesh(const eShape& sphere, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                          const mMatrix4& tb, eCollisionResult& result);
bool Collision_SphereHeightmap(const eShape& sphere, const eShape& heightmap, uint32_t subIndex,
                               const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result);

// The pairs of the box, multisphere, capsule, hull and compound.
bool Collision_BoxBox(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                      eCollisionResult& result);
bool Collision_BoxMultiSphere(const eShape& box, const eShape& multiSphere, const mMatrix4& ta,
                              const mMatrix4& tb, eCollisionResult& result);
// For a pair held as capsule then box, a normal of (0, 1, 0) from box to capsule has to become (0,
// -1, 0). eCollisionResult::Reverse does that but leaves the points and keys in box-first order.
bool Collision_BoxCapsule(const eShape& box, const eShape& capsule, const mMatrix4& ta, const mMatrix4& tb,
                          eCollisionResult& result);
bool Collision_BoxConvex(const eShape& box, const eShape& hull, const mMatrix4& ta, const mMatrix4& tb,
                         eCollisionResult& result);
bool Collision_BoxCompound(const eShape& box, const eShape& compound, const mMatrix4& ta, const mMatrix4& tb,
                           eCollisionResult& result);
bool Collision_MultiSphereMultiSphere(const eShape& a, const eShape& b, const mMatrix4& ta,
                                      const mMatrix4& tb, eCollisionResult& result);
bool Collision_MultiSphereCapsule(const eShape& multiSphere, const eShape& capsule, const mMatrix4& ta,
                                  const mMatrix4& tb, eCollisionResult& result);
bool Collision_MultiSphereConvex(const eShape& multiSphere, const eShape& hull, const mMatrix4& ta,
                                 const mMatrix4& tb, eCollisionResult& result);
bool Collision_MultiSphereCompound(const eShape& multiSphere, const eShape& compound, const mMatrix4& ta,
                                   const mMatrix4& tb, eCollisionResult& result);
bool Collision_CapsuleCapsule(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                              eCollisionResult& result);
bool Collision_CapsuleConvex(const eShape& capsule, const eShape& hull, const mMatrix4& ta,
                             const mMatrix4& tb, eCollisionResult& result);
bool Collision_CapsuleCompound(const eShape& capsule, const eShape& compound, const mMatrix4& ta,
                               const mMatrix4& tb, eCollisionResult& result);
// Either order is valid for equal kinds, but it must stay the same between steps: features 1 and 2
// make the key 0x00020001, swapped 0x00010002, and the cached impulse is no longer found by key.
bool Collision_ConvexConvex(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                            eCollisionResult& result);
bool Collision_ConvexCompound(const eShape& hull, const eShape& compound, const mMatrix4& ta,
                              const mMatrix4& tb, eCollisionResult& result);
// Both sides have children, and the key's sub-shape word has a byte for each: child 3 of a against
// child 5 of b is 0x0503.
bool Collision_CompoundCompound(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                                eCollisionResult& result);
bool Collision_BoxMesh(const eShape& box, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                       const mMatrix4& tb, eCollisionResult& result);
bool Collision_BoxHeightmap(const eShape& box, const eShape& heightmap, uint32_t subIndex, const mMatrix4& ta,
                            const mMatrix4& tb, eCollisionResult& result);
bool Collision_MultiSphereMesh(const eShape& multiSphere, const eShape& mesh, uint32_t subIndex,
                               const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result);
bool Collision_MultiSphereHeightmap(const eShape& multiSphere, const eShape& heightmap, uint32_t subIndex,
                                    const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result);
bool Collision_CapsuleMesh(const eShape& capsule, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                           const mMatrix4& tb, eCollisionResult& result);
bool Collision_CapsuleHeightmap(const eShape& capsule, const eShape& heightmap, uint32_t subIndex,
                                const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result);
bool Collision_ConvexMesh(const eShape& hull, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                          const mMatrix4& tb, eCollisionResult& result);
bool Collision_ConvexHullHeightmap(const eShape& hull, const eShape& heightmap, uint32_t subIndex,
                                   const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result);
bool Collision_CompoundMesh(const eShape& compound, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                            const mMatrix4& tb, eCollisionResult& result);
// The key has no field of its own for subIndex. Equal keys from two cells do not clash because
// each pair, distinct by sub-index, keeps its own constraint list.
bool Collision_CompoundHeightmap(const eShape& compound, const eShape& heightmap, uint32_t subIndex,
                                 const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result);
