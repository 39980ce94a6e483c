// Fuzz target: light grid records, then queries. The input's first byte is the mode. Without bit 4
// the rest is a raw record block (bit 3: a stored end from the next four bytes; bits 0-2: the
// block's version), with a trailer behind it. With bit 4 a well-formed record is written whose
// nodes and samples come from the input's words, so that the queries run over hostile trees
// (children out of range or pointing back up, leaves past the samples). Invariants: no read outside
// the file or the grid's arrays, no endless search, the reader ends behind its block, only version
// 2 reads, and a failed read leaves the grid empty.
// Runs in CI: 2000
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/elightgrid.h"
#include "fuzzinput.h"
#include "mmath/mbox.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E56;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("lightgrid", "grid.obj");
    return s_path;
}

uint32_t Word(const uint8_t* data, size_t size, size_t& at) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(at < size ? data[at++] : 0) << (8 * i);
    return w;
}

bool WriteStructured(const uint8_t* data, size_t size) {
    cFile file;
    if (!file.Create(ScratchPath().c_str())) return false;
    size_t at = 1;
    const uint32_t nodes = (size > 1 ? data[1] : 0) % 48, samples = (size > 2 ? data[2] : 0) % 64;
    at = 3;
    {
        cWriteBlock block(file, eLightGrid::VERSION);
        eLightGrid().cBase::Write(file);
        block.WriteU32(nodes);
        for (uint32_t i = 0; i < nodes; ++i) {
            const uint32_t w = Word(data, size, at);
            block.WriteU32(w & 3u);
            block.WriteU32((w >> 2) & 0x3Fu);  // small children and counts, so the tree is walked
            block.WriteU32((w >> 8) & 0xFFFFu);
        }
        block.WriteU32(samples);
        for (uint32_t i = 0; i < samples; ++i) {
            const uint32_t a = Word(data, size, at), b = Word(data, size, at);
            for (uint16_t v : {uint16_t(a), uint16_t(a >> 16), uint16_t(b), uint16_t(b >> 16),
                               uint16_t(a >> 3), uint16_t(b >> 5)})
                block.WriteU16(v);
        }
        block.End();
    }
    cWriteBlock trailer(file, 1);
    trailer.WriteU32(TRAILER);
    trailer.End();
    file.Close();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), eLightGrid::Type(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    static cStaticMemPool s_pool("FuzzLightGrid", 0x200000, 0);
    const uint8_t mode = data[0];
    const bool structured = (mode & 0x10) != 0;
    const uint32_t version = mode & 7;
    bool honest = true;
    if (structured) {
        Check(WriteStructured(data, size));
    } else {
        bool written = false;
        honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
        Check(written);
    }
    eLightGrid* grid =
        new (s_pool.GetAllocator()->Alloc(sizeof(eLightGrid), 16, "fuzz", __LINE__)) eLightGrid();
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const bool ok = grid->Read(in, &s_pool);
    Check(structured || !ok || version == 2);
    Check(ok || (grid->GetNodes().GetSize() == 0 && grid->GetSamples().GetSize() == 0));
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    const mBox box(mVector3(-5000.0f, -5000.0f, -5000.0f), mVector3(5000.0f, 5000.0f, 5000.0f));
    for (int i = 0; i < 8; ++i) {
        const float t = static_cast<float>(i) * 9.0f - 30.0f;
        mColor color;
        grid->GetLight(mMatrix4::Identity(), box, mVector3(t, -t * 0.5f, t * 0.25f), color);
    }
    grid->~eLightGrid();
    s_pool.GetAllocator()->Free(grid);
    return 0;
}
