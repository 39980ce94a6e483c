/*
 * Keeps a registry of keys and values in memory and mirrors it in one text file. Calls that read
 * or change keys lock the store, bring the tree up to date with the file, and then resolve the
 * handle by walking its path from the root. A change is made in a copy of the tree, which becomes
 * the state only once it has been written, so a failed write leaves the tree as it was. Handles
 * hold paths and not node pointers, because a reload or a commit replaces the nodes.
 */
#include "win32/winreg.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "win32/windebug.h"
#include "win32/winerror.h"
#include "winregfile.h"

namespace {

using tPath = std::vector<std::string>;

// What an HKEY other than the root points at: the key's path, so that a handle to a deleted key
// is told apart from one that was never opened.
struct OpenKey {
    tPath path;
};

// The stat fields of the file, compared to notice a change without reading it. A file put in place
// by rename, as Save does, has another inode than the one it replaces, so it is told apart even at
// equal size and time. Two missing files compare equal, as both keep the defaults.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct Store {
    std::mutex mutex;
    std::string file;  // the file the tree mirrors; empty when there is no home directory
    bool loaded = false;
    bool damaged = false;  // the file on disk holds lines the tree could not take
    // The file as it was at the last load or save; Sync reads it again when this no longer
    // matches.
    FileIdentity identity;
    PlatRegKey root;
    // An HKEY is looked up here before it is dereferenced, so a value that is not an open handle
    // gives ERROR_INVALID_HANDLE.
    std::set<OpenKey*> handles;
};

// Never destroyed, so keys stay usable while static objects are torn down.
Store& GetStore() {
    static Store* s_pStore = new Store;
    return *s_pStore;
}

void Report(const std::string& text) { OutputDebugStringA(("[platform] registry: " + text + "\n").c_str()); }

// KG_REGISTRY_FILE is taken as given. Failing that, the base is XDG_CONFIG_HOME if it is absolute,
// or else .config in the home directory: HOME=/home/u gives /home/u/.config. A relative
// XDG_CONFIG_HOME is ignored. The environment is read at every call, so the answer can change
// during a run.
std::string FilePath() {
    const char* file = std::getenv("KG_REGISTRY_FILE");
    if (file && *file) return file;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home) return {};
        base = std::string(home) + "/.config";
    }
    return base + "/kelgrin/registry.txt";
}

FileIdentity Identify(const std::string& file) {
    FileIdentity id;
    struct stat st;
    if (file.empty() || stat(file.c_str(), &st) != 0) return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

bool ReadWhole(const std::string& file, std::string* text) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Report("cannot read " + file + ": " + std::strerror(errno));
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && static_cast<uint64_t>(st.st_size) > PLAT_REG_MAX_FILE) {
        Report(file + ": larger than " + std::to_string(PLAT_REG_MAX_FILE) + " bytes; not read");
        ok = false;
    }
    char buffer[65536];
    // The size is tested again here because the file may grow after fstat; reading stops as soon
    // as the text passes the limit, and the result is then refused.
    while (ok && text->size() <= PLAT_REG_MAX_FILE) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok && text->size() <= PLAT_REG_MAX_FILE;
}

// A failed read and lines the parser refused both mark the store as damaged, which makes
// KeepDamaged move the file aside before a write would replace it. After a partial parse the tree
// keeps what the parser put into it.
void Load(Store& s) {
    std::string text;
    if (!ReadWhole(s.file, &text)) {
        s.damaged = true;
        return;
    }
    std::vector<std::string> errors;
    size_t problems = PlatRegParse(text, &s.root, &errors);
    if (problems == 0) return;
    s.damaged = true;
    for (const std::string& e : errors) Report(s.file + ": " + e);
    // The parser may count more problems than it describes: 12 problems with 10 messages end in "2
    // more problems".
    if (problems > errors.size())
        Report(s.file + ": " + std::to_string(problems - errors.size()) + " more problems");
}

// Brings the tree up to date with the file named now: another file, or the same one changed by
// someone else, is read again.
void Sync(Store& s) {
    std::string file = FilePath();
    FileIdentity id = Identify(file);
    if (s.loaded && file == s.file && id == s.identity) return;
    s.file = file;
    // This identity was taken before the file is read, so a change made during the read shows up
    // as a difference at the next call.
    s.identity = id;
    s.loaded = true;
    s.damaged = false;
    // The old tree goes even when the file named now does not exist, so removing the file empties
    // the registry. Open handles stay in the set and are resolved against the new tree.
    s.root = PlatRegKey();
    if (file.empty())
        Report("no home directory: settings are kept for this run only");
    else if (id.exists)
        Load(s);
}

// For "/a/b/f.txt" this makes /a and then /a/b. The search starts at 1 to pass over the root's
// slash, and a directory that is already there only answers EEXIST.
bool MakeParents(const std::string& file) {
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        std::string dir = file.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            Report("cannot make " + dir + ": " + std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    // write may take only part of the text, so each round goes on from the bytes already done.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before Save renames the file; otherwise a crash could leave the
    // final name on incomplete contents.
    return fsync(fd) == 0;
}

// A damaged file is moved aside before the first write replaces it.
bool KeepDamaged(Store& s) {
    if (!s.damaged || !Identify(s.file).exists) return true;
    std::string kept = s.file + ".bad";
    // rename replaces an earlier .bad file, so only the latest damaged file is kept.
    if (rename(s.file.c_str(), kept.c_str()) != 0) {
        Report("cannot keep the damaged " + s.file + ": " + std::strerror(errno));
        return false;
    }
    Report("kept the damaged file as " + kept);
    s.damaged = false;
    return true;
}

// Writes the tree to a temporary file and renames it over the file.
bool Save(Store& s, const PlatRegKey& tree) {
    if (s.file.empty()) return false;
    if (!MakeParents(s.file) || !KeepDamaged(s)) return false;
    // The temporary file lies beside the target because rename cannot cross file systems, and
    // carries the process id so that two processes saving at once write to different files.
    std::string temp = s.file + ".tmp." + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, PlatRegSerialize(tree));
    // Taken at once, since the close and unlink below may change errno.
    int error = errno;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), s.file.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        Report("cannot write " + s.file + ": " + std::strerror(error));
        return false;
    }
    // Recorded so that the next Sync recognises this write as its own and does not read the file
    // back.
    s.identity = Identify(s.file);
    return true;
}

// Makes the tree the new state once it is on disk; the state is unchanged when it cannot be.
LONG Commit(Store& s, PlatRegKey&& tree) {
    if (!Save(s, tree)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    s.root = std::move(tree);
    return ERROR_SUCCESS;
}

// Splits a sub key path at '\'; null or "" is no component. False for an empty or too long one.
bool SplitPath(LPCSTR subKey, tPath* names) {
    names->clear();
    if (!subKey || !*subKey) return true;
    for (const char* p = subKey;; ++p) {
        const char* end = std::strchr(p, '\\');
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length == 0 || length > PLAT_REG_MAX_KEY_NAME) return false;
        names->emplace_back(p, length);
        if (!end) return true;
        // The loop's ++p then steps over the separator. After a trailing '\', as in "A\", the next
        // length is 0 and the path is refused; a leading or doubled '\' fails the same way.
        p = end;
    }
}

// HKEY_CURRENT_USER is no entry in the handle set; it stands for the empty path, which Walk turns
// into the root.
LONG HandlePath(Store& s, HKEY key, tPath* path) {
    if (key == HKEY_CURRENT_USER) {
        path->clear();
        return ERROR_SUCCESS;
    }
    OpenKey* open = reinterpret_cast<OpenKey*>(key);
    if (!s.handles.count(open)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    *path = open->path;
    return ERROR_SUCCESS;
}

// Gives null as soon as a component is missing. The pointer is into the tree passed in, so it must
// not be used after that tree is moved or replaced.
PlatRegKey* Walk(PlatRegKey& root, const tPath& path) {
    PlatRegKey* key = &root;
    for (const std::string& name : path)
        if (!(key = key->FindChild(name))) return nullptr;
    return key;
}

// The key an open handle names, in tree; its path in path (when given).
LONG HandleKey(Store& s, PlatRegKey& tree, HKEY key, PlatRegKey** node, tPath* path = nullptr) {
    tPath local;
    tPath* p = path ? path : &local;
    LONG r = HandlePath(s, key, p);
    if (r != ERROR_SUCCESS) return r;
    *node = Walk(tree, *p);
    // The handle is open but its path leads nowhere: the key was deleted, or was gone after a
    // reload. If a key is made again at that path, the old handle reaches it.
    return *node ? ERROR_SUCCESS : static_cast<LONG>(ERROR_KEY_DELETED);
}

// The handle is the address of a heap object that RegCloseKey deletes; until then it stays in the
// set.
HKEY NewHandle(Store& s, tPath path) {
    OpenKey* open = new OpenKey{std::move(path)};
    s.handles.insert(open);
    return reinterpret_cast<HKEY>(open);
}

LONG Unsupported(const char* function, const char* what) {
    PlatUnsupported(function, what);
    return static_cast<LONG>(ERROR_NOT_SUPPORTED);
}

constexpr LONG INVALID_PARAMETER = static_cast<LONG>(ERROR_INVALID_PARAMETER);
constexpr LONG FILE_NOT_FOUND = static_cast<LONG>(ERROR_FILE_NOT_FOUND);

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    // Cleared before any check, so every failure leaves the caller a null handle.
    if (result) *result = nullptr;
    if (options != 0) return Unsupported("RegOpenKeyExA", "options");
    if (access != KEY_ALL_ACCESS) return Unsupported("RegOpenKeyExA", "access other than KEY_ALL_ACCESS");
    if (!result) return INVALID_PARAMETER;
    tPath names;
    if (!SplitPath(subKey, &names)) return INVALID_PARAMETER;
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sync(s);
    PlatRegKey* node = nullptr;
    tPath path;
    if (LONG r = HandleKey(s, s.root, key, &node, &path); r != ERROR_SUCCESS) return r;
    for (const std::string& name : names) {
        if (!(node = node->FindChild(name))) return FILE_NOT_FOUND;
        // The path takes the name held in the tree, not the caller's text.
        path.push_back(node->name);
    }
    *result = NewHandle(s, std::move(path));
    return ERROR_SUCCESS;
}

// Opens the sub key and adds whichever components are missing. If "A" exists, "A\B" adds only B
// and still reports REG_CREATED_NEW_KEY; if both exist, nothing is written. The handle is made
// last, so a failed write leaves none behind.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, DWORD* disposition) {
    if (result) *result = nullptr;
    if (reserved != 0) return Unsupported("RegCreateKeyExA", "reserved");
    if (keyClass && *keyClass) return Unsupported("RegCreateKeyExA", "key classes");
    if (options != REG_OPTION_NON_VOLATILE) return Unsupported("RegCreateKeyExA", "options");
    if (access != KEY_ALL_ACCESS) return Unsupported("RegCreateKeyExA", "access other than KEY_ALL_ACCESS");
    if (security) return Unsupported("RegCreateKeyExA", "security attributes");
    if (!result) return INVALID_PARAMETER;
    tPath names;
    if (!SplitPath(subKey, &names)) return INVALID_PARAMETER;
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sync(s);
    // Writers resolve the handle in this copy, so the node they change is not part of the current
    // state until Commit.
    PlatRegKey tree = s.root;
    PlatRegKey* node = nullptr;
    tPath path;
    if (LONG r = HandleKey(s, tree, key, &node, &path); r != ERROR_SUCCESS) return r;
    // The limit applies to the depth from the root: a handle 3 levels down with a sub key of 2
    // names counts as 5.
    if (path.size() + names.size() > PLAT_REG_MAX_DEPTH) return INVALID_PARAMETER;
    bool createdAny = false;
    for (const std::string& name : names) {
        bool created = false;
        node = &node->AddChild(name, &created);
        createdAny |= created;
        path.push_back(node->name);
    }
    if (createdAny)
        if (LONG r = Commit(s, std::move(tree)); r != ERROR_SUCCESS) return r;
    if (disposition) *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(s, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    if (reserved != 0) return Unsupported("RegSetValueExA", "reserved");
    if (type != REG_SZ && type != REG_DWORD && type != REG_BINARY)
        return Unsupported("RegSetValueExA", "type");
    if (size > PLAT_REG_MAX_VALUE_SIZE) return Unsupported("RegSetValueExA", "values above 1 MiB");
    if (!data && size > 0) return INVALID_PARAMETER;
    std::string name = valueName ? valueName : "";
    if (name.size() > PLAT_REG_MAX_VALUE_NAME) return INVALID_PARAMETER;
    // Null data gets this far only with size 0, and stores a value of no bytes.
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sync(s);
    PlatRegKey tree = s.root;
    PlatRegKey* node = nullptr;
    if (LONG r = HandleKey(s, tree, key, &node); r != ERROR_SUCCESS) return r;
    const PlatRegValue* old = node->FindValue(name);
    // Storing what is already there succeeds without rewriting the file.
    if (old && old->type == type && old->data == bytes) return ERROR_SUCCESS;
    node->SetValue(name, type, bytes);
    return Commit(s, std::move(tree));
}

// With data null, only the type and size are returned, so a caller can ask for the size first and
// then pass a buffer. If 20 bytes are stored and *size is 8, *size becomes 20 and ERROR_MORE_DATA
// is returned with nothing copied, though the type has been set. Bytes come back as stored; no
// terminator is added to a string.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    if (reserved || (data && !size)) return INVALID_PARAMETER;
    std::string name = valueName ? valueName : "";
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sync(s);
    PlatRegKey* node = nullptr;
    if (LONG r = HandleKey(s, s.root, key, &node); r != ERROR_SUCCESS) return r;
    const PlatRegValue* value = node->FindValue(name);
    if (!value) return FILE_NOT_FOUND;
    if (type) *type = value->type;
    DWORD stored = static_cast<DWORD>(value->data.size());
    if (data && *size < stored) {
        *size = stored;
        return static_cast<LONG>(ERROR_MORE_DATA);
    }
    if (data) std::memcpy(data, value->data.data(), stored);
    if (size) *size = stored;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
    std::string name = valueName ? valueName : "";
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sync(s);
    PlatRegKey tree = s.root;
    PlatRegKey* node = nullptr;
    if (LONG r = HandleKey(s, tree, key, &node); r != ERROR_SUCCESS) return r;
    for (size_t i = 0; i < node->values.size(); ++i) {
        if (PlatRegNamesEqual(node->values[i].name, name)) {
            node->values.erase(node->values.begin() + static_cast<std::ptrdiff_t>(i));
            // Returning here matters: the erase has shifted the vector, and node is no longer
            // usable once the tree has been moved.
            return Commit(s, std::move(tree));
        }
    }
    return FILE_NOT_FOUND;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    tPath names;
    // An empty path is refused, so a handle cannot be used to delete its own key, nor the root.
    if (!SplitPath(subKey, &names) || names.empty()) return INVALID_PARAMETER;
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sync(s);
    PlatRegKey tree = s.root;
    PlatRegKey* node = nullptr;
    if (LONG r = HandleKey(s, tree, key, &node); r != ERROR_SUCCESS) return r;
    std::string last = names.back();
    names.pop_back();
    // The entry has to be erased from its parent's list, so for "A\B\C" the walk stops at A\B and
    // C is looked up there by index.
    PlatRegKey* parent = Walk(*node, names);
    int index = parent ? parent->FindChildIndex(last) : -1;
    if (index < 0) return FILE_NOT_FOUND;
    // Only a key without sub keys can go, and its values go with it. Handles open on it stay valid
    // to close, but other calls on them give ERROR_KEY_DELETED.
    if (!parent->children[static_cast<size_t>(index)].children.empty())
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    parent->children.erase(parent->children.begin() + index);
    return Commit(s, std::move(tree));
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD* reserved, LPSTR keyClass,
                   DWORD* classLength, FILETIME* lastWrite) {
    if (reserved) return INVALID_PARAMETER;
    if (keyClass || classLength) return Unsupported("RegEnumKeyExA", "key classes");
    if (lastWrite) return Unsupported("RegEnumKeyExA", "last-write times");
    if (!name || !nameLength) return INVALID_PARAMETER;
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sync(s);
    PlatRegKey* node = nullptr;
    if (LONG r = HandleKey(s, s.root, key, &node); r != ERROR_SUCCESS) return r;
    // Callers count up from 0 until this answer. Deleting a key moves the later ones down by one,
    // so a loop that deletes as it goes must ask for the same index again.
    if (index >= node->children.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    const std::string& child = node->children[index].name;
    // The length includes the terminator on the way in but not on the way out: "Video" needs at
    // least 6 and sets it to 5. When the buffer is too small the length is left unchanged.
    if (child.size() + 1 > *nameLength) return static_cast<LONG>(ERROR_MORE_DATA);
    std::memcpy(name, child.c_str(), child.size() + 1);
    *nameLength = static_cast<DWORD>(child.size());
    return ERROR_SUCCESS;
}

// Needs no Sync, as only the handle set is touched, and so works even when the key itself is gone.
// Closing HKEY_CURRENT_USER succeeds and does nothing.
LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    Store& s = GetStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    OpenKey* open = reinterpret_cast<OpenKey*>(key);
    if (!s.handles.erase(open)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    delete open;
    return ERROR_SUCCESS;
}
