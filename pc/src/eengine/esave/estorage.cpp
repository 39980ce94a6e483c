#include "eengine/esave/estorage.h"

#include <cstdio>

#include "eengine/esave/ememcardplatform.h"

int32_t eStorage::GetSpaceNeeded(const char* baseName, const char* format, int32_t baseSize, int32_t count,
                                 int32_t fileSize) {
    namespace mc = eMemCardPlatform;
    // A status left from an earlier check stands: nothing is tested again until it is cleared.
    if (mc::GetStatus() != mc::STATUS_OK) return 0;
    mc::CheckDevice();
    if (mc::GetStatus() != mc::STATUS_OK || !baseName || !format) return 0;
    const bool baseExists = mc::Exists(baseName, baseName);
    int32_t existing = 0;
    for (int32_t i = 1; i <= count; ++i) {
        char name[256];
        // The name is the item's as its callers save it ("%s%i.sav" gives "Hero1.sav"): the layer
        // adds its own extension, so the file is "Hero1.sav.sav".
        std::snprintf(name, sizeof(name), format, baseName, static_cast<int>(i));
        if (mc::Exists(baseName, name)) ++existing;
    }
    // The existence tests leave 10 for a missing item, which is what they are for.
    if (mc::GetStatus() == mc::STATUS_NOT_FOUND) mc::ClearStatus();
    if (mc::GetStatus() != mc::STATUS_OK) return 0;
    const int64_t needed = int64_t(mc::SaveSize(baseSize, count, fileSize)) -
                           mc::SaveSize(baseExists ? baseSize : 0, existing, fileSize);
    if (mc::FreeSpace() >= needed) {
        mc::ClearStatus();
        return 0;
    }
    if (mc::GetStatus() == mc::STATUS_OK) mc::SetStatus(mc::STATUS_NO_SPACE);
    return static_cast<int32_t>(needed);
}
