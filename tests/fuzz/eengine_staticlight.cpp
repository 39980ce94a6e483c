// Fuzz target: static light records over hostile bytes, then an evaluation of the light read. The
// input's first byte chooses the kind (low three bits, five kinds: point, spot, surface, sky,
// directional) and the outer block's version (bits 4-6); with bit 3 the next four bytes are the
// stored end. The rest is the block's content (the base light's block and the kind's fields), and a
// trailer block follows it. Invariants: no read outside the file, only each kind's own version
// reads, the next block still reads, and evaluating and drawing the flare of whatever was read
// neither crashes nor hangs.
// Runs in CI: 1000
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/esunlensflare.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/estaticpointlight.h"
#include "eengine/eworld/estaticskylight.h"
#include "eengine/eworld/estaticspotlight.h"
#include "eengine/eworld/estaticsunlight.h"
#include "eengine/eworld/estaticsurfacelight.h"
#include "fuzzinput.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E58;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("staticlight", "light.lit");
    return s_path;
}

struct cKind {
    cType* (*type)();
    uint32_t version;
};

const cKind KINDS[] = {
    {&eStaticPointLight::Type, 1}, {&eStaticSpotLight::Type, 1}, {&eStaticSurfaceLight::Type, 1},
    {&eStaticSkyLight::Type, 2},   {&eStaticSunLight::Type, 2},
};

void Evaluate(const eStaticLight& light) {
    const mVector3 points[] = {light.m_localToWorld[3], mVector3(0, 0, 0), mVector3(1e30f, -3, 7)};
    const mVector3 normals[] = {mVector3(0, 0, 1), mVector3(0, -1, 0)};
    for (const mVector3& point : points) {
        for (const mVector3& normal : normals) {
            for (int i = 0; i < light.GetNumSamples(); ++i) {
                eStaticLightSample sample;
                mVector3 emitter(0, 0, 0), color(0, 0, 0);
                light.PrepareSample(sample, emitter, point);
                light.ComputeLight(color, normal, sample, emitter);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    const cKind& kind = KINDS[(data[0] & 7) % 5];
    const uint32_t version = (data[0] >> 4) & 7;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzStaticLight", 0x10000, 0);
    auto* light = static_cast<eStaticLight*>(kind.type()->New(&s_pool, nullptr));
    Check(light != nullptr);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const bool ok = light->Read(in, &s_pool);
    Check(!ok || version == kind.version);
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    Evaluate(*light);
    if (auto* sun = DynamicCast<eStaticSunLight>(light)) {
        eCamera camera, screen;
        eSunLensFlare::Draw(*sun, nullptr, &camera, &screen);
    }
    delete light;
    return 0;
}
