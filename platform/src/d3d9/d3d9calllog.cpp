/*
 * Formats call-log text and makes chosen Direct3D methods fail on request. PlatD3D9QueueFailures
 * parses a list into PlatD3D9FailNext calls, which append to one process-wide queue, and
 * PlatD3D9TakeFailure removes entries from it. The queue has its own mutex; s_nQueued follows its
 * length as an atomic, so it can be read without that lock. Counts and text belong to the
 * individual log object instead.
 */
#include "d3d9calllog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "d3d9/d3d9plat.h"
#include "win32/windebug.h"

std::atomic<int> PlatD3D9CallLog::s_nQueued{0};

namespace {

// Indexed by ePlatD3D9Method, so the order must match the enum's values.
const char* const s_methodNames[] = {
#define PLAT_D3D9_NAME(name) #name,
    PLAT_D3D9_METHODS(PLAT_D3D9_NAME)
#undef PLAT_D3D9_NAME
};

struct Failures {
    std::mutex mutex;
    std::deque<std::pair<ePlatD3D9Method, HRESULT>> queue;
};
Failures& TheFailures() {
    static Failures s_failures;
    return s_failures;
}

// Read in both directions: result to name for logging, and name to result when parsing a failure
// list.
const struct {
    HRESULT result;
    const char* name;
} s_resultNames[] = {
    {D3D_OK, "D3D_OK"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
    {E_FAIL, "E_FAIL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
};

void VFormat(std::string* out, const char* format, va_list args) {
    char buffer[512];
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    // vsnprintf returns the length it wanted, not what it wrote: a 600-character line returns 600
    // but only 511 are in the buffer. A negative result, an encoding error, appends nothing.
    if (n > 0) out->append(buffer, static_cast<size_t>(n) < sizeof(buffer) ? n : sizeof(buffer) - 1);
}

}  // namespace

const char* PlatD3D9MethodName(ePlatD3D9Method method) {
    return method < D3D9M_COUNT ? s_methodNames[method] : nullptr;
}

ePlatD3D9Method PlatD3D9FindMethod(const char* name) {
    if (!name) return D3D9M_COUNT;
    for (uint32_t i = 0; i < D3D9M_COUNT; ++i)
        if (std::strcmp(s_methodNames[i], name) == 0) return static_cast<ePlatD3D9Method>(i);
    return D3D9M_COUNT;
}

void PlatD3D9Log(const char* method, const char* format, ...) {
    std::string line = "[d3d9] ";
    line += method;
    line += ": ";
    va_list args;
    va_start(args, format);
    VFormat(&line, format, args);
    va_end(args);
    line += "\n";
    OutputDebugStringA(line.c_str());
}

HRESULT PlatD3D9TakeFailure(ePlatD3D9Method method) {
    Failures& f = TheFailures();
    std::lock_guard<std::mutex> guard(f.mutex);
    // Scans from the oldest entry, so failures queued for one method come out in order and those
    // for other methods stay put. D3D_OK means nothing was queued, or that D3D_OK itself was.
    for (auto it = f.queue.begin(); it != f.queue.end(); ++it) {
        if (it->first != method) continue;
        HRESULT result = it->second;
        f.queue.erase(it);
        // Relaxed order is enough, since the mutex protects the queue and this is only a count.
        PlatD3D9CallLog::s_nQueued.fetch_sub(1, std::memory_order_relaxed);
        return result;
    }
    return D3D_OK;
}

std::string PlatD3D9ResultName(HRESULT result) {
    for (const auto& r : s_resultNames)
        if (r.result == result) return r.name;
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(result));
    return text;
}

void PlatD3D9CallLog::Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VFormat(&m_text, format, args);
    va_end(args);
    m_text += "\n";
}

void PlatD3D9CallLog::Clear() {
    // Leaves queued failures alone, as they are shared between logs.
    m_counts.fill(0);
    m_text.clear();
}

BOOL PlatD3D9FailNext(const char* method, HRESULT result) {
    // A null name also yields D3D9M_COUNT and is refused here.
    ePlatD3D9Method m = PlatD3D9FindMethod(method);
    if (m == D3D9M_COUNT) {
        PlatD3D9Log("PlatD3D9FailNext", "unknown method \"%s\"", method ? method : "(null)");
        return FALSE;
    }
    Failures& f = TheFailures();
    std::lock_guard<std::mutex> guard(f.mutex);
    f.queue.emplace_back(m, result);
    PlatD3D9CallLog::s_nQueued.fetch_add(1, std::memory_order_relaxed);
    return TRUE;
}

void PlatD3D9ClearFailures() {
    Failures& f = TheFailures();
    std::lock_guard<std::mutex> guard(f.mutex);
    // Must come before the clear, which would make the size 0 and leave the counter too high.
    PlatD3D9CallLog::s_nQueued.fetch_sub(static_cast<int>(f.queue.size()), std::memory_order_relaxed);
    f.queue.clear();
}

// Takes entries of the form method:result split by semicolons. "Lock:E_FAIL;Unlock:0x80004005"
// queues E_FAIL for both, once by name and once by number.
void PlatD3D9QueueFailures(const char* failures) {
    std::string text = failures ? failures : "";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        // Without a closing semicolon, end is the text's size, so start passes it and the loop
        // stops.
        start = end + 1;
        size_t colon = entry.find(':');
        if (entry.empty()) continue;
        bool ok = colon != std::string::npos;
        HRESULT result = D3D_OK;
        if (ok) {
            std::string name = entry.substr(colon + 1);
            ok = false;
            for (const auto& r : s_resultNames)
                if (name == r.name) result = r.result, ok = true;
            char* rest = nullptr;
            unsigned long number = ok ? 0 : std::strtoul(name.c_str(), &rest, 0);
            // The number must fill the whole field and fit 32 bits, so "5x" and an empty result
            // are rejected. Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. For
            // a known name rest stays null and this test is skipped.
            if (!ok && rest && rest != name.c_str() && *rest == '\0' && number <= 0xFFFFFFFFul)
                result = static_cast<HRESULT>(static_cast<uint32_t>(number)), ok = true;
        }
        // A bad entry is logged and the loop goes on, so later entries still count.
        if (!ok || !PlatD3D9FailNext(entry.substr(0, colon).c_str(), result))
            PlatD3D9Log("KG_D3D9_FAIL", "bad entry \"%s\"", entry.c_str());
    }
}
