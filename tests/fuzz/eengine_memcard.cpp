// Fuzz target: save items from hostile bytes. The input is the whole item file; it is loaded with
// the header and size its own first bytes claim (so the checks past them are reached) and with a
// fixed expectation. Invariants: a load that succeeds gave exactly the stored size with a matching
// CRC, and no read goes past the caller's buffer (the sanitizers watch it).
// Runs in CI: 5000
// Assertions are findings

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/ccrc32.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "eengine/esave/ememcardloadrequest.h"
#include "eengine/esave/ememcardplatform.h"
#include "fuzzinput.h"
#include "win32/wintime.h"

namespace {
void Quiet(uint32_t, int, const char*) {}

uint32_t Word(const uint8_t* data, size_t size, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i) v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return v;
}

void LoadAs(uint32_t header, int32_t expected, const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(expected > 0 ? static_cast<size_t>(expected) : 0);
    eMemCardLoadRequest request;
    request.m_szFolder = "p";
    request.m_szName = "p";
    request.m_nHeader = header;
    request.m_pData = buffer.data();
    request.m_nSize = expected;
    eMemCardPlatform::Load(request);
    if (eMemCardPlatform::GetStatus() != eMemCardPlatform::STATUS_OK) return;
    if (size < 12 + buffer.size() || Word(data, size, 8) != static_cast<uint32_t>(expected) ||
        cCrc32(buffer.data(), buffer.size(), 0xFFFFFFFFu) != Word(data, size, 4))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataRoot = [] {
        std::string path = FuzzScratchPath("eengine_memcard", "data");
        std::string base = path.substr(0, path.size() - 5);
        std::system(("mkdir -p '" + path + "' '" + base + "/save/p'").c_str());
        cFileSystem::SetDataRoot(path.c_str());
        eMemCardPlatform::Init();
        PlatFreezePerformanceCounter(TRUE);
        return base;
    }();
    cLogSetOutput(&Quiet);
    FILE* f = std::fopen((dataRoot + "/save/p/p.sav").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    uint32_t claimed = Word(data, size, 8);
    // A claimed size beyond the input cannot load: the buffer stays near the input's size, so
    // hostile sizes stay cheap and still reach the short-read check.
    uint32_t limit = static_cast<uint32_t>(size) + 16;
    LoadAs(Word(data, size, 0), static_cast<int32_t>(claimed < limit ? claimed : limit), data, size);
    LoadAs(0x123457, 64, data, size);
    return 0;
}
