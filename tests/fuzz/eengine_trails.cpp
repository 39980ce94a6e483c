// Fuzz target: trail, curve, wake and lens-flare records over hostile bytes. The first byte's low
// three bits choose the class (trail template, trail, curve template, curve, wake template, wake,
// lens flare, lens flare sprite) and its high bits the update step; the rest is the record behind an
// object-file header. A geom or template that reads is initialised (a geom with a template of its
// kind), updated 20 times and drawn into a batch on the null device; a flare is drawn through a
// camera looking at its source; a flare sprite names itself. Invariants: no crash, no hang, no read
// outside the file, and memory bounded by the clamped counts.
// Runs in CI: 500

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/egeomtrail.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "eengine/emodels/egeomwake.h"
#include "eengine/emodels/egeomwaketemplate.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/elensflaresprite.h"
#include "eengine/erender/egeomtrailmtl.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "fuzzinput.h"
#include "fuzzsprite.h"

namespace {

class cFuzzTrailMtl : public eGeomTrailMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void SetupDraw(eCamera*, const mMatrix4&, float, float) override {}
    void CopyFrom(const cBase* source) override { eGeomTrailMtl::CopyFrom(source); }
};

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("trails", "ribbon.obj");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eGeomTrailTemplate::Type();
    eGeomTrail::Type();
    eGeomCurveTemplate::Type();
    eGeomCurve::Type();
    eGeomWakeTemplate::Type();
    eGeomWake::Type();
    eLensFlareSprite::Type();
    eLensFlare::Type();
    if (!FuzzStartNullVideo()) return false;
    // The dynamic stream, so that the strips are written for real and an overrun shows.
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

// A geom of the template, moved along a circle, updated and drawn 20 times.
template <class G>
void RunGeom(eGeomTemplate* settings, cStaticMemPool& pool, cTime step) {
    settings->Initialize(&pool, false);
    eGeom* slot = nullptr;
    eGeomTemplate::CreateInstance(&pool, nullptr, settings, &slot);
    Check(slot != nullptr);
    auto* geom = static_cast<G*>(slot);
    if constexpr (std::is_same_v<G, eGeomCurve>) geom->SetTarget(mMatrix4::Identity());
    static cFuzzTrailMtl s_material;
    eCamera camera;
    for (int i = 0; i < 20; ++i) {
        mMatrix4 place = mMatrix4::Identity();
        place.m_pos.Set(float(i % 5), 10.0f + float(i % 3), 0.0f);
        geom->SetLocalToWorld(place);
        geom->Update(step);
        eDrawInfo entry{};
        entry.m_pCamera = &camera;
        entry.m_pMaterial = &s_material;
        entry.m_pGeom = geom;
        entry.m_nFade = 200;
        geom->Draw(entry);
    }
    delete geom;
}

void RunFlare(eLensFlare& flare) {
    eCamera camera, screen;
    screen.SetScreenOrtho(nullptr);
    flare.Draw(nullptr, &camera, &screen, mVector3(10.0f, 1000.0f, 20.0f), mVector3(0.0f, -1.0f, 0.0f));
    char name[64];
    for (int i = 0; i < flare.m_sprites.GetSize(); ++i)
        if (flare.m_sprites[i]) flare.m_sprites[i]->GetName(name, sizeof(name));
}

template <class T, class G>
void ReadTemplateOrGeom(bool geomRecord, cStaticMemPool& pool, cTime step) {
    auto* settings = FuzzMake<T>(pool);
    if (!geomRecord && ReadRecord(*settings, pool)) RunGeom<G>(settings, pool, step);
    if (geomRecord) {
        auto* geom = FuzzMake<G>(pool);
        if (ReadRecord(*geom, pool)) RunGeom<G>(settings, pool, step);
        FuzzDestroy(pool, geom);
    }
    FuzzDestroy(pool, settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    Check(WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1));
    const int kind = data[0] & 7;
    const cTime step((data[0] >> 3) * 7);  // 0 ticks to 217

    static cStaticMemPool s_pool("FuzzTrails", 0x1000000, 0);
    switch (kind) {
        case 0:
        case 1:
            ReadTemplateOrGeom<eGeomTrailTemplate, eGeomTrail>(kind == 1, s_pool, step);
            break;
        case 2:
        case 3:
            ReadTemplateOrGeom<eGeomCurveTemplate, eGeomCurve>(kind == 3, s_pool, step);
            break;
        case 4:
        case 5:
            ReadTemplateOrGeom<eGeomWakeTemplate, eGeomWake>(kind == 5, s_pool, step);
            break;
        case 6: {
            auto* flare = FuzzMake<eLensFlare>(s_pool);
            if (ReadRecord(*flare, s_pool)) RunFlare(*flare);
            FuzzDestroy(s_pool, flare);
            break;
        }
        default: {
            auto* image = FuzzMake<eLensFlareSprite>(s_pool);
            char name[64];
            if (ReadRecord(*image, s_pool)) image->GetName(name, sizeof(name));
            FuzzDestroy(s_pool, image);
            break;
        }
    }
    return 0;
}
