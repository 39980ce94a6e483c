// Fuzz target: a bit-stream reader over hostile bytes. The first bytes choose the reads; the
// rest is the stream, copied into a buffer of exactly its size so that any read outside it is
// caught. Invariants: reads never leave the buffer, strings are terminated, and a reader that
// has not underrun has consumed no more than it has.
// Assertions are findings

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ccore/cbitstream.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"

namespace {
void Quiet(uint32_t, int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bQuiet = (cLogSetOutput(Quiet), true);
    (void)s_bQuiet;
    if (size < 1) return 0;
    size_t nOps = std::min<size_t>(data[0] % 32, size - 1);
    const uint8_t* ops = data + 1;
    size_t streamSize = size - 1 - nOps;
    auto stream = std::make_unique<uint8_t[]>(streamSize ? streamSize : 1);
    std::memcpy(stream.get(), ops + nOps, streamSize);
    cBitStreamReader r(streamSize ? stream.get() : nullptr, static_cast<int>(streamSize));

    for (size_t i = 0; i < 64; ++i) {
        uint8_t op = nOps ? ops[i % nOps] : static_cast<uint8_t>(i * 37);
        int bits = 1 + (op >> 3) % 32;
        bool shortForm = op & 0x80;
        switch (op & 7) {
            case 0:
                r.ReadBool();
                break;
            case 1:
                r.ReadU(bits, shortForm);
                break;
            case 2:
                r.ReadS(bits, shortForm);
                break;
            case 3:
                r.ReadQuantized(bits % 16, bits % 12, shortForm);
                break;
            case 4: {
                char text[20];
                int length = (op >> 3) % 21 - 1;
                int stored = r.ReadString(text, length);
                if (length > 0 && (stored > length - 1 || std::strlen(text) > static_cast<size_t>(stored)))
                    std::abort();
                break;
            }
            case 5: {
                uint8_t out[24];
                r.ReadBytes((op >> 3) % 25, out);
                break;
            }
            case 6: {
                uint8_t out[24];
                r.ReadBits(out, (op >> 3) % 193);
                break;
            }
            case 7: {
                cGUID guid;
                guid.ReadBits(r);
                r.ReadFloat(shortForm);
                break;
            }
        }
        if (!r.IsUnderrun() && r.NumBytesRead() > static_cast<int>(streamSize)) std::abort();
    }
    return 0;
}
