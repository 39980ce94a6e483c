// Fuzz target: dynamic model template, look-at template, model and keyframed controller records
// from hostile bytes. The first input byte picks the class; the rest follows a valid file header and
// is read in a pool. A template that reads is given a valid builder mesh (four nodes, a look-at, a
// skin of three) and made into a model; models (read ones too) then get the builder animations,
// full-body and partial plays from the input, a look-at switched on, 20 updates and a cull into
// bins. Invariants: no crash, hang, sanitizer report or leak; once everything is deleted the pool
// holds what it held before.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "eanimationbuilder.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodellookattemplate.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/ephysics/ekeyframedcontroller.h"
#include "eengine/ephysics/ekeyframedcontrollerconfig.h"
#include "eengine/ephysics/ekeyframedcontrollertemplate.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "fuzzinput.h"

namespace {

// Swallows every log message, so records that fail to read do not flood the fuzzer's output.
void Quiet(uint32_t, int, const char*) {}

// WriteFuzzObjectFile writes this path and ReadInto opens it, so both must go through here. The
// path is worked out once per process.
const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("dynamicmodels");
    return s_path;
}

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// The counter rises with each call, so content made once and templates made for each input get
// different GUIDs. The first object gets 1 as its second part.
void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0x61F0F0F0, ++s_nNext));
    cManager::Add(object);
}

// The mesh and animations every model plays, made once.
struct Content {
    // Nodes are numbered in the order they are added, Root 0 to Arm 3, and the animations below
    // are built for the same four nodes. Change both together.
    explicit Content(cMemPool* pool) {
        eMeshBuilder builder;
        builder.AddNode(-1, At(0, 0, 0), "Root");
        builder.AddNode(0, At(0, 0, 1), "Spine");
        builder.AddNode(1, At(0, 0, 1), "Head");
        builder.AddNode(0, At(1, 0, 0), "Arm");
        builder.SetSkin(1, 3);
        builder.AddLookAt("Eyes", 2, At(0, 0, 0.2f));
        builder.SetMaterials(0, 2.0f);
        mesh = builder.BuildDynamic(pool);
        Register(mesh);
        // The three differ in kind: 0 loops, 1 does not, and 2 loops as a partial-body animation
        // whose node 0 is flagged out of the partial play.
        for (int i = 0; i < 3; ++i) {
            eAnimationBuilder animation(4, 6, cTime(20));
            for (int f = 0; f < 6; ++f) {
                eNodePose pose;
                // The angle grows with frame and animation: frame 5 of animation 2 gets 5 * 3 * 10
                // = 150. That animation poses node 1 + 2 = 3, the Arm.
                pose.rotation.SetAxisAngle(mVector3::UnitZ(), float(f * (i + 1)) * 10.0f);
                pose.scale = mVector3(1.0f + 0.1f * float(i), 1.0f, 1.0f);
                animation.SetPose(f, 1 + i % 3, pose);
            }
            animation.SetLooping(i != 1);
            animation.SetPartialBody(i == 2);
            if (i == 2) animation.AddNodeFlags(0, eAnimation::NF_NOT_PARTIAL);
            animations[i] = animation.Build(pool);
            Register(animations[i]);
        }
    }
    eDynamicMesh* mesh = nullptr;
    eAnimation* animations[3] = {};
};

// Returns whether the record was accepted; the file is closed either way. Failing to open it is a
// fault of the harness, not of the input, hence the abort.
template <class T>
bool ReadInto(T& object, cStaticMemPool& pool) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    const bool ok = object.Read(file, &pool);
    file.Close(false);
    return ok;
}

// Plays, updates and culls the model as the input's bytes say.
void Exercise(eDynamicModel& model, const Content& content, const uint8_t* data, size_t size) {
    // One world serves all inputs, while the camera and bins are made anew for each call.
    static eWorld s_world;
    eCamera camera;
    eCameraBins bins(0, &s_world);
    for (size_t i = 0; i < 20; ++i) {
        // Past the input's end the step number stands in for the byte, so even an empty script
        // takes 20 updates. Steps 16 to 19 then have bit 0x10 set and start full-body plays.
        const uint8_t b = i < size ? data[i] : uint8_t(i);
        const cHandleT<eAnimation> animation(content.animations[b % 3]);
        // The byte is taken as signed, so start times run from -896 to 889: 0xFF gives -7.
        const cTime start(int32_t(int8_t(b)) * 7);
        if (b & 0x10) model.PlayAnimation(animation, start);
        // The channel runs from -1 to 2: 0x20 gives -1 and 0xE0 gives 2, on either side of the
        // channels 0 and 1 that case 2 sets up.
        if (b & 0x20) model.PlayPartialAnimation(animation, (b >> 6) - 1, start);
        if (b & 0x40) model.ReleasePartialAnimation(b & 3);
        if (model.GetNumLookAts() > 0) {
            eLookAtState& lookAt = model.GetLookAt(0);
            lookAt.m_nFlags = uint16_t(b & 7);
            lookAt.m_target = mVector3(float(b) - 100.0f, float(b & 31), float(b >> 4));
        }
        if (model.GetNumNodeOverrides() > 0) {
            eNodeOverride& over = model.GetNodeOverride(0);
            over.m_nFlags = uint8_t(b & 7);
            // Weights are 0, 0.5, 1 or 1.5, so values above one are reached too.
            over.m_fWeight = float(b & 3) / 2.0f;
        }
        // Steps run from 0 to 63, so updates in which no time passes are covered.
        model.Update(float(b & 63));
        mVector3 translation;
        mQuat rotation;
        model.GetRootMotion(cTime(b), int(b % 5) - 1, translation, rotation);
    }
    model.Cull(1, &camera, nullptr, &bins, 0, 0, nullptr, 1.0f);
}

// The caller owns the model and must destroy it before the template it refers to. A null template
// gives an empty handle.
eDynamicModel* MakeModel(cStaticMemPool& pool, eDynamicModelTemplate* modelTemplate) {
    eDynamicModel* model = FuzzMake<eDynamicModel>(pool);
    model->SetTemplate(modelTemplate ? modelTemplate->GetHandle() : cHandle(), true);
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), eDynamicModel::InstallPhysicsHooks(), true);
    static cStaticMemPool s_content("FuzzDynamicModelContent", 0x100000, 0);
    // The shared assets live in their own pool, declared first because they are built from it.
    // They therefore never count in the usage compared for s_pool.
    static Content s_assets(&s_content);
    static cStaticMemPool s_pool("FuzzDynamicModels", 0x400000, 0);
    (void)s_bReady;
    if (size < 1 || !WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    // These bytes serve twice: as the body of the record file and as the script that Exercise
    // plays.
    const uint8_t* rest = data + 1;
    const size_t left = size - 1;
    switch (data[0] % 6) {
        case 0: {
            auto* modelTemplate = FuzzMake<eDynamicModelTemplate>(s_pool);
            Register(modelTemplate);
            if (ReadInto(*modelTemplate, s_pool)) {
                // Replaces whatever mesh the record named, before Initialize and the model come to
                // use it.
                modelTemplate->m_hMesh = s_assets.mesh;
                modelTemplate->Initialize(&s_pool, false);
                eDynamicModel* model = MakeModel(s_pool, modelTemplate);
                Exercise(*model, s_assets, rest, left);
                FuzzDestroy(s_pool, model);
            }
            FuzzDestroy(s_pool, modelTemplate);
            break;
        }
        case 1: {
            auto* lookAt = FuzzMake<eDynamicModelLookAtTemplate>(s_pool);
            (void)ReadInto(*lookAt, s_pool);
            FuzzDestroy(s_pool, lookAt);
            break;
        }
        case 2: {
            auto* modelTemplate = FuzzMake<eDynamicModelTemplate>(s_pool);
            Register(modelTemplate);
            modelTemplate->m_hMesh = s_assets.mesh;
            modelTemplate->m_nPartialChannels = 2;
            // Names a node of the builder mesh. Like the channel count, it is set before
            // Initialize.
            modelTemplate->m_overrideNodeNames.SetSize(1, cName("Arm"));
            modelTemplate->Initialize(&s_pool, false);
            eDynamicModel* model = MakeModel(s_pool, modelTemplate);
            (void)ReadInto(*model, s_pool);
            // Runs even when the read failed, so a partly read model is initialized and exercised
            // as well.
            model->Initialize(&s_pool, true);
            Exercise(*model, s_assets, rest, left);
            FuzzDestroy(s_pool, model);
            FuzzDestroy(s_pool, modelTemplate);
            break;
        }
        case 3: {
            auto* controllerTemplate = FuzzMake<eKeyframedControllerTemplate>(s_pool);
            (void)ReadInto(*controllerTemplate, s_pool);
            FuzzDestroy(s_pool, controllerTemplate);
            break;
        }
        case 4: {
            auto* config = FuzzMake<eKeyframedControllerConfig>(s_pool);
            (void)ReadInto(*config, s_pool);
            FuzzDestroy(s_pool, config);
            break;
        }
        default: {
            auto* controller = FuzzMake<eKeyframedController>(s_pool);
            (void)ReadInto(*controller, s_pool);
            FuzzDestroy(s_pool, controller);
            break;
        }
    }
    // Usage must match exactly once the case has destroyed its objects, whether or not their reads
    // succeeded; a single block left behind aborts.
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
