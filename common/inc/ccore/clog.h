#pragma once
// The log: four levels, each message formatted into 512 bytes under the log
// lock and handed to one output function. There is no log file.

#include <cstdint>

enum eLogLevel : int { LOG_INFO = 0, LOG_WARNING = 1, LOG_ERROR = 2, LOG_RAW = 3 };

// Receives every formatted message with the user value given to cLogSetOutput.
using cLogOutputFunc = void (*)(uint32_t userValue, int level, const char* text);

#define cLOG_FORMAT(a, b) __attribute__((format(printf, a, b)))
void cLogInfo(const char* format, ...) cLOG_FORMAT(1, 2);
void cLogWarning(const char* format, ...) cLOG_FORMAT(1, 2);
void cLogError(const char* format, ...) cLOG_FORMAT(1, 2);
void cLogRaw(const char* format, ...) cLOG_FORMAT(1, 2);
// Logs at the given level; the message is cut to 511 characters.
void cLog(int level, const char* format, ...) cLOG_FORMAT(2, 3);

// Replaces the output (null silences every level); returns the previous one.
cLogOutputFunc cLogSetOutput(cLogOutputFunc output, uint32_t userValue = 0);
// The default output: the level's prefix, the text and a line break to the debugger output.
void cLogOutputDebugString(uint32_t userValue, int level, const char* text);
