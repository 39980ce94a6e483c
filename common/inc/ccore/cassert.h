#pragma once
// Assertions and reports. Every check site owns a static ignore flag that is
// tested before anything else; in the Final configuration a site compiles to
// nothing and its condition is not evaluated.

#include "ccore/csourcepath.h"

extern bool gc_bReportEnabled;  // reports are made only while true
extern bool gc_bAssertFalse;    // condition of unconditional failures; stays false

// Logs "[Assert Failed!]" (error) and "file( line ) : Assert( expr ) msg" (raw)
// under the assertion lock; keeps the thread's last error; always true.
bool cAssertFailed(const char* expr, const char* msg, const char* file, int line, bool* ignore);
// Logs text unchanged (warning or info) under the report lock; keeps the last error; always true.
bool cDebugMessage(bool warning, const char* text, const char* file, int line, bool* ignore);
// Shows the cursor and an "Error" box with text, then ends the process with exit code 1.
[[noreturn]] void cFatalError(const char* text);

// Called on every assertion failure before the debugger break; tests install one. Returns the previous hook.
using cAssertHook = void (*)(const char* expr, const char* msg, const char* file, int line);
cAssertHook cSetAssertHook(cAssertHook hook);
// Breaks into the debugger when one is attached; otherwise does nothing.
void cDebugBreak();

#if defined(KG_FINAL)
#define cASSERTMSG(expr, msg) ((void)sizeof(!(expr)))
#define cASSERT(expr) ((void)sizeof(!(expr)))
#define cASSERTFALSE(msg) ((void)0)
#define cREPORT(text) ((void)0)
#define cVERIFY(expr) ((void)(expr))
#define cASSERTEXPR(cond, text, msg) ((void)sizeof(!(cond)))
#else
// The expression text is taken before macro expansion, so "p != NULL" stays as written.
#define cASSERT_IMPL(cond, text, msg)                                                                    \
    do {                                                                                                 \
        static bool s_bIgnore_ = false;                                                                  \
        if (!s_bIgnore_ && !(cond) && cAssertFailed((text), (msg), cSOURCE_FILE, __LINE__, &s_bIgnore_)) \
            cDebugBreak();                                                                               \
    } while (0)
#define cASSERTMSG(expr, msg) cASSERT_IMPL(expr, #expr, msg)
#define cASSERT(expr) cASSERT_IMPL(expr, #expr, nullptr)
#define cASSERTFALSE(msg)                                                                 \
    do {                                                                                  \
        static bool s_bIgnore_ = false;                                                   \
        if (!s_bIgnore_ && !gc_bAssertFalse &&                                            \
            cAssertFailed("gc_bAssertFalse", (msg), cSOURCE_FILE, __LINE__, &s_bIgnore_)) \
            cDebugBreak();                                                                \
    } while (0)
// Report a finished text (never a format) on the warning channel.
#define cREPORT(text)                                                         \
    do {                                                                      \
        static bool s_bIgnore_ = false;                                       \
        if (!s_bIgnore_ && gc_bReportEnabled &&                               \
            cDebugMessage(true, (text), cSOURCE_FILE, __LINE__, &s_bIgnore_)) \
            cDebugBreak();                                                    \
    } while (0)
// Evaluates expr in every configuration; asserts on it outside Final.
#define cVERIFY(expr) cASSERT(expr)
// An assertion whose expression text is given apart from the condition, for texts that must stay
// exactly as written.
#define cASSERTEXPR(cond, text, msg) cASSERT_IMPL(cond, text, msg)
#endif
