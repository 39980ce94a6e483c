// Fuzz target: the "Network Config" record over hostile bytes. The input's first byte chooses the
// block's version (low three bits) and whether its end offset is honest (bit 3, else the next four
// bytes are the stored end); the rest is the block's content, and a trailer block follows it.
// Invariants: no read outside the file, only version 1 reads, the texts stay terminated, the reader
// ends behind the block (the trailer reads back), and the record is the live one until it goes.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"
#include "nwnetwork/nwconfigbase.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E59;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("nwconfig", "config.obj");
    return s_path;
}

bool Terminated(const nwConfigText& text) {
    return std::memchr(text.c_str(), 0, nwConfigText::SIZE) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), nwConfigBase::Type(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    const uint32_t version = data[0] & 7;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzNetworkConfig", 0x1000, 0);
    {
        nwConfigBase config;
        Check(nwConfigBase::Get() == &config);
        cFile in;
        Check(in.Open(ScratchPath().c_str()));
        const bool ok = config.Read(in, &s_pool);
        Check(!ok || version == nwConfigBase::VERSION);
        Check(Terminated(config.m_sServiceGameName) && Terminated(config.m_sServiceKey));
        if (honest && !in.IsDamaged()) {
            cReadBlock trailer(in, 1, true);
            Check(trailer.ReadU32() == TRAILER);
            trailer.End();
        }
        in.Close(false);
    }
    Check(nwConfigBase::Get() == nullptr);
    return 0;
}
