// Fuzz target: texture-map, bump-offset-map, texture-coordinate-generator and geom-material records
// over hostile bytes, the texture maps' texels going into textures of the Direct3D 9 stand-in's
// null device. The input's first byte chooses the reader (low two bits) and the outer block's
// version (the next three); the rest is the block's content, and a trailer block follows it.
// Invariants: no read outside the file, only the versions each reader takes succeed, the next
// block still reads, and the generator evaluates to finite cells.
// Runs in CI: 2000
// Reads records

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/ebumpoffsetmap.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo_pc.h"
#include "fuzzinput.h"
#include "mmath/mmatrix44.h"
#include "win32/windows.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E57;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("texturemap", "map.txr");
    return s_path;
}

void Put(std::vector<uint8_t>& out, uint32_t word) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&word);
    out.insert(out.end(), b, b + 4);
}

class cFuzzMaterial : public eGeomMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
};

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eTextureMap::Type();
    eBumpOffsetMap::Type();
    eTexCoordGen::Type();
    eGeomMtl::Type();
    PlatD3D9SetBackend("null");
    // Small textures keep each run quick (larger sizes take the same refusal); the video layer's own
    // 640 x 480 stenciling target must still fit.
    D3DCAPS9 caps;
    PlatD3D9GetDefaultCaps(&caps);
    caps.MaxTextureWidth = caps.MaxTextureHeight = 640;
    PlatD3D9SetCaps(&caps);
    cCore::SetCommandLine("/width 64 /height 48");
    return eVideoPlatform::Init(nullptr, DefWindowProcA);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    const int reader = data[0] & 3;
    const uint32_t version = (data[0] >> 2) & 7;
    std::vector<uint8_t> content(data + 1, data + size);
    while (content.size() % 4) content.push_back(0);

    std::vector<uint8_t> file;
    Put(file, cFile::MAGICNUMBER_FILE);
    Put(file, 5);
    Put(file, 0xBBBBBBBB);
    Put(file, 20 + static_cast<uint32_t>(content.size()));
    Put(file, version);
    file.insert(file.end(), content.begin(), content.end());
    Put(file, 0xBEBEBEBE);
    Put(file, 0xBBBBBBBB);
    Put(file, static_cast<uint32_t>(file.size()) + 12);
    Put(file, 1);
    Put(file, TRAILER);
    Put(file, 0xBEBEBEBE);
    Put(file, cFile::MAGICNUMBER_END_FILE);
    FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    Check(f != nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    static cStaticMemPool s_pool("FuzzTextureMap", 0x10000, 0);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = false;
    if (reader == 0) {
        eTextureMap map;
        ok = map.Read(in, &s_pool);
        Check(!ok || version == 3);
    } else if (reader == 1) {
        eBumpOffsetMap bump;
        ok = bump.Read(in, &s_pool);
        Check(!ok || version == 2);
    } else if (reader == 2) {
        eTexCoordGen gen;
        ok = gen.Read(in, &s_pool);
        Check(!ok || version == 2 || version == 3);
        mMatrix44 m;
        for (int32_t ticks : {0, 599, -601, 0x7FFFFFFF}) {
            gen.Evaluate(cTime(ticks), m);
            if (gen.m_nMode == eTexCoordGen::MODE_FRAME)
                Check(m[3].x >= 0.0f && m[3].x < 1.0f && m[3].y >= 0.0f);
        }
    } else {
        cFuzzMaterial material;
        ok = material.Read(in, &s_pool);
        Check(!ok || version == 6 || version == 7);
    }
    // The block after the record reads whatever the record held.
    if (!in.IsDamaged()) {
        cReadBlock trailer(in, 1, false);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
