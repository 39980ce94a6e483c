/*
 * Stores save items as files in folders under one save root, each file being a 12-byte-field
 * header of tag, checksum and size followed by the data. Operations first check the root, then
 * build a path from checked names, and report their outcome in the shared MemCardStatus as well as
 * in the return value. Outside debug builds Init() must run first, because the root path is empty
 * until then. Listing is the one operation that keeps a position between calls: a search handle
 * and its pattern, advanced by one entry per ListSaves() call.
 */
#include "eengine/esave/ememcardplatform.h"
#include "eengine/esave/estorage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/ccrc32.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cstrutil.h"
#include "eengine/esave/ememcardloadrequest.h"
#include "eengine/esave/ememcardsaverequest.h"
#include "win32/winerror.h"
#include "win32/winfile.h"
#include "win32/winfileio.h"
#include "win32/winhandle.h"
#include "win32/winshell.h"
#include "win32/wintime.h"

// Outcome of the latest operation. Look-ups such as Exists() and FreeSpace() overwrite it too, so
// read it before the next call.
int32_t MemCardStatus = 0;

namespace {

constexpr const char* ITEM_EXTENSION = ".sav";
// The temporary file beside an item: never matched by an item search ("*.sav").
constexpr const char* TEMP_EXTENSION = ".tmp";

struct cSavePath {
    char text[MAX_PATH];
};

// Formats into the path; false when the path would be cut, since a cut path names something else.
bool Join(cSavePath* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Join(cSavePath* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(out->text, sizeof(out->text), format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, without the terminator. A result equal to
    // the buffer size therefore already means a lost character, hence the strict comparison.
    return n >= 0 && n < static_cast<int>(sizeof(out->text));
}

#if !defined(KG_DEBUG)
cFixedString s_root;
#endif

// The listing in progress: its search and the pattern it was started with.
HANDLE s_hListing = INVALID_HANDLE_VALUE;
// A search handle cannot tell what it was opened for, so ListSaves() compares this text to notice
// a change of folder.
cSavePath s_listingPattern;

bool RootPath(cSavePath* out) {
#if defined(KG_DEBUG)
    return Join(out, "%s/%s", cFileSystem::GetDataRoot(), "../save");
#else
    // An empty root must fail here: joined with an item it would give "/Hero/Hero.sav", a path at
    // the top of the drive.
    return !s_root.IsEmpty() && Join(out, "%s", s_root.c_str());
#endif
}

using eMemCardPlatform::IsPlainName;

// Both names are checked before they are joined. Root "C:/save", folder "Hero" and name "Hero1"
// give "C:/save/Hero/Hero1.sav".
bool ItemPath(cSavePath* out, const cSavePath& root, const char* folder, const char* name) {
    return IsPlainName(folder) && IsPlainName(name) &&
           Join(out, "%s/%s/%s%s", root.text, folder, name, ITEM_EXTENSION);
}

// Equal names mark a folder's main item, which SpaceFor() and Delete() treat differently from the
// extra items beside it.
bool SameName(const char* folder, const char* name) { return cStrCompare(folder, name) == 0; }

bool IsDirectory(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    // The invalid value has every bit set, so testing the directory bit alone would take a missing
    // path for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The root's path when the root exists; status 13 otherwise.
bool PresentRoot(cSavePath* root) {
    if (RootPath(root) && IsDirectory(root->text)) return true;
    MemCardStatus = eMemCardPlatform::STATUS_NO_ROOT;
    return false;
}

uint64_t FileTime(const FILETIME& time) {
    // Joins the halves into one number, so times can be compared as integers: high 1 and low 2
    // give 0x100000002.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The item file's last-write time; false when it is missing or not a file.
bool FindItem(const char* path, uint64_t* time) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Callers that only ask for existence are spared the directory search. On failure the caller's
    // time is left unchanged.
    if (!time) return true;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(path, &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (time) *time = FileTime(entry.ftLastWriteTime);
    return true;
}

// Stores the low byte first whatever the processor's own order: 0x11223344 becomes 44 33 22 11.
void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
    // Each byte is widened to unsigned before the shift; as a signed int, a top byte of 0x80 or
    // more would not fit after shifting by 24.
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// The item is one small file read and written whole: plain file calls, without the file system's
// pack look-up and read-ahead.
bool WriteAll(HANDLE file, const void* data, uint32_t size) {
    DWORD written = 0;
    return size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
}

bool ReadAll(HANDLE file, void* data, uint32_t size) {
    DWORD read = 0;
    // ReadFile succeeds at the end of a file with fewer bytes than asked, so the count must be
    // compared as well. A size of zero needs no call and allows a null pointer.
    return size == 0 || (ReadFile(file, data, size, &read, nullptr) && read == size);
}

// Writes header and data to the new file; false on any short write or a failed close.
bool WriteItem(const char* path, const eMemCardSaveRequest& request) {
    // CREATE_ALWAYS empties a temporary file left by an interrupted save, and share mode 0 keeps
    // others from opening it during the write.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    uint32_t size = static_cast<uint32_t>(request.m_nSize);
    uint8_t header[eMemCardPlatform::HEADER_SIZE];
    // Bytes 0 to 3 hold the request's tag, 4 to 7 the checksum and 8 to 11 the data size. The
    // checksum covers the data only; ReadItem() compares tag and size directly.
    PutU32(header, request.m_nHeader);
    PutU32(header + 4, cCrc32(request.m_pData, size, 0xFFFFFFFFu));
    PutU32(header + 8, size);
    bool written = WriteAll(file, header, sizeof(header)) && WriteAll(file, request.m_pData, size);
    // CloseHandle() stands first so that the file is closed even when a write failed. An open
    // handle would also block the rename or deletion that follows.
    return CloseHandle(file) && written;
}

// The space a new item takes: a main item (folder equals name) with its folder, or one extra item.
int32_t SpaceFor(const eMemCardSaveRequest& request) {
    if (SameName(request.m_szFolder, request.m_szName))
        return eMemCardPlatform::SaveSize(request.m_nSize, 0, 0);
    // SaveSize() adds its fixed blocks and a main item's header here too, so the figure is more
    // than the extra file alone.
    return eMemCardPlatform::SaveSize(0, 1, request.m_nSize);
}

// Whether the item's folder is there already: one look-up instead of making every folder of the
// path again.
bool FolderExists(const cSavePath& item) {
    cSavePath folder = item;
    char* slash = std::strrchr(folder.text, '/');
    if (!slash) return false;
    *slash = 0;
    return IsDirectory(folder.text);
}

// Writes the item beside its place and renames it over the old one; nothing is left on failure.
bool ReplaceItem(const cSavePath& item, const eMemCardSaveRequest& request) {
    cSavePath temp;
    if (!Join(&temp, "%s%s", item.text, TEMP_EXTENSION)) return false;
    if (!FolderExists(item)) cCore::CreateDirectories(item.text);
    if (WriteItem(temp.text, request) && MoveFileExA(temp.text, item.text, MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileA(temp.text);
    return false;
}

bool ValidRequestData(const eMemCardSaveRequest& request) {
    // WriteItem() casts the size to unsigned, where -1 would become 4294967295, so negative sizes
    // must stop here. Null data is allowed for an empty item.
    return request.m_nSize >= 0 && (request.m_pData || request.m_nSize == 0);
}

// Reads the header and the data; status 11 for anything that differs from the request or is missing.
int32_t ReadItem(HANDLE file, const eMemCardLoadRequest& request) {
    uint8_t header[eMemCardPlatform::HEADER_SIZE];
    // The stored size must equal the requested one exactly, since the request's size is what
    // bounds the read into the caller's buffer.
    if (!ReadAll(file, header, sizeof(header)) || GetU32(header) != request.m_nHeader ||
        request.m_nSize < 0 || GetU32(header + 8) != static_cast<uint32_t>(request.m_nSize))
        return eMemCardPlatform::STATUS_DAMAGED;
    uint32_t size = static_cast<uint32_t>(request.m_nSize);
    if (size && (!request.m_pData || !ReadAll(file, request.m_pData, size)))
        return eMemCardPlatform::STATUS_DAMAGED;
    // The checksum is tested after the data has reached the caller's buffer, so on STATUS_DAMAGED
    // the buffer may already be changed and must not be used.
    bool match = cCrc32(request.m_pData, size, 0xFFFFFFFFu) == GetU32(header + 4);
    return match ? eMemCardPlatform::STATUS_OK : eMemCardPlatform::STATUS_DAMAGED;
}

// Can be called with no listing open. Handle and pattern are reset together so that they keep
// describing the same search.
void CloseListing() {
    if (s_hListing != INVALID_HANDLE_VALUE) FindClose(s_hListing);
    s_hListing = INVALID_HANDLE_VALUE;
    s_listingPattern.text[0] = 0;
}

// The next entry of the listing other than "." and ".."; false at its end (closed).
bool NextListed(const cSavePath& pattern, WIN32_FIND_DATAA* entry) {
    bool found;
    if (s_hListing == INVALID_HANDLE_VALUE) {
        s_hListing = FindFirstFileA(pattern.text, entry);
        found = s_hListing != INVALID_HANDLE_VALUE;
        if (found) s_listingPattern = pattern;
    } else {
        found = FindNextFileA(s_hListing, entry);
    }
    while (found && (!cStrCompare(entry->cFileName, ".") || !cStrCompare(entry->cFileName, "..")))
        found = FindNextFileA(s_hListing, entry);
    // Closing at the end makes the next call with the same pattern start again from the first
    // entry.
    if (!found) CloseListing();
    return found;
}

// The name without its last extension.
void FileTitle(const char* name, cFixedString* out) {
    const char* dot = std::strrchr(name, '.');
    // Only the last extension goes, so "Hero1.sav.sav" gives "Hero1.sav", the name it was saved
    // under. A leading dot does not count, which keeps the result from being empty.
    size_t length = dot && dot != name ? static_cast<size_t>(dot - name) : std::strlen(name);
    out->Format("%.*s", static_cast<int>(length), name);
}

#if !defined(KG_DEBUG)
constexpr const char* SAVE_FOLDER = "..\\save";

// Release and Final: the data root joined with "..\save".
bool DataSaveRoot(char* path) {
    // PathCombineA also resolves the "..", so a data root of "C:\game\data" gives "C:\game\save".
    // It needs an output buffer of MAX_PATH characters.
    return PathCombineA(path, cFileSystem::GetDataRoot(), SAVE_FOLDER) != nullptr;
}

#endif

#if defined(KG_FINAL)
// The common application-data folder joined with company, product and "save".
bool SharedSaveRoot(char* path) {
    char base[MAX_PATH];
    const cConfigBase* config = cConfigBase::Get();
    const char* company = config ? config->GetCompany() : cConfigBase::DEFAULT_COMPANY;
    const char* product = config ? config->GetProduct() : cConfigBase::DEFAULT_PRODUCT;
    if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base) != S_OK)
        return false;
    char withCompany[MAX_PATH];
    char withProduct[MAX_PATH];
    // Each step writes to its own buffer, and a path that grows too long yields null. Init() then
    // falls back to the data root.
    return PathCombineA(withCompany, base, company) && PathCombineA(withProduct, withCompany, product) &&
           PathCombineA(path, withProduct, "save");
}
#endif

}  // namespace

// A name of one path component that stays inside its folder.
bool eMemCardPlatform::IsPlainName(const char* name) {
    if (!name || !name[0] || !cStrCompare(name, ".") || !cStrCompare(name, "..")) return false;
    for (const char* c = name; *c; ++c) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the
        // control-character test, so accented names would be refused without this cast.
        unsigned char u = static_cast<unsigned char>(*c);
        // Wildcards would turn a look-up into a search.
        if (u < 0x20 || u == 0x7F || *c == '/' || *c == '\\' || *c == ':' || *c == '*' || *c == '?')
            return false;
    }
    return true;
}

// Works out the root path without creating the folder. The result is true even when no path could
// be built; that failure shows only in the status and in the empty root.
bool eMemCardPlatform::Init() {
#if !defined(KG_DEBUG)
    char path[MAX_PATH];
    bool built = false;
#if defined(KG_FINAL)
    built = SharedSaveRoot(path);
#endif
    if (!built) built = DataSaveRoot(path);
    if (built)
        s_root.Format("%s", path);
    else {
        s_root.Clear();
        MemCardStatus = STATUS_CREATE_FAILED;
    }
#endif
    return true;
}

// The text lives in a static buffer that the next call rewrites. It is empty when there is no root
// path.
const char* eMemCardPlatform::GetSaveRoot() {
    static cSavePath s_path;
    if (!RootPath(&s_path)) s_path.text[0] = 0;
    return s_path.text;
}

// The return value is fixed; whether the root exists is told by the status.
bool eMemCardPlatform::CheckDevice() {
    cSavePath root;
    if (PresentRoot(&root)) MemCardStatus = STATUS_OK;
    return true;
}

// Unlike CheckDevice(), this leaves the status alone.
bool eMemCardPlatform::IsSaveRootPresent() {
    cSavePath root;
    return RootPath(&root) && IsDirectory(root.text);
}

void eMemCardPlatform::Format() {
    Sleep(WAIT_MS);
    cSavePath root;
    cSavePath withSlash;
    if (RootPath(&root) && Join(&withSlash, "%s/", root.text)) {
        // An open search holds the directory in use, which could keep it from being deleted.
        CloseListing();
        cCore::DeleteDirectory(root.text);
        cCore::CreateDirectories(withSlash.text);
    }
    // Success is judged by the folder being there afterwards, not by the results of the two calls
    // above.
    if (!IsSaveRootPresent()) {
        MemCardStatus = STATUS_FORMAT_FAILED;
        cLogError("Format failed");
        return;
    }
    cLogInfo("Format successful");
    MemCardStatus = STATUS_OK;
}

// The status tells the outcome, not the return value: 1 comes back both for a written item and for
// an existing one left alone, and a lack of space returns the free bytes.
int32_t eMemCardPlatform::Save(const eMemCardSaveRequest& request) {
    Sleep(WAIT_MS);
    cSavePath root;
    cSavePath item;
    if (!PresentRoot(&root)) return 0;
    if (!ItemPath(&item, root, request.m_szFolder, request.m_szName) || !ValidRequestData(request)) {
        MemCardStatus = STATUS_CREATE_FAILED;
        return 0;
    }
    bool exists = FindItem(item.text, nullptr);
    if (exists && !request.m_bOverwrite) {
        MemCardStatus = STATUS_EXISTS;
        return 1;
    }
    // Only a new item is checked for space. If the disk fills while overwriting, the write fails
    // and the old item remains.
    if (!exists) {
        int32_t freeSpace = FreeSpace();
        if (freeSpace < SpaceFor(request)) {
            MemCardStatus = STATUS_NO_SPACE;
            return freeSpace;
        }
    }
    if (!ReplaceItem(item, request)) {
        MemCardStatus = STATUS_CREATE_FAILED;
        return 0;
    }
    MemCardStatus = STATUS_OK;
    return 1;
}

// A result of 1 means the file was opened and closed, even if its contents were refused; STATUS_OK
// is what says the data is good.
int32_t eMemCardPlatform::Load(const eMemCardLoadRequest& request) {
    Sleep(0);
    cSavePath root;
    cSavePath item;
    if (!PresentRoot(&root)) return 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    // A refused name leaves the handle invalid, so it ends as STATUS_NOT_FOUND just like a missing
    // file.
    if (ItemPath(&item, root, request.m_szFolder, request.m_szName))
        file = CreateFileA(item.text, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MemCardStatus = STATUS_NOT_FOUND;
        return 0;
    }
    MemCardStatus = ReadItem(file, request);
    return CloseHandle(file) ? 1 : 0;
}

int32_t eMemCardPlatform::Delete(const char* folder, const char* name, bool force) {
    Sleep(WAIT_MS);
    cSavePath root;
    cSavePath item;
    if (!PresentRoot(&root)) return 0;
    if (!ItemPath(&item, root, folder, name)) {
        MemCardStatus = STATUS_NOT_FOUND;
        return 0;
    }
    // Without force an existing item is only reported, so a caller can ask first and then call
    // again with force set.
    if (!force && FindItem(item.text, nullptr)) {
        MemCardStatus = STATUS_EXISTS;
        return 1;
    }
    // Deleting the main item removes its whole folder, extra items included. The outcome of that
    // is in the return value, with -1 for a path that does not fit.
    if (SameName(folder, name)) {
        cSavePath tree;
        int result = Join(&tree, "%s/%s", root.text, folder) ? cCore::DeleteDirectory(tree.text) : -1;
        MemCardStatus = STATUS_OK;
        return result;
    }
    BOOL deleted = DeleteFileA(item.text);
    MemCardStatus = deleted ? STATUS_OK : STATUS_NOT_FOUND;
    return deleted;
}

// A missing item sets STATUS_NOT_FOUND, which callers that merely probe, such as
// eStorage::GetSpaceNeeded(), have to clear again.
bool eMemCardPlatform::Exists(const char* folder, const char* name, uint64_t* time) {
    Sleep(0);
    cSavePath root;
    cSavePath item;
    if (!PresentRoot(&root)) return false;
    if (!ItemPath(&item, root, folder, name) || !FindItem(item.text, time)) {
        MemCardStatus = STATUS_NOT_FOUND;
        return false;
    }
    MemCardStatus = STATUS_OK;
    return true;
}

// Call repeatedly to get one entry at a time. A null or empty folder lists the entries of the root
// itself, otherwise the folder's ".sav" files. False with STATUS_OK means the end of the list;
// another status means failure.
bool eMemCardPlatform::ListSaves(const char* folder, cFixedString* name, uint64_t* time) {
    cSavePath root;
    cSavePath pattern;
    if (!PresentRoot(&root)) return false;
    bool all = !folder || !folder[0];
    if ((!all && !IsPlainName(folder)) ||
        !(all ? Join(&pattern, "%s/*", root.text)
              : Join(&pattern, "%s/%s/*%s", root.text, folder, ITEM_EXTENSION))) {
        MemCardStatus = STATUS_NOT_FOUND;
        return false;
    }
    // A listing broken off for another folder must not hand out that folder's entries.
    if (s_hListing != INVALID_HANDLE_VALUE && cStrCompare(s_listingPattern.text, pattern.text) != 0)
        CloseListing();
    MemCardStatus = STATUS_OK;
    WIN32_FIND_DATAA entry;
    if (!NextListed(pattern, &entry)) return false;
    if (name) FileTitle(entry.cFileName, name);
    if (time) *time = FileTime(entry.ftLastWriteTime);
    return true;
}

int32_t eMemCardPlatform::FreeSpace() {
    cSavePath root;
    if (!PresentRoot(&root)) return 0;
    MemCardStatus = STATUS_OK;
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(root.text, &available, nullptr, nullptr)) return 0;
    // Large disks have more free bytes than an int32_t can hold, so the value is capped before the
    // cast.
    if (available.QuadPart > static_cast<ULONGLONG>(MAX_FREE_SPACE)) return MAX_FREE_SPACE;
    return static_cast<int32_t>(available.QuadPart);
}

// Counts two fixed blocks plus one per extra item, then each file with its header rounded up to
// whole blocks. With two extra items and every file fitting one block, that is 4 + 1 + 2 = 7
// blocks. Negative arguments count as zero, and the sum is made in 64 bits and capped at
// INT32_MAX.
int32_t eMemCardPlatform::SaveSize(int32_t mainSize, int32_t count, int32_t extraSize) {
    // Adding BLOCK_SIZE - 1 before the division rounds up: a single byte takes a full block, while
    // an exact multiple stays as it is.
    auto alignUp = [](int64_t bytes) { return (bytes + BLOCK_SIZE - 1) / BLOCK_SIZE * BLOCK_SIZE; };
    int64_t a = mainSize > 0 ? mainSize : 0;
    int64_t b = count > 0 ? count : 0;
    int64_t c = extraSize > 0 ? extraSize : 0;
    int64_t size = (b + 2) * BLOCK_SIZE + alignUp(a + HEADER_SIZE) + b * alignUp(c + HEADER_SIZE);
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t eMemCardPlatform::SavesThatFit(int32_t mainSize, int32_t count, int32_t extraSize) {
    int32_t size = SaveSize(mainSize, count, extraSize);
    // The test keeps the division from meeting zero; the quotient drops a set that would fit only
    // in part.
    return size < 1 ? 0 : CAPACITY / size;
}

int32_t eMemCardPlatform::GetBlockSize() { return BLOCK_SIZE; }

int32_t eMemCardPlatform::GetSpaceNeeded(const char* folder, const char* format, int32_t mainSize,
                                         int32_t count, int32_t extraSize) {
    // The folder doubles as the main item's name there, and the calculation calls back into this
    // layer, so it can change the status.
    return eStorage::GetSpaceNeeded(folder, format, mainSize, count, extraSize);
}

int32_t eMemCardPlatform::GetStatus() { return MemCardStatus; }

int32_t eMemCardPlatform::SetStatus(int32_t status) { return MemCardStatus = status; }

void eMemCardPlatform::ClearStatus() { MemCardStatus = STATUS_OK; }

float eMemCardPlatform::GetMinSaveTime() { return 0.0f; }

float eMemCardPlatform::GetMinLoadTime() { return 0.0f; }

// The answer is fixed, but the call also wipes an earlier status, so read that first.
bool eMemCardPlatform::IsDeviceRemoved() {
    MemCardStatus = STATUS_OK;
    return false;
}

bool eMemCardPlatform::IsDeviceChanged() {
    MemCardStatus = STATUS_OK;
    return false;
}

bool eMemCardPlatform::IsSaveAllowed() { return true; }

void eMemCardPlatform::SetSaveDelay(float) {}

// Save and load requests are counted separately, so the first of either kind resets the status
// even while the other kind is alive.
void eMemCardPlatform::OnFirstRequest() { MemCardStatus = STATUS_OK; }

void eMemCardPlatform::OnLastRequest() {}
