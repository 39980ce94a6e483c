// Fuzz target: font records of versions 5 to 8 over hostile bytes, then the input's tail as text
// measured and drawn with flags, numbers and strings taken from the input, on the null device.
// The first byte chooses the version (bits 4-5) and an honest or hostile block end (bit 3).
// Invariants: only versions 5-8 read, the next block still reads, the layout's counts match the
// quads the pages are given, and nothing reads or writes outside its table.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/efont.h"
#include "eengine/erender/etexturemap.h"
#include "fuzzinput.h"
#include "fuzzsprite.h"

namespace {

constexpr uint32_t TRAILER = 0xF0A7F0A7;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("font", "font.fnt");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eFont::Type();
    return FuzzStartNullVideo();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    const uint32_t version = 5 + ((data[0] >> 4) & 3);
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzFont", 0x40000, 0);
    eFont* font = FuzzMake<eFont>(s_pool);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    font->Read(in, &s_pool);
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);

    // Pages that draw, sized by the input, so that glyphs reach the batches.
    eTextureMap* texture = FuzzMake<eTextureMap>(s_pool);
    texture->m_nWidth = static_cast<int16_t>(1 + data[size / 2] % 255);
    texture->m_nHeight = static_cast<int16_t>(1 + data[size - 1] % 255);
    cFuzzSpriteMtl* material = FuzzMake<cFuzzSpriteMtl>(s_pool);
    material->m_hTextures[0] = texture;
    const int pages = font->m_pages.GetSize() < 6 ? font->m_pages.GetSize() : 6;
    font->m_pages.SetSize(pages, cHandleT<eSpriteMtl>());
    for (int i = 0; i < pages; ++i)
        if ((data[0] >> i) & 1) font->m_pages[i] = material;
    font->Initialize(&s_pool, false);

    // The text: the input's bytes as 16-bit characters, terminated.
    std::vector<char16_t> text((size + 1) / 2 + 1, 0);
    std::memcpy(text.data(), data, size);
    text.back() = 0;
    std::vector<float> numbers(4, 0.0f);
    std::memcpy(numbers.data(), data, size < 16 ? size : 16);
    const char16_t* strings[2] = {nullptr, text.data() + text.size() / 2};
    for (uint32_t pass = 0; pass < 2; ++pass) {
        eFontDrawParams params;
        params.m_nFlags = (data[size - 1] & 0x2F) | (pass ? 0 : EFDF_MEASURE);
        params.m_pText = text.data();
        params.m_pNumbers = numbers.data();
        params.m_nNumbers = 4;
        params.m_pStrings = strings;
        params.m_nStrings = 2;
        params.m_nAlignment = data[0] % 11;
        params.m_fScale = 0.25f + (data[size / 3] % 16) * 0.25f;
        params.m_fMaxWidth = static_cast<float>(data[size / 4]) * 4.0f;
        params.m_fAngle = static_cast<float>(data[size / 5]);
        params.m_nCaret = static_cast<int32_t>(data[size / 6]) - 8;
        params.m_vSize.Set(100.0f, 20.0f);
        font->Draw(nullptr, params);
        for (int p = 0; p < eFontDrawParams::NUM_PAGES; ++p)
            Check(params.m_nPageGlyphs[p] <= text.size() + 3);
    }
    eMaterial::ClearCurrent();
    FuzzDestroy(s_pool, material);
    FuzzDestroy(s_pool, texture);
    FuzzDestroy(s_pool, font);
    return 0;
}
