/*
 * Sets up and shuts down the program's base services and answers questions about its surroundings:
 * window, platform, time and file errors. Init records the starting directory, then makes the
 * program's own folder both data root and working directory before the file system starts.
 * GetOptionPath relies on that record to resolve typed relative paths, so it needs Init to have
 * run.
 */
#include "ccore/ccore.h"

#include "ccore/ccalendartime.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/coption.h"
#include "ccore/cpath.h"
#include "win32/winfile.h"
#include "win32/winmodule.h"
#include "win32/wintime.h"

namespace {
HWND s_hWindow = nullptr;
cFixedString s_startDirectory;  // current when the program started, before Init changed it
}  // namespace

bool cCore::Init(const char* commandLine) {
    cFixedString executable, directory;
    const DWORD start = GetCurrentDirectoryA(cFixedString::cFIXEDSTRING_SIZE, s_startDirectory.GetBuffer());
    // A result of 0 is a failure and one at or above the buffer size means the path didn't fit.
    // Cleared, the directory makes GetOptionPath return paths as typed.
    if (start == 0 || start >= DWORD(cFixedString::cFIXEDSTRING_SIZE)) s_startDirectory.Clear();
    DWORD length = GetModuleFileNameA(nullptr, executable.GetBuffer(), cFixedString::cFIXEDSTRING_SIZE);
    if (length == 0 || length >= static_cast<DWORD>(cFixedString::cFIXEDSTRING_SIZE)) {
        // A cut path would name some other directory: keep the working directory as it is.
        cLogError("cCore::Init: the program's path is unavailable or longer than 255 characters");
    } else {
        cPathGetDirectory(executable.c_str(), &directory);
        cFileSystem::SetDataRoot(directory.c_str());
        SetCurrentDirectoryA(directory.c_str());
    }
    SetCommandLine(commandLine);
    return cFileSystem::Init();
}

void cCore::Shutdown() { cFileSystem::Shutdown(); }

bool cCore::GetOptionPath(const char* name, cFixedString* value) {
    cFixedString typed;
    if (!GetOptionAsTyped(name, &typed)) return false;
    const char first = typed.c_str()[0];
    // With a null value the call only tells whether the option was given.
    if (!value) return true;
    // A relative path means where the person typed it, not the program's folder.
    if (first == 0 || first == '/' || first == '\\' || s_startDirectory.GetLength() == 0)
        *value = typed;
    else
        value->Format("%s/%s", s_startDirectory.c_str(), typed.c_str());
    return true;
}

void cCore::SetWindow(HWND window) { s_hWindow = window; }

HWND cCore::GetWindow() { return s_hWindow; }

int cCore::GetPlatform() { return PLATFORM_DTW; }

cCalendarTime* cCore::GetTime(cCalendarTime* time) {
    time->m_nSeconds = static_cast<uint32_t>(_time64(nullptr));
    return time;
}

bool cCore::GetFileError() { return cFileSystem::HasReadError(); }
