// The console action over the null video backend: quit and restart, sizes, gamma, full screen
// and language; and the network action's lock-step and stop calls through the session's hooks.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/clanguage.h"
#include "ccore/cnewobject.h"
#include "ccore/cregistrykey.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcaction/gcdoconsoleop.h"
#include "gcgamecore/gcaction/gcdonetworkop.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcui/gameloopfixture.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// Runs console and network actions by their operation numbers. The actions are kept in m_made and
// deleted before the base class shuts down, and the text language, which is global, is set back to
// English.
class ConsoleOpTest : public GameLoopTest {
protected:
    void TearDown() override {
        for (cBase* action : m_made) delete action;
        cLanguage::Set(cLanguage::TYPE_TEXT, cLanguage::ENGLISH);
        GameLoopTest::TearDown();
    }
    // Hands the same number to either action type. The two types name their value field
    // differently, so the choice is made with if constexpr: the branch not taken is dropped and
    // need not compile for that type.
    template <class X>
    X& Make(int32_t operation, float value = 0.0f) {
        auto* action = static_cast<X*>(cNewObject<X>(&m_pool, nullptr));
        m_made.push_back(action);
        action->m_nOperation = operation;
        auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_pool, action));
        number->m_fValue = value;
        if constexpr (std::is_same_v<X, gcDoConsoleOp>)
            action->m_value0.Set(number);
        else
            action->m_value.Set(number);
        return *action;
    }

    cStaticMemPool m_pool{"ConsoleOps", 0x10000, 0};
    std::vector<cBase*> m_made;
};

TEST_F(ConsoleOpTest, QuitAndRestart) {
    for (int32_t code : {0, 1, 22, 23, 18}) {
        SCOPED_TRACE(code);
        Clear();
        // Shows that the quit asked for by the previous code is gone. Without it, the false
        // expected after Execute could be left over from the last turn.
        ASSERT_TRUE(cCore::PumpMessages());
        EXPECT_EQ(Make<gcDoConsoleOp>(code).Execute(), 0.0f);
        EXPECT_FALSE(cCore::PumpMessages());
        // All five codes end the message loop, but only 18 also asks for a restart.
        EXPECT_EQ(cCore::IsRestartRequested(), code == 18);
    }
}

TEST_F(ConsoleOpTest, TheCurrentSizeIsLaidOutAndSavedAgain) {
    StartVideo(640, 480);
    // Both counters are read before the action, so the checks see its effect alone: no device
    // reset, one more layout, and the width in the registry.
    const UINT resets = DeviceCalls("Reset");
    const int layouts = gcViewport::GetLayoutCount();
    EXPECT_EQ(Make<gcDoConsoleOp>(11).Execute(), 0.0f);
    EXPECT_EQ(DeviceCalls("Reset"), resets);
    EXPECT_EQ(gcViewport::GetLayoutCount(), layouts + 1);
    int width = 0;
    EXPECT_TRUE(cRegistryKey("Video").ReadInt("Width", &width));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(Make<gcDoConsoleOp>(14, 0.6f).Execute(), 0.0f);
    EXPECT_FLOAT_EQ(eVideoPlatform::GetGamma(), 0.6f);
    float gamma = 0.0f;
    EXPECT_TRUE(cRegistryKey("Video").ReadFloat("Gamma", &gamma));
    EXPECT_FLOAT_EQ(gamma, 0.6f);
}

TEST_F(ConsoleOpTest, FullScreenWhenAlreadyFullScreenDoesNothing) {
    StartVideo(640, 480, "/fullscreen");
    const UINT resets = DeviceCalls("Reset");
    const int layouts = gcViewport::GetLayoutCount();
    // Unlike the current-size operation, this one must not even lay the viewports out again.
    EXPECT_EQ(Make<gcDoConsoleOp>(59, 1.0f).Execute(), 0.0f);
    EXPECT_EQ(DeviceCalls("Reset"), resets);
    EXPECT_EQ(gcViewport::GetLayoutCount(), layouts);
    EXPECT_TRUE(eVideoPlatform::IsFullscreen());
}

TEST_F(ConsoleOpTest, LanguagesFromWholeIndexesOnly) {
    cConfigBase config;
    // Every language is enabled, so a refusal below can only come from the index itself.
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) config.SetLanguageEnabled(i, true);
    EXPECT_EQ(Make<gcDoConsoleOp>(17, 1.0f).Execute(), 0.0f);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), 1);
    // NaN and values far outside the integer range have no defined conversion to int in C++, so
    // they must be refused before they are converted. The language stays at the 1 set above.
    for (float language : {99.0f, std::numeric_limits<float>::quiet_NaN(), 1e10f, -1e10f}) {
        EXPECT_EQ(Make<gcDoConsoleOp>(17, language).Execute(), 0.0f);
        EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), 1) << language;
    }
}

// -- The network game's session calls ---------------------------------------------------------------

std::vector<std::string> s_sessionCalls;

TEST_F(ConsoleOpTest, NetworkCallsReachTheSession) {
    // Static, because only its address is handed to the net game. The hooks capture nothing and so
    // write to the list at namespace scope.
    static const gcNetGame::SessionHooks hooks = [] {
        gcNetGame::SessionHooks h;
        h.Stop = [] { s_sessionCalls.push_back("Stop"); };
        h.Synchronize = [] { s_sessionCalls.push_back("Synchronize"); };
        h.CheckSynchronization = [] { s_sessionCalls.push_back("CheckSynchronization"); };
        return h;
    }();
    gcNetGame::SetSessionHooks(&hooks);
    s_sessionCalls.clear();
    for (int32_t code : {0, 12, 13}) EXPECT_EQ(Make<gcDoNetworkOp>(code).Execute(), 0.0f);
    // Taken out before the check, so later tests don't call into these hooks. Comparing the whole
    // list proves the order and that no extra call was made.
    gcNetGame::SetSessionHooks(nullptr);
    EXPECT_EQ(s_sessionCalls, (std::vector<std::string>{"Stop", "Synchronize", "CheckSynchronization"}));
}

}  // namespace
