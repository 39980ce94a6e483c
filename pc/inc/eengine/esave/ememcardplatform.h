#pragma once
// Save storage: opaque items under one save root, one folder per profile. An item file
// "<root>/<folder>/<name>.sav" holds the build id that wrote it, the CRC-32 of its data, the data
// size and the data (little-endian u32 each). Every operation leaves its result in the status word,
// which callers read afterwards; the return values are secondary. Main thread only.
//
// Folder and item names come from players and directory entries: a name that is empty, "." or
// "..", or holds '/', '\', ':', a wildcard or a control character is refused, so that nothing
// outside the root is ever named. An item is written to a temporary file beside it and renamed over
// it, so a failed or interrupted save leaves the previous item whole.

#include <cstdint>

class cFixedString;
struct eMemCardSaveRequest;
struct eMemCardLoadRequest;

// The result of the last save-storage operation.
extern int32_t MemCardStatus;

namespace eMemCardPlatform {

constexpr int32_t STATUS_OK = 0;
constexpr int32_t STATUS_NO_SPACE = 8;
constexpr int32_t STATUS_NOT_FOUND = 10;
constexpr int32_t STATUS_DAMAGED = 11;
constexpr int32_t STATUS_NO_ROOT = 13;
constexpr int32_t STATUS_FORMAT_FAILED = 14;
constexpr int32_t STATUS_EXISTS = 15;
constexpr int32_t STATUS_CREATE_FAILED = 16;

constexpr int32_t BLOCK_SIZE = 1024;
constexpr int32_t HEADER_SIZE = 12;
// FreeSpace never answers more.
constexpr int32_t MAX_FREE_SPACE = 51200000;
// The capacity SavesThatFit divides.
constexpr int32_t CAPACITY = 8388608;
// Save, Delete and Format take at least this long.
constexpr uint32_t WAIT_MS = 100;

// Debug: nothing (the root follows the data root). Release: the root is the data root joined with
// "..\save". Final: the common application-data folder joined with the company, the product and
// "save", falling back to the Release root (status 16 when that fails too). True.
bool Init();
// True for a name of one path component that stays inside its folder (the rule above).
bool IsPlainName(const char* name);
// The save root as the operations use it; empty when Init could not build it.
const char* GetSaveRoot();
// Status 0 when the save root exists, else 13; true.
bool CheckDevice();
// True when the save root exists as a directory; the status is unchanged.
bool IsSaveRootPresent();
// Deletes the root with everything in it and makes it again: 0 and "Format successful", or 14 and
// "Format failed".
void Format();
// Writes the request's item: 0, 8 (returning the free space), 13, 15 (returning 1) or 16; 1 when
// written.
int32_t Save(const eMemCardSaveRequest& request);
// Reads and checks the request's item into its buffer: 0, 10, 11 or 13; 1 when the file was read.
int32_t Load(const eMemCardLoadRequest& request);
// Deletes the item, or with folder equal to name the whole folder: 0, 10, 13 or 15 (an existing
// item without force, returning 1).
int32_t Delete(const char* folder, const char* name, bool force);
// True and 0 (with the item's last-write time as a 64-bit file time) when the item exists, else
// false and 10 (13 without the root).
bool Exists(const char* folder, const char* name, uint64_t* time = nullptr);
// The next profile folder of the root (empty folder) or item of the folder: its name without the
// last extension and its last-write time, true. False with 0 at the end (the next call starts
// again), 13 without the root, 10 for a refused folder. A different folder than the listing in
// progress starts a new listing.
bool ListSaves(const char* folder, cFixedString* name, uint64_t* time);
// The bytes free on the save root's volume, at most 51,200,000; 0 when unknown. Status 0, or 13
// without the root (answering 0).
int32_t FreeSpace();
// The bytes a main item of mainSize with count extra items of extraSize take: the folder's two
// blocks, a block per extra item, and each file with its header in whole blocks. Saturates at the
// 32-bit maximum; negative inputs count as 0.
int32_t SaveSize(int32_t mainSize, int32_t count, int32_t extraSize);
// How many such sets fit the capacity; 0 when SaveSize is below 1.
int32_t SavesThatFit(int32_t mainSize, int32_t count, int32_t extraSize);
// 1024.
int32_t GetBlockSize();
// The bytes still missing to store the folder's main item and count extra items named by format.
int32_t GetSpaceNeeded(const char* folder, const char* format, int32_t mainSize, int32_t count,
                       int32_t extraSize);

int32_t GetStatus();
// Sets the status word and returns the value.
int32_t SetStatus(int32_t status);
void ClearStatus();

// The least time a profile save or load must take: 0.0 here.
float GetMinSaveTime();
float GetMinLoadTime();
// Device queries of removable storage: false here, status 0.
bool IsDeviceRemoved();
bool IsDeviceChanged();
// Whether saving may start: always true here.
bool IsSaveAllowed();
// The delay before an automatic save shows: no effect here.
void SetSaveDelay(float seconds);

// The first save or load request opens storage (status 0); the last one closes it (nothing here).
void OnFirstRequest();
void OnLastRequest();

}  // namespace eMemCardPlatform
