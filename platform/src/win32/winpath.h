#pragma once
// Path mapping shared by every path-taking call of the stand-in (not part of the interface).

#include <string>

#include "win32/wintypes.h"

// The host path for a path as the engine writes it: '\' becomes '/', and when the exact name is
// missing each component is matched case-insensitively, as the Windows file system does. Components
// that match nothing (a name about to be created) are kept as given.
std::string PlatHostPath(const char* path);
// The path as written with each '\' made '/', and nothing looked up ("" for null).
std::string PlatSlashPath(const char* path);
// True when the two names are equal with ASCII letters folded.
bool PlatNamesEqualNoCase(const char* a, const char* b);
// The last-error code for a POSIX errno value of a file call.
DWORD PlatErrorFromErrno(int error);
