#pragma once
// Failed assertions inside tests. The tests' start-up (testmain.cpp) installs the hook: an
// assertion that fires while a test runs fails that test with the assertion's text, file and line.
// A test that means to fire one says so:
//
//     EXPECT_ASSERTS(table.SetString(9, u"x"), "nIndex < strings.GetSize");
//
// passes only when the statement fires at least one assertion whose expression or message contains
// the text, and fails on any other assertion it fires. Each expected assertion also logs the line
// "[Assert Expected]" right after its "[Assert Failed!]", so that a log can be checked for
// assertions nobody expected (.ci/checkassertlogs).
//
// A cLogCapture (tests/common/logcapture.h) takes the assertions of its lifetime instead, for the
// test to check with Asserted.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ccore/cassert.h"
#include "ccore/clog.h"

class cTestAsserts {
public:
    struct Fired {
        std::string expr;
        std::string msg;
        std::string file;
        int line;
    };

    // The process-wide hook, for the whole test run.
    static void Install() { cSetAssertHook(&cTestAsserts::Hook); }
    static void Uninstall() { cSetAssertHook(nullptr); }

    static std::string Describe(const Fired& a) {
        return a.file + "(" + std::to_string(a.line) + "): Assert( " + a.expr + " ) " + a.msg;
    }

    // Records the assertions fired during its lifetime instead of failing the test; the checks run
    // in Check.
    class Expect {
    public:
        explicit Expect(const char* text) : m_text(text ? text : ""), m_pOuter(s_pExpect.exchange(this)) {}
        ~Expect() { s_pExpect = m_pOuter; }
        Expect(const Expect&) = delete;
        Expect& operator=(const Expect&) = delete;

        bool Matches(const Fired& a) const {
            return !m_text.empty() &&
                   (a.expr.find(m_text) != std::string::npos || a.msg.find(m_text) != std::string::npos);
        }
        // A failure at the caller's place when the text never fired, else one for each other
        // assertion.
        void Check(const char* statement, const char* file, int line) const {
            std::string fired;
            bool matched = false;
            for (const Fired& a : m_fired) {
                fired += "\n  " + Describe(a);
                matched = matched || Matches(a);
            }
            if (!matched) {
                ADD_FAILURE_AT(file, line) << statement << " did not fire the assertion \"" << m_text << "\""
                                           << (fired.empty() ? " (it fired none)" : ", it fired:" + fired);
                return;
            }
            for (const Fired& a : m_fired)
                if (!Matches(a))
                    ADD_FAILURE_AT(file, line) << statement << " fired an assertion other than \"" << m_text
                                               << "\": " << Describe(a);
        }

    private:
        friend class cTestAsserts;
        std::string m_text;
        Expect* m_pOuter;
        std::vector<Fired> m_fired;
    };

private:
    // Called under the assertion lock, after the assertion's lines are logged.
    static void Hook(const char* expr, const char* msg, const char* file, int line) {
        Fired a{expr ? expr : "", msg ? msg : "", file ? file : "?", line};
        if (Expect* expect = s_pExpect) {
            expect->m_fired.push_back(a);
            cLogRaw("[Assert Expected]");
            return;
        }
        ADD_FAILURE_AT(a.file.c_str(), line) << "Assertion failed: Assert( " << a.expr << " ) " << a.msg;
    }

    // Read by the hook on whichever thread fires.
    static inline std::atomic<Expect*> s_pExpect{nullptr};
};

// The statement must fire an assertion whose expression or message contains text, and no other.
#define EXPECT_ASSERTS(statement, text)                           \
    do {                                                          \
        ::cTestAsserts::Expect kg_expect_asserts_(text);          \
        statement;                                                \
        kg_expect_asserts_.Check(#statement, __FILE__, __LINE__); \
    } while (0)
