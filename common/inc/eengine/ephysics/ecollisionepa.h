#pragma once
// Penetration of two overlapping convex shapes: GJK's enclosing tetrahedron grows into a polytope
// that approaches the boundary of A - B near the origin, until the nearest boundary face is found.
// Its normal is the direction (unit, from A toward B: moving A by -direction * depth separates the
// shapes) and its distance the depth. One polytope serves the whole program, emptied per call: the
// routine is not re-entrant and runs on the physics thread only.

class eShape;
class mMatrix4;
class mVector3;

// simplex: GJK's four points. At most min(maxIterations, 100) expansions, their number in
// iterations. When the expansions run out, the queue empties or a table (200 vertices, edges or
// faces, 64 silhouette edges or flood entries) is spent, the answer is the nearest support point
// found: its direction and length, an upper bound on the depth.
void CollisionEPA(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                  const mVector3* simplex, mVector3& direction, float& depth, int maxIterations,
                  int& iterations);
