#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ccore/cbase.h"
#include "ccore/ccore.h"
#include "ccore/cmempool.h"
#include "ccore/cstartup.h"
#include "ccore/ctaskpool.h"
#include "ccore/cthread.h"
#include "ccore/ctype.h"
#include "common/logcapture.h"
#include "common/testtypeids.h"
#include "support/typetablecheck.h"

namespace {

std::vector<std::string> s_calls;

template <int MODULE, int FILE, int ROUTINE>
void Routine() {
    s_calls.push_back(std::to_string(MODULE) + "." + std::to_string(FILE) + "." + std::to_string(ROUTINE));
}

// Modules run in their order, and within one the routines in the order of the list, which is the
// order of its files; null entries are skipped, and an empty module is no gap.
TEST(Startup, ModulesInOrderAndFilesInOrderWithinAModule) {
    constexpr cStartupFunc CORE[] = {&Routine<1, 1, 1>, &Routine<1, 1, 2>, nullptr, &Routine<1, 2, 1>};
    constexpr cStartupFunc ENGINE[] = {&Routine<2, 1, 1>, &Routine<2, 2, 1>, &Routine<2, 3, 1>};
    constexpr cStartupFunc GAMECORE[] = {nullptr, &Routine<3, 1, 1>};
    const cStartupList modules[] = {
        {"core", CORE, 4}, {"engine", ENGINE, 3}, {"game core", GAMECORE, 2}, {"network", nullptr, 0}};
    s_calls.clear();
    cStartup::Run(modules, 4);
    const std::vector<std::string> expected = {"1.1.1", "1.1.2", "1.2.1", "2.1.1", "2.2.1", "2.3.1", "3.1.1"};
    EXPECT_EQ(s_calls, expected);
}

// A module of sub-lists runs its own routines, then each sub-list whole (its own sub-lists
// included) in the order given; a null or empty sub-list is skipped.
TEST(Startup, SubListsRunInOrderAfterTheModulesOwnRoutines) {
    constexpr cStartupFunc OWN[] = {&Routine<1, 0, 1>};
    constexpr cStartupFunc FIRST[] = {&Routine<1, 1, 1>, &Routine<1, 1, 2>};
    constexpr cStartupFunc NESTED[] = {&Routine<1, 2, 1>};
    constexpr cStartupFunc LAST[] = {&Routine<1, 3, 1>};
    const cStartupList first = cMakeStartupList("first", FIRST);
    const cStartupList nested = cMakeStartupList("nested", NESTED);
    const cStartupList* const secondSubs[] = {&nested};
    const cStartupList second = cMakeStartupList("second", secondSubs);
    const cStartupList empty = {"empty"};
    const cStartupList last = cMakeStartupList("last", LAST);
    const cStartupList* const subLists[] = {&first, nullptr, &second, &empty, &last};
    const cStartupList module = {"engine", OWN, 1, subLists, 5};
    s_calls.clear();
    cStartup::Run(module);
    const std::vector<std::string> expected = {"1.0.1", "1.1.1", "1.1.2", "1.2.1", "1.3.1"};
    EXPECT_EQ(s_calls, expected);
}

std::vector<int> s_registered;

const cType* Registered(const cType* type) {
    s_registered.push_back(type->GetTypeId());
    return type;
}

cType* StartupParentType() {
    static cType* s_pType = const_cast<cType*>(
        Registered(cType::Register("cTestStartupParent", "Startup Parent", TESTTYPE_STARTUP_FIRST,
                                   cBase::Type(), nullptr, "Dir", "ext", 0x5)));
    return s_pType;
}

cType* StartupChildType() {
    static cType* s_pType = const_cast<cType*>(
        Registered(cType::Register("cTestStartupChild", "Startup Child", TESTTYPE_STARTUP_FIRST + 1,
                                   StartupParentType(), nullptr, nullptr, nullptr, 0)));
    return s_pType;
}

// A child's accessor asks for its parent's record first, so the parent registers first even when
// the child's file comes first, and the child inherits what the parent declared.
TEST(Startup, ParentsRegisterBeforeChildrenWhateverTheFileOrder) {
    constexpr cStartupFunc LIST[] = {&cStartupType<&StartupChildType>, &cStartupType<&StartupParentType>};
    cStartup::Run(cStartupList{"core", LIST, 2});
    EXPECT_EQ(s_registered, (std::vector<int>{TESTTYPE_STARTUP_FIRST, TESTTYPE_STARTUP_FIRST + 1}));
    const cType* child = cType::Get(TESTTYPE_STARTUP_FIRST + 1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetParent(), StartupParentType());
    EXPECT_TRUE(cIsInParentsRing(child));
    EXPECT_STREQ(child->GetDirectory(), "Dir");
    EXPECT_EQ(child->GetFlags(), 0x5u);
}

// Test programs and tools may run the core's list again: every object is made once, so a second
// run changes nothing and asserts nothing.
TEST(Startup, CoreListRunsAgainWithoutChange) {
    const cType* base = cType::Get(1);
    cMemPool* global = cMemPool::GetGlobal();
    cTaskPool* tasks = cTaskPool::GetGlobal();
    uint64_t timerStart = cCore::GetTimerStart();
    uint32_t buildId = cCore::GetBuildId();
    cLogCapture log;
    cStartup::Run(cStartup::GetCoreList());
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(cStartup::GetCoreList().m_nCount, 24);
    EXPECT_EQ(cType::Get(1), base);
    EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(1), base), "");
    EXPECT_EQ(cMemPool::GetGlobal(), global);
    EXPECT_EQ(cTaskPool::GetGlobal(), tasks);
    EXPECT_EQ(cCore::GetBuildId(), buildId);
    EXPECT_EQ(cCore::GetTimerStart(), timerStart);
    EXPECT_TRUE(cThread::InPrimary());
    EXPECT_EQ(cThread::GetPrimaryThreadId(), cThread::GetCurrentThreadId());
}

// The build id is the time text's hhmmss with bit 0 set, for every time of the day.
TEST(Startup, BuildIdOfEveryTimeIsOdd) {
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            for (int s = 0; s < 60; ++s) {
                char time[16];
                std::snprintf(time, sizeof(time), "%02d:%02d:%02d", h, m, s);
                ASSERT_EQ(cCore::BuildIdFromTime(time), static_cast<uint32_t>(h * 10000 + m * 100 + s) | 1u)
                    << time;
            }
}

}  // namespace
