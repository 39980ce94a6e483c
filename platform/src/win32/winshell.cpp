/*
 * Opens web addresses through xdg-open, finds the user's data folder and joins paths, behind the
 * Windows shell calls of those names. ShellExecuteA refuses requests it does not support, then
 * either records the address or starts the opener, depending on a flag kept with the recorded list
 * under one mutex. The path functions share no state and build their result in full before copying
 * it to the caller's buffer.
 */
#include "win32/winshell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "win32/winerror.h"
#include "win32/winfile.h"

extern char** environ;

namespace {

struct ShellState {
    std::mutex lock;
    // The variable's presence is enough, whatever its value. It is read once, when State first
    // builds the object.
    bool recording = std::getenv("KG_TEST_RUN") != nullptr;
    std::vector<std::string> recorded;
};

ShellState& State() {
    static ShellState s_state;
    return s_state;
}

HINSTANCE Result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

bool IsWebAddress(const char* file) {
    return std::strncmp(file, "http://", 7) == 0 || std::strncmp(file, "https://", 8) == 0;
}

// Starts the opener and reaps it in the background, so no zombie is left.
bool Spawn(const char* url) {
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    // The address is passed as one argument with no shell to interpret it. Success means the
    // opener started, not that it opened the page.
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
    if (operation && std::strcmp(operation, "open") != 0) {
        PlatUnsupported("ShellExecuteA", "any operation but the default or \"open\"");
        return Result(SE_ERR_NOASSOC);
    }
    if ((parameters && parameters[0]) || (directory && directory[0])) {
        PlatUnsupported("ShellExecuteA", "parameters or a directory");
        return Result(SE_ERR_NOASSOC);
    }
    if (!file || !IsWebAddress(file)) {
        PlatUnsupported("ShellExecuteA", "anything but an http:// or https:// address");
        return Result(SE_ERR_NOASSOC);
    }
    ShellState& state = State();
    {
        // Held only for the flag and the list; the lock is released before a process is started.
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.recording) {
            state.recorded.push_back(file);
            // ShellExecute reports success with any value above 32.
            return Result(33);
        }
    }
    return Result(Spawn(file) ? 33 : SE_ERR_FNF);
}

bool PlatShellSetRecording(bool on) {
    ShellState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    bool was = state.recording;
    state.recording = on;
    // The earlier setting is returned so that a caller can put it back.
    return was;
}

std::vector<std::string> PlatShellRecorded() {
    ShellState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.recorded;
}

void PlatShellClearRecorded() {
    ShellState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.recorded.clear();
}

namespace {

// The data folder: $XDG_DATA_HOME when set and absolute, else ~/.local/share.
std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    // An empty result means no usable folder, and SHGetFolderPathA turns it into E_FAIL.
    return {};
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The path with "." dropped and ".." taking off the component before it (never above the root).
std::string Canonical(const std::string& path) {
    std::vector<std::string> parts;
    bool absolute = !path.empty() && IsSeparator(path[0]);
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::string part = path.substr(pos, end - pos);
        if (part == "..") {
            // An absolute "/a/../../b" becomes "/b", while a relative "../b" keeps its ".."
            // because nothing before it can be removed.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    // A relative path that cancels out, such as "a/..", becomes "." rather than an empty string.
    return out.empty() ? "." : out;
}

}  // namespace

HRESULT SHGetFolderPathA(HWND window, INT folder, HANDLE token, DWORD flags, LPSTR path) {
    if (folder != CSIDL_COMMON_APPDATA || window || token || flags != SHGFP_TYPE_CURRENT) {
        PlatUnsupported("SHGetFolderPathA",
                        "a folder other than CSIDL_COMMON_APPDATA, or a window, token or flags");
        return E_FAIL;
    }
    std::string home = DataHome();
    // The length must stay below MAX_PATH so that the terminator still fits in a buffer of that
    // size.
    if (!path || home.empty() || home.size() >= MAX_PATH) return E_FAIL;
    std::memcpy(path, home.c_str(), home.size() + 1);
    return S_OK;
}

LPSTR PathCombineA(LPSTR destination, LPCSTR directory, LPCSTR file) {
    if (!destination || (!directory && !file)) return nullptr;
    std::string joined;
    // A file that starts with a separator replaces the directory instead of being appended to it.
    if (file && (IsSeparator(file[0]) || !directory || !directory[0]))
        joined = file;
    else
        joined = std::string(directory ? directory : "") + "/" + (file ? file : "");
    // The result is complete before destination is written, so destination may be the same buffer
    // as directory or file.
    std::string out = Canonical(joined);
    if (out.size() >= MAX_PATH) {
        destination[0] = 0;
        return nullptr;
    }
    std::memcpy(destination, out.c_str(), out.size() + 1);
    return destination;
}
