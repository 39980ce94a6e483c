#pragma once
// The nested platform block that a class with platform data reads inside its own block, after its
// common fields, with a version of its own.

#include <cstdint>

class cFile;
class cReadBlock;

#include <cstdint>

// True when there is room for a platform block before the enclosing block ends; without room this
// reports as for version 0 (below) and is false.
bool ePlatformBlockFits(cFile& file, const char* typeName, uint32_t current = 1);
// False for a platform block that cannot be read: version 0 reports the failed assertion
// "Platform read failed for object of type: [%s]. FileVersion: [%i/%i]" (the type name, the
// version, 1) and is skipped; a damaged block is false as it is (the block reader reported it).
bool ePlatformBlockReadable(cReadBlock& block, const char* typeName);
// The same for a class that reads the versions from oldest to the block's code version: any other
// version reports (the version, oldest) and is skipped.
bool ePlatformBlockReadable(cReadBlock& block, const char* typeName, uint32_t oldest);
// The same for a class whose platform version is current: a version below oldest reports (the
// version, current) and is skipped.
bool ePlatformBlockReadable(cReadBlock& block, const char* typeName, uint32_t oldest, uint32_t current);
