// Seeds of the mesh platform target: a kind byte (bits 0-1: static mesh chunk, dynamic mesh chunk,
// static model colours, dynamic model colours; bit 7 the fixed-function path) and the chunk.
#include <vector>

#include "emeshchunkbuilder.h"
#include "fuzzseeds.h"

namespace {

// The chunk's file without its 8-byte header.
template <class F>
cSeedBytes Chunk(F&& write) {
    const cSeedBytes file = WrittenFile(write);
    // A file of 8 bytes or fewer gives an empty chunk, which also keeps begin() + 8 from passing
    // the end.
    return file.size() > 8 ? cSeedBytes(file.begin() + 8, file.end()) : cSeedBytes();
}

// Bit 0 of i steps along the first coordinate and bit 1 along the third. With x = 2, vertex 3 lies
// at (3, 0, 1) and ends with the pair 1, 1.
eMeshChunkBuilder::StaticList Quad(float x, uint16_t material) {
    eMeshChunkBuilder::StaticList list;
    for (int i = 0; i < 4; ++i)
        list.verts.push_back(
            {x + float(i & 1), 0.0f, float(i >> 1), 0.0f, -1.0f, 0.0f, float(i & 1), float(i >> 1)});
    // The two triangles share the edge between vertices 1 and 2 and run along it in opposite
    // directions, so both face the same way.
    list.indices = {0, 2, 1, 1, 2, 3};
    list.nMaterial = material;
    return list;
}

eMeshChunkBuilder::Dynamic Skinned() {
    eMeshChunkBuilder::Dynamic chunk;
    eMeshChunkBuilder::SkinList list;
    // Three vertices are made for each bone count from 1 to 4, twelve in all. The weights are
    // equal and add up to 1, such as four times 0.25.
    for (int bones = 1; bones <= 4; ++bones)
        for (int i = 0; i < 3; ++i) {
            eMeshChunkBuilder::SkinVertex v;
            v.position = mVector3(float(i), float(bones) * 0.5f, 0.25f);
            v.nBones = bones;
            for (int k = 0; k < bones; ++k) {
                // The remainder keeps bone numbers in 0 to 3, and a vertex never names a bone
                // twice: i = 2 with four bones gives 2, 3, 0, 1.
                v.bones[k] = uint8_t((i + k) % 4);
                v.weights[k] = 1.0f / float(bones);
            }
            list.verts.push_back(v);
        }
    // i takes 0, 3, 6 and 9, the last triangle being 9, 10, 11. Each triangle therefore joins
    // vertices with the same bone count. The 12 must follow the number of vertices made above.
    for (uint16_t i = 0; i + 2 < 12; i += 3)
        list.indices.insert(list.indices.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
    chunk.buckets[0].skinned.push_back(list);
    eMeshChunkBuilder::MorphTarget target;
    target.deltas = {{0, {10, 20, 30}}, {4, {-5, 0, 5}}};
    chunk.buckets[0].morphs.push_back(target);
    eMeshChunkBuilder::RigidList rigid;
    rigid.verts = Quad(0, 0).verts;
    rigid.indices = Quad(0, 0).indices;
    rigid.nNode = 2;
    chunk.buckets[1].rigid.push_back(rigid);
    return chunk;
}

}  // namespace

FUZZ_SEEDS(eengine_meshplatform) {
    eMeshChunkBuilder::Static lists;
    lists.lists = {Quad(0, 0), Quad(2, 1)};
    eMeshChunkBuilder::Static strips = lists;
    strips.bStrips = true;
    // As a strip, 0, 1, 2, 3 covers the same two triangles as the six list indices. The change is
    // made on a copy, so lists keeps its own indices for the plain seeds.
    for (auto& list : strips.lists) list.indices = {0, 1, 2, 3};
    const cSeedBytes staticChunk = Chunk([&](cFile& f) { eMeshChunkBuilder::WriteStatic(f, lists); });
    seeds.Add("static", Join({0}, staticChunk));
    // The chunk is the same as in the seed before; 0x80 sets only bit 7, so kind 0 is read along
    // the fixed-function path. 0x81 below does the same for kind 1.
    seeds.Add("static_fixed", Join({0x80}, staticChunk));
    seeds.Add("static_strips_v3",
              Join({0}, Chunk([&](cFile& f) { eMeshChunkBuilder::WriteStatic(f, strips, 3); })));
    const eMeshChunkBuilder::Dynamic skinned = Skinned();
    const cSeedBytes dynamicChunk =
        Chunk([&](cFile& f) { eMeshChunkBuilder::WriteDynamic(f, skinned, 1024.0f); });
    seeds.Add("dynamic", Join({1}, dynamicChunk));
    seeds.Add("dynamic_fixed", Join({0x81}, dynamicChunk));
    const cSeedBytes colours = Chunk([](cFile& f) {
        eMeshChunkBuilder::WriteColors(f, {0xFF102030u, 0xFF405060u, 0xFFFFFFFFu, 0u});
    });
    seeds.Add("static_colours", Join({2}, colours));
    seeds.Add("dynamic_colours", Join({3}, colours));
}
