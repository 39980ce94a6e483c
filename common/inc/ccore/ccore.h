#pragma once
// The core's process-wide services: start-up and shutdown, the main window and its message pump,
// the callbacks that tell other subsystems of platform events, the clock, directories, the command
// line, the restart flags and the build's identity. There is no core object.

#include <cstdint>

#include "win32/wintypes.h"

class cFixedString;
struct cCalendarTime;

namespace cCore {

constexpr int PLATFORM_DTW = 5;  // the only platform this program runs on and reads files of

using ActivateFunc = void (*)(bool active, uint32_t userValue);
using DeviceChangeFunc = void (*)(uint32_t userValue);
using FileSystemErrorFunc = void (*)(int status);

// Start-up: the executable's directory becomes the data root and the working directory, the command
// line is stored and logged, and the file system starts. True when the file system started.
bool Init(const char* commandLine);
// Stops the file system; nothing else.
void Shutdown();

// Remembers the main window (the video layer creates it).
void SetWindow(HWND window);
// The main window; null until the video layer registers it.
HWND GetWindow();

// The main window's procedure: a close becomes a quit, activation and device changes reach their
// callbacks, everything else goes to the default procedure.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Dispatches every pending message of the primary thread without blocking; false once a quit was seen
// (for good) and while a restart is requested.
bool PumpMessages();
// Sets the quit flag: every later pump returns false.
void RequestQuit();
bool IsQuitRequested();
// Test hook: clears the quit flag, for a process that runs the core more than once.
void ResetQuit();
// Calls the file-system error callback with the storage status while it is not ready.
void CheckFileSystemStatus();

// Each replaces the previous callback; null switches it off.
void SetActivateCallback(ActivateFunc callback, uint32_t userValue);
void SetDeviceChangeCallback(DeviceChangeFunc callback, uint32_t userValue);
void SetFileSystemErrorCallback(FileSystemErrorFunc callback);

// The performance counter's current value; any thread.
uint64_t GetTicks();
// Ticks as an unsigned count times the seconds per tick; any thread.
double TicksToSeconds(uint64_t ticks);
// Seconds divided by the seconds per tick, truncated toward zero (saturated outside the 64-bit range).
int64_t SecondsToTicks(double seconds);
// Starts the timer (start-up does it): keeps the counter's value as the timer's start and returns
// the seconds per counter tick, which the conversions use from then on; reports "No performance
// counter available!" when there is no counter.
double InitTimer();
// The counter's value when the timer started; 0 before.
uint64_t GetTimerStart();
// Seconds per counter tick as the timer's start set them; 0 before.
double GetSecondsPerTick();

// Creates each directory along the path up to its last separator (at most 259 characters are looked at).
void CreateDirectories(const char* path);
// Deletes the directory with everything in it, never following links; 0 on success, -1 on failure.
int DeleteDirectory(const char* path);

// The platform id: always PLATFORM_DTW.
int GetPlatform();
// The directory name of a platform's files: 0 "pc", 1 "gc", 2 "xbox", 3 "ps2", 4 "psp", 5 "dtw",
// 6 "ps3", 7 "x360", 8 "wii"; null for other ids.
const char* GetPlatformName(int platform);
// Fills the record with the calendar time in seconds and returns it.
cCalendarTime* GetTime(cCalendarTime* time);
// True once a file read failed during this run.
bool GetFileError();
// True when the path's attributes can be read (a file or a directory on disk).
bool FileExists(const char* path);

// Logs "Command line: %s" ("???" for null), warns of a line over 255 characters; keeps the pointer.
void SetCommandLine(const char* commandLine);
// True when "/name" stands where an option starts (line start or after a blank, unquoted; any case)
// before the end, a blank or '='; the value after it, lower case, cut to 255, goes to value if given.
bool GetOption(const char* name, cFixedString* value = nullptr);

void SetRestartRequested(bool requested);
// While true, every pump returns false.
bool IsRestartRequested();
void SetRestarted(bool restarted);
// True when the running game was started again after a restart.
bool WasRestarted();

// The build time as the number hhmmss with bit 0 set; computed once, by start-up.
uint32_t GetBuildId();
// The build id of a time text "hh:mm:ss"; 1 for a text of another form.
uint32_t BuildIdFromTime(const char* time);
// The build date and time, "Jan 05 2011 17:02:18".
const char* GetBuildDate();
// The build information that a build step may write into the program file (40 characters).
const char* GetBuildInfo();

}  // namespace cCore
