/*
 * Builds unit shapes as plain triangle lists, three corners per triangle, for a sphere,
 * hemisphere, tube and cylinder. Each getter fills its own static array on the first call and
 * returns the same pointer afterwards, so callers share the corners and must not free them.
 * Triangles wind counter-clockwise seen from outside.
 */
#include "eengine/emodels/eunitshapes.h"

#include <initializer_list>

#include "mmath/mscalar.h"

namespace {

// These fix the triangle counts, and the header's constants must leave room: the sphere makes 10 *
// (1 + 8 * 2 + 1) = 180, the hemisphere 16 * (1 + 3 * 2) = 112.
constexpr int SPHERE_SLICES = 10, SPHERE_STACKS = 10;
constexpr int ROUND_SLICES = 16, HEMISPHERE_STACKS = 4;

// The point of the unit sphere at polar angle theta and azimuth phi (degrees).
mVector3 OnSphere(float theta, float phi) {
    return mVector3(mSin(theta) * mCos(phi), mSin(theta) * mSin(phi), mCos(theta));
}

// Stacks from the pole down to the polar angle, as triangles: a fan at the pole, quads between, and
// a fan at the far pole when the stacks reach it.
int BuildCap(mVector3* out, int slices, int stacks, float lastTheta) {
    int n = 0;
    // Only a cap reaching 180 degrees ends in a point; the hemisphere's last stack stays made of
    // quads.
    const bool closed = lastTheta >= 180.0f;
    for (int i = 0; i < stacks; ++i) {
        const float t0 = lastTheta * float(i) / float(stacks), t1 = lastTheta * float(i + 1) / float(stacks);
        for (int j = 0; j < slices; ++j) {
            const float p0 = 360.0f * float(j) / float(slices), p1 = 360.0f * float(j + 1) / float(slices);
            const mVector3 a = OnSphere(t0, p0), b = OnSphere(t1, p0), c = OnSphere(t1, p1),
                           d = OnSphere(t0, p1);
            if (i > 0 && !(closed && i == stacks - 1)) {
                out[n++] = a, out[n++] = b, out[n++] = c;
                out[n++] = a, out[n++] = c, out[n++] = d;
            } else if (i == 0) {
                // At the pole a and d coincide, so the second triangle of the quad would be empty.
                out[n++] = a, out[n++] = b, out[n++] = c;
            } else {
                // At the far pole b and c coincide, which leaves a, b and d.
                out[n++] = a, out[n++] = b, out[n++] = d;
            }
        }
    }
    return n / 3;
}

mVector3 OnRing(int j, float z) {
    // j may equal ROUND_SLICES, which gives 360 degrees and closes the ring.
    const float phi = 360.0f * float(j) / float(ROUND_SLICES);
    return mVector3(mCos(phi), mSin(phi), z);
}

int BuildTube(mVector3* out) {
    int n = 0;
    for (int j = 0; j < ROUND_SLICES; ++j) {
        const mVector3 a = OnRing(j, -1.0f), b = OnRing(j + 1, -1.0f), c = OnRing(j + 1, 1.0f),
                       d = OnRing(j, 1.0f);
        out[n++] = a, out[n++] = b, out[n++] = c;
        out[n++] = a, out[n++] = c, out[n++] = d;
    }
    return n / 3;
}

int BuildDiscs(mVector3* out) {
    int n = 0;
    for (const float z : {-1.0f, 1.0f}) {
        for (int j = 0; j < ROUND_SLICES; ++j) {
            out[n++] = mVector3(0.0f, 0.0f, z);
            // The lower disc swaps its ring corners so that it faces down.
            out[n++] = OnRing(z > 0.0f ? j : j + 1, z);
            out[n++] = OnRing(z > 0.0f ? j + 1 : j, z);
        }
    }
    return n / 3;
}

}  // namespace

const mVector3* eUnitShapes::GetSphere() {
    static mVector3 s_corners[SPHERE_TRIANGLES * 3];
    // Initialising the static runs the builder just once; its count is not needed.
    static const int s_built = BuildCap(s_corners, SPHERE_SLICES, SPHERE_STACKS, 180.0f);
    (void)s_built;
    return s_corners;
}

const mVector3* eUnitShapes::GetHemisphere() {
    static mVector3 s_corners[HEMISPHERE_TRIANGLES * 3];
    static const int s_built = BuildCap(s_corners, ROUND_SLICES, HEMISPHERE_STACKS, 90.0f);
    (void)s_built;
    return s_corners;
}

const mVector3* eUnitShapes::GetTube() {
    static mVector3 s_corners[TUBE_TRIANGLES * 3];
    static const int s_built = BuildTube(s_corners);
    (void)s_built;
    return s_corners;
}

const mVector3* eUnitShapes::GetCylinder() {
    static mVector3 s_corners[CYLINDER_TRIANGLES * 3];
    // The discs go after the tube's 32 triangles, that is from corner 96 on, so the two builders
    // write separate ranges.
    static const int s_built = BuildTube(s_corners) + BuildDiscs(s_corners + TUBE_TRIANGLES * 3);
    (void)s_built;
    return s_corners;
}
