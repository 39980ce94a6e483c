// Drawing the debug helpers: each helper's states from its flags, the material, programs and fill
// mode restored after the list, the models' collider helpers, and the mouse's drag box.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "dynamicmodelpartskit.h"
#include "eengine/einput/einputcursor.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/emodels/egeomhelper.h"
#include "eengine/emodels/egeomhelpermtl_pc.h"
#include "eengine/emodels/esprite.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/emodels/etrianglehelper.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/eworld/ecamerabins.h"
#include "effecttestkit.h"
#include "emeshbuilder.h"
#include "emeshshapebuilder.h"
#include "support/testasserts.h"

namespace {

// Fixture for drawing helpers with a perspective camera at the origin. Submitted helpers wait in a
// queue held by eGeomHelper itself, not by the fixture, so what one test leaves queued would be
// seen by the next.
class GeomHelperDrawTest : public cEffectTest {
protected:
    void SetUp() override {
        cEffectTest::SetUp();
        m_camera.SetPerspective(60.0f, 0.1f, 100.0f);
        m_camera.SetCameraToWorld(mMatrix4::Identity(), true);
    }
    // DrawAll empties the queue, so the counts of the next test start at zero. It runs before the
    // base teardown because it still draws with the device. The cull test, for one, ends with a
    // helper queued that it never draws.
    void TearDown() override {
        eGeomHelper::DrawAll(&m_camera);
        cEffectTest::TearDown();
    }
    // The value starts at 0, so a failed query reads as 0 instead of an undefined number.
    DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        m_pDevice->GetRenderState(state, &value);
        return value;
    }
    // A right-angled triangle in the plane y = 5, ahead of the camera, in opaque white. Just the
    // flags differ between callers, so a difference in state or draw order comes from them.
    static eTriangleHelper Triangle(uint32_t flags) {
        return eTriangleHelper(mMatrix4::Identity(), 0xFFFFFFFFu, flags, mVector3(0, 5, 0), mVector3(1, 5, 0),
                               mVector3(0, 5, 1));
    }

    eCamera m_camera;
    // Blocks that use up the small pool in the full-pool test, kept so that each can be freed
    // again.
    std::vector<void*> m_fillers;
};

// Calls Render directly between BeginGeomHelpers and EndGeomHelpers, without the queue. Each row
// checks all four states, so a render must also undo what the row before it set: after the
// wireframe row, the no-depth-test row expects solid fill again.
TEST_F(GeomHelperDrawTest, EachFlagSetsItsState) {
    // The last row sets the low five bits together and expects the four states to change at once,
    // which shows that no flag hides another.
    const struct {
        uint32_t flags;
        DWORD fill, zEnable, zWrite, cull;
    } cases[] = {
        {0, D3DFILL_SOLID, D3DZB_TRUE, TRUE, D3DCULL_NONE},
        {eGeomHelper::HF_WIREFRAME, D3DFILL_WIREFRAME, D3DZB_TRUE, TRUE, D3DCULL_NONE},
        {eGeomHelper::HF_NODEPTHTEST, D3DFILL_SOLID, D3DZB_FALSE, TRUE, D3DCULL_NONE},
        {eGeomHelper::HF_NODEPTHWRITE, D3DFILL_SOLID, D3DZB_TRUE, FALSE, D3DCULL_NONE},
        {eGeomHelper::HF_CULLBACKFACES, D3DFILL_SOLID, D3DZB_TRUE, TRUE, D3DCULL_CW},
        {0x1F, D3DFILL_WIREFRAME, D3DZB_FALSE, FALSE, D3DCULL_CW},
    };
    // Begin makes the helper material current and turns blending on. The renders that follow only
    // vary the states on top of that.
    BeginGeomHelpers(&m_camera);
    EXPECT_EQ(eMaterial::GetCurrent(), GetGeomHelperMtl());
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    for (const auto& c : cases) {
        eGeomHelper::Render(Triangle(c.flags), &m_camera);
        EXPECT_EQ(RenderState(D3DRS_FILLMODE), c.fill) << c.flags;
        EXPECT_EQ(RenderState(D3DRS_ZENABLE), c.zEnable) << c.flags;
        EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), c.zWrite) << c.flags;
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), c.cull) << c.flags;
    }
    EndGeomHelpers(&m_camera);
    // The last case leaves wireframe set, so solid fill here is the work of EndGeomHelpers.
    EXPECT_EQ(RenderState(D3DRS_FILLMODE), DWORD(D3DFILL_SOLID));
}

// The translucent helper comes last and is drawn without depth writes; afterwards the fill is solid
// and the material and programs of before are current again.
TEST_F(GeomHelperDrawTest, TheListRestoresWhatWasCurrent) {
    // Makes a sprite material current first, so the list has something to put back. The shaders
    // are read after Select for the same reason, and the assert confirms that Select really bound
    // this material's vertex shader.
    eStandardSpriteMtl* before = Make<eStandardSpriteMtl>();
    before->Select(&m_camera, nullptr);
    eVertexShader* vertexShader = eVertexShader::GetCurrent();
    ePixelShader* pixelShader = ePixelShader::GetCurrent();
    ASSERT_EQ(vertexShader, before->m_pVertexShader);

    // The helper without depth writes is submitted first and yet expected last in the draw order,
    // so passing needs the list to reorder rather than keep the order of submission.
    Triangle(eGeomHelper::HF_NODEPTHWRITE | eGeomHelper::HF_WIREFRAME).Submit();
    Triangle(0).Submit();
    // The log is cleared and switched on just around DrawAll, so the first and last draw found in
    // it belong to the list and not to the Select above.
    PlatD3D9ClearCallLog(m_pDevice);
    PlatD3D9SetCallLog(m_pDevice, TRUE);
    eGeomHelper::DrawAll(&m_camera);
    const std::string log = PlatD3D9GetCallLog(m_pDevice);
    PlatD3D9SetCallLog(m_pDevice, FALSE);
    const size_t lastDraw = log.rfind("DrawPrimitive");
    ASSERT_NE(lastDraw, std::string::npos);
    // Two different positions prove that at least two draws were made, one for each helper.
    const size_t firstDraw = log.find("DrawPrimitive");
    ASSERT_NE(firstDraw, lastDraw);
    EXPECT_EQ(log.rfind("SetRenderState(D3DRS_ZWRITEENABLE, 0)", lastDraw) > firstDraw, true)
        << "the second helper drawn is the translucent one\n"
        << log;
    // Fill mode 2 is D3DFILL_WIREFRAME. Searching backwards from the first draw must find no such
    // call, so the wireframe helper cannot have been the first one drawn.
    EXPECT_EQ(log.rfind("SetRenderState(D3DRS_FILLMODE, 2)", firstDraw), std::string::npos)
        << "the opaque helper is drawn first, solid";

    EXPECT_EQ(RenderState(D3DRS_FILLMODE), DWORD(D3DFILL_SOLID));
    EXPECT_EQ(eMaterial::GetCurrent(), before);
    EXPECT_EQ(eVertexShader::GetCurrent(), vertexShader);
    EXPECT_EQ(ePixelShader::GetCurrent(), pixelShader);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), DWORD(FALSE)) << "the sprite material's state block again";
}

// The material begun again after the list has no camera: a reflection texture it shows is bound
// with the content it has, not drawn again without a view.
TEST_F(GeomHelperDrawTest, AViewTextureKeepsItsContentAfterTheList) {
    eRenderTarget* target = MakeTarget(16, 16);
    eReflectionTexture* reflection = Make<eReflectionTexture>();
    reflection->m_hRenderTarget = target;
    eStandardSpriteMtl* before = Make<eStandardSpriteMtl>();
    before->m_hTextures[0] = reflection;
    // Selected with a camera, so the reflection has its view for this first use. The frame is then
    // advanced and the texture unbound, which means that finding it on stage 0 later proves that
    // DrawAll bound it again.
    before->Select(&m_camera, nullptr);
    eRenderTarget::AdvanceFrame();
    eVideoPlatform::UnbindTexture(reflection);
    Triangle(0).Submit();
    // Forgets the calls made by the Select above, whose own target changes would otherwise be
    // counted against DrawAll.
    ClearCalls();
    eGeomHelper::DrawAll(&m_camera);
    EXPECT_EQ(Calls("SetRenderTarget"), 0u) << "no redraw without a camera";
    EXPECT_EQ(eMaterial::GetCurrent(), before);
    IDirect3DBaseTexture9* bound = nullptr;
    m_pDevice->GetTexture(0, &bound);
    EXPECT_EQ(bound, target->GetD3DTexture());
    // GetTexture adds a reference to what it returns, which has to be given back. The pointer
    // stays null when nothing is bound.
    if (bound) bound->Release();
}

TEST_F(GeomHelperDrawTest, AHelperMaterialWithoutItsBlockIsReported) {
    // A pool that is full once the material's memory is taken: its block cannot be made.
    cStaticMemPool tiny{"Tiny", 0x1000, 0};
    eGeomHelperMtl* material = nullptr;
    {
        // The capture covers just this block, where allocations are meant to fail.
        cLogCapture log;
        void* memory = tiny.GetAllocator()->Alloc(sizeof(eGeomHelperMtl), 16, "test", __LINE__);
        ASSERT_NE(memory, nullptr);
        // Takes 16-byte blocks until Alloc returns null. The material's own memory was taken
        // before, so the constructor below runs in valid memory but finds no room for its state
        // block.
        while (void* filler = tiny.GetAllocator()->Alloc(16, 4, "test", __LINE__))
            m_fillers.push_back(filler);
        material = new (memory) eGeomHelperMtl;
    }
    ASSERT_EQ(material->GetStateBlock(), nullptr);
    EXPECT_ASSERTS(material->Begin(&m_camera, nullptr), "pMaterialData != NULL");
    EXPECT_ASSERTS(material->End(), "pMaterialData != NULL");
    // The material was built with placement new, so its destructor is called by hand and its
    // memory goes back to the pool it came from. This and the fillers are released before the
    // local pool goes out of scope.
    material->~eGeomHelperMtl();
    tiny.GetAllocator()->Free(material);
    for (void* filler : m_fillers) tiny.GetAllocator()->Free(filler);
}

// Colliders: only mesh shapes queue a helper (solid, culled, shaded, white, at the node), and the
// model's cull queues them only under render switch 0x2000.
class ColliderHelperTest : public GeomHelperDrawTest {
protected:
    // The smallest mesh shape: one triangle in the plane z = 0, counter-clockwise seen from above.
    eMeshShape* Floor() {
        eMeshShapeBuilder builder;
        const int a = builder.AddVertex(mVector3(-1, -1, 0));
        const int b = builder.AddVertex(mVector3(1, -1, 0));
        const int c = builder.AddVertex(mVector3(0, 1, 0));
        builder.AddTriangle(a, b, c, 0);
        return builder.Build(m_kit.Pool());
    }
    // Builds a model with a root and a child node 2 units above it, and one collider for each
    // given shape. The model is moved to y = 10 before ResetBodies and Update, so both work from
    // its final place.
    eDynamicModel* Model(const std::vector<eShape*>& shapes) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        mMatrix4 lifted = mMatrix4::Identity();
        lifted.m_pos = mVector3(0, 0, 2);
        builder.AddNode(0, lifted, "Top");
        for (eShape* shape : shapes) builder.AddCollider(shape, 1, "Collider", mMatrix4::Identity());
        builder.SetMaterials(1, 1.0f);
        eSkin* skin = m_kit.Skin({m_kit.MaterialSet({m_kit.Material("plain")})}, {m_kit.SurfaceSet({})});
        eDynamicModel* model = m_kit.Model(m_kit.Template(m_kit.Mesh(builder), {skin}));
        model->SetSkinIndex(0, 0, 0, cTime());
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos = mVector3(0, 10, 0);
        model->SetLocalToWorld(at);
        model->ResetBodies(true);
        model->Update(0.0f);
        return model;
    }

    DynamicModelKit m_kit;
};

TEST_F(ColliderHelperTest, OnlyMeshShapesQueueHelpers) {
    eDynamicModel* solids = Model({m_kit.Box(mVector3(1, 1, 1)), m_kit.Box(mVector3(2, 1, 1))});
    solids->DrawColliders(&m_camera);
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 0);

    // One box and one mesh shape make two bodies but one helper, so the count follows the kind of
    // shape and not the number of bodies.
    eDynamicModel* mixed = Model({m_kit.Box(mVector3(1, 1, 1)), Floor()});
    ASSERT_EQ(mixed->GetNumBodies(), 2);
    mixed->DrawColliders(&m_camera);
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 1);
    // Out-of-range bodies and nodes are skipped.
    const eShape* floor = mixed->GetMesh()->GetCollider(1);
    // The model has two bodies and two nodes, so index 2 is one past the end for either.
    mixed->DrawCollider(&m_camera, floor, mMatrix4::Identity(), 2);
    // Index 1 is in range here, so it is the null shape that keeps this call from queueing.
    mixed->DrawCollider(&m_camera, nullptr, mMatrix4::Identity(), 1);
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 1);

    // The log holds the last helper drawn. Resetting it first ties the flags and colour below to
    // the one helper queued here.
    ResetGeomHelperDrawLog();
    eGeomHelper::DrawAll(&m_camera);
    EXPECT_EQ(GetGeomHelperDrawLog().nLastFlags, eGeomHelper::HF_CULLBACKFACES | eGeomHelper::HF_SHADED);
    EXPECT_EQ(GetGeomHelperDrawLog().nLastColour, 0xFFFFFFFFu);
}

TEST_F(ColliderHelperTest, TheCullQueuesCollidersUnderTheDebugSwitch) {
    eDynamicModel* model = Model({Floor()});
    eCameraBins bins(0x01, nullptr);
    // The render flags are static, so they are saved here and put back at the end; otherwise the
    // debug switch would stay on for later tests.
    const uint32_t flags = eCameraBins::GetRenderFlags();
    int stamp = 100;
    // Off comes before on because nothing empties the queue in between: the counts go 0, then 1.
    // In the other order the off pass would still see the helper of the on pass.
    for (bool on : {false, true}) {
        eCameraBins::SetRenderFlags(on ? (flags | 0x2000u) : (flags & ~0x2000u));
        model->Cull(++stamp, &m_camera, &m_camera.GetWorldFrustum(), &bins, mFrustum::CLIP_START, 0, nullptr,
                    1.0f);
        EXPECT_EQ(eGeomHelper::GetSubmittedCount(), on ? 1 : 0) << on;
    }
    eCameraBins::SetRenderFlags(flags);
}

// A static model queues one mesh-shape helper for its collision mesh at its own frame.
TEST_F(ColliderHelperTest, AStaticModelQueuesItsCollisionMesh) {
    // The triangle is given as the collision mesh, and the list of other parts is empty, so the
    // helper counted below can come from nothing else.
    eStaticMesh* mesh = eMeshBuilder::BuildStatic(m_kit.Pool(), {}, Floor());
    m_kit.Adopt(mesh);
    m_kit.Register(mesh);
    eStaticModelTemplate* t =
        eMeshBuilder::BuildStaticModel(m_kit.Pool(), mesh, nullptr, m_kit.SurfaceSet({}));
    m_kit.Adopt(t);
    m_kit.Register(t);
    eStaticModel* model = m_kit.New<eStaticModel>();
    // SetTemplate takes a handle and not a pointer, so the mesh and the template are registered
    // before this call.
    model->SetTemplate(t->GetHandle(), true);
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos = mVector3(3, 4, 5);
    model->SetLocalToWorld(at);
    model->DrawCollision(&m_camera);
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 1);
    ResetGeomHelperDrawLog();
    eGeomHelper::DrawAll(&m_camera);
    EXPECT_EQ(GetGeomHelperDrawLog().nLastFlags, eGeomHelper::HF_CULLBACKFACES | eGeomHelper::HF_SHADED);
    // Without a collision mesh nothing is queued.
    eStaticModel* bare = m_kit.New<eStaticModel>();
    // This model was never given a template, so it has no collision mesh. The count of 0 also
    // shows that DrawAll emptied the queue.
    bare->DrawCollision(&m_camera);
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 0);
}

// The drag box: four lines of white vertices around the rectangle, drawn with the drag material
// begun as a sprite in the drag colour.
TEST_F(GeomHelperDrawTest, TheDragBoxDrawsFourLines) {
    // The cursor code takes its line drawing as a function pointer, so the sprite's function is
    // installed before the drag box is drawn.
    eInputCursor::SetLinesHook(&eSprite::DrawScreenLines);
    eStandardSpriteMtl* material = Make<eStandardSpriteMtl>();
    eInputMouse::BeginDrag(10, 20, 0xFF00FF00u, material->GetHandle());
    // The end lies to the left of the start, so the expected corners also show that the rectangle
    // is not sorted: x runs from 10 down to -30.
    eInputMouse::SetDragEnd(-30, 50);
    // Marks the place in the vertex stream, so that just the vertices written by Draw are read
    // back.
    const int32_t mark = StreamMark();
    const int drawn = eInputMouse::Draw();
    const std::vector<SpriteVertex> v = WrittenSince(mark);
    eInputMouse::EndDrag();
    EXPECT_EQ(drawn, 1);
    ASSERT_EQ(v.size(), 8u);
    // Each corner stands twice, as the end of one line and the start of the next: four lines of
    // two vertices make eight, and the last returns to (10, 20).
    const float want[8][2] = {{10, 20},  {10, 50},  {10, 50},  {-30, 50},
                              {-30, 50}, {-30, 20}, {-30, 20}, {10, 20}};
    for (size_t i = 0; i < 8; ++i) {
        // The second screen coordinate lands in z, while y stays 0. The vertices are white because
        // the drag colour travels through the material instead.
        EXPECT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_EQ(v[i].y, 0.0f) << i;
        EXPECT_EQ(v[i].z, want[i][1]) << i;
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(eMaterial::GetCurrent(), material);
    // The drag colour reaches the tint of the sprite material.
    float c23[4] = {};
    // Reads back constant 23, the tint. The drag colour 0xFF00FF00 is opaque green, so red is 0
    // and green and alpha are 1.
    m_pDevice->GetVertexShaderConstantF(23, c23, 1);
    EXPECT_FLOAT_EQ(c23[0], 0.0f);
    EXPECT_FLOAT_EQ(c23[1], 1.0f);
    EXPECT_FLOAT_EQ(c23[3], 1.0f);
    // Without a sprite material nothing draws.
    eInputMouse::BeginDrag(0, 0, 0xFFFFFFFFu, cHandle());
    // An empty handle gives no material, and Draw reports 0 instead of 1.
    EXPECT_EQ(eInputMouse::Draw(), 0);
    eInputMouse::EndDrag();
}

}  // namespace
