// Dynamic models' skinning palette and shadow volumes, with the vertex stream of the null backend
// read back: the palette in model space, and closed volumes of 2 x silhouette edges + 2 x shadow
// faces triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "d3d9/d3d9.h"
#include "dynamicmodelpartskit.h"
#include "eanimationbuilder.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/videotestkit.h"
#include "support/testasserts.h"

namespace {

using Shadow = std::vector<eMeshBuilder::ShadowVertex>;

// The axis is normalised in a local copy, so callers can pass a plain direction such as (0.3, 0.2,
// 1.0). The position goes in last, so it stands whatever SetAxisAngle writes.
mMatrix4 Turned(float degrees, const mVector3& axis, const mVector3& position) {
    mMatrix4 m = mMatrix4::Identity();
    mVector3 a = axis;
    a.Normalize();
    m.SetAxisAngle(a, degrees);
    m.m_pos = position;
    return m;
}

// Compares the first three columns of all four rows, so the rotation and the translation row both
// count and the fourth column is ignored. The tolerance is absolute and applies to each element.
bool Near(const mMatrix4& a, const mMatrix4& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a[r][c] - b[r][c]) > tolerance) return false;
    return true;
}

// Must match the 24-byte stride that Read copies with: 12 bytes of position, 4 of colour and 8 of
// texture coordinates. Adding or reordering a field breaks the memcpy there.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Fixture for a fixed sequence: build a mesh, wrap it with Model, call Update to pose it, then
// Cull. The tests read the palette and the shadow batch only after Cull, and one camera and one
// set of bins serve every model of a test.
class ModelShadows : public cVideoTest {
protected:
    void SetUp() override {
        cVideoTest::SetUp();
        Start();
        m_bins = std::make_unique<eCameraBins>(0x01, nullptr);
        m_camera.SetPerspective(75.0f, 0.1f, 1000.0f);
        m_camera.SetCameraToWorld(mMatrix4::Identity(), true);
        m_pMaterial = m_kit.Material("shadow");
    }
    // Two bones up from the root, skinned from node 1.
    void AddBones(eMeshBuilder& builder) {
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddNode(0, Turned(0, mVector3::UnitZ(), mVector3(0, 0, 0)), "Lower");
        builder.AddNode(1, Turned(0, mVector3::UnitZ(), mVector3(0, 0, 1)), "Upper");
        // Node 1 is the first skin node and there are two bones, so palette entry 0 is "Lower" and
        // entry 1 is "Upper". The matrix indices of shadow vertices count the same way, not by
        // mesh node.
        builder.SetSkin(1, 2);
        builder.SetMaterials(1, 3.0f);
    }
    eDynamicModel* Model(const eMeshBuilder& builder, const mMatrix4& placement) {
        eDynamicMesh* mesh = m_kit.Mesh(builder);
        eDynamicModelTemplate* modelTemplate =
            m_kit.Template(mesh, {m_kit.Skin({m_kit.MaterialSet({m_pMaterial})}, {})});
        // Equal to the camera's far distance, so models placed a few units away stay well short of
        // the fade.
        modelTemplate->m_fFarFadeStart = 1000.0f;
        eDynamicModel* model = m_kit.Model(modelTemplate);
        model->SetSkinIndex(0, 0, -1, cTime());
        model->SetLocalToWorld(placement);
        return model;
    }
    // The stamp is raised before each call, so it starts at 1 and no two culls in a test share
    // one, even when the same model is culled twice.
    void Cull(eDynamicModel* model) {
        model->Cull(++m_nStamp, &m_camera, &m_camera.GetWorldFrustum(), m_bins.get(), mFrustum::CLIP_START, 0,
                    nullptr, 1.0f);
    }
    // The batch's vertices, drawn once so that the stream is bound.
    std::vector<Vertex> Read(const ePrimBatch& batch) {
        ePrimBuilder draw(batch);
        draw.Draw();
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0, stride = 0;
        // GetStreamSource adds a reference to the buffer it returns, which the Release below gives
        // back. The pointer is checked because no buffer may be bound.
        Device()->GetStreamSource(0, &buffer, &offset, &stride);
        UINT size = 0;
        const auto* bytes = static_cast<const uint8_t*>(PlatD3D9GetBufferBytes(buffer, &size));
        if (buffer) buffer->Release();
        std::vector<Vertex> out(size_t(batch.nCount));
        // A batch of 36 vertices from vertex 12 needs 24 x 48 = 1152 bytes. If the buffer is
        // missing or shorter, the result keeps its full count of zeroed vertices, and ExpectClosed
        // then fails because every edge becomes 0-0 and is counted more than once.
        if (bytes && size >= UINT(24 * (batch.nFirst + batch.nCount)))
            std::memcpy(out.data(), bytes + 24 * batch.nFirst, 24 * size_t(batch.nCount));
        return out;
    }
    // Brute force over the mesh's shadow data in model space (the model does not skin here, so
    // the bind pose puts every vertex where it was built): 2 x silhouette edges + 2 x shadow faces.
    static int ExpectedTriangles(const eMeshShadowData& data, const mVector3* verts, const mVector3& light) {
        std::vector<bool> lit(data.nFaces);
        int count = 0;
        for (uint32_t f = 0; f < data.nFaces; ++f) {
            const int16_t* i = data.pFaces[f].nVerts;
            mVector3 ab, ac, n;
            ab.Sub(verts[i[1]], verts[i[0]]);
            ac.Sub(verts[i[2]], verts[i[0]]);
            n.Cross(ab, ac);
            // The light vector points the way the light travels, so a face is lit when its normal
            // opposes it. A dot product of exactly 0 counts as unlit. For an upright box under
            // light along -z, 2 top triangles are lit and 10 are not, giving 20 triangles; the 4
            // top edges add 8, so 28 in all.
            lit[f] = n.Dot(light) < 0.0f;
            count += lit[f] ? 0 : 2;
        }
        // An edge is on the silhouette when exactly one of its two faces is lit. Both face numbers
        // are used as indices, so this relies on a closed mesh where every edge has two faces.
        for (uint32_t e = 0; e < data.nEdges; ++e)
            count += lit[data.pEdges[e].nFaces[0]] != lit[data.pEdges[e].nFaces[1]] ? 2 : 0;
        return count;
    }
    // Every undirected edge of the triangles is used exactly twice, once in each direction.
    static void ExpectClosed(const std::vector<Vertex>& v) {
        std::map<std::vector<float>, int> ids;
        // Vertices are joined by exact position, ignoring colour and texture coordinates. A new
        // position gets the next number and a known one keeps its first, so corners shared by two
        // triangles must be equal to the last bit.
        auto id = [&](const Vertex& p) {
            const std::vector<float> key{p.x, p.y, p.z};
            return ids.emplace(key, int(ids.size())).first->second;
        };
        std::map<std::pair<int, int>, int> directed;
        for (size_t t = 0; t + 2 < v.size(); t += 3) {
            const int a = id(v[t]), b = id(v[t + 1]), c = id(v[t + 2]);
            ++directed[{a, b}];
            ++directed[{b, c}];
            ++directed[{c, a}];
        }
        // A hole leaves an edge without its reverse, and a flipped or repeated triangle makes one
        // direction count twice, so both kinds of damage show up here.
        for (const auto& [edge, n] : directed) {
            EXPECT_EQ(n, 1) << "edge " << edge.first << "-" << edge.second;
            const auto twin = directed.find({edge.second, edge.first});
            EXPECT_TRUE(twin != directed.end() && twin->second == 1) << edge.first << "-" << edge.second;
        }
    }
    void ExpectVolume(eDynamicModel* model, const Shadow& shadow) {
        model->Update(20.0f);
        Cull(model);
        const eMeshShadowData* data = model->GetMesh()->GetShadowData();
        ASSERT_NE(data, nullptr);
        std::vector<mVector3> verts;
        for (const auto& s : shadow) verts.push_back(s.position);
        mVector3 light;
        // The placement's rotation is undone on the light instead of being applied to the
        // vertices, so the brute-force count can use the positions as built. This must be the
        // direction the model extrudes along, or the counts part ways.
        light.InverseRotate(mVector3(-0.235702f, 0.235702f, -0.942809f), model->GetLocalToWorld());
        const ePrimBatch& batch = model->GetShadowBatch();
        EXPECT_EQ(batch.nCount, 3 * ExpectedTriangles(*data, verts.data(), light));
        // An empty batch would pass ExpectClosed without a single edge being checked.
        ASSERT_GT(batch.nCount, 0);
        ExpectClosed(Read(batch));
    }

    DynamicModelKit m_kit;
    std::unique_ptr<eCameraBins> m_bins;
    eCamera m_camera;
    eOnePassModelMtl* m_pMaterial = nullptr;
    int m_nStamp = 0;
};

// A closed prism: the polygon (counter-clockwise in x-y) from z0 to z1.
void Prism(const std::vector<std::pair<float, float>>& polygon, float z0, float z1, Shadow& verts,
           std::vector<int>& indices) {
    // The first n vertices are the ring at z0 and the next n the ring at z1, so vertex n + i lies
    // above vertex i. Indices count from 0 whatever verts already holds, so callers pass empty
    // vectors and shift the result themselves. Four corners give 8 vertices and 12 triangles.
    const int n = int(polygon.size());
    for (float z : {z0, z1})
        for (const auto& [x, y] : polygon) {
            eMeshBuilder::ShadowVertex v;
            v.position = mVector3(x, y, z);
            verts.push_back(v);
        }
    // Caps as fans (the L is fanned from its inner corner so that every triangle lies inside).
    for (int i = 1; i + 1 < n; ++i) {
        // The z0 cap is wound backwards so that it faces down, while the z1 cap keeps the
        // polygon's order and faces up. ExpectedTriangles needs outward normals to tell lit faces
        // from unlit ones.
        indices.insert(indices.end(), {0, i + 1, i});
        indices.insert(indices.end(), {n, n + i, n + i + 1});
    }
    for (int i = 0; i < n; ++i) {
        // The last side wraps to the first corner: with n = 4 and i = 3, j is 0 and the triangles
        // are 3, 0, 4 and 3, 4, 7.
        const int j = (i + 1) % n;
        indices.insert(indices.end(), {i, j, n + j, i, n + j, n + i});
    }
}

TEST_F(ModelShadows, BoxAndLPrismGiveClosedVolumes) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> polygon;
    };
    const Case cases[] = {
        {"box", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}},
        {"L", {{1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.SetMaterials(1, 3.0f);
        Shadow verts;
        std::vector<int> indices;
        Prism(c.polygon, 0.0f, 1.0f, verts, indices);
        ASSERT_TRUE(builder.SetShadow(verts, indices, 0)) << c.name;
        SCOPED_TRACE(c.name);
        ExpectVolume(Model(builder, Turned(25, mVector3(0.3f, 0.2f, 1.0f), mVector3(1, 8, 0))), verts);
    }
}

TEST_F(ModelShadows, SkinnedBarAtTheBindPose) {
    eMeshBuilder builder;
    AddBones(builder);
    Shadow verts;
    std::vector<int> indices;
    Prism({{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}}, 0.0f, 2.0f, verts, indices);
    // The lower ring on the lower bone, the upper ring shared between both bones.
    for (size_t i = 0; i < verts.size(); ++i) {
        // Prism writes the lower ring first, so vertices 0 to 3 follow matrix 0 and 4 to 7 blend
        // matrices 1 and 0. At the bind pose both matrices leave a point where it is, so the
        // weights do not move the ring and the unskinned count still holds.
        verts[i].skinned = true;
        verts[i].matrixA = i < 4 ? 0 : 1;
        if (i >= 4) {
            verts[i].matrixB = 0;
            verts[i].weightA = 0.75f;
        }
    }
    ASSERT_TRUE(builder.SetShadow(verts, indices, 0));
    ExpectVolume(Model(builder, Turned(-40, mVector3(1, 0.5f, 0.2f), mVector3(0, 6, 1))), verts);
}

// At rest the bind matrix, the node's world matrix and the inverse placement cancel out, so each
// entry is the identity although the model is turned and moved. The second half repeats the check
// with a bent bone.
TEST_F(ModelShadows, PaletteIsInModelSpace) {
    eMeshBuilder builder;
    AddBones(builder);
    eDynamicModel* model = Model(builder, Turned(30, mVector3(0.2f, 1, 0.4f), mVector3(2, 9, -1)));
    model->Update(20.0f);
    Cull(model);
    ASSERT_EQ(model->GetLastPalette().GetSize(), 2);
    EXPECT_GT(model->GetSkinnedSurfaceCount(), 0);
    for (int l = 0; l < 2; ++l)
        EXPECT_TRUE(Near(model->GetLastPalette()[l], mMatrix4::Identity(), 1e-5f)) << l;
    // Posed by an animation: bind x node-to-world x the inverse local-to-world.
    eAnimationBuilder animation(3, 2, cTime(30));
    eNodePose pose;
    pose.rotation.SetAxisAngle(mVector3(0, 1, 0), 40.0f);
    // Repeats the offset that "Upper" has in the mesh, so only the rotation differs from the rest
    // pose. Both keys hold the same pose, so the moment at which the animation is sampled does not
    // matter.
    pose.translation = mVector3(0, 0, 1);
    animation.SetPose(0, 2, pose);
    animation.SetPose(1, 2, pose);
    eAnimation* bend = animation.Build(m_kit.Pool());
    m_kit.Adopt(bend);
    m_kit.Register(bend);
    ASSERT_GT(model->PlayAnimation(cHandleT<eAnimation>(bend), cTime()).GetTicks(), 0);
    model->Update(10.0f);
    Cull(model);
    mMatrix4 toModel;
    toModel.SetInverseAffine(model->GetLocalToWorld());
    const eDynamicMesh* mesh = model->GetMesh();
    for (int l = 0; l < 2; ++l) {
        mMatrix4 world, expected;
        world.Multiply(mesh->GetBindMatrices()[l], model->GetNodeToWorld(mesh->GetFirstSkinNode() + l));
        expected.Multiply(world, toModel);
        EXPECT_TRUE(Near(model->GetLastPalette()[l], expected, 1e-5f)) << l;
    }
    // The expected matrices come from the model's own node transforms, so an animation that had no
    // effect would satisfy the loop above. This check rules that out.
    EXPECT_FALSE(Near(model->GetLastPalette()[1], mMatrix4::Identity(), 1e-3f))
        << "the pose bends the upper bone";
}

TEST_F(ModelShadows, ShadowDataOverTheLimitsIsReportedAndNotExtruded) {
    eMeshBuilder builder;
    builder.AddNode(-1, mMatrix4::Identity(), "Root");
    builder.SetMaterials(1, 3.0f);
    // A strip of 1,000 prisms side by side: 8,000 vertices is over the limit.
    Shadow verts;
    std::vector<int> indices;
    for (int i = 0; i < 250; ++i) {
        Shadow one;
        std::vector<int> idx;
        Prism({{float(i), 0}, {float(i) + 0.5f, 0}, {float(i) + 0.5f, 0.5f}, {float(i), 0.5f}}, 0, 1, one,
              idx);
        // Moves the prism's indices past the vertices gathered so far, by 8 for the second prism.
        // It has to run before the insert below, while verts.size() is still the count of the
        // earlier prisms.
        for (int& k : idx) k += int(verts.size());
        verts.insert(verts.end(), one.begin(), one.end());
        indices.insert(indices.end(), idx.begin(), idx.end());
    }
    ASSERT_TRUE(builder.SetShadow(verts, indices, 0));
    eDynamicModel* model = Model(builder, mMatrix4::Identity());
    ASSERT_NE(model->GetMesh(), nullptr);
    // 250 prisms of 8 vertices. The mesh keeps them all, and the limit acts only when Cull comes
    // to build the volume.
    ASSERT_EQ(model->GetMesh()->GetShadowData()->GetNumVerts(), 2000u);
    model->Update(20.0f);
    EXPECT_ASSERTS(Cull(model), "nMaxVerts");
    EXPECT_EQ(model->GetShadowBatch().nCount, 0);
}

}  // namespace
