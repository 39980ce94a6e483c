// Fuzz target: sprite records over hostile bytes, then the sprite drawn plain, shadowed and tiled at
// the sizes it read, on the null device. The first byte chooses the version (bits 4-6) and an honest
// or hostile block end (bit 3). Invariants: only versions 3 and 4 read, the next block still reads,
// and no draw writes more vertices than it reserved (a near-zero tile draws nothing tiled).
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/etexturemap.h"
#include "fuzzinput.h"
#include "fuzzsprite.h"

namespace {

constexpr uint32_t TRAILER = 0x5B1E5B1E;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("sprite", "sprite.spr");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eSprite::Type();
    return FuzzStartNullVideo();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    const uint32_t version = (data[0] >> 4) & 7;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzSprite", 0x10000, 0);
    eSprite* sprite = FuzzMake<eSprite>(s_pool);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const bool ok = sprite->Read(in, &s_pool);
    Check(!ok || version == 3 || version == 4);
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);

    eTextureMap* texture = FuzzMake<eTextureMap>(s_pool);
    texture->m_nWidth = static_cast<int16_t>(data[size - 1]);
    texture->m_nHeight = static_cast<int16_t>(data[size / 2]);
    cFuzzSpriteMtl* material = FuzzMake<cFuzzSpriteMtl>(s_pool);
    material->m_hTextures[0] = texture;
    sprite->m_hMaterial = material;
    const mMatrix4 at = mMatrix4::Identity();
    for (float scale : {1.0f, 3.5f}) {
        sprite->Draw(nullptr, at, nullptr, 1.0f, scale);
        sprite->DrawWithShadow(nullptr, at, nullptr, 0.5f, scale);
        sprite->DrawTiled(nullptr, at, nullptr, 1.0f, scale);
        const mVector2 large(sprite->m_vSize.x * 40.0f, sprite->m_vSize.y * 40.0f);
        sprite->DrawTiled(nullptr, at, &large, 1.0f, scale);
    }
    eMaterial::ClearCurrent();
    FuzzDestroy(s_pool, material);
    FuzzDestroy(s_pool, texture);
    FuzzDestroy(s_pool, sprite);
    return 0;
}
