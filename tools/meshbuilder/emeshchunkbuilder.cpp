/*
 * Writes the platform chunks of static and dynamic meshes to a file and can have a mesh read them
 * back. A chunk holds small records per triangle list, followed by vertex and index arrays shared
 * by all the lists, so each record carries the offsets at which its list starts in those arrays.
 * Skin vertices are reordered by GroupOrder on the way, and indices and morph deltas are
 * renumbered to match. The Attach functions tie it together: they write the chunk to a path
 * through Through, then open the file again and pass it to the mesh's PlatformRead.
 */
#include "emeshchunkbuilder.h"

#include <algorithm>
#include <cmath>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/estaticmesh.h"

namespace {

// Writes the same vertices twice in the same order, first packed and then as full floats, each in
// a block of its own. The first block must be ended before the second begins, as both go to the
// same file.
void WriteVertexBlocks(cFile& file, const std::vector<eFloatVertex>& verts, float positionScale) {
    cWriteBlock packed(file, 1);
    for (const eFloatVertex& f : verts) {
        ePackedVertex p;
        p.Pack(mVector3(f.x, f.y, f.z), mVector3(f.nx, f.ny, f.nz), f.u, f.v, positionScale);
        packed.WriteRaw(sizeof(p), &p);
    }
    packed.End();
    cWriteBlock floats(file, 1);
    for (const eFloatVertex& f : verts) floats.WriteRaw(sizeof(f), &f);
    floats.End();
}

// Strips are counted in indices and plain lists in triangles: 36 indices give 36 or 12.
uint16_t CountOf(bool strips, size_t indices) { return uint16_t(strips ? indices : indices / 3); }

// Cuts toward zero rather than rounding: 1.0 gives 64 and 0.7 gives 44. The clamp matters just for
// components of about 2 or more, which would not fit in 8 bits.
int8_t PackNormal(float n) { return int8_t(std::clamp(std::trunc(n * 64.0f), -127.0f, 127.0f)); }

// Everything a dynamic chunk holds past its buckets, gathered while the lists are laid out.
struct DynamicLayout {
    std::vector<eSkinVertex> skin;
    std::vector<eSkinTexCoord> texCoords;
    std::vector<eFloatVertex> rigid;
    std::vector<uint16_t> indices;
};

// Appends the list's vertices and indices to the layout and writes its record to the chunk. The
// offsets are taken before anything is appended, so they point at this list's first entries.
void WriteSkinList(cWriteBlock& chunk, const eMeshChunkBuilder::SkinList& list, bool strips,
                   float positionScale, DynamicLayout& out) {
    const std::vector<int> order = eMeshChunkBuilder::GroupOrder(list);
    std::vector<int> stored(list.verts.size());
    eSkinTriList record{};
    record.nFirstSkinVert = uint16_t(out.skin.size());
    record.nSkinVerts = uint16_t(list.verts.size());
    record.nStartIndex = uint32_t(out.indices.size());
    record.nCount = CountOf(strips, list.indices.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const eMeshChunkBuilder::SkinVertex& v = list.verts[size_t(order[i])];
        // Leads from the caller's vertex number to its place in the sorted list; the indices need
        // it below.
        stored[size_t(order[i])] = int(i);
        // Counts the vertices by number of bones, so nBones must be at least 1.
        ++record.nBones[v.nBones - 1];
        out.skin.push_back(eMeshChunkBuilder::PackSkin(v, positionScale));
        out.texCoords.push_back(
            {ePackedVertex::Saturate(v.u * 1024.0f), ePackedVertex::Saturate(v.v * 1024.0f)});
    }
    // Runs: one-bone vertices sharing their bone.
    for (size_t i = 0; i < record.nBones[0];) {
        size_t j = i;
        while (j < record.nBones[0] &&
               out.skin[record.nFirstSkinVert + j].nBone0 == out.skin[record.nFirstSkinVert + i].nBone0)
            ++j;
        out.skin[record.nFirstSkinVert + i].SetRunLength(uint32_t(j - i));
        i = j;
    }
    // Indices count from the list's own first vertex, not from the start of the shared array.
    for (uint16_t index : list.indices) out.indices.push_back(uint16_t(stored[index]));
    chunk.WriteU16(record.nFirstSkinVert);
    chunk.WriteU16(record.nSkinVerts);
    chunk.WriteU32(record.nStartIndex);
    chunk.WriteU16(record.nCount);
    chunk.WriteU16(0);
    for (uint16_t n : record.nBones) chunk.WriteU16(n);
}

void WriteRigidList(cWriteBlock& chunk, const eMeshChunkBuilder::RigidList& list, bool strips,
                    DynamicLayout& out) {
    // The offsets are written before the list is appended below; swapping the two would make them
    // point past it. Rigid vertices keep their order, so the indices are copied unchanged.
    chunk.WriteU16(uint16_t(out.rigid.size()));
    chunk.WriteU16(uint16_t(list.verts.size()));
    chunk.WriteU32(uint32_t(out.indices.size()));
    chunk.WriteU16(CountOf(strips, list.indices.size()));
    chunk.WriteU16(list.nNode);
    out.rigid.insert(out.rigid.end(), list.verts.begin(), list.verts.end());
    out.indices.insert(out.indices.end(), list.indices.begin(), list.indices.end());
}

void WriteMorphs(cWriteBlock& chunk, const eMeshChunkBuilder::Bucket& bucket) {
    std::vector<int> stored;
    // Deltas name vertices in the caller's order of the first skin list, so they are renumbered
    // with the same GroupOrder that WriteSkinList used for storing them. Without a skin list the
    // table is empty and the numbers are written as given.
    if (!bucket.skinned.empty()) {
        const std::vector<int> order = eMeshChunkBuilder::GroupOrder(bucket.skinned[0]);
        stored.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) stored[size_t(order[i])] = int(i);
    }
    chunk.WriteU8(uint8_t(bucket.morphs.size()));
    for (const eMeshChunkBuilder::MorphTarget& target : bucket.morphs) {
        chunk.WriteInt(int32_t(target.deltas.size()));
        chunk.WriteFloat(target.fScale);
        for (const eMeshChunkBuilder::MorphDelta& d : target.deltas) {
            for (int16_t v : d.d) chunk.WriteS16(v);
            chunk.WriteU16(uint16_t(d.nVertex < stored.size() ? stored[d.nVertex] : d.nVertex));
        }
    }
}

}  // namespace

// Entry i of the result is the caller's number of the vertex stored at place i. Vertices go by
// bone count, and those with one bone also by bone; the rest keep their order. The sort is stable,
// so repeated calls for a list agree, which WriteSkinList and WriteMorphs rely on.
std::vector<int> eMeshChunkBuilder::GroupOrder(const SkinList& list) {
    std::vector<int> order(list.verts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const SkinVertex &va = list.verts[size_t(a)], &vb = list.verts[size_t(b)];
        if (va.nBones != vb.nBones) return va.nBones < vb.nBones;
        return va.nBones == 1 && va.bones[0] < vb.bones[0];
    });
    return order;
}

eSkinVertex eMeshChunkBuilder::PackSkin(const SkinVertex& v, float positionScale) {
    eSkinVertex s{};
    s.x = ePackedVertex::Saturate(v.position.x * positionScale);
    s.y = ePackedVertex::Saturate(v.position.y * positionScale);
    s.z = ePackedVertex::Saturate(v.position.z * positionScale);
    s.nx = PackNormal(v.normal.x);
    s.ny = PackNormal(v.normal.y);
    s.nz = PackNormal(v.normal.z);
    s.nBone0 = v.bones[0];
    // With one bone the other bones and the weights stay zero.
    if (v.nBones == 1) return s;
    s.nBone1 = v.bones[1];
    s.nBone2 = v.nBones >= 3 ? v.bones[2] : 0;
    s.nBone3 = v.nBones >= 4 ? v.bones[3] : 0;
    // At most three weights are stored, so that of a fourth bone is not written.
    for (int k = 0; k < 3 && k < v.nBones; ++k)
        s.nWeights[k] = uint8_t(std::clamp(std::lround(v.weights[k] * 255.0f), 0L, 255L));
    return s;
}

void eMeshChunkBuilder::WriteStatic(cFile& file, const Static& chunk, uint32_t version) {
    cWriteBlock block(file, version);
    // True says that content follows; WriteEmpty writes false in the same place and stops there.
    block.WriteBool(true);
    block.WriteBool(chunk.bStrips);
    block.WriteInt(int32_t(chunk.lists.size()));
    std::vector<eFloatVertex> verts;
    std::vector<uint16_t> indices;
    for (const StaticList& list : chunk.lists) {
        // The run-end flag shares the word with the first vertex number, which must therefore stay
        // clear of that bit.
        block.WriteU32(uint32_t(verts.size()) | (list.bRunEnd ? eStaticMeshTriList::RUN_END : 0));
        block.WriteU32(uint32_t(indices.size()));
        block.WriteU16(uint16_t(list.verts.size()));
        block.WriteU16(CountOf(chunk.bStrips, list.indices.size()));
        block.WriteU16(list.nMaterial);
        verts.insert(verts.end(), list.verts.begin(), list.verts.end());
        indices.insert(indices.end(), list.indices.begin(), list.indices.end());
    }
    block.WriteInt(int32_t(verts.size()));
    // The two vertex blocks are nested in the chunk, between the vertex count and the index count.
    WriteVertexBlocks(file, verts, eStaticMesh::STATIC_POSITION_SCALE);
    block.WriteInt(int32_t(indices.size()));
    block.WriteU16Array(int(indices.size()), indices.data());
    // Version 3 carries one more word after the indices than the other versions do.
    if (version == 3) block.WriteU32(0xDEADBEEF);
    block.End();
}

// The bucket records go out first while the layout gathers their vertices and indices, and the
// gathered arrays follow. List counts take one byte, so a bucket can have at most 255 lists of
// each kind.
void eMeshChunkBuilder::WriteDynamic(cFile& file, const Dynamic& chunk, float positionScale) {
    cWriteBlock block(file, eDynamicMesh::PLATFORM_VERSION);
    block.WriteBool(true);
    DynamicLayout layout;
    for (const Bucket& bucket : chunk.buckets) {
        block.WriteU8(uint8_t(bucket.skinned.size()));
        for (const SkinList& list : bucket.skinned)
            WriteSkinList(block, list, chunk.bStrips, positionScale, layout);
        block.WriteU8(uint8_t(bucket.rigid.size()));
        for (const RigidList& list : bucket.rigid) WriteRigidList(block, list, chunk.bStrips, layout);
        WriteMorphs(block, bucket);
    }
    block.WriteInt(int32_t(layout.skin.size()));
    block.WriteRaw(int(layout.skin.size() * sizeof(eSkinVertex)), layout.skin.data());
    // Texture coordinates were added in step with the skin vertices, so the one count above serves
    // both arrays.
    block.WriteRaw(int(layout.texCoords.size() * sizeof(eSkinTexCoord)), layout.texCoords.data());
    block.WriteInt(int32_t(layout.rigid.size()));
    WriteVertexBlocks(file, layout.rigid, positionScale);
    block.WriteInt(int32_t(layout.indices.size()));
    block.WriteU16Array(int(layout.indices.size()), layout.indices.data());
    block.WriteU32(0);
    block.WriteBool(chunk.bStrips);
    block.WriteName(cName("Mesh"));
    block.End();
}

void eMeshChunkBuilder::WriteColors(cFile& file, const std::vector<uint32_t>& colors, uint32_t version) {
    cWriteBlock block(file, version);
    block.WriteBool(true);
    block.WriteInt(int32_t(colors.size()));
    block.WriteIntArray(int(colors.size()), colors.data());
    block.End();
}

void eMeshChunkBuilder::WriteEmpty(cFile& file, uint32_t version) {
    cWriteBlock block(file, version);
    block.WriteBool(false);
    block.End();
}

// Gives false when the file cannot be created or opened again; what write and read themselves
// achieve is not reported. The file stays at the path afterwards.
bool eMeshChunkBuilder::Through(const char* path, const std::function<void(cFile&)>& write,
                                const std::function<void(cFile&)>& read) {
    {
        // The inner scope finishes with the written file before the same path is opened for
        // reading.
        cFile file;
        if (!file.Create(path)) return false;
        write(file);
        file.Close();
    }
    cFile file;
    if (!file.Open(path)) return false;
    read(file);
    file.Close();
    return true;
}

bool eMeshChunkBuilder::Attach(eStaticMesh& mesh, const Static& chunk, const char* path, uint32_t version) {
    return Through(
        path, [&](cFile& file) { WriteStatic(file, chunk, version); },
        [&](cFile& file) { mesh.PlatformRead(file, nullptr); });
}

bool eMeshChunkBuilder::Attach(eDynamicMesh& mesh, const Dynamic& chunk, const char* path) {
    // The chunk is packed with the mesh's own position scale, so the mesh must have its final
    // scale before this call.
    const float scale = mesh.GetPositionScale();
    return Through(
        path, [&](cFile& file) { WriteDynamic(file, chunk, scale); },
        [&](cFile& file) { mesh.PlatformRead(file, nullptr); });
}
