// The drawing half of dynamic models: the colour chunk and stream, skinning on the processor into
// the dynamic vertex cache, the silhouette extrusion of the fixed-function path and the draw of one
// bucket.
#include <algorithm>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/ctype.h"
#include "d3d9/d3d9.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/emesh_pc.h"
#include "eengine/emodels/emeshshadowdata.h"
#include "eengine/emodels/emodelcolorstream_pc.h"
#include "eengine/erender/edynamicvertcache_pc.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/esilhouettemodelmtl.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mkernel.h"

namespace {

// Used by draws that take their light from the model's colour instead of a vertex colour stream;
// DrawRigid drops the light flag when it has such a stream.
constexpr uint32_t FLAGS_TRANSFORMS_AND_LIGHT = eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED;

// A weight byte as a fraction: the quotient w / 255 exactly, without a division per vertex.
struct WeightTable {
    // Indexed by the weight byte itself: entry 0 is 0, entry 51 is 0.2 and entry 255 is exactly 1,
    // so a full weight leaves a vertex unscaled.
    float fValue[256];
    constexpr WeightTable() : fValue() {
        for (int i = 0; i < 256; ++i) fValue[i] = float(i) / 255.0f;
    }
};
constexpr WeightTable WEIGHTS;

#if mMATH_SIMD
// A skin vertex's position (model units) and normal as floats, x, y and z in the first lanes.
struct Unpacked {
    __m128 pos;
    __m128 nrm;
};

// One blended vertex being accumulated, x, y and z in the lanes of one register each (the fourth
// lane is unused). Every lane takes the scalar form's operations in its order, so the result is
// the same to the bit.
struct Blend {
    // Both sums have to start at zero, since Add only accumulates; use a fresh Blend for each
    // vertex.
    __m128 p = _mm_setzero_ps();
    __m128 n = _mm_setzero_ps();

    // The weighted vertex transformed by m (row vectors: x row0 + y row1 + z row2 + pos).
    void Add(const mMatrix4& m, const Unpacked& u, float w) {
        // These are aligned loads: each matrix row and the position must lie on a 16-byte
        // boundary, or the load faults.
        const __m128 r0 = _mm_load_ps(&m.m_rows[0].x), r1 = _mm_load_ps(&m.m_rows[1].x),
                     r2 = _mm_load_ps(&m.m_rows[2].x), r3 = _mm_load_ps(&m.m_pos.x);
        const __m128 tp = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(mSHUF(u.pos, 0, 0, 0, 0), r0),
                                                           _mm_mul_ps(mSHUF(u.pos, 1, 1, 1, 1), r1)),
                                                _mm_mul_ps(mSHUF(u.pos, 2, 2, 2, 2), r2)),
                                     r3);
        // Normals are directions, so the translation in r3 is left out. The blended sum is not
        // normalised again, so it can come out shorter than its inputs where the bones' rotations
        // differ.
        const __m128 tn = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(mSHUF(u.nrm, 0, 0, 0, 0), r0), _mm_mul_ps(mSHUF(u.nrm, 1, 1, 1, 1), r1)),
            _mm_mul_ps(mSHUF(u.nrm, 2, 2, 2, 2), r2));
        const __m128 vw = _mm_set1_ps(w);
        p = _mm_add_ps(p, _mm_mul_ps(vw, tp));
        n = _mm_add_ps(n, _mm_mul_ps(vw, tn));
    }
};

// ePackedVertex::Saturate on each lane: truncated toward zero within -32768..32767, NaN 0.
inline __m128i SaturateLanes(__m128 v) {
    // maxps takes its second operand for NaN; the ordered mask then makes it 0.
    __m128 c = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    c = _mm_and_ps(c, _mm_cmpord_ps(v, v));
    // The conversion turns a float outside the int range into 0x80000000, which is why the clamp
    // comes first. So 40000 becomes 32767, and -1.7 is cut to -1.
    return _mm_cvttps_epi32(c);
}
#else
// A skin vertex's position (model units) and normal as floats.
struct Unpacked {
    float pos[3];
    float nrm[3];
};

// One blended vertex being accumulated.
struct Blend {
    float p[3] = {0.0f, 0.0f, 0.0f};
    float n[3] = {0.0f, 0.0f, 0.0f};

    // The weighted vertex transformed by m (row vectors: x row0 + y row1 + z row2 + pos).
    void Add(const mMatrix4& m, const Unpacked& u, float w) {
        // Keep the operations and their order in step with the SIMD form above, which relies on
        // them for identical results.
        const float* pos = u.pos;
        const float* nrm = u.nrm;
        for (int c = 0; c < 3; ++c) {
            p[c] += w * (pos[0] * m.m_rows[0][c] + pos[1] * m.m_rows[1][c] + pos[2] * m.m_rows[2][c] +
                         m.m_pos[c]);
            n[c] += w * (nrm[0] * m.m_rows[0][c] + nrm[1] * m.m_rows[1][c] + nrm[2] * m.m_rows[2][c]);
        }
    }
};
#endif

// Where skinned vertices go: packed (shader path) or float vertices, in source order.
struct SkinOutput {
    // MorphSkin sets just one of the two pointers, and Write takes the float form when pPacked is
    // null. The position scale matters only to packed vertices; float vertices stay in model
    // units.
    ePackedVertex* pPacked;
    eFloatVertex* pFloat;
    float fPositionScale;

    void Write(int i, const Blend& b, const eSkinTexCoord& tc) const {
#if mMATH_SIMD
        if (pPacked) {
            // Converts to the 16-bit form: positions by the mesh's scale, normals with 16384
            // standing for 1.0, so 0.5 is stored as 8192. The factor leaves room for components up
            // to almost 2 before they saturate.
            const __m128i position = SaturateLanes(_mm_mul_ps(b.p, _mm_set1_ps(fPositionScale)));
            const __m128i normal = SaturateLanes(_mm_mul_ps(b.n, _mm_set1_ps(16384.0f)));
            // x, y, z, -, nx, ny, nz, - (already in range, so the pack's saturation keeps them),
            // then u and v, stored in the packed form's own unit, in the gaps.
            __m128i packed = _mm_packs_epi32(position, normal);
            // Lanes 3 and 7 hold leftovers from the unused fourth lanes of position and normal
            // until these two inserts overwrite them.
            packed = _mm_insert_epi16(packed, tc.u, 3);
            packed = _mm_insert_epi16(packed, tc.v, 7);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&pPacked[i]), packed);
        } else {
            alignas(16) float p[4], n[4];
            _mm_store_ps(p, b.p);
            _mm_store_ps(n, b.n);
            // Texture coordinates count in 1/1024 steps, so a stored 512 becomes 0.5. Here they
            // are divided out, because the float vertex holds the final value.
            pFloat[i] = {p[0], p[1], p[2], n[0], n[1], n[2], tc.u / 1024.0f, tc.v / 1024.0f};
        }
#else
        if (pPacked) {
            ePackedVertex& v = pPacked[i];
            v.x = ePackedVertex::Saturate(b.p[0] * fPositionScale);
            v.y = ePackedVertex::Saturate(b.p[1] * fPositionScale);
            v.z = ePackedVertex::Saturate(b.p[2] * fPositionScale);
            v.nx = ePackedVertex::Saturate(b.n[0] * 16384.0f);
            v.ny = ePackedVertex::Saturate(b.n[1] * 16384.0f);
            v.nz = ePackedVertex::Saturate(b.n[2] * 16384.0f);
            // u and v are stored in the packed form's own unit.
            v.u = tc.u;
            v.v = tc.v;
        } else {
            pFloat[i] = {b.p[0], b.p[1], b.p[2], b.n[0], b.n[1], b.n[2], tc.u / 1024.0f, tc.v / 1024.0f};
        }
#endif
    }
};

// The input of one skin list. Index i counts from the list's first vertex in pVerts and pTexCoords
// alike, so both pointers must be advanced by the same offset.
struct SkinSource {
    const eSkinVertex* pVerts;
    const eSkinTexCoord* pTexCoords;
    const mMatrix4* pPalette;
    int nBinds;
    float fUnit;  // model units of one position unit

    // A bone index at or beyond nBinds falls back to matrix 0, which keeps a bad index in the mesh
    // data from reading past the palette's end.
    const mMatrix4& Bone(uint8_t bone) const { return pPalette[bone < nBinds ? bone : 0]; }
    Unpacked Unpack(int i) const {
        const eSkinVertex& v = pVerts[i];
#if mMATH_SIMD
        // The 16-bit positions and the 8-bit normals sign-extended into lanes; dividing by 64 is
        // multiplying by 1/64 exactly.
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v));
        // Each 16-bit value is doubled into both halves of a lane and shifted back down, which
        // copies its sign: 0xFFFE becomes 0xFFFEFFFE and then -2. This relies on x, y and z being
        // the first three 16-bit fields of eSkinVertex.
        const __m128i positions = _mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16);
        __m128i normals = _mm_srli_si128(raw, 8);
        // The normal bytes start at offset 8. Two unpacks fill a lane with four copies of one
        // byte, and the shift by 24 keeps the top one with its sign: 0xC0 becomes 0xC0C0C0C0, then
        // -64, and after scaling -1.0. Moving these fields in eSkinVertex breaks this form but not
        // the scalar one.
        normals = _mm_unpacklo_epi8(normals, normals);
        normals = _mm_srai_epi32(_mm_unpacklo_epi16(normals, normals), 24);
        return {_mm_mul_ps(_mm_cvtepi32_ps(positions), _mm_set1_ps(fUnit)),
                _mm_mul_ps(_mm_cvtepi32_ps(normals), _mm_set1_ps(1.0f / 64.0f))};
#else
        return {{v.x * fUnit, v.y * fUnit, v.z * fUnit}, {v.nx / 64.0f, v.ny / 64.0f, v.nz / 64.0f}};
#endif
    }
};

// One-bone vertices, in runs that share their first vertex's bone; a run is clamped to what is left.
int SkinOneBone(const SkinSource& src, const SkinOutput& out, int first, int count) {
    int i = first;
    for (int left = count; left > 0;) {
        // The lower bound of 1 keeps the loop moving when a stored run length is 0, and the upper
        // bound keeps a long run inside this group: a run of 8 with 5 vertices left covers 5.
        const int run = int(std::clamp<uint32_t>(src.pVerts[i].GetRunLength(), 1u, uint32_t(left)));
        const mMatrix4& m = src.Bone(src.pVerts[i].nBone0);
        for (int k = 0; k < run; ++k, ++i) {
            Blend b;
            // The vertex's stored weights are not looked at here; its one bone counts in full.
            b.Add(m, src.Unpack(i), 1.0f);
            out.Write(i, b, src.pTexCoords[i]);
        }
        left -= run;
    }
    return i;
}

// Vertices of bones + 1 bones; the four-bone group derives its last weight.
int SkinBlended(const SkinSource& src, const SkinOutput& out, int first, int count, int bones) {
    // Here bones is the number of matrices blended per vertex, 2 to 4. The result is the index
    // after the group, where the next group starts.
    for (int i = first; i < first + count; ++i) {
        const eSkinVertex& v = src.pVerts[i];
        const uint8_t index[4] = {v.nBone0, v.nBone1, v.nBone2, v.nBone3};
        float w[4] = {WEIGHTS.fValue[v.nWeights[0]], WEIGHTS.fValue[v.nWeights[1]],
                      WEIGHTS.fValue[v.nWeights[2]], 0.0f};
        // Only three weights are stored, so the fourth is whatever is missing to 1: bytes 102, 51
        // and 51 give 0.4, 0.2 and 0.2 and leave 0.2. With two or three bones the stored weights
        // are used as they are, with no correction of their sum.
        if (bones == 4) w[3] = 1.0f - (w[0] + w[1] + w[2]);
        const Unpacked u = src.Unpack(i);
        Blend b;
        for (int k = 0; k < bones; ++k) b.Add(src.Bone(index[k]), u, w[k]);
        out.Write(i, b, src.pTexCoords[i]);
    }
    return first + count;
}

// The list's vertices must be sorted by bone count, since each group begins where the last one
// ended. Counts of 10, 4, 0 and 2 put one-bone vertices at 0 to 9, two-bone at 10 to 13, none with
// three bones and four-bone at 14 and 15.
void SkinList(const SkinSource& src, const SkinOutput& out, const eSkinTriList& list) {
    int i = SkinOneBone(src, out, 0, list.nBones[0]);
    for (int bones = 2; bones <= 4; ++bones) i = SkinBlended(src, out, i, list.nBones[bones - 1], bones);
}

// The bucket's active targets, in order, on the copy; deltas past the list are skipped.
void ApplyMorphs(eSkinVertex* verts, int count, const eDynamicMeshPCData& data, int bucket,
                 const eMorphWeights& weights, const eDynamicMesh& mesh) {
    // The two factors are used as a pair: unit turns a stored position into model units, in which
    // the deltas are given, and scale turns the sum back.
    const float unit = mesh.GetInvPositionScale(), scale = mesh.GetPositionScale();
    for (int t = 0; t < data.nMorphTargets[bucket] && t < eMorphWeights::MAX_CHANNELS; ++t) {
        // Target t is driven by channel t, with its bit in the mask and its value in m_fValues, so
        // the order of the targets in the mesh decides which channel moves them.
        if (!(weights.m_nMask & (1u << t))) continue;
        const eMorphTarget& target = data.pMorphTargets[bucket][t];
        const float w = target.fScale * weights.m_fValues[t];
        for (int32_t d = 0; d < target.nDeltas; ++d) {
            const eMorphDelta& delta = target.pDeltas[d];
            // Delta indices count from the list's first skin vertex, because the copy starts
            // there.
            if (delta.nIndex >= count) continue;
            // The loop below walks x, y and z through this pointer, so they must stay adjacent
            // 16-bit fields. Only positions move; the normals keep their unmorphed values.
            int16_t* p = &verts[delta.nIndex].x;
            // With a unit of 1/256, a stored 512 is 2.0; a delta of 0.5 at weight 0.5 makes 2.25,
            // stored as 576. Each target reads what the one before it wrote, so the targets add
            // up, with a rounding to 16 bits at every step.
            for (int axis = 0; axis < 3; ++axis)
                p[axis] = ePackedVertex::Saturate((p[axis] * unit + delta.d[axis] * w) * scale);
        }
    }
}

// Has to agree with the vertex type MorphSkin writes, since the stream sources for both skinned
// and rigid draws use this stride.
uint32_t VertexStride() {
    return eVideoPlatform::HasVertexShaders() ? sizeof(ePackedVertex) : sizeof(eFloatVertex);
}

D3DPRIMITIVETYPE PrimitiveType(const eDynamicMeshPCData& data) {
    return data.bStrips ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
}

}  // namespace

// ---- Colour stream

bool eDynamicModel::PlatformRead(cFile& file, cMemPool*) {
    // The old stream is released first because the assignment below overwrites the only pointer to
    // it used here.
    FreeColorStream();
    bool readable = true;
    m_pColorData =
        eModelColorStream::Read<eDynamicModelPCData>(file, Type()->GetDisplayName(), this, 0, readable);
    return readable;
}

#if !defined(KG_FINAL)
void eDynamicModel::PlatformWrite(cFile& file) const { eModelColorStream::Write(file, m_pColorData); }
#endif

// Brings the colour stream in line with the current mesh. Only a lit mesh with platform data and
// no skin vertices keeps one; for others an existing stream is dropped.
void eDynamicModel::UpdateColorStream() {
    const eDynamicMesh* mesh = GetMesh();
    const eDynamicMeshPCData* data = mesh ? mesh->GetPlatformData() : nullptr;
    const bool wanted = data && mesh->IsLit() && !mesh->HasSkinVerts();
    // A stream made for another vertex count is dropped here and replaced below: going from a
    // 100-vertex mesh to one of 120 ends with a new white stream of 120. The replacement depends
    // on m_pColorData being null after the release.
    if (!wanted || !eModelColorStream::Fits(m_pColorData, data->nVerts)) FreeColorStream();
    if (!wanted || data->nVerts < 1 || m_pColorData) return;
    m_pColorData = eModelColorStream::MakeWhite<eDynamicModelPCData>(this, data->nVerts, 0);
}

void eDynamicModel::FreeColorStream() { eModelColorStream::Free(m_pColorData); }

// ---- Skinning

bool eDynamicModel::NeedsSkinning(const eDynamicMesh& mesh, int count, const int* buckets) const {
    const eDynamicMeshPCData* data = mesh.GetPlatformData();
    for (int i = 0; data && i < count; ++i) {
        const int b = buckets[i];
        // The first listed bucket that has skin lists answers for the whole set, so the buckets
        // passed together are expected to be skinned together. Out-of-range and purely rigid
        // buckets are passed over.
        if (b >= 0 && b < eDynamicMeshPCData::NUM_BUCKETS && data->nSkinLists[b] > 0)
            return !eDynamicVertCache::IsHandleValid(GetSkinHandle(b));
    }
    // Reached when the mesh has no platform data or none of the listed buckets has skin lists.
    return true;
}

// Skins one surface into the main vertex cache and keeps the cache handle in m_skinHandles, where
// Draw later finds it. The palette must hold a matrix for each bind matrix of the mesh, up to
// MAX_NODES.
void eDynamicModel::MorphSkin(const eDynamicMesh& mesh, const mMatrix4* palette, int surface) {
    static cProfileGroup s_profile("DynamicModel_MorphSkin");
    cProfileScope scope(&s_profile);
    ++m_nSkinnedSurfaces;
    m_nLastSkinnedSurface = surface;
    const int binds = std::min(mesh.GetNumBindMatrices(), int(MAX_NODES));
    // The palette and the counters above are recorded before the early returns, so they are
    // updated even for a surface that has nothing to skin.
    m_lastPalette.SetSize(binds, mMatrix4::Identity());
    for (int l = 0; l < binds; ++l) m_lastPalette[l] = palette[l];
    const eDynamicMeshPCData* data = mesh.GetPlatformData();
    if (!data || surface < 0 || surface >= m_skinHandles.GetSize() ||
        surface >= eDynamicMeshPCData::NUM_BUCKETS || data->nSkinLists[surface] == 0)
        return;
    // Only the first list's vertices are skinned; DrawSkinned uses them for the bucket's other
    // lists too.
    const eSkinTriList& list = data->pSkinLists[surface][0];
    const int nSkinVerts = list.nSkinVerts;
    const bool morphs = m_morphWeights.m_nMask != 0 && data->nMorphTargets[surface] > 0;
    // The morph copy's limit.
    if (morphs) cASSERT(nSkinVerts < 3000);
    if (nSkinVerts == 0) return;
    eVideoLockScope lock;
    // Without room the function leaves before touching m_skinHandles, so the surface keeps its
    // earlier handle, and Draw decides by that handle's validity whether anything skinned is
    // shown.
    if (!eDynamicVertCache::HasRoom(eDynamicVertCache::CACHE_MAIN, nSkinVerts)) return;
    int32_t handle = 0;
    void* pLockedVerts = eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, nSkinVerts, &handle);
    cASSERT(pLockedVerts != NULL);
    if (!pLockedVerts) return;
    m_skinHandles[surface] = handle;
    SkinSource src{data->pSkinVerts + list.nFirstSkinVert, data->pSkinTexCoords + list.nFirstSkinVert,
                   palette, binds, mesh.GetInvPositionScale()};
    // The morphs work on a copy; a list too long for it is skinned unmorphed.
    eSkinVertex scratch[eDynamicMeshPCData::MAX_MORPH_VERTS];
    // The mesh's own vertices are shared input and must stay unmorphed, hence the copy. Only
    // pVerts is redirected; texture coordinates still come from the mesh, and both are indexed
    // from 0.
    if (morphs && nSkinVerts < eDynamicMeshPCData::MAX_MORPH_VERTS) {
        std::memcpy(scratch, src.pVerts, size_t(nSkinVerts) * sizeof(eSkinVertex));
        ApplyMorphs(scratch, nSkinVerts, *data, surface, m_morphWeights, mesh);
        src.pVerts = scratch;
    }
    const bool shaders = eVideoPlatform::HasVertexShaders();
    const SkinOutput out{shaders ? static_cast<ePackedVertex*>(pLockedVerts) : nullptr,
                         shaders ? nullptr : static_cast<eFloatVertex*>(pLockedVerts),
                         mesh.GetPositionScale()};
    SkinList(src, out, list);
    eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, handle);
}

// Makes a copy of the skinned vertices in the second cache, pushed out along their normals, and
// returns the index of its first vertex, or -1 if nothing was made. The vertices in the main cache
// stay unchanged. Only for float vertices, so it refuses to run with vertex shaders.
int eDynamicModel::ExtrudeSilhouette(int base, int count, const eDrawInfo& entry, eGeomMtl* material) {
    cASSERTEXPR(!eVideoPlatform::HasVertexShaders(), "!eVideoPlatform::HasVertexShaders( )", nullptr);
    eSilhouetteModelMtl* pMtl = material ? DynamicCast<eSilhouetteModelMtl>(material) : nullptr;
    cASSERT(pMtl != NULL);
    if (!pMtl || eVideoPlatform::HasVertexShaders() || count <= 0) return -1;
    eVideoLockScope lock;
    int32_t handle = 0;
    auto* out =
        static_cast<eFloatVertex*>(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_ALT, count, &handle));
    if (!out) return -1;
    const auto* in = static_cast<const eFloatVertex*>(
        eDynamicVertCache::LockRange(eDynamicVertCache::CACHE_MAIN, base, count));
    if (!in) {
        // The second cache is already locked at this point and has to be unlocked before giving
        // up.
        eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_ALT, handle);
        return -1;
    }
    // The offset multiplies the normal as stored: with d = 0.5, a vertex at z = 3 with normal (0,
    // 0, 1) moves to z = 3.5, and a shorter normal moves it less.
    const float d = pMtl->GetOffset(entry);
    for (int i = 0; i < count; ++i) {
        out[i] = in[i];
        out[i].x += in[i].nx * d;
        out[i].y += in[i].ny * d;
        out[i].z += in[i].nz * d;
    }
    eDynamicVertCache::UnlockRange(eDynamicVertCache::CACHE_MAIN);
    eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_ALT, handle);
    return eDynamicVertCache::GetFirstVertex(handle);
}

// ---- Drawing

void eDynamicModel::Draw(const eDrawInfo& entry) {
    const eDynamicMesh* pMesh = GetMesh();
    eModelMtl* material = entry.m_pMaterial ? DynamicCast<eModelMtl>(entry.m_pMaterial) : nullptr;
    if (!pMesh || !material) return;
    // The entry's sub-index is both the mesh material and the bucket number in the platform data,
    // so it is checked against both limits.
    const int nMaterial = entry.m_nSubIndex;
    cASSERTEXPR(nMaterial < int(pMesh->GetNumMaterials()), "nMaterial < pMesh->nMaterials", nullptr);
    const eDynamicMeshPCData* data = pMesh->GetPlatformData();
    if (!data || nMaterial >= int(pMesh->GetNumMaterials()) || nMaterial >= eDynamicMeshPCData::NUM_BUCKETS)
        return;
    const eMeshShadowData* shadow = pMesh->GetShadowData();
    // The shadow material has no ordinary geometry pass: its bucket draws the prepared shadow
    // batch and returns.
    if (shadow && shadow->nMaterial == uint32_t(nMaterial)) return DrawShadowVolume(entry, material);
    eVideoPlatform::GetDevice()->SetIndices(data->pIndexBuffer);
    const float scale = pMesh->GetInvPositionScale();
    // A bucket can hold skinned and rigid lists, and both are drawn from the index buffer set
    // above. The skinned part is left out when its cache handle is no longer valid, since the
    // vertices behind it are gone.
    if (pMesh->HasSkinVerts() && eDynamicVertCache::IsHandleValid(GetSkinHandle(nMaterial)))
        DrawSkinned(entry, material, *data, nMaterial, scale);
    DrawRigid(entry, material, *data, nMaterial, pMesh->IsLit(), scale);
}

void eDynamicModel::DrawShadowVolume(const eDrawInfo& entry, eModelMtl* material) {
    if (!HasCurrentShadowBatch()) return;
    // The scale is 1.0, not the mesh's position scale as in the other draws, so the batch's
    // positions are taken as they are.
    material->DrawMesh(entry, GetLocalToWorld(), 1.0f, FLAGS_TRANSFORMS_AND_LIGHT, GetColor());
    ePrimBuilder(m_shadowBatch).Draw();
}

void eDynamicModel::DrawSkinned(const eDrawInfo& entry, eModelMtl* material, const eDynamicMeshPCData& data,
                                int bucket, float positionScale) {
    const int lists = data.nSkinLists[bucket];
    if (lists == 0) return;
    const eSkinTriList* list = data.pSkinLists[bucket];
    // Direct3D adds the base vertex to each index, so the mesh's indices can count from the list's
    // first vertex wherever the cache placed it: with base 500, index 3 reads vertex 503.
    int base = eDynamicVertCache::GetFirstVertex(GetSkinHandle(bucket));
    int cache = eDynamicVertCache::CACHE_MAIN;
    if (!eVideoPlatform::HasVertexShaders() &&
        (material->m_nBinBits & eSilhouetteModelMtl::BIN_SILHOUETTES)) {
        // Base and cache must change together. The extruded copy keeps the vertex order, so the
        // same indices fit it; a failed extrusion gives -1, which ends the draw below.
        base = ExtrudeSilhouette(base, list[0].nSkinVerts, entry, material);
        cache = eDynamicVertCache::CACHE_ALT;
    }
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetStreamSource(0, eDynamicVertCache::GetCurrentBuffer(cache), 0, VertexStride());
    if (base < 0 || !data.pIndexBuffer) return;
    material->DrawMesh(entry, GetLocalToWorld(), positionScale, FLAGS_TRANSFORMS_AND_LIGHT, GetColor());
    // Every list draws against the vertices skinned for the first one.
    for (int i = 0; i < lists; ++i)
        if (list[i].nCount)
            DrawIndexedPrimitiveCounted(PrimitiveType(data), base, 0, list[i].nSkinVerts, list[i].nStartIndex,
                                        ePrimitivesOf(data.bStrips, list[i].nCount), false);
}

void eDynamicModel::DrawRigid(const eDrawInfo& entry, eModelMtl* material, const eDynamicMeshPCData& data,
                              int bucket, bool lit, float positionScale) {
    const int lists = data.nRigidLists[bucket];
    if (lists == 0) return;
    const bool stream = lit && m_pColorData && m_pColorData->pColorBuffer;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetStreamSource(0, data.pVertexBuffer, 0, VertexStride());
    // One 4-byte colour per vertex, read alongside stream 0 with the same index.
    if (stream) device->SetStreamSource(1, m_pColorData->pColorBuffer, 0, 4);
    if (!data.pVertexBuffer || !data.pIndexBuffer) return;
    // With a colour stream the fixed light is turned off and a constant replaces the model's
    // colour, so that the light is not applied on top of the streamed colours.
    const uint32_t flags = stream ? eModelMtl::MESH_LOAD_TRANSFORMS : FLAGS_TRANSFORMS_AND_LIGHT;
    const mColor color = stream ? mColor(0xFF000000u) : GetColor();
    for (int i = 0; i < lists; ++i) {
        const eRigidTriList& list = data.pRigidLists[bucket][i];
        // Each rigid list hangs on one node, so DrawMesh is called per list with that node's
        // matrix, whereas skinned lists share a single call. Empty lists and nodes without a
        // matrix are skipped.
        if (list.nCount == 0 || list.nNode >= m_nodeToWorld.GetSize()) continue;
        material->DrawMesh(entry, m_nodeToWorld[list.nNode], positionScale, flags, color);
        DrawIndexedPrimitiveCounted(PrimitiveType(data), list.nBaseVertex, 0, list.nVerts, list.nStartIndex,
                                    ePrimitivesOf(data.bStrips, list.nCount), false);
    }
}
