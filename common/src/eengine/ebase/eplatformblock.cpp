/*
 * Checks, before a platform block is read, that there is room for one and that its version can be
 * used. A refusal over room or version is reported in builds without KG_FINAL, and a block of the
 * wrong version is skipped.
 */
#include "eengine/ebase/eplatformblock.h"

#include <cstdint>
#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cbits.h"
#include "ccore/cfile.h"
#include "ccore/creadblock.h"

namespace {

void ReportPlatformReadFailed([[maybe_unused]] const char* typeName, [[maybe_unused]] uint32_t version,
                              [[maybe_unused]] uint32_t shown = 1) {
#if !defined(KG_FINAL)
    char text[160];
    std::snprintf(text, sizeof(text), "Platform read failed for object of type: [%s]. FileVersion: [%i/%i]",
                  typeName, static_cast<int>(version), static_cast<int>(shown));
    cASSERTFALSE(text);
#endif
}

}  // namespace

// The sum is taken in 64 bits so that it cannot wrap. At position 10 the block starts at 12, so
// the limit must be at least 28.
bool ePlatformBlockFits(cFile& file, const char* typeName, uint32_t current) {
    // A block is a 12-byte header and a 4-byte end magic.
    if (!file.IsDamaged() && uint64_t(cAlign4(file.GetCurrentPos())) + 16 <= file.GetBlockLimit())
        return true;
    ReportPlatformReadFailed(typeName, 0, current);
    return false;
}

bool ePlatformBlockReadable(cReadBlock& block, const char* typeName) {
    // Accepts version 1 and later.
    return ePlatformBlockReadable(block, typeName, 1, 1);
}

bool ePlatformBlockReadable(cReadBlock& block, const char* typeName, uint32_t oldest) {
    if (block.HasFailed()) return false;
    // This form asks for one version, while the form with current takes any from oldest up.
    if (block.IsVersion(oldest)) return true;
    ReportPlatformReadFailed(typeName, block.GetVersion(), oldest);
    block.Skip();
    return false;
}

// The current version only goes into the report; a block newer than that still passes.
bool ePlatformBlockReadable(cReadBlock& block, const char* typeName, uint32_t oldest, uint32_t current) {
    if (block.HasFailed()) return false;
    if (block.GetVersion() >= oldest) return true;
    ReportPlatformReadFailed(typeName, block.GetVersion(), current);
    block.Skip();
    return false;
}
