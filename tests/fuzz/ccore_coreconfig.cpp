// Fuzz target: the "Core Config" record over hostile bytes. The input's first byte chooses the
// block's version and whether its end offset is honest (else the next four bytes are the stored
// end); the rest is the block's content. Invariants: no read outside the file or the record's
// arrays, the texts stay terminated, the reader ends behind the block (a trailer block after it
// reads back), and only version 1 reads.
// Runs in CI: 3000

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/ccoreconfig.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E55;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("coreconfig", "config.obj");
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    uint8_t mode = data[0];
    uint32_t version = (mode & 7) == 7 ? 2 : 1;
    bool written = false;
    bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzCoreConfig", 0x1000, 0);
    cConfigBase config;
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = config.Read(in, &s_pool);
    Check(!ok || version == 1);
    Check(std::memchr(config.GetCompany(), 0, 256) && std::memchr(config.GetProduct(), 0, 256));
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) config.GetVoiceLanguage(i);
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
