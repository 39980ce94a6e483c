// Fuzz target: the "Engine Config" record over hostile bytes. The input's first byte chooses the
// block's version (0 to 7) and whether its end offset is honest (else the next four bytes are the
// stored end); the rest is the block's content, and a trailer block follows it. Invariants: no read
// outside the file, the reader ends behind the block (the trailer reads back), only versions 1 to 4
// read, and the display sizes stay within the table whatever the indices.
// Runs in CI: 3000

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebase/eengineconfig.h"
#include "fuzzinput.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E56;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("engineconfig", "config.obj");
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), eConfigBase::Type(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    uint8_t mode = data[0];
    uint32_t version = mode & 7;
    bool written = false;
    bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzEngineConfig", 0x1000, 0);
    eConfigBase config;
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = config.Read(in, &s_pool);
    Check(!ok || (version >= 1 && version <= 4));
    int w = 0, h = 0;
    config.GetResolution(&w, &h);
    Check(w >= 480 && w <= 1280 && h >= 272 && h <= 1024);
    config.GetDisplaySize(&w, &h);
    Check(w >= 480 && w <= 1280 && h >= 272 && h <= 1024);
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
