#pragma once
// Test helper for mesh and model drawing: the video layer on a drawing path, meshes with drawing
// data from the chunk builder, static and dynamic models of them with one-pass materials, a camera
// and draw lists, the device's buffers read back, and a skinned fixture (a chain of four bones,
// one- to four-bone vertices with runs, two morph targets and a rigid list) with a brute-force
// skinning oracle in double precision.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/d3d9plat.h"
#include "dynamicmodelpartskit.h"
#include "eengine/emodels/emesh_pc.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/erender/edynamicvertcache_pc.h"
#include "eengine/erender/videotestkit.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "emeshchunkbuilder.h"

using cChunk = eMeshChunkBuilder;

// The two drawing paths, for tests run on each (the video kits of textures and of geometry do not
// mix in one file).
struct cMeshPath {
    const char* options;
    const char* name;
};
inline auto MeshPaths() { return ::testing::Values(cMeshPath{"", "Shaders"}, cMeshPath{"/ffp", "Fixed"}); }
inline std::string MeshPathName(const ::testing::TestParamInfo<cMeshPath>& info) { return info.param.name; }

inline eFloatVertex Vert(float x, float y, float z, float u = 0.0f, float v = 0.0f) {
    return {x, y, z, 0.0f, -1.0f, 0.0f, u, v};
}

// A unit quad in the x-z plane at x, as two triangles or a four-index strip.
inline cChunk::StaticList Quad(float x, uint16_t material, bool strip = false) {
    cChunk::StaticList list;
    list.verts = {Vert(x, 0, 0, 0, 0), Vert(x + 1, 0, 0, 1, 0), Vert(x, 0, 1, 0, 1), Vert(x + 1, 0, 1, 1, 1)};
    list.indices = strip ? std::vector<uint16_t>{0, 1, 2, 3} : std::vector<uint16_t>{0, 2, 1, 1, 2, 3};
    list.nMaterial = material;
    return list;
}

// Levels of unit boxes along x, one box per list: counts[l] lists in level l.
inline std::vector<std::vector<mBox>> Levels(std::initializer_list<int> counts) {
    std::vector<std::vector<mBox>> levels;
    for (int n : counts) {
        levels.emplace_back();
        for (int i = 0; i < n; ++i)
            levels.back().emplace_back(mVector3(2.0f * i, 0, 0), mVector3(2.0f * i + 1, 0.1f, 1));
    }
    return levels;
}

// A model material that records what DrawMesh is given.
class cRecordingMtl : public eModelMtl {
public:
    struct Call {
        uint32_t flags;
        uint32_t light;
        float scale;
        mMatrix4 placement;
    };
    explicit cRecordingMtl(cBase* owner = nullptr) : eModelMtl(owner) {}
    void CopyFrom(const cBase*) override {}
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void DrawMesh(const eDrawInfo&, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override {
        m_calls.push_back({flags, light.GetPacked(), positionScale, localToWorld});
    }
    std::vector<Call> m_calls;
};

class cMeshDrawTest : public cVideoTest {
protected:
    void SetUp() override { cVideoTest::SetUp(); }
    void TearDown() override {
        m_kit.reset();
        cVideoTest::TearDown();
    }
    void StartPath(const std::string& options) {
        Start(options);
        m_camera.SetPerspective(60.0f, 0.1f, 100.0f);
        mMatrix4 eye = mMatrix4::Identity();
        eye.m_pos = mVector3(0.0f, -6.0f, 0.5f);
        m_camera.SetCameraToWorld(eye, true);
    }
    bool Shaders() const { return eVideoPlatform::HasVertexShaders(); }
    uint32_t Stride() const { return Shaders() ? 16u : 32u; }
    std::string File(const std::string& name) { return m_dir / name; }

    // A registered static mesh of the levels' boxes with the chunk read in.
    eStaticMesh* StaticMesh(const cChunk::Static& chunk, const std::vector<std::vector<mBox>>& levels,
                            uint32_t version = 4) {
        eStaticMesh* mesh = eMeshBuilder::BuildStatic(m_kit->Pool(), levels);
        mesh->SetName("Room");
        mesh->m_nMaterials = 2;
        m_kit->Register(mesh);
        m_kit->Adopt(mesh);
        EXPECT_TRUE(cChunk::Attach(*mesh, chunk, File("static.chunk").c_str(), version));
        return mesh;
    }
    eStaticModel* StaticModel(eStaticMesh* mesh, const std::vector<eMaterial*>& materials) {
        eModelMtlSet* set = m_kit->MaterialSet(materials);
        eStaticModelTemplate* t = eMeshBuilder::BuildStaticModel(m_kit->Pool(), mesh, set, nullptr);
        m_kit->Register(t);
        m_kit->Adopt(t);
        auto* model = static_cast<eStaticModel*>(cNewObject<eStaticModel>(m_kit->Pool(), nullptr));
        m_kit->Adopt(model);
        model->SetTemplate(t->GetHandle(), true);
        return model;
    }

    // The bytes a buffer holds.
    static std::vector<uint8_t> Bytes(IDirect3DResource9* buffer) {
        UINT size = 0;
        const auto* bytes = static_cast<const uint8_t*>(PlatD3D9GetBufferBytes(buffer, &size));
        return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    }

    // ---- The skinned fixture

    static constexpr int BONES = 4;
    // Root and a chain of four bones up +z, skinned from node 1.
    void AddChain(eMeshBuilder& builder) {
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        for (int i = 0; i < BONES; ++i) {
            mMatrix4 local = mMatrix4::Identity();
            local.m_pos = mVector3(0.0f, 0.0f, i ? 0.5f : 0.0f);
            builder.AddNode(i, local, "Bone");
        }
        builder.SetSkin(1, BONES);
        builder.SetMaterials(2, 3.0f);
    }
    // count vertices of each bone count (one-bone ones over all four bones, in shuffled order so
    // that grouping makes runs), with random positions, normals and weights.
    static cChunk::SkinList SkinnedList(std::mt19937& rng, int perGroup) {
        std::uniform_real_distribution<float> pos(-1.5f, 1.5f), unit(-1.0f, 1.0f), tc(-2.0f, 2.0f);
        std::uniform_int_distribution<int> bone(0, BONES - 1);
        cChunk::SkinList list;
        for (int bones = 1; bones <= 4; ++bones)
            for (int i = 0; i < perGroup; ++i) {
                cChunk::SkinVertex v;
                v.position = mVector3(pos(rng), pos(rng), pos(rng));
                v.normal = mVector3(unit(rng), unit(rng), unit(rng));
                v.normal.Normalize();
                v.u = tc(rng);
                v.v = tc(rng);
                v.nBones = bones;
                // Two-bone weights that do not sum to 1 stay as they are.
                float left = bones == 2 ? 0.8f : 1.0f;
                for (int k = 0; k < bones; ++k) {
                    v.bones[k] = uint8_t(bones == 1 ? bone(rng) : (k + i) % BONES);
                    v.weights[k] = k + 1 < bones ? left * 0.75f : left;
                    left -= v.weights[k];
                }
                list.verts.push_back(v);
            }
        for (size_t i = 0; i + 2 < list.verts.size(); i += 3)
            list.indices.insert(list.indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
        return list;
    }
    // A ribbon facing -y from z = 0 to 2: the lower half on bone 0, a two-bone ring at z = 1, the
    // upper half on bone 1; both windings, so that any cull mode keeps one.
    static cChunk::Dynamic Ribbon() {
        cChunk::SkinList list;
        const float heights[5] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
        for (int ring = 0; ring < 5; ++ring)
            for (int side = 0; side < 2; ++side) {
                cChunk::SkinVertex v;
                v.position = mVector3(side ? 0.25f : -0.25f, 0.0f, heights[ring]);
                v.normal = mVector3(0.0f, -1.0f, 0.0f);
                v.u = float(side);
                v.v = heights[ring] * 0.5f;
                v.nBones = ring == 2 ? 2 : 1;
                v.bones[0] = ring < 3 ? 0 : 1;
                v.bones[1] = 1;
                v.weights[0] = v.weights[1] = 0.5f;
                list.verts.push_back(v);
            }
        for (uint16_t ring = 0; ring < 4; ++ring) {
            const uint16_t a = uint16_t(ring * 2), b = uint16_t(a + 1), c = uint16_t(a + 2),
                           d = uint16_t(a + 3);
            list.indices.insert(list.indices.end(), {a, c, b, b, c, d, a, b, c, b, d, c});
        }
        cChunk::Dynamic chunk;
        chunk.buckets[0].skinned.push_back(list);
        return chunk;
    }
    // Bucket 0: two skinned lists (the second drawing the first's vertices), two morph targets
    // moving vertex 0 and others, a rigid quad on node 2. Bucket 1: a rigid quad only.
    static cChunk::Dynamic SkinnedChunk(std::mt19937& rng, int perGroup = 6) {
        cChunk::Dynamic chunk;
        cChunk::Bucket& b = chunk.buckets[0];
        b.skinned.push_back(SkinnedList(rng, perGroup));
        cChunk::SkinList second = b.skinned[0];
        second.indices.resize(3);
        b.skinned.push_back(second);
        cChunk::MorphTarget first, other;
        first.fScale = 0.01f;
        first.deltas = {{0, {100, -50, 25}}, {3, {-7, 8, 9}}};
        other.fScale = 0.02f;
        other.deltas = {{0, {30, 40, -60}}, {5, {1, 2, 3}}};
        b.morphs = {first, other};
        cChunk::RigidList rigid;
        rigid.verts = Quad(0, 0).verts;
        rigid.indices = Quad(0, 0).indices;
        rigid.nNode = 2;
        b.rigid.push_back(rigid);
        chunk.buckets[1].rigid.push_back(rigid);
        return chunk;
    }
    eDynamicMesh* DynamicMesh(const cChunk::Dynamic& chunk, bool lit = false) {
        eMeshBuilder builder;
        AddChain(builder);
        eDynamicMesh* mesh = m_kit->Mesh(builder);
        mesh->m_bLit = lit;
        EXPECT_TRUE(cChunk::Attach(*mesh, chunk, File("dynamic.chunk").c_str()));
        return mesh;
    }
    eDynamicModel* DynamicModel(eDynamicMesh* mesh, const std::vector<eMaterial*>& materials) {
        eDynamicModelTemplate* t = m_kit->Template(mesh, {m_kit->Skin({m_kit->MaterialSet(materials)}, {})});
        t->m_fFarFadeStart = 1000.0f;
        eDynamicModel* model = m_kit->Model(t);
        model->SetSkinIndex(0, 0, -1, cTime());
        return model;
    }
    // Random rigid transforms.
    static std::vector<mMatrix4> RandomPalette(std::mt19937& rng) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<mMatrix4> palette(BONES);
        for (mMatrix4& m : palette) {
            mVector3 axis(u(rng), u(rng), u(rng) + 2.0f);
            axis.Normalize();
            m = mMatrix4::Identity();
            m.SetAxisAngle(axis, 180.0f * u(rng));
            m.m_pos = mVector3(u(rng), u(rng), u(rng));
        }
        return palette;
    }

    // What skinning must write for the bucket's first list: the stored (morphed) vertices through
    // the palette in double precision; positions and normals in model units, uv in texture units.
    struct Expected {
        double p[3], n[3], u, v;
    };
    static std::vector<Expected> Oracle(const eDynamicMeshPCData& data, const eSkinVertex* verts,
                                        const std::vector<mMatrix4>& palette, double unit) {
        const eSkinTriList& list = data.pSkinLists[0][0];
        std::vector<Expected> out;
        uint8_t runBone = 0;
        uint32_t runLeft = 0;
        for (int i = 0; i < list.nSkinVerts; ++i) {
            const eSkinVertex& s = verts[i];
            const eSkinTexCoord& tc = data.pSkinTexCoords[list.nFirstSkinVert + i];
            int bones = 1;
            for (int g = 0, end = 0; g < 4; ++g) {
                end += list.nBones[g];
                if (i < end) {
                    bones = g + 1;
                    break;
                }
            }
            uint8_t index[4] = {s.nBone0, s.nBone1, s.nBone2, s.nBone3};
            double w[4] = {s.nWeights[0] / 255.0, s.nWeights[1] / 255.0, s.nWeights[2] / 255.0, 0.0};
            if (bones == 1) {
                if (runLeft == 0) {
                    runLeft = s.GetRunLength();
                    runBone = s.nBone0;
                }
                --runLeft;
                index[0] = runBone;
                w[0] = 1.0;
            }
            if (bones == 4) w[3] = 1.0 - (w[0] + w[1] + w[2]);
            Expected e{{0, 0, 0}, {0, 0, 0}, tc.u / 1024.0, tc.v / 1024.0};
            const double p[3] = {s.x * unit, s.y * unit, s.z * unit},
                         n[3] = {s.nx / 64.0, s.ny / 64.0, s.nz / 64.0};
            for (int k = 0; k < bones; ++k) {
                const mMatrix4& m = palette[index[k]];
                for (int c = 0; c < 3; ++c) {
                    e.p[c] += w[k] * (p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c]);
                    e.n[c] += w[k] * (n[0] * m[0][c] + n[1] * m[1][c] + n[2] * m[2][c]);
                }
            }
            out.push_back(e);
        }
        return out;
    }
    // The vertices the main cache holds for the handle, as floats (packed ones unpacked).
    std::vector<Expected> Skinned(int32_t handle, int count, double positionScale) {
        const std::vector<uint8_t> bytes =
            Bytes(eDynamicVertCache::GetCurrentBuffer(eDynamicVertCache::CACHE_MAIN));
        std::vector<Expected> out;
        const size_t first = size_t(eDynamicVertCache::GetFirstVertex(handle));
        for (int i = 0; i < count; ++i) {
            const size_t at = (first + size_t(i)) * Stride();
            if (at + Stride() > bytes.size()) break;
            if (Shaders()) {
                ePackedVertex v;
                std::memcpy(&v, &bytes[at], sizeof(v));
                out.push_back({{v.x / positionScale, v.y / positionScale, v.z / positionScale},
                               {v.nx / 16384.0, v.ny / 16384.0, v.nz / 16384.0},
                               v.u / 1024.0,
                               v.v / 1024.0});
            } else {
                eFloatVertex v;
                std::memcpy(&v, &bytes[at], sizeof(v));
                out.push_back({{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}, v.u, v.v});
            }
        }
        return out;
    }

    std::unique_ptr<DynamicModelKit> m_kit = std::make_unique<DynamicModelKit>();
    eCamera m_camera;
};
