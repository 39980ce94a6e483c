#pragma once
// The nested platform block that a class with platform data reads inside its own block, after its
// common fields, with a version of its own.

class cFile;
class cReadBlock;

#include <cstdint>

// True when there is room for a platform block before the enclosing block ends; without room this
// reports as for version 0 (below) and is false.
bool ePlatformBlockFits(cFile& file, const char* typeName, uint32_t current = 1);
// False for a platform block that cannot be read: a version below oldest (0 by default) reports the
// failed assertion "Platform read failed for object of type: [%s]. FileVersion: [%i/%i]" (the type
// name, the version, the current platform version) and is skipped; a damaged block is false as it
// is (the block reader reported it).
bool ePlatformBlockReadable(cReadBlock& block, const char* typeName, uint32_t oldest = 1,
                            uint32_t current = 1);
