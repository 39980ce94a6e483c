#pragma once
// The check a game makes before writing a set of numbered save items: how many bytes the set still
// needs beyond what the items already there take. Problems show only through the storage status
// (8 no space, or the device statuses) and a result of 0. Main thread.

#include <cstdint>

namespace eStorage {

// The bytes still needed to store the base name's main item (baseSize bytes) and count numbered
// items (fileSize bytes each, named by format from the base name and 1..count, the game passing
// "%s%i.sav"), or 0: when the status is already set, the save root is missing, an existence test
// fails otherwise than by a missing file, or the free space holds the need (status 0). When it does
// not, the status becomes 8 (unless another is set) and the need is returned.
int32_t GetSpaceNeeded(const char* baseName, const char* format, int32_t baseSize, int32_t count,
                       int32_t fileSize);

}  // namespace eStorage
