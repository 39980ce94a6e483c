// Fuzz target: the platform chunks of static and dynamic meshes and the colour chunks of static and
// dynamic models, read behind valid builder meshes on the Direct3D 9 stand-in's null device. The
// first input byte picks the chunk (bits 0-1) and the path (bit 7: fixed-function); the rest follows
// the object-file header. What reads is drawn: a static model is culled and every entry drawn; a
// dynamic model is culled, skinned with a palette from the input and every bucket drawn.
// Invariants: each input is drawn twice, and after the second draw the pools hold what they held
// after the first, and no more Direct3D objects are alive.
// Runs in CI: 300

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "emeshbuilder.h"
#include "fuzzinput.h"
#include "mmath/mfrustum.h"
#include "win32/windows.h"

namespace {

// Installed before start-up runs, so that the engine's log messages are dropped from the first one
// on.
void Quiet(uint32_t, int, const char*) {}

// Aborts in every build, unlike assert, so a broken rule always ends the run. Several callers pass
// an expression that does the work itself, such as opening the file or starting the video layer,
// so the argument must always be evaluated.
void Check(bool condition) {
    if (!condition) std::abort();
}

// One path for the whole run: each input overwrites the file and ReadChunk opens it again.
const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("meshplatform", "chunk.obj");
    return s_path;
}

// Both pools are built as members before the constructor body links them. The final checks measure
// each pool on its own.
struct Pools {
    cStaticMemPool pool{"FuzzMeshPlatform", 0x400000, 0};
    cStaticMemPool video{"FuzzMeshPlatformVideo", 0x400000, 0};
    Pools() { pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &video); }
};

Pools& GetPools() {
    static Pools s_pools;
    return s_pools;
}

// The video layer on the path; started again only when the path changes.
void StartVideo(bool fixed) {
    // -1 until the video layer first starts, then 0 for the shader path or 1 for the
    // fixed-function path.
    static int s_nPath = -1;
    if (s_nPath == int(fixed)) return;
    if (s_nPath >= 0) {
        // The order matters: the window handle is fetched after Shutdown and before ResetState,
        // and the window has to be gone before its class can be unregistered.
        eVideoPlatform::Shutdown();
        DestroyWindow(eVideoPlatform::GetWindow());
        eVideoPlatform::ResetState();
        // Rebuilds the name of the window class, which has to match the registered one exactly or
        // UnregisterClassA finds nothing to remove.
        const std::string caption =
            std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
        UnregisterClassA(caption.c_str(), nullptr);
        cCore::SetWindow(nullptr);
    }
    s_nPath = int(fixed);
    // The backend and the command line are set ahead of Init, and the viewport below repeats the
    // 64 by 48 given here.
    PlatD3D9SetBackend("null");
    cCore::SetCommandLine(fixed ? "/width 64 /height 48 /ffp" : "/width 64 /height 48");
    Check(eVideoPlatform::Init(nullptr, DefWindowProcA));
    eVideo::SetCurrentViewport(eViewport{0, 0, 64, 48});
}

// For a class not derived from cObject, the constexpr branch is dropped at compile time, so T
// needs no SetGUID. The counter belongs to one instantiation: it starts at 1 for each T and keeps
// rising over all inputs, so a GUID is not used twice within a class.
template <class T>
T* Make() {
    T* object = static_cast<T*>(cNewObject<T>(&GetPools().pool, nullptr));
    static uint32_t s_nNext = 0;
    if constexpr (std::is_base_of_v<cObject, T>) {
        object->SetGUID(cGUID(0x5F0263, ++s_nNext));
        cManager::Add(object);
    }
    return object;
}

// The callback gets the file as Open leaves it. No result of the read is checked, so the callers
// go on to cull and draw whether or not the chunk was accepted.
void ReadChunk(const std::function<void(cFile&)>& read) {
    cFile file;
    Check(file.Open(ScratchPath().c_str()));
    read(file);
    file.Close(false);
}

// The bins are given a pointer to the camera, so camera is declared first and destroyed last.
struct Scene {
    eCamera camera;
    eCameraBins bins{0x7F, nullptr};
    Scene() {
        camera.SetPerspective(75.0f, 0.1f, 1000.0f);
        mMatrix4 eye = mMatrix4::Identity();
        // StaticMesh's boxes span 0 to 4 on x and 0 to 1 on y and z, so the eye stands 8 units
        // from them along y, well within the range of 0.1 to 1000.
        eye.m_pos = mVector3(0.0f, -8.0f, 1.0f);
        camera.SetCameraToWorld(eye, true);
        bins.AddCamera(&camera, 0);
    }
    void Cull(eGeom& geom, int stamp) {
        geom.Cull(stamp, &camera, &camera.GetWorldFrustum(), &bins, mFrustum::CLIP_START, 0, nullptr, 1.0f);
    }
    void DrawAll() {
        eVideoPlatform::Lock(true);
        for (int i = 0; i < bins.GetCount(); ++i) bins.GetEntries()[i].m_pGeom->Draw(bins.GetEntry(i));
        eVideoPlatform::Lock(false);
    }
};

// The flag decides which object reads the chunk: without colours the mesh does, before a template
// or model is built on it; with colours the model does, once it has its template and through that
// its mesh.
void StaticMesh(eModelMtlSet* set, int stamp, bool colours) {
    std::vector<mBox> boxes;
    for (int i = 0; i < 4; ++i) boxes.emplace_back(mVector3(float(i), 0, 0), mVector3(float(i) + 1, 1, 1));
    eStaticMesh* mesh = eMeshBuilder::BuildStatic(&GetPools().pool, {boxes, {boxes[0]}});
    // As many materials as the shared set holds.
    mesh->m_nMaterials = 2;
    mesh->m_bLit = colours;
    // The mesh and its template draw from this one counter, so the first call uses 1 and 2, the
    // next 3 and 4.
    static uint32_t s_nNext = 0;
    mesh->SetGUID(cGUID(0x5F0264, ++s_nNext));
    cManager::Add(mesh);
    if (!colours) ReadChunk([&](cFile& f) { mesh->PlatformRead(f, nullptr); });
    eStaticModelTemplate* modelTemplate =
        eMeshBuilder::BuildStaticModel(&GetPools().pool, mesh, set, nullptr);
    modelTemplate->SetGUID(cGUID(0x5F0265, ++s_nNext));
    cManager::Add(modelTemplate);
    eStaticModel* model = Make<eStaticModel>();
    model->SetTemplate(modelTemplate->GetHandle(), true);
    if (colours) ReadChunk([&](cFile& f) { model->PlatformRead(f, nullptr); });
    model->UpdateColorStream(nullptr);
    Scene scene;
    scene.Cull(*model, stamp);
    scene.DrawAll();
    // Users go before what they use: the model, its template, then the mesh. The material set
    // belongs to the whole run and stays.
    delete model;
    delete modelTemplate;
    delete mesh;
}

void DynamicMesh(eModelMtlSet* set, int stamp, bool colours, const uint8_t* data, size_t size) {
    eMeshBuilder builder;
    // The root has no parent (-1) and each bone hangs on the node before it, which gives a chain
    // of five nodes, 0 to 4.
    builder.AddNode(-1, mMatrix4::Identity(), "Root");
    for (int i = 0; i < 4; ++i) builder.AddNode(i, mMatrix4::Identity(), "Bone");
    builder.SetSkin(1, 4);
    builder.SetMaterials(3, 2.0f);
    eDynamicMesh* mesh = builder.BuildDynamic(&GetPools().pool);
    mesh->m_bLit = colours;
    static uint32_t s_nNext = 0;
    mesh->SetGUID(cGUID(0x5F0266, ++s_nNext));
    cManager::Add(mesh);
    if (!colours) ReadChunk([&](cFile& f) { mesh->PlatformRead(f, nullptr); });
    eSkin* skin = Make<eSkin>();
    // The mesh, the skin and the skin's material set are all in place before Initialize runs on
    // the template.
    skin->m_materialSets.Add(cHandleT<eMaterialSet>(set));
    eDynamicModelTemplate* modelTemplate = Make<eDynamicModelTemplate>();
    modelTemplate->m_hMesh = mesh;
    modelTemplate->m_skins.Add(cHandleT<eSkin>(skin));
    modelTemplate->m_fFarFadeStart = 1000.0f;
    modelTemplate->Initialize(&GetPools().pool, true);
    eDynamicModel* model = static_cast<eDynamicModel*>(cNewObject<eDynamicModel>(&GetPools().pool, nullptr));
    model->SetTemplate(modelTemplate->GetHandle(), true);
    model->SetSkinIndex(0, 0, -1, cTime());
    if (colours) ReadChunk([&](cFile& f) { model->PlatformRead(f, nullptr); });
    model->UpdateColorStream();
    // A palette of the input's bytes, and the input's morph weights.
    mMatrix4 palette[eDynamicModel::MAX_NODES];
    // The input reaches only the first four matrices, so the rest must already hold a usable
    // value.
    for (mMatrix4& m : palette) m = mMatrix4::Identity();
    // Twelve bytes fill one matrix, three to a row; the factor 4 steps over each row's fourth
    // float, which keeps its identity value. Byte 17 goes to matrix 1, row 1, column 2 (float 6).
    // Signed bytes divided by 32 give -4 to just under 4, so 0xE0 becomes -1.
    for (size_t i = 0; i < size && i < 4 * 12; ++i)
        (&palette[i / 12].m_rows[0].x)[(i % 12) / 3 * 4 + i % 3] = float(int8_t(data[i])) / 32.0f;
    eMorphWeights weights;
    // The same bytes also fed the chunk and the palette. A weight with no byte behind it is 1; the
    // others are the signed byte unscaled, -128 to 127.
    weights.m_nMask = size ? data[0] : 0;
    for (int i = 0; i < 8; ++i) weights.m_fValues[i] = size > size_t(i) ? float(int8_t(data[i])) : 1.0f;
    model->SetMorphWeights(weights);
    Scene scene;
    scene.Cull(*model, stamp);
    for (int b = 0; b < int(mesh->GetNumMaterials()); ++b) model->MorphSkin(*mesh, palette, b);
    eVideoPlatform::Lock(true);
    for (int b = 0; b < int(mesh->GetNumMaterials()); ++b) {
        // Entries are made by hand for every bucket, so each is drawn even if the cull put none in
        // the bins; DrawAll then draws what the cull did add.
        eDrawInfo entry{};
        entry.m_pGeom = model;
        // The first material serves every bucket, so the mesh may have more buckets than the set
        // has materials.
        entry.m_pMaterial = static_cast<eGeomMtl*>(set->m_materials[0].Get());
        entry.m_pCamera = &scene.camera;
        entry.m_nSubIndex = uint16_t(b);
        model->Draw(entry);
    }
    eVideoPlatform::Lock(false);
    scene.DrawAll();
    delete model;
    delete modelTemplate;
    delete skin;
    delete mesh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma operator fixes the order: log output first, then the core list, then the engine
    // list, all once per process.
    static bool s_bReady = (cLogSetOutput(Quiet), cStartup::Run(cStartup::GetCoreList()),
                            cStartup::Run(eStartup::GetEngineList()), true);
    (void)s_bReady;
    if (size < 1 || size > 0x20000) return 0;
    const int path = (data[0] & 0x80) ? 1 : 0;
    StartVideo(path != 0);
    // Made on the first input, after the video layer is up, and never deleted, so it weighs
    // equally in the counts before and after the second draw.
    static eModelMtlSet* s_pSet = [] {
        eModelMtlSet* set = Make<eModelMtlSet>();
        for (int i = 0; i < 2; ++i) set->m_materials.Add(cHandleT<eMaterial>(Make<eOnePassModelMtl>()));
        return set;
    }();
    Check(WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1));
    // Rises with every draw of every input, so no cull repeats an earlier stamp.
    static int s_nStamp = 0;
    // 0 is the static mesh, 1 the dynamic mesh, 2 the static model's colours and 3 the dynamic
    // model's. A first byte of 0x83 thus reads dynamic model colours on the fixed-function path.
    const int kind = data[0] & 3;
    auto draw = [&] {
        if (kind == 0 || kind == 2)
            StaticMesh(s_pSet, ++s_nStamp, kind == 2);
        else
            DynamicMesh(s_pSet, ++s_nStamp, kind == 3, data + 1, size - 1);
        eVideo::EndFrame(cTime());
    };
    // The first draw of an input may make shared objects that stay (state blocks, and the shaders
    // and vertex declarations of its formats); the same input drawn again leaves nothing more.
    draw();
    const uint32_t used = GetPools().pool.GetAllocator()->GetUsedSize();
    const uint32_t usedVideo = GetPools().video.GetAllocator()->GetUsedSize();
    const UINT live = PlatD3D9LiveObjectCount();
    draw();
    Check(GetPools().pool.GetAllocator()->GetUsedSize() == used);
    Check(GetPools().video.GetAllocator()->GetUsedSize() == usedVideo);
    // Fewer objects are fine, since the second draw may release some; the pools must match
    // exactly.
    Check(PlatD3D9LiveObjectCount() <= live);
    return 0;
}
