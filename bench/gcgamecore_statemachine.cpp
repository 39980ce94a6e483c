// State machines: a message that the base-most machine of a three-machine chain takes with a
// handled default handler, after the two derived levels find nothing, beside Boost.Statechart
// dispatching one event through three nested states of which only the outermost reacts, and a
// hand-written nested switch (floor). Then the update of 1,000 state infos whose state has no
// update handler beside a loop of 1,000 flag tests (floor).

#include <benchmark/benchmark.h>

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/statechart/state_machine.hpp>
#include <memory>
#include <vector>

#include "benchwatch.h"
#include "ccore/ccoretypes.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstatedefaulthandler.h"
#include "gcgamecore/gcscript/gcstatehandler.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

namespace {

constexpr int INFOS = 1000;

// The game (for its system messages) and a chain of three machines, each with one state that
// overrides the one below it; only the base machine has a handler for the message.
struct Chain {
    Chain() {
        cLogSetOutput(&BenchQuietLog, 0);
        gcConfiguration::Create(cMemPool::GetGlobal());
        gcConfig* config = gcConfig::Get();
        config->m_nGameAudioSeconds = 1;
        config->m_nLoadingAudioSeconds = 1;
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        int count = 0;
        cGroup** groups = game->GetGroups(count);
        auto* messages = static_cast<gcEnumeration*>(
            groups[10]->CreateObject(gcEnumeration::Type(), cGUID(0xE, 1), &pool, false, false));
        for (int i = 0; i < 8; ++i) {
            gcEnumerationEntryRef ref;
            messages->AddEntry(Make<gcEnumerationEntry>(messages), ref);
        }
        game->m_hSystemMessages = messages;
        gcGame::GetSystemMessage(message, 6);
        gcGame::GetSystemMessage(other, 7);
        gcStateRef parent;
        for (int i = 0; i < 3; ++i) {
            machines[i] = static_cast<gcStateMachine*>(
                groups[11]->CreateObject(gcStateMachine::Type(), cGUID(0x5A, i + 1), &pool, false, false));
            machines[i]->AddFlags(cObject::OF_NETWORKED);
            if (i) machines[i]->m_hBase = machines[i - 1];
            gcState* state = Make<gcState>(machines[i]);
            machines[i]->m_States.Add(state);
            state->m_nId.Set(0);
            state->m_ParentState = parent;
            parent = state->GetRef();
            // Handlers for another message, so that each level searches.
            auto* handler = Make<gcStateHandler>(state);
            handler->m_Message = other;
            state->m_Handlers.Add(handler);
            auto* fallback = Make<gcStateDefaultHandler>(machines[i]);
            fallback->m_Message = i == 0 ? message : other;
            fallback->m_nKind = gcStateHandlerBase::KIND_HANDLED;
            machines[i]->m_DefaultHandlers.Add(fallback);
        }
        machines[0]->m_InitialState = machines[0]->GetStateAt(0)->GetRef();
        machines[2]->m_InitialState = machines[0]->m_InitialState;
        machines[2]->BuildStateTable();
    }
    // The machines go with the game's groups, the configuration with its singletons.
    ~Chain() {
        delete game;
        gcConfig::Unload();
    }
    template <class T>
    T* Make(cBase* owner) {
        return static_cast<T*>(cNewObject<T>(&pool, owner));
    }
    // A state info bound to the chain and in its state.
    void Start(gcStateInfo& info, gcEventParams& params, gcScriptFrame& frame) const {
        info.SetStateMachine(machines[2]);
        gcEnumerationEntryRef start;
        info.SendMessage(gcGame::GetSystemMessage(start, gcStateInfo::MSG_START), params, frame);
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
    gcStateMachine* machines[3] = {};
    gcEnumerationEntryRef message;
    gcEnumerationEntryRef other;
};

Chain& GetChain() {
    static Chain s_chain;
    return s_chain;
}

void BM_SendMessage_gcStateInfo(benchmark::State& state) {
    Chain& chain = GetChain();
    gcEventParams params(chain.game);
    gcScriptFrame frame;
    gcStateInfo info;
    chain.Start(info, params, frame);
    for (auto _ : state) benchmark::DoNotOptimize(info.SendMessage(chain.message, params, frame));
}
BENCHMARK(BM_SendMessage_gcStateInfo);

namespace sc = boost::statechart;

int g_nReactions = 0;

struct EvPoke : sc::event<EvPoke> {};
struct Outer;
struct Middle;
struct Inner;
struct Machine : sc::state_machine<Machine, Outer> {};
struct Outer : sc::simple_state<Outer, Machine, Middle> {
    using reactions = sc::custom_reaction<EvPoke>;
    sc::result react(const EvPoke&) {
        ++g_nReactions;
        return discard_event();
    }
};
struct Middle : sc::simple_state<Middle, Outer, Inner> {};
struct Inner : sc::simple_state<Inner, Middle> {};

void BM_SendMessage_Baseline_BoostStatechart(benchmark::State& state) {
    Machine machine;
    machine.initiate();
    const EvPoke poke;
    for (auto _ : state) {
        machine.process_event(poke);
        benchmark::DoNotOptimize(g_nReactions);
    }
}
BENCHMARK(BM_SendMessage_Baseline_BoostStatechart);

// The same three levels as nested switches over the level's state and the message.
[[gnu::noinline]] int NestedSwitch(int level, int message) {
    for (; level >= 0; --level) {
        switch (level) {
            case 2:
                switch (message) {
                    case 7:
                        return 2;
                    default:
                        break;
                }
                break;
            case 1:
                switch (message) {
                    case 7:
                        return 1;
                    default:
                        break;
                }
                break;
            default:
                switch (message) {
                    case 6:
                        return 0;
                    default:
                        break;
                }
        }
    }
    return -1;
}

void BM_SendMessage_Baseline_NestedSwitch(benchmark::State& state) {
    int message = 6;
    for (auto _ : state) {
        benchmark::DoNotOptimize(message);
        benchmark::DoNotOptimize(NestedSwitch(2, message));
    }
}
BENCHMARK(BM_SendMessage_Baseline_NestedSwitch);

// Infos whose state has no update handler: after the first update, one flag test each.
void BM_Update1000_gcStateInfo(benchmark::State& state) {
    Chain& chain = GetChain();
    gcEventParams params(chain.game);
    gcScriptFrame frame;
    std::vector<std::unique_ptr<gcStateInfo>> infos;
    for (int i = 0; i < INFOS; ++i) {
        infos.push_back(std::make_unique<gcStateInfo>());
        chain.Start(*infos.back(), params, frame);
        infos.back()->Update(cTime(20), params, frame);
    }
    // Each answer is kept apart, as the floor keeps each flag test: a running sum would chain every
    // update to the one before it through the stack (the call clobbers the sum's register).
    for (auto _ : state)
        for (auto& info : infos) benchmark::DoNotOptimize(info->Update(cTime(20), params, frame));
    state.SetItemsProcessed(state.iterations() * INFOS);
}
BENCHMARK(BM_Update1000_gcStateInfo);

struct Flagged {
    uint8_t nFlags = 1;
    int32_t nTimer = -1;
};

void BM_Update1000_Baseline_FlagTests(benchmark::State& state) {
    std::vector<std::unique_ptr<Flagged>> infos;
    for (int i = 0; i < INFOS; ++i) infos.push_back(std::make_unique<Flagged>());
    for (auto _ : state) {
        int sent = 0;
        for (auto& info : infos) {
            benchmark::DoNotOptimize(info.get());
            if (info->nTimer > 0) --info->nTimer;
            if (!(info->nFlags & 1)) ++sent;
        }
        benchmark::DoNotOptimize(sent);
    }
    state.SetItemsProcessed(state.iterations() * INFOS);
}
BENCHMARK(BM_Update1000_Baseline_FlagTests);

}  // namespace
