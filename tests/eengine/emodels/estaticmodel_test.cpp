// Static models and their templates: the records, the template check, the level of detail by
// distance with its fades, the box-tree walk and its visit words, the render switches and redraw
// materials, collision through the mesh's shape and leaving the world.
#include "eengine/emodels/estaticmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/ephysics/physicstestworld.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/grouptestfactory.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eroom.h"
#include "emeshbuilder.h"
#include "mmath/mfrustum.h"
#include "mmath/msegment.h"

namespace {

// The overrides are empty, so a cull can take this material without drawing anything. What matters
// is the base class: an eModelMtl is what a redraw accepts as its override, and its bin bits go
// into a model's bin mask.
class TestModelMtl : public eModelMtl {
public:
    explicit TestModelMtl(cBase* owner = nullptr) : eModelMtl(owner) {}
    void CopyFrom(const cBase*) override {}
    void DrawMesh(const eDrawInfo&, const mMatrix4&, float, uint32_t, mColor) override {}
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
};
// A geometry material that is not an eModelMtl. The redraw test puts it in the list as the entry
// that a static model has to pass over.
class TestPlainMtl : public eGeomMtl {
public:
    void CopyFrom(const cBase*) override {}
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
};
// The collision test compares surfaces by pointer and copies none, so CopyFrom can stay empty
// here.
class TestSurface : public eSurface {
public:
    explicit TestSurface(cBase* owner = nullptr) : eSurface(owner) {}
    void CopyFrom(const cBase*) override {}
};

// A pure translation: the rotation stays identity, so a model placed with it keeps its axes and
// only its origin moves.
mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

class StaticModels : public cRecordFileTest {
protected:
    StaticModels() {
        // The list is static and outlives each fixture, so it is emptied here; otherwise a test
        // would start with the submissions of the one before. The hook's lambda captures nothing
        // and can therefore reach only static storage.
        s_submissions.clear();
        eStaticModel::s_pSubmitHook = [](const eStaticModel&, const eStaticModel::Submission& s) {
            s_submissions.push_back(s);
        };
        // Camera and frustum are separate inputs of Cull. The camera's position gives the distance
        // that picks the level, while the frustum does the clipping, so a test can replace
        // m_frustum and leave the level choice alone.
        m_camera.SetPerspective(75.0f, 0.5f, 10000.0f);
        m_frustum.SetPerspective(90.0f, 90.0f, 0.5f, 100000.0f);
    }
    // The hook and the render flags are static state shared by the whole test program. Both are
    // put back here, also when a test leaves early through an ASSERT, so that later tests start
    // from the defaults.
    ~StaticModels() override {
        eStaticModel::s_pSubmitHook = nullptr;
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    }
    void Register(cObject* object) {
        // The counter is shared by all tests of the run and is raised before use, so GUIDs start
        // at 1 and none comes twice, even if objects of an earlier test were still known to the
        // manager.
        static uint32_t s_nNext = 0;
        object->SetGUID(cGUID(0x57A7100, ++s_nNext));
        cManager::Add(object);
    }
    // A registered template of a mesh with the levels' batch boxes, two material slots filled.
    eStaticModelTemplate* Template(const std::vector<std::vector<mBox>>& levels,
                                   eMeshShape* collision = nullptr) {
        eStaticMesh* mesh = eMeshBuilder::BuildStatic(&m_models, levels, collision);
        // The builder allocates the mesh from m_models and not through m_objects, so it is handed
        // over here to be held together with the objects that New makes.
        m_objects.Adopt(mesh);
        mesh->SetName("Rock");
        // Two slots match the two materials added below. CheckTemplate compares these numbers, and
        // tests change this one afterwards to provoke its warning. The radius of 3 is what
        // GetRadius later returns for a model of this mesh.
        mesh->m_nMaterials = 2;
        mesh->m_fRadius = 3.0f;
        Register(mesh);
        eModelMtlSet* set = m_objects.New<eModelMtlSet>();
        Register(set);
        for (int i = 0; i < 2; ++i) {
            TestModelMtl* material = m_objects.New<TestModelMtl>();
            Register(material);
            set->m_materials.Add(cHandleT<eMaterial>(material));
        }
        eStaticModelTemplate* t = m_objects.New<eStaticModelTemplate>();
        t->SetName("RockModel");
        Register(t);
        t->m_hMesh = mesh;
        t->m_hMaterialSet = set;
        // Initialize comes after the mesh and the material set are assigned, because the level
        // distances are fitted to the mesh: a mesh of two levels ends with the distances 1000 and
        // 2000 without a test setting them.
        t->Initialize(&m_models, false);
        return t;
    }
    static std::vector<mBox> Boxes(int count, float spread, std::mt19937& rng) {
        // The lower corner lies within the spread on each axis, and the size is drawn from 0.1 to
        // 3, so no box is empty or inverted. With a spread of 10, a box reaches at most to about
        // 13.
        std::uniform_real_distribution<float> u(-spread, spread), s(0.1f, 3.0f);
        std::vector<mBox> boxes;
        for (int i = 0; i < count; ++i) {
            const mVector3 lo(u(rng), u(rng), u(rng));
            boxes.emplace_back(lo, mVector3(lo.x + s(rng), lo.y + s(rng), lo.z + s(rng)));
        }
        return boxes;
    }
    eStaticModel* Model(eStaticModelTemplate* t) {
        eStaticModel* model = m_objects.New<eStaticModel>();
        // Assigning the template is also the moment when a surface set of the wrong size is
        // reported, so a test that expects that warning has to capture the log around this call.
        // Models of one template share its mesh but have their own visit words.
        model->SetTemplate(t->GetHandle(), true);
        return model;
    }
    // Culls with the camera at the distance along -y from the model.
    void CullAt(eStaticModel* model, float distance, int stamp, uint32_t clip = mFrustum::CLIP_INSIDE,
                int redrawCount = 0, eMaterial* const* redraw = nullptr) {
        // A model left at the origin is then exactly the given distance away. The stamp names the
        // pass: nodes already drawn under it are not drawn again, so a test that wants a fresh
        // result passes a new stamp. With the default clip flags the frustum does not matter.
        m_camera.SetCameraToWorld(At(0, -distance, 0), true);
        model->Cull(stamp, &m_camera, &m_frustum, m_bins.get(), clip, redrawCount, redraw, 1.0f);
    }

    static inline std::vector<eStaticModel::Submission> s_submissions;
    eCamera m_camera;
    mFrustum m_frustum;
    std::unique_ptr<eCameraBins> m_bins = std::make_unique<eCameraBins>(0x7F, nullptr);
    // The pool is declared before m_objects, which refers to it. Members are destroyed in reverse
    // order, so the objects go first, while the memory they live in still exists.
    cStaticMemPool m_models{"StaticModelTest", 0x4000000, 0};
    cPooledObjects m_objects{m_models};
};

const mBox UNIT(mVector3(-1, -1, -1), mVector3(1, 1, 1));

TEST_F(StaticModels, LevelsByDistanceWithTheFarFade) {
    eStaticModelTemplate* t = Template({{UNIT}, {UNIT, UNIT}});
    ASSERT_EQ(t->m_lodDistances.GetSize(), 2);
    EXPECT_EQ(t->m_lodDistances[0], 1000.0f);
    EXPECT_EQ(t->m_lodDistances[1], 2000.0f);
    eStaticModel* model = Model(t);
    // Level 0 holds below 1000 and level 1 up to 2000. Past the last distance the model fades out
    // over 10 units: at 2005 the opacity is 1 - 5 / 10 = 0.5, and at 2010 nothing is left.
    const struct {
        float distance;
        int level;
        float opacity;
    } cases[] = {{10, 0, 1.0f}, {999, 0, 1.0f}, {1500, 1, 1.0f}, {2005, 1, 0.5f}, {2010, -1, 0.0f}};
    // The stamp rises with each cull so that each case is a pass of its own and no visit word of
    // the previous case can hold back a submission.
    int stamp = 1;
    for (const auto& c : cases) {
        s_submissions.clear();
        CullAt(model, c.distance, stamp++);
        if (c.level < 0) {
            // A model that has faded out gives no submission at all, rather than one with opacity
            // 0.
            EXPECT_TRUE(s_submissions.empty()) << c.distance;
            continue;
        }
        ASSERT_EQ(s_submissions.size(), 1u) << c.distance;
        EXPECT_EQ(s_submissions[0].nLevel, c.level) << c.distance;
        // Node -1 means that the level was submitted whole and not as the run of one tree node.
        EXPECT_EQ(s_submissions[0].nNode, -1) << c.distance;
        EXPECT_NEAR(s_submissions[0].fOpacity, c.opacity, 1e-3f) << c.distance;
    }
}

TEST_F(StaticModels, NearDistanceHidesAndFadesIn) {
    eStaticModelTemplate* t = Template({{UNIT}});
    t->m_fNearDistance = 5.0f;
    eStaticModel* model = Model(t);
    // With a near distance of 5 the model is hidden at 4 and then fades in over 2 units: at 6 the
    // opacity is (6 - 5) / 2 = 0.5, and from 7 on it is full. At 50 the far fade is still a long
    // way off.
    const struct {
        float distance;
        float opacity;  // -1: hidden
    } cases[] = {{4, -1}, {6, 0.5f}, {7, 1.0f}, {50, 1.0f}};
    int stamp = 1;
    for (const auto& c : cases) {
        s_submissions.clear();
        CullAt(model, c.distance, stamp++);
        if (c.opacity < 0) {
            EXPECT_TRUE(s_submissions.empty()) << c.distance;
            continue;
        }
        ASSERT_EQ(s_submissions.size(), 1u) << c.distance;
        EXPECT_NEAR(s_submissions[0].fOpacity, c.opacity, 1e-3f) << c.distance;
    }
    // A shadow pass does not fade near.
    m_camera.SetFlags(eCamera::FLAG_NO_NEAR_FADE, 0);
    s_submissions.clear();
    // Distance 4 was hidden in the table above. With the flag set on the camera it is drawn, so
    // the flag switches off the hiding below the near distance as well as the fade.
    CullAt(model, 4, stamp++);
    EXPECT_EQ(s_submissions.size(), 1u);
}

TEST_F(StaticModels, SmallLevelsAndClipFlags127DrawWhole) {
    std::mt19937 rng(29);
    // The two levels take different paths: the first is small, and the second has 50 batches,
    // enough for a real tree, so that drawing it whole must come from the clip flags and not from
    // its size.
    eStaticModelTemplate* t = Template({{UNIT, UNIT}, Boxes(50, 10, rng)});
    t->m_lodDistances[0] = 1000.0f;
    t->m_lodDistances[1] = 2000.0f;
    eStaticModel* model = Model(t);
    ASSERT_EQ(t->GetMesh()->GetLod(0).m_nodes.GetSize(), 3);  // a root and two leaves
    // Three nodes walk; a level of two nodes would not.
    eStaticModelTemplate* two = Template({{UNIT}});
    // The two-node level is made by hand by giving the one-box level a second node. A box is added
    // along with the node because boxes are looked up by node index; a node without its box would
    // be read past the end.
    eStaticMesh* mesh = two->GetMesh();
    eStaticMeshLodNode leaf;
    leaf.nTriListStart = 1;
    mesh->m_lods[0].m_nodes.Add(leaf);
    mesh->m_lods[0].m_boxes.Add(UNIT);
    mesh->m_lods[0].m_nodes[0].nTriListStart = 0;
    mesh->m_lods[0].m_nodes[0].m_nChildren = uint16_t(0x8000 | 1);
    eStaticModel* twoNodes = Model(two);
    // CLIP_START asks for box tests, so the walk would be allowed here. The single submission with
    // node -1 shows that the node count alone makes the level be drawn whole.
    CullAt(twoNodes, 10, 1, mFrustum::CLIP_START);
    ASSERT_EQ(s_submissions.size(), 1u);
    EXPECT_EQ(s_submissions[0].nNode, -1);
    // The visit word holds the stamp shifted up by two bits: stamp 1 gives 1 * 4 = 4, and stamp 3
    // further down gives 12. Node 1 is marked although no submission names it, so a second cull of
    // the same pass finds it drawn.
    EXPECT_EQ(twoNodes->GetVisitWord(0, 1), 4u);
    // Clip flags 127: the 50-batch level is drawn whole without box tests, every visit word set.
    s_submissions.clear();
    CullAt(model, 1500, 3, mFrustum::CLIP_INSIDE);
    ASSERT_EQ(s_submissions.size(), 1u);
    EXPECT_EQ(s_submissions[0].nLevel, 1);
    // One submission covers all 50 batches; without a walk there is nothing to split them into
    // runs.
    EXPECT_EQ(s_submissions[0].nCount, 50u);
    for (int n = 0; n < t->GetMesh()->GetLod(1).m_nodes.GetSize(); ++n)
        EXPECT_EQ(model->GetVisitWord(1, n), 12u);
}

// The nodes of the tree whose own box and every ancestor's box are not wholly outside.
std::set<int> BruteForce(const eStaticMeshLod& lod, const mFrustum& frustum) {
    // Nodes store their children as a run that starts at GetFirstChild, and nothing points
    // upwards, so the parent links are built here. The root keeps -1, which ends the climb below.
    std::vector<int> parent(size_t(lod.m_nodes.GetSize()), -1);
    for (int i = 0; i < lod.m_nodes.GetSize(); ++i)
        for (int c = 0; c < lod.m_nodes[i].GetNumChildren(); ++c)
            parent[size_t(lod.m_nodes[i].GetFirstChild() + c)] = i;
    std::set<int> out;
    for (int i = 0; i < lod.m_nodes.GetSize(); ++i) {
        // A node without a triangle list has nothing to submit and is left out of the result. Its
        // box still counts, because its descendants pass through it on their way up.
        if (lod.m_nodes[i].nTriListStart == eStaticMeshLodNode::NO_TRILIST) continue;
        bool visible = true;
        // Each box is clipped from CLIP_START, with no result carried over from the parent. A box
        // that is cut by a plane counts as visible; only one wholly outside hides the node and
        // everything below it, even a child whose own box would pass.
        for (int n = i; n >= 0 && visible; n = parent[size_t(n)])
            visible = frustum.ClipBox(lod.m_boxes[n], mFrustum::CLIP_START) != mFrustum::CLIP_OUTSIDE;
        if (visible) out.insert(i);
    }
    return out;
}

// The eye lies within 60 units of the origin and sees 80 units far, while the boxes lie around the
// origin within about 53. Frusta therefore differ widely in how much of a tree they hold, and some
// may hold nothing.
mFrustum RandomFrustum(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-60.0f, 60.0f), fov(20.0f, 120.0f), angle(0.0f, 360.0f);
    mFrustum local, world;
    local.SetPerspective(fov(rng), fov(rng), 0.5f, 80.0f);
    mMatrix4 eye = mMatrix4::Identity();
    mVector3 axis(u(rng), u(rng), u(rng));
    // The axis is made unit length before it is used for a rotation. The position is set after
    // SetAxisAngle, so it stands whatever that call writes into the matrix.
    axis.Normalize();
    eye.SetAxisAngle(axis, angle(rng));
    eye.m_pos.Set(u(rng), u(rng), u(rng), 1.0f);
    world.Transform(local, eye);
    return world;
}

TEST_F(StaticModels, TreeWalkDrawsTheNodesNotCutByAnAncestor) {
    std::mt19937 rng(4000);
    for (int trial = 0; trial < 12; ++trial) {
        // The count starts at 3 to have a tree to walk: a level of two nodes or fewer would be
        // submitted whole as node -1, which the check on nNode below refuses. The seed is fixed,
        // so a failing trial can be run again.
        const int count = std::uniform_int_distribution<int>(3, 2700)(rng);
        eStaticModelTemplate* t = Template({Boxes(count, 50, rng)});
        // The distance is put far beyond the camera, so the level and the fade stay out of it and
        // clipping alone decides what is submitted.
        t->m_lodDistances[0] = 1e9f;
        eStaticModel* model = Model(t);
        const eStaticMeshLod& lod = t->GetMesh()->GetLod(0);
        ASSERT_LE(lod.m_nodes.GetSize(), 4000);
        for (int f = 0; f < 20; ++f) {
            m_frustum = RandomFrustum(rng);
            s_submissions.clear();
            // Stamps do not repeat: trial 0 uses 1 to 20 and trial 1 uses 101 to 120. A repeated
            // stamp on one model would make the walk skip nodes it has already marked.
            CullAt(model, 10, 1 + f + 100 * trial, mFrustum::CLIP_START);
            std::set<int> drawn;
            for (const auto& s : s_submissions) {
                ASSERT_GE(s.nNode, 0);
                // The set's insert reports false for a node that is already there. Comparing the
                // sets alone would not show a node submitted twice.
                EXPECT_TRUE(drawn.insert(s.nNode).second) << "node drawn twice";
                EXPECT_EQ(s.nFirstBatch, lod.m_nodes[s.nNode].nTriListStart);
            }
            ASSERT_EQ(drawn, BruteForce(lod, m_frustum)) << trial << " " << f;
        }
    }
}

// A mesh read without its drawing data keeps its node runs: the cull finds what the brute force
// finds.
TEST_F(StaticModels, AMeshReadWithoutDrawingDataKeepsItsRuns) {
    std::mt19937 rng(4001);
    eStaticModelTemplate* t = Template({Boxes(1500, 50, rng)});
    t->m_lodDistances[0] = 1e9f;
    eStaticMesh* mesh = t->GetMesh();
    // The mesh is written and then read back into the same object, so the template's handle and
    // the distance set above stay valid and the model meets the mesh as the record left it.
    WriteFile("mesh", [&](cFile& file) { mesh->Write(file); });
    ASSERT_TRUE(ReadFile("mesh", *mesh));
    ASSERT_EQ(mesh->GetPlatformData(), nullptr);
    eStaticModel* model = Model(t);
    const eStaticMeshLod& lod = mesh->GetLod(0);
    // Counts what the brute force expects over all frusta. If every frustum missed the tree, the
    // comparisons would hold with empty sets and prove nothing; the check at the end rules that
    // out.
    size_t found = 0;
    for (int f = 0; f < 10; ++f) {
        m_frustum = RandomFrustum(rng);
        s_submissions.clear();
        CullAt(model, 10, 1 + f, mFrustum::CLIP_START);
        std::set<int> drawn;
        for (const auto& s : s_submissions) drawn.insert(s.nNode);
        const std::set<int> expected = BruteForce(lod, m_frustum);
        found += expected.size();
        ASSERT_EQ(drawn, expected) << f;
    }
    EXPECT_GT(found, 0u);
}

TEST_F(StaticModels, TwoPortalsOfOnePassDrawEachRunOnce) {
    std::mt19937 rng(2);
    eStaticModelTemplate* t = Template({Boxes(400, 50, rng)});
    t->m_lodDistances[0] = 1e9f;
    eStaticModel* model = Model(t);
    const eStaticMeshLod& lod = t->GetMesh()->GetLod(0);
    for (int trial = 0; trial < 10; ++trial) {
        const mFrustum a = RandomFrustum(rng), b = RandomFrustum(rng);
        // Two portals of one pass should together draw the union of what each sees. A node seen by
        // both belongs to the pass once.
        std::set<int> expected = BruteForce(lod, a), second = BruteForce(lod, b);
        expected.insert(second.begin(), second.end());
        for (int pass = 0; pass < 2; ++pass) {
            // Both culls of a pass share a stamp, and the two passes have different ones: trial 0
            // uses 10 and 11, trial 1 uses 12 and 13. The second pass must draw the whole union
            // again, which shows that old marks do not hide nodes.
            const int stamp = 10 + 2 * trial + pass;
            s_submissions.clear();
            m_frustum = a;
            CullAt(model, 10, stamp, mFrustum::CLIP_START);
            m_frustum = b;
            CullAt(model, 10, stamp, mFrustum::CLIP_START);
            // A multiset keeps duplicates. The first check compares which nodes were drawn, and
            // the second compares how many times: a node drawn by both portals would leave the set
            // equal but raise the size by one.
            std::multiset<int> drawn;
            for (const auto& s : s_submissions) drawn.insert(s.nNode);
            EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()), expected) << trial;
            EXPECT_EQ(drawn.size(), expected.size()) << trial;
        }
    }
}

TEST_F(StaticModels, RenderSwitchesAndRedrawMaterials) {
    eStaticModelTemplate* t = Template({{UNIT}});
    eStaticModel* model = Model(t);
    // Ordinary geometry is governed by flag 0x1 and camera-centred geometry by 0x200. The table
    // crosses both kinds with both flags, so neither flag may let the other kind through.
    const struct {
        bool centred;
        uint32_t flags;
        bool drawn;
    } cases[] = {{false, 0x1, true}, {false, 0x200, false}, {true, 0x200, true}, {true, 0x1, false}};
    int stamp = 1;
    for (const auto& c : cases) {
        // The first argument names the flags to set and the second those to clear, so each case
        // states both and does not depend on the one before it.
        model->SetGeomFlags(c.centred ? eGeom::GF_CAMERACENTERED : 0,
                            c.centred ? 0 : eGeom::GF_CAMERACENTERED);
        eCameraBins::SetRenderFlags(c.flags);
        s_submissions.clear();
        CullAt(model, 10, stamp++);
        EXPECT_EQ(s_submissions.size(), c.drawn ? 1u : 0u) << c.centred << " " << c.flags;
        if (c.drawn) {
            EXPECT_EQ(s_submissions[0].nLevel, 0);
        }
    }
    model->SetGeomFlags(0, eGeom::GF_CAMERACENTERED);
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    TestPlainMtl plain;
    TestModelMtl modelMtl;
    // With a redraw list the model is drawn with materials from that list and not with its own. A
    // list without an eModelMtl therefore draws nothing, and it does not fall back to the set's
    // materials.
    eMaterial* withoutModel[1] = {&plain};
    s_submissions.clear();
    CullAt(model, 10, stamp++, mFrustum::CLIP_INSIDE, 1, withoutModel);
    EXPECT_TRUE(s_submissions.empty());
    eMaterial* with[2] = {&plain, &modelMtl};
    // Nothing needs clearing first, as the list was just found empty. The plain material at the
    // front is skipped, so two entries give one submission.
    CullAt(model, 10, stamp++, mFrustum::CLIP_INSIDE, 2, with);
    ASSERT_EQ(s_submissions.size(), 1u);
    EXPECT_EQ(s_submissions[0].pOverride, &modelMtl);
}

TEST_F(StaticModels, TemplateCheckWarnsOfWhatIsMissing) {
    eStaticModelTemplate* t = Template({{UNIT}});
    eStaticModel* model = Model(t);
    EXPECT_TRUE(model->CheckTemplate());
    eStaticModel* bare = m_objects.New<eStaticModel>();
    cLogCapture log;
    EXPECT_FALSE(bare->CheckTemplate());
    EXPECT_TRUE(log.Contains("StaticModel has no assigned template!"));
    // The templates from here on share the names RockModel and Rock, and the log keeps growing, so
    // each case is told apart by the ending of its message.
    eStaticModelTemplate* noSet = Template({{UNIT}});
    noSet->m_hMaterialSet.Clear();
    EXPECT_FALSE(Model(noSet)->CheckTemplate());
    EXPECT_TRUE(log.Contains("StaticModel template [RockModel] uses an NULL material set."));
    eStaticModelTemplate* few = Template({{UNIT}});
    // Three slots against the two materials of the set: the set is there, but it does not fit the
    // mesh.
    few->GetMesh()->m_nMaterials = 3;
    EXPECT_FALSE(Model(few)->CheckTemplate());
    EXPECT_TRUE(log.Contains("StaticModel template [RockModel], with Mesh[Rock] uses a material set"));
    EXPECT_TRUE(log.Contains("that does not have an equal number of materials"));
    eStaticModelTemplate* slotless = Template({{UNIT}});
    // A mesh with no material slots needs no set, so the missing set that failed above is accepted
    // here.
    slotless->GetMesh()->m_nMaterials = 0;
    slotless->m_hMaterialSet.Clear();
    EXPECT_TRUE(Model(slotless)->CheckTemplate());
    eStaticModelTemplate* noMesh = Template({{UNIT}});
    noMesh->m_hMesh.Clear();
    EXPECT_FALSE(Model(noMesh)->CheckTemplate());
    EXPECT_TRUE(log.Contains("StaticModel template [RockModel] uses an invalid mesh"));
    // Without a mesh there is no radius to give, and -1 marks that; callers must not take it for a
    // size.
    EXPECT_EQ(Model(noMesh)->GetRadius(), -1.0f);
    EXPECT_EQ(model->GetRadius(), 3.0f);
}

TEST_F(StaticModels, RecordsRoundTripAndWarnOfUnlitMeshes) {
    eStaticModelTemplate* t = Template({{UNIT}, {UNIT}, {UNIT}});
    t->m_fNearDistance = 3.0f;
    t->m_lodDistances.SetSize(0, 0.0f);
    WriteFile("template", [&](cFile& file) { t->Write(file); });
    // The references name objects no factory of the record pool holds: they stay unresolved, and a
    // template without a mesh keeps no distances.
    cLogCapture unresolved;
    eStaticModelTemplate* read = m_objects.New<eStaticModelTemplate>();
    ASSERT_TRUE(ReadFile("template", *read));
    EXPECT_EQ(read->m_fNearDistance, 3.0f);
    EXPECT_EQ(read->GetMesh(), nullptr);
    EXPECT_EQ(read->m_lodDistances.GetSize(), 0);

    // A count past the bytes fails the block.
    WriteFile("v3bad", [&](cFile& file) {
        cWriteBlock block(file, 3);
        // The base class writes to the file itself while the block is open, so its bytes fall
        // inside the block, ahead of the mesh reference. The order of these lines is the order of
        // the record.
        t->eStaticGeomTemplate::Write(file);
        t->m_hMesh.Write(block);
        // The count claims about two billion entries and the block ends right after it. The read
        // has to fail on the bytes that are there, before it sizes a list by the count.
        block.WriteU32(0x7FFFFFFF);
        block.End();
    });
    {
        cLogCapture log;
        eStaticModelTemplate* bad = m_objects.New<eStaticModelTemplate>();
        EXPECT_FALSE(ReadFile("v3bad", *bad));
        EXPECT_TRUE(
            log.Contains("Read failed for object of type: [eStaticModelTemplate]. FileVersion: [3/3]"));
    }

    eStaticModel* model = Model(t);
    model->SetLightId(7);
    model->SetLocalToWorld(At(1, 2, 3));
    // The mesh is marked as lit, but under light id 8, while the model carries 7. Writing the
    // model reports this mismatch as an unlit mesh, yet the record is still written and keeps the
    // id 7.
    t->GetMesh()->m_nLightId = 8;
    t->GetMesh()->m_bLit = true;
    {
        cLogCapture log;
        WriteFile("model", [&](cFile& file) { model->Write(file); });
        EXPECT_TRUE(log.Contains("Mesh [Rock] is not lit."));
    }
    eStaticModel* readModel = m_objects.New<eStaticModel>();
    ASSERT_TRUE(ReadFile("model", *readModel));
    EXPECT_EQ(readModel->GetLightId(), 7);
    EXPECT_EQ(readModel->GetLocalToWorld().m_pos, mVector3(1, 2, 3));
}

// Version 3: counted lists of material and surface sets of which the first is kept, then the
// distances and the lit flag, which lights an unlit mesh. The references resolve through groups.
TEST_F(StaticModels, AVersion3TemplateKeepsTheFirstSetsAndLightsTheMesh) {
    // References resolve through the groups of the pool's factory, so the objects named in the
    // record are made in m_pool and filed in a group of their type before the file is read.
    cGroupTestFactory* factory = cGroupTestFactory::Install(&m_pool, cGUID(0x57A7200, 1));
    ASSERT_NE(factory, nullptr);
    uint32_t next = 0;
    auto add = [&](cObject* object) {
        // The factory holds the GUID ending in 1, so the objects are numbered from 2: the mesh
        // gets 2, the two material sets 3 and 4, and the surface set 5.
        EXPECT_TRUE(factory->FindGroup(object->GetType())
                        ->AddObject(object, cGUID(0x57A7200, 2 + next++), false, true));
    };
    factory->AddGroup<eMeshGroup>(&m_pool);
    factory->AddGroup<eMaterialSetGroup>(&m_pool);
    factory->AddGroup<eSurfaceSetGroup>(&m_pool);
    eStaticMesh* mesh = eMeshBuilder::BuildStatic(&m_pool, {{UNIT}, {UNIT}});
    // The mesh starts unlit, so that finding it lit at the end can be put down to the flag in the
    // record.
    mesh->m_bLit = false;
    add(mesh);
    eModelMtlSet* sets[2];
    for (eModelMtlSet*& set : sets) {
        set = static_cast<eModelMtlSet*>(cNewObject<eModelMtlSet>(&m_pool, nullptr));
        add(set);
    }
    eSurfaceSet* surfaces = static_cast<eSurfaceSet*>(cNewObject<eSurfaceSet>(&m_pool, nullptr));
    add(surfaces);
    eStaticModelTemplate* t = Template({{UNIT}});
    WriteFile("v3", [&](cFile& file) {
        cWriteBlock block(file, 3);
        t->eStaticGeomTemplate::Write(file);
        cHandleT<eStaticMesh>(mesh).Write(block);
        // The list of material sets comes with its count and holds two, of which the second must
        // be read past. If the reader stopped after the first, the surface sets and the distances
        // would be taken from the wrong bytes.
        block.WriteU32(2);
        cHandleT<eModelMtlSet>(sets[0]).Write(block);
        cHandleT<eModelMtlSet>(sets[1]).Write(block);
        block.WriteU32(1);
        cHandleT<eSurfaceSet>(surfaces).Write(block);
        block.WriteFloat(1.5f);
        block.WriteU32(2);
        block.WriteFloat(10.0f);
        block.WriteFloat(20.0f);
        block.WriteBool(true);
        block.End();
    });
    eStaticModelTemplate* read = m_objects.New<eStaticModelTemplate>();
    EXPECT_TRUE(ReadFile("v3", *read));
    EXPECT_EQ(read->GetMesh(), mesh);
    EXPECT_EQ(read->m_hMaterialSet.Get(), sets[0]);
    EXPECT_EQ(read->m_hSurfaceSet.Get(), surfaces);
    EXPECT_EQ(read->m_fNearDistance, 1.5f);
    EXPECT_EQ(read->m_lodDistances.GetSize(), 2);
    // EXPECT goes on after a failure, so the size is asked again before indexing. A return here
    // would also miss the cleanup below.
    if (read->m_lodDistances.GetSize() == 2) {
        EXPECT_EQ(read->m_lodDistances[0], 10.0f);
        EXPECT_EQ(read->m_lodDistances[1], 20.0f);
    }
    EXPECT_TRUE(mesh->IsLit());
    // The pool lets go of the factory before it is deleted, so it never holds a pointer to freed
    // memory.
    m_pool.SetFactory(nullptr);
    delete factory;
}

TEST_F(StaticModels, SurfacesCollisionAndLeavingTheWorld) {
    eMeshShape* shape = static_cast<eMeshShape*>(cNewObject<eMeshShape>(&m_models, nullptr));
    // One triangle in the plane z = 0 with its normal along +z, so a ray from above meets its
    // front and a ray from below its back.
    const mVector3 v[3] = {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}};
    const mPlane plane(mVector3::UnitZ(), 0.0f);
    const eMeshShape::Triangle triangle = {{0, 1, 2}, 0, 7};
    mBox bounds(mVector3(-5, -5, 0), mVector3(5, 5, 0));
    const eMeshShape::Node node = {0, 0};
    const eMeshShape::Group group = {uint8_t(1 | eMeshShape::GROUP_LAST), 0, 0, 0};
    shape->SetData({v, 3, &plane, 1, &triangle, 1, &bounds, 1, &node, 1, &group, 1, 2, bounds});
    eStaticModelTemplate* t = Template({{UNIT}}, shape);
    eSurfaceSet* set = m_objects.New<eSurfaceSet>();
    set->SetName("Stone");
    Register(set);
    TestSurface* surface = m_objects.New<TestSurface>();
    Register(surface);
    set->m_surfaces.Add(cHandleT<eSurface>(surface));
    // The surface set is assigned after Template has initialized the template but before a model
    // takes it, because the sizes are compared when the model gets its template.
    t->m_hSurfaceSet = set;
    eStaticModel* model;
    {
        cLogCapture log;
        model = Model(t);
        EXPECT_TRUE(log.Contains(
            "SurfaceSet[Stone] being applied to StaticModel [Rock] has a differing number of surfaces."));
    }
    EXPECT_EQ(model->GetSurface(0), surface);
    // The set has one surface, so index 1 lies past its end and gives null, although the triangle
    // mesh uses more surfaces than that.
    EXPECT_EQ(model->GetSurface(1), nullptr);
    model->SetLocalToWorld(At(0, 0, 10));
    eCollisionInfo info{model, nullptr, 0, 0, 0};
    // The queries come in the model's frame; without a shape in the info the mesh's collision object.
    mVector3 point, normal;
    float distance = 0.0f;
    // The model stands at z = 10, but the segment is in its own frame: from z = 2 it meets the
    // triangle at z = 0 after 2 units. Taken as world coordinates, it would pass far below the
    // model and miss.
    ASSERT_TRUE(
        model->RayTest(info, mSegment(mVector3(0, 0, 2), mVector3(0, 0, -2)), point, normal, distance));
    EXPECT_NEAR(distance, 2.0f, 1e-5f);
    // The same line run the other way meets the back of the triangle, which does not count as a
    // hit.
    EXPECT_FALSE(
        model->RayTest(info, mSegment(mVector3(0, 0, -2), mVector3(0, 0, 2)), point, normal, distance));

    PhysicsTestWorld world;
    eRigidBodyState* body = world.Add(mVector3(0, 0, 10), mVector3(0.5f, 0.5f, 0.5f), true);
    // A contact pair between the body and the model has to exist first, so that its removal can be
    // seen. A pair left behind would still name a model that is no longer in the world.
    ASSERT_NE(world.Broadphase().FindOrAddStaticPair(body, model, shape, 0), nullptr);
    EXPECT_EQ(world.Broadphase().GetNumPairs(), 1);
    model->OnRemovedFromWorld();
    EXPECT_EQ(world.Broadphase().GetNumPairs(), 0);
}

// A room record (version 4) holding only its frame and, when given, a stored object as its model.
void WriteRoom(cFile& file, const mMatrix4& frame, const cBase* model) {
    cWriteBlock block(file, eRoom::VERSION);
    // A temporary room supplies the base fields. The rest is written by hand in the order in which
    // eRoom reads it, so a change of the record's layout has to be followed here.
    eRoom().cObject::Write(file);
    block.WriteU32(0);
    mBox(mVector3(0, 0, 0), mVector3(10, 10, 4)).Write(block);
    block.WriteInt(-1);  // no tree
    block.WriteU32(0);   // portals
    cHandle().Write(block);
    for (int i = 0; i < 4; ++i) block.WriteU32(0);  // room tree, room handles, materials, entries
    frame.Write(block);
    block.WriteU32(0);  // references
    cHandle().Write(block);
    block.WriteU32(0);   // fluid volumes
    block.WriteInt(-1);  // no light grid
    // The flag says whether an object follows. Without a model the block ends after it, and no
    // reference is written.
    block.WriteBool(model != nullptr);
    if (model) block.WriteObjectRef(model);
    block.End();
}

TEST_F(StaticModels, RoomsReadTheirModelAtTheirFrame) {
    eStaticModelTemplate* t = Template({{UNIT}});
    eStaticModel* model = Model(t);
    model->SetLightId(3);
    WriteFile("room", [&](cFile& file) { WriteRoom(file, At(4, 5, 6), model); });
    eRoom* room = m_objects.New<eRoom>();
    ASSERT_TRUE(ReadFile("room", *room));
    // The cast is not checked at run time, so the type is compared below before the model's fields
    // are relied on.
    const eStaticModel* read = static_cast<const eStaticModel*>(room->GetModel());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), eStaticModel::Type());
    EXPECT_EQ(read->GetLightId(), 3);
    // The written model was never moved from its place, so the position (4, 5, 6) can only come
    // from the room's frame, which the room gives its model on reading.
    EXPECT_EQ(const_cast<eStaticModel*>(read)->GetLocalToWorld().m_pos, mVector3(4, 5, 6));

    // Another class in the model's place fails the read.
    eBspTree tree;
    WriteFile("other", [&](cFile& file) { WriteRoom(file, At(0, 0, 0), &tree); });
    eRoom* other = m_objects.New<eRoom>();
    cLogCapture log;
    EXPECT_FALSE(ReadFile("other", *other));
    EXPECT_EQ(other->GetModel(), nullptr);
}

// A model is culled into the bins of its materials, so a room's own model reaches the draw lists
// through the room's cull; a template without a material set gives no bins.
TEST_F(StaticModels, TheMaterialsBinsAreTheModelsSoARoomDrawsIt) {
    eStaticModelTemplate* t = Template({{UNIT}});
    auto* second = static_cast<eGeomMtl*>(t->GetMaterialSet()->m_materials[1].Get());
    // The mask joins the bits of all materials in the set: the first keeps its default 0x01 and
    // the second is given 0x04, which makes 0x05.
    second->m_nBinBits = 0x04;
    EXPECT_EQ(Model(t)->GetBinMask(), 0x05u);
    eStaticModelTemplate* bare = m_objects.New<eStaticModelTemplate>();
    Register(bare);
    bare->m_hMesh = t->GetMesh();
    EXPECT_EQ(Model(bare)->GetBinMask(), 0u);

    eRoom* room = m_objects.New<eRoom>();
    // The room reaches from y = -20 to 5, so it holds both the model at the origin and the camera
    // placed at y = -10.
    room->SetShape(0, mBox(mVector3(-5, -20, -5), mVector3(5, 5, 5)), nullptr);
    room->SetMeshTemplate(t->GetHandle());
    // The mesh template is assigned before Initialize, since that is the call after which the room
    // has its model.
    room->Initialize(&m_models, false);
    ASSERT_NE(room->GetModel(), nullptr);
    m_camera.SetCameraToWorld(At(0, -10, 0), true);
    room->Cull(1, &m_camera, m_bins.get(), &m_frustum, mVector3(0, -10, 0), nullptr, nullptr, 0, nullptr,
               1.0f);
    EXPECT_FALSE(s_submissions.empty());
}

}  // namespace
