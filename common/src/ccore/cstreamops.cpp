#include "ccore/cstreamops.h"

#include "ccore/cfile.h"
#include "ccore/clog.h"

namespace {

// The largest count an array can hold: its header keeps 30 bits.
constexpr uint32_t MAX_COUNT = 0x3FFFFFFF;

}  // namespace

bool cStreamCountFits(cReadBlock& block, uint32_t count, uint32_t minBytes) {
    const uint32_t left = block.GetBytesLeft();
    if (count <= MAX_COUNT && uint64_t(count) * minBytes <= left) return true;
    cFile& file = block.GetFile();
    cLogError("Corrupt array count [%u] in [%s] at [%u]: [%u] bytes left in the block", count, file.GetPath(),
              file.GetCurrentPos() - 4, left);
    // The rest of the block cannot be trusted; reading goes on behind it.
    cStreamAbandon(block);
    return false;
}

bool cStreamCountFits(cBitStreamReader& stream, int32_t count, int minBits) {
    const int left = stream.GetBitsLeft();
    if (count >= 0 && uint32_t(count) <= MAX_COUNT && int64_t(count) * minBits <= left) return true;
    cLogError("Corrupt array count [%d] on bit stream at bit [%d]: [%d] bits left", count, stream.GetOffset(),
              left);
    cStreamAbandon(stream);
    return false;
}

void cStreamAbandon(cReadBlock& block) { block.FailBlock(); }

void cStreamAbandon(cBitStreamReader& stream) {
    // Past the end, so that the message's reader sees the underrun.
    stream.SetOffset(stream.GetBufferSize() * 8);
    stream.ReadBool();
}
