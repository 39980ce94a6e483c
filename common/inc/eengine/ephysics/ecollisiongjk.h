#pragma once
// Overlap of two convex shapes from their support points alone: a simplex of points of the
// Minkowski difference A - B grows toward the origin. On overlap the final tetrahedron (four
// points) encloses the origin and seeds CollisionEPA; otherwise the last search direction points
// from A toward B across a plane that separates them.

class eShape;
class mMatrix4;
class mVector3;

// The point of A - B furthest along d (A's support point for the unit d minus B's for -d).
void CollisionMinkowskiSupport(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                               const mVector3& d, mVector3& out);

// True when the shapes overlap. simplex (4 points) and direction may be null; the direction is
// cleared first and, when a support point fails to pass the origin, holds the separating search
// direction. count is the simplex size (4 on overlap), iterations the last iteration started. At
// most min(maxIterations, 100) iterations; running out reports "GJK used too many iterations
// [%i]!" with the maximum and answers false.
bool CollisionGJK(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb, int maxIterations,
                  mVector3* simplex, mVector3* direction, int& count, int& iterations);
