#include "win32/winshell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "win32/winerror.h"

extern char** environ;

namespace {

struct ShellState {
    std::mutex lock;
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
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.recording) {
            state.recorded.push_back(file);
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
