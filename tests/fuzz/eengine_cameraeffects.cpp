// Fuzz target: camera effects, the screen filters and the effects' standard materials over hostile
// bytes. The first byte's low three bits choose what the rest is: 0 an effect, 1 a layer, 2 an effect
// geom, 3 a sprite filter, 4 a water filter, 5 a material record (the rest of the first byte picks the
// sprite, weather, particle, trail or helper material, or the sprite material set), each a record
// behind an object-file header; 6 or 7 a camera's slot table in its bit-stream form. An effect that reads
// gets a sprite material on each layer and is set in a camera's slots and static effects, updated and binned,
// and the bins are drawn on the null device; a filter is applied into a small render target; a material is
// read and copied; a slot table is read with one networked effect about, updated and binned. Invariants: no
// crash, no hang, no read outside the input, weights in 0..1, directions +1 or -1, fades not negative, and
// every slot's effect null or an effect.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/egeomhelpermtl_pc.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/espritefilter.h"
#include "eengine/erender/espritemtlset.h"
#include "eengine/erender/estandardgeomtrailmtl.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/estandardweathereffectmtl.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/ewaterfilter.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/ecameraeffectslots.h"
#include "fuzzinput.h"
#include "fuzzsprite.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("cameraeffects", "effect.obj");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eCameraEffectLayer::Type();
    eCameraEffect::Type();
    eCameraEffectGeom::Type();
    eSpriteFilter::Type();
    eWaterFilter::Type();
    eTexCoordGen::Type();
    eSpriteMtlSet::Type();
    eStandardSpriteMtl::Type();
    eStandardWeatherEffectMtl::Type();
    eStandardParticleSystemMtl::Type();
    eStandardGeomTrailMtl::Type();
    eGeomHelperMtl::Type();
    eCameraEffect::InstallSlotHooks();
    eCameraBinsDraw::InstallMaterialReader();
    if (!FuzzStartNullVideo()) return false;
    const uint32_t fvf = eVideoPlatform::HasVertexShaders() ? 0u : eVertexBuffer::STREAM0_FVF;
    eVertexBuffer::CreateStream(fvf, eVertexBuffer::STREAM0_STRIDE, 0x20000, true);
    return eVertexBuffer::GetStream(0).pVB != nullptr;
}

template <class T>
bool ReadRecord(T& object, cStaticMemPool& pool) {
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const bool ok = object.Read(in, &pool);
    in.Close(false);
    return ok;
}

cFuzzSpriteMtl* Material(cStaticMemPool& pool) {
    static cFuzzSpriteMtl* s_pMaterial = [&] {
        cFuzzSpriteMtl* material = FuzzMake<cFuzzSpriteMtl>(pool);
        cManager::Add(material);
        return material;
    }();
    return s_pMaterial;
}

void CheckSlots(const eCameraEffectSlots& slots) {
    for (int i = 0; i < eCameraEffectSlots::MAX_EFFECTS; ++i) {
        const eCameraEffectSlot& s = slots.GetSlot(i);
        Check(s.m_fWeight >= 0.0f && s.m_fWeight <= 1.0f);
        Check(s.m_fDirection == 1.0f || s.m_fDirection == -1.0f);
        Check(s.m_fadeTime.GetTicks() >= 0);
        const cObject* effect = static_cast<const cHandle&>(s.m_hEffect).Get();
        Check(!effect || effect->IsA(eCameraEffect::Type()));
    }
}

// The camera's effects updated, binned through its screen camera, and each entry drawn as the
// bins would (their layer switches are not the effects' business).
void BinAndDraw(eCamera& camera, cTime step) {
    auto bins = std::make_unique<eCameraBins>(eCameraBins::BIN_SCREEN, nullptr);
    bins->AddCamera(&camera, 0);
    for (int i = 0; i < 4; ++i) {
        camera.GetEffectSlots().Update(step);
        CheckSlots(camera.GetEffectSlots());
    }
    camera.GetEffectSlots().AddToBins(&camera, bins.get());
    for (int i = 0; i < bins->GetCount(); ++i) {
        const eDrawInfo& entry = bins->GetEntry(i);
        Check(entry.m_pCamera == bins->FindScreenCamera(&camera));
        entry.m_pMaterial->Select(entry.m_pCamera, nullptr);
        entry.m_pGeom->Draw(entry);
    }
    camera.GetEffectSlots().ClearSlots();
}

void RunEffect(eCameraEffect& effect, cStaticMemPool& pool, uint8_t mode) {
    for (int i = 0; i < effect.m_layers.GetSize(); ++i)
        if (eCameraEffectLayer* layer = effect.m_layers[i]) {
            Check(layer->m_nLayer >= 0 && layer->m_nLayer <= eCameraEffectLayer::MAX_LAYER);
            layer->m_hMaterial = Material(pool);
        }
    cManager::Add(&effect);
    eCamera camera;
    camera.Reset();  // over the back buffer
    camera.GetEffectSlots().SetSlot(mode % eCameraEffectSlots::MAX_EFFECTS, true, cTime(mode * 5), &effect);
    camera.GetEffectSlots().SetStaticEffect(mode % eCameraEffectSlots::MAX_STATICEFFECTS, &effect);
    BinAndDraw(camera, cTime(mode));
}

template <class F>
void RunFilter(F& filter, cStaticMemPool& pool) {
    eRenderTarget* target = FuzzMake<eRenderTarget>(pool);
    target->m_nWidth = target->m_nHeight = 16;
    target->CreateSurfaces();
    cManager::Add(target);
    if constexpr (std::is_same_v<F, eWaterFilter>) filter.m_hOverlayMaterial = Material(pool);
    filter.m_hMaterial = Material(pool);
    eCamera camera;
    camera.Reset();
    filter.Apply(target->GetHandle(), &camera, nullptr);
    eMaterial::ClearCurrent();
    FuzzDestroy(pool, target);
}

// A material's record read (the check on a read that succeeds) and copied; its platform set-up goes
// to the pool's video child.
template <class T, class F>
void ReadMaterial(cStaticMemPool& pool, F&& check) {
    T* material = FuzzMake<T>(pool);
    if (ReadRecord(*material, pool)) check(*material);
    T* copy = FuzzMake<T>(pool);
    copy->CopyFrom(material);
    FuzzDestroy(pool, copy);
    FuzzDestroy(pool, material);
}

void RunMaterial(uint8_t mode, cStaticMemPool& pool) {
    // Generators are owned, and present exactly in mode 1.
    const auto generator = [](const auto& m) {
        Check((m.m_pTexCoordGen != nullptr) == (m.m_nTexCoordMode == 1));
        Check(!m.m_pTexCoordGen || m.m_pTexCoordGen->IsA(eTexCoordGen::Type()));
    };
    const auto any = [](const auto&) {};
    switch (mode % 6) {
        case 0:
            ReadMaterial<eStandardSpriteMtl>(pool, generator);
            break;
        case 1:
            ReadMaterial<eStandardWeatherEffectMtl>(pool, any);
            break;
        case 2:
            ReadMaterial<eStandardParticleSystemMtl>(pool, any);
            break;
        case 3:
            ReadMaterial<eStandardGeomTrailMtl>(pool, generator);
            break;
        case 4:
            ReadMaterial<eGeomHelperMtl>(pool, any);
            break;
        default:
            ReadMaterial<eSpriteMtlSet>(pool, any);
            break;
    }
}

void RunSlots(const uint8_t* data, size_t size, cStaticMemPool& pool) {
    static eCameraEffect* s_pEffect = [&] {
        eCameraEffect* effect = FuzzMake<eCameraEffect>(pool);
        auto* layer = new (pool.GetAllocator()->Alloc(sizeof(eCameraEffectLayer), 16, "fuzz", __LINE__))
            eCameraEffectLayer(effect);
        layer->m_hMaterial = Material(pool);
        effect->m_layers.Add(layer);
        cManager::Add(effect);
        effect->AddFlags(cObject::OF_NETWORKED);
        return effect;
    }();
    Check(s_pEffect != nullptr);
    cBitStreamReader stream(data, static_cast<int>(size));
    eCamera camera;
    camera.Reset();
    camera.GetEffectSlots().Read(stream);
    CheckSlots(camera.GetEffectSlots());
    BinAndDraw(camera, cTime(size % 97));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    const int kind = data[0] & 7;
    const uint8_t mode = data[0] >> 3;
    static cStaticMemPool s_pool("FuzzCameraEffects", 0x400000, 0);
    static cStaticMemPool s_videoPool("FuzzCameraEffectsVideo", 0x20000, 0);
    static const bool s_bLinked =
        (s_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &s_videoPool),
         true);
    Check(s_bLinked);
    if (kind >= 6) {
        RunSlots(data + 1, size - 1, s_pool);
        eMaterial::ClearCurrent();
        return 0;
    }
    Check(WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1));
    switch (kind) {
        case 0: {
            auto* effect = FuzzMake<eCameraEffect>(s_pool);
            if (ReadRecord(*effect, s_pool)) RunEffect(*effect, s_pool, mode);
            auto* copy = FuzzMake<eCameraEffect>(s_pool);
            copy->CopyFrom(effect);
            FuzzDestroy(s_pool, copy);
            FuzzDestroy(s_pool, effect);
            break;
        }
        case 1:
            FuzzReadAndCopy<eCameraEffectLayer>(s_pool, ScratchPath(), [](eCameraEffectLayer& layer) {
                Check(layer.m_nLayer >= 0 && layer.m_nLayer <= eCameraEffectLayer::MAX_LAYER);
            });
            break;
        case 2:
            FuzzReadAndCopy<eCameraEffectGeom>(s_pool, ScratchPath(), [](eCameraEffectGeom&) {});
            break;
        case 3: {
            auto* filter = FuzzMake<eSpriteFilter>(s_pool);
            if (ReadRecord(*filter, s_pool)) RunFilter(*filter, s_pool);
            FuzzDestroy(s_pool, filter);
            break;
        }
        case 5:
            RunMaterial(mode, s_pool);
            break;
        default: {
            auto* filter = FuzzMake<eWaterFilter>(s_pool);
            if (ReadRecord(*filter, s_pool)) RunFilter(*filter, s_pool);
            FuzzDestroy(s_pool, filter);
            break;
        }
    }
    eMaterial::ClearCurrent();
    return 0;
}
