#pragma once
// The volume integrals of a closed, outward-wound polyhedron (the divergence-theorem form over its
// triangles), giving its volume, centroid and the inertia diagonal about the frame's origin; and
// the clip of an indexed polyhedron by a fluid plane, which feeds the integrals with the part below.

#include <cstdint>

#include "mmath/mvector3.h"

class eSubmergedSurface;
class mPlane;

class eMassProperties {
public:
    // Everything zero.
    eMassProperties() { Clear(); }

    void Clear();
    // One triangle of the closed surface, wound counter-clockwise seen from outside.
    void AddTriangle(const mVector3& a, const mVector3& b, const mVector3& c);
    // The fan (0, i + 1, i + 2) of count points.
    void AddFan(const mVector3* points, int count);
    // The fan (idx 0, idx i + 1, idx i + 2) of count indices into the vertices.
    void AddIndexedFan(const mVector3* vertices, const uint8_t* indices, int count);
    // Scales the integrals and derives the properties for the mass; a volume of 0 gives a centroid
    // and inertia of 0.
    void Finish(float mass);

    float GetVolume() const { return m_fVolume; }
    const mVector3& GetCentroid() const { return m_centroid; }
    // The inertia diagonal about the frame's origin (not the centroid), without products.
    const mVector3& GetInertia() const { return m_inertia; }

private:
    float m_integrals[7];  // 1, x, y, z, x^2, y^2, z^2
    mVector3 m_centroid;
    mVector3 m_inertia;
    float m_fVolume;
};

// The most vertices, polygon points and waterline edges the clip handles.
constexpr int eCLIP_MAX_POINTS = 256;

// Clips the polyhedron (faces as index runs following each other, wound counter-clockwise from
// outside) by the plane, keeping n . x - d <= 0, and finishes the part below into the mass
// properties with mass 1. Each clipped face goes to the surface, when given; the waterline cap
// closes the volume but is not wetted. False beyond eCLIP_MAX_POINTS vertices, points or edges,
// or when a face names a vertex past the vertices; the properties are then left unfinished.
bool ClipPolyhedronByPlane(const mPlane& plane, const mVector3* vertices, int vertexCount,
                           const uint8_t* indices, const uint8_t* faceSizes, int faceCount,
                           eMassProperties& properties, eSubmergedSurface* surface);
