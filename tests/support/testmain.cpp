// The main of the test programs that link the core: the start-up lists of the modules a program
// links run first, on the starting thread, as the program's C runtime runs them before WinMain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "ccore/cstartup.h"
#include "support/testasserts.h"
// A game-core library's tests run the engine's and the network module's lists when it links them.
#if defined(KG_TEST_STARTUP_GAMECORE_LISTS) && defined(KG_TEST_LINKS_eengine)
#define KG_TEST_RUN_ENGINE_LIST
#endif
#if defined(KG_TEST_STARTUP_GAMECORE_LISTS) && defined(KG_TEST_LINKS_nwnetwork)
#define KG_TEST_RUN_NETWORK_LIST
#endif
#if defined(KG_TEST_STARTUP_ENGINE) || defined(KG_TEST_STARTUP_GAMECORE) || \
    defined(KG_TEST_STARTUP_ENGINE_LISTS) || defined(KG_TEST_RUN_ENGINE_LIST)
#include "eengine/ebase/estartup.h"
#endif
#if defined(KG_TEST_STARTUP_GAMECORE) || (defined(KG_TEST_STARTUP_GAMECORE_LISTS) && defined(KG_TEST_LAYER_LISTS))
#include "gcgamecore/gcscript/gcstartup.h"
#endif
#if defined(KG_TEST_STARTUP_GAMECORE) || defined(KG_TEST_STARTUP_NETWORK) || defined(KG_TEST_RUN_NETWORK_LIST)
#include "nwnetwork/nwnetwork.h"
#endif

namespace {

#if defined(KG_TEST_LAYER_LISTS)
// The start-up sub-lists of the layer libraries that the binary links, lowest first.
void RunLayerLists() {
    constexpr const cStartupList* LISTS[] = {KG_TEST_LAYER_LISTS nullptr};
    for (const cStartupList* list : LISTS) {
        if (list) cStartup::Run(*list);
    }
}
#endif

void RunStartup() {
    cStartup::Run(cStartup::GetCoreList());
#if defined(KG_TEST_STARTUP_ENGINE) || defined(KG_TEST_STARTUP_GAMECORE) || defined(KG_TEST_RUN_ENGINE_LIST)
    cStartup::Run(eStartup::GetEngineList());
#endif
#if defined(KG_TEST_STARTUP_ENGINE_LISTS)
    // An engine library's tests: the sub-lists of the engine libraries it links, in their order.
    RunLayerLists();
#endif
#if defined(KG_TEST_STARTUP_GAMECORE)
    cStartup::Run(gcStartup::GetGameCoreList());
#endif
#if defined(KG_TEST_STARTUP_GAMECORE_LISTS) && defined(KG_TEST_LAYER_LISTS)
    // A game-core library's tests: the sub-lists of the game-core libraries it links, in their order.
    RunLayerLists();
#endif
#if defined(KG_TEST_STARTUP_GAMECORE) || defined(KG_TEST_STARTUP_NETWORK) || defined(KG_TEST_RUN_NETWORK_LIST)
    cStartup::Run(nwNetwork::GetNetworkList());
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // A child that a test starts to look at the process before start-up (common/beforestartup.h).
    if (!std::getenv("KG_TEST_BEFORE_STARTUP")) RunStartup();
    ::testing::InitGoogleMock(&argc, argv);
    // Start-up leaves the task pool's worker running: a death test starts the program again rather
    // than forking a process with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // From here on an assertion fails the test it fires in (support/testasserts.h).
    cTestAsserts::Install();
    const int result = RUN_ALL_TESTS();
    cTestAsserts::Uninstall();
    return result;
}
