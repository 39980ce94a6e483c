#pragma once
// Test helper: records every log line and every failed assertion for its lifetime.

#include <string>
#include <vector>

#include "ccore/cassert.h"
#include "ccore/clog.h"

class cLogCapture {
public:
    struct Line {
        int level;
        std::string text;
    };
    struct Assertion {
        std::string expr;
        std::string msg;
    };

    // Captures nest: an inner capture takes the lines of its lifetime, then hands them back to the
    // capture that was active before it.
    cLogCapture() : m_pOuter(s_pActive) {
        s_pActive = this;
        m_pPreviousOutput = cLogSetOutput(&cLogCapture::Output, 0);
        m_pPreviousHook = cSetAssertHook(&cLogCapture::Hook);
    }
    ~cLogCapture() {
        cSetAssertHook(m_pPreviousHook);
        cLogSetOutput(m_pPreviousOutput, 0);
        s_pActive = m_pOuter;
    }
    cLogCapture(const cLogCapture&) = delete;
    cLogCapture& operator=(const cLogCapture&) = delete;

    const std::vector<Line>& Lines() const { return m_lines; }
    const std::vector<Assertion>& Assertions() const { return m_asserts; }
    void Clear() {
        m_lines.clear();
        m_asserts.clear();
    }
    // True when some line of the level (any level when -1) contains the text.
    bool Contains(const std::string& text, int level = -1) const {
        for (const Line& l : m_lines)
            if ((level < 0 || l.level == level) && l.text.find(text) != std::string::npos) return true;
        return false;
    }
    // Number of lines that contain the text.
    int Count(const std::string& text) const {
        int n = 0;
        for (const Line& l : m_lines) n += l.text.find(text) != std::string::npos;
        return n;
    }
    // True when an assertion failed with this expression text (and message, when given).
    bool Asserted(const std::string& expr, const char* msg = nullptr) const {
        for (const Assertion& a : m_asserts)
            if (a.expr == expr && (!msg || a.msg == msg)) return true;
        return false;
    }

private:
    static void Output(uint32_t, int level, const char* text) {
        if (s_pActive) s_pActive->m_lines.push_back({level, text});
    }
    static void Hook(const char* expr, const char* msg, const char*, int) {
        if (s_pActive) s_pActive->m_asserts.push_back({expr ? expr : "", msg ? msg : ""});
    }

    static inline cLogCapture* s_pActive = nullptr;
    cLogCapture* m_pOuter;
    cLogOutputFunc m_pPreviousOutput = nullptr;
    cAssertHook m_pPreviousHook = nullptr;
    std::vector<Line> m_lines;
    std::vector<Assertion> m_asserts;
};
