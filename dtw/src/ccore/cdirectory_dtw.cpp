#include "ccore/ccore.h"
#include "ccore/cfixedstring.h"
#include "ccore/cstrutil.h"
#include "win32/winfile.h"

namespace {

constexpr int DIRECTORY_BUFFER_SIZE = 260;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Formats into a path buffer; false when the text would be cut, since a cut path can name
// something else entirely.
bool FormatPath(cFixedString* out, const char* path, const char* tail) {
    out->Format("%s/%s", path, tail);
    return out->GetLength() == cStrLength(path) + 1 + cStrLength(tail);
}

void DeleteEntry(const char* path, const WIN32_FIND_DATAA& entry) {
    if (!cStrCompare(entry.cFileName, ".") || !cStrCompare(entry.cFileName, "..")) return;
    cFixedString child;
    if (!FormatPath(&child, path, entry.cFileName)) return;
    // Links never carry the directory flag, so they are removed as themselves.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        cCore::DeleteDirectory(child.c_str());
    else
        DeleteFileA(child.c_str());
}

}  // namespace

void cCore::CreateDirectories(const char* path) {
    if (!path) return;
    char buffer[DIRECTORY_BUFFER_SIZE];
    // Stops at 259 characters: nothing beyond the buffer is created.
    for (int i = 0; path[i] && i < DIRECTORY_BUFFER_SIZE - 1; ++i) {
        buffer[i] = path[i];
        buffer[i + 1] = 0;
        if (IsSeparator(path[i])) _mkdir(buffer);  // failures (it exists) are ignored
    }
}

int cCore::DeleteDirectory(const char* path) {
    cFixedString pattern;
    if (!path || !FormatPath(&pattern, path, "*.*")) return -1;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return -1;
    do {
        DeleteEntry(path, entry);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return _rmdir(path);
}
