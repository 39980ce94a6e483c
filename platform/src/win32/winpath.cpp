#include "winpath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "win32/winerror.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The entry of directory dir whose name matches name case-insensitively; empty when none does.
std::string FindNoCase(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (PlatNamesEqualNoCase(e->d_name, name.c_str())) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

std::string Resolve(const std::string& mapped) {
    std::string out;
    size_t pos = 0;
    if (!mapped.empty() && mapped[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos < mapped.size()) {
        size_t end = mapped.find('/', pos);
        if (end == std::string::npos) end = mapped.size();
        std::string name = mapped.substr(pos, end - pos);
        if (matching && !name.empty() && name != "." && name != ".." && !Exists(out + name)) {
            std::string match = FindNoCase(out, name);
            if (match.empty())
                matching = false;  // the rest does not exist; keep it as given
            else
                name = match;
        }
        out += name;
        if (end < mapped.size()) out += '/';
        pos = end + 1;
    }
    return out;
}

}  // namespace

bool PlatNamesEqualNoCase(const char* a, const char* b) {
    while (*a && FoldCase(*a) == FoldCase(*b)) ++a, ++b;
    return FoldCase(*a) == FoldCase(*b);
}

std::string PlatSlashPath(const char* path) {
    std::string mapped(path ? path : "");
    for (char& c : mapped)
        if (c == '\\') c = '/';
    return mapped;
}

std::string PlatHostPath(const char* path) {
    if (!path) return {};
    std::string mapped = PlatSlashPath(path);
    if (mapped.empty() || Exists(mapped)) return mapped;
    // A folder that exists as written keeps every part as written (each was found on the way to
    // it), so only the last name is searched: a file about to be made costs one directory read.
    const size_t cut = mapped.rfind('/');
    if (cut != std::string::npos && cut > 0 && cut + 1 < mapped.size()) {
        const std::string dir = mapped.substr(0, cut), name = mapped.substr(cut + 1);
        if (name != "." && name != ".." && Exists(dir)) {
            const std::string match = FindNoCase(dir + '/', name);
            return dir + '/' + (match.empty() ? name : match);
        }
    }
    return Resolve(mapped);
}

DWORD PlatErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}
