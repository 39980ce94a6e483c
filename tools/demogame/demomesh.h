#pragma once
// The demo's room geometry as the static mesh chunk takes it: quads (tessellated so that baked light
// varies across them) and boxes, one triangle list per material slot, and the vertex colours the
// static lights give each vertex. Front faces wind counter-clockwise as seen from the side they
// face (the device culls the clockwise ones).

#include <cstdint>
#include <vector>

#include "emeshchunkbuilder.h"
#include "mmath/mbox.h"
#include "mmath/mvector3.h"

class eStaticLight;

class cDemoMesh {
public:
    // Slots are the material indices of the mesh's material set.
    explicit cDemoMesh(int slots);

    // A rectangle from corner along right and up (its front faces right x up), cut into cells of
    // at most cell units; the texture repeats every tile units.
    void AddQuad(int slot, const mVector3& corner, const mVector3& right, const mVector3& up, float tile,
                 float cell = 1.0f);
    // A box's faces turned out (solid) or in (a room's inside, without the faces whose bit of
    // skipFaces is set: 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z).
    void AddBox(int slot, const mBox& box, bool inward, float tile, uint32_t skipFaces = 0,
                float cell = 1.0f);

    // The chunk of the lists that hold triangles (empty slots are dropped, their material kept).
    eMeshChunkBuilder::Static Chunk() const;
    // One box per list of the chunk.
    std::vector<mBox> Boxes() const;
    // Radius about the origin of every vertex.
    float Radius() const;
    // One packed colour (0xAARRGGBB) per vertex of the chunk, in its order: ambient plus what each
    // light delivers through its own samples, clamped to 1.
    std::vector<uint32_t> Bake(const std::vector<const eStaticLight*>& lights, const mVector3& ambient) const;

private:
    std::vector<eMeshChunkBuilder::StaticList> m_lists;
};
