// Property test of the dispatch walk: random chains of three machines (overrides, parent states,
// state and default handlers with in- and not-in-state lists, handlers that decline at random).
// The handlers one message runs equal what the walk's rules give, worked out here on the data.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "stateinfofixture.h"

namespace {

class StateInfoWalkTest : public StateInfoTest {
protected:
    // What each handler does when it runs: its tag, and whether it declines.
    struct Plan {
        char tag;
        bool declines;
    };

    char NextTag() { return static_cast<char>('0' + (m_nTag++ % 75)); }
    // A handler for the message that logs its tag and takes the message or declines it.
    template <class H>
    void Script(H* handler, std::mt19937& rng) {
        const char tag = NextTag();
        const bool declines = rng() % 3 == 0;
        handler->m_pScript.Set(NewEvent());
        if (declines) {
            auto* decline = New<tDoDecline>();
            decline->m_nTag = tag;
            handler->m_pScript.Get()->GetList().Append(decline);
        } else {
            Probe(*handler->m_pScript.Get(), tag);
        }
        m_plans[handler] = {tag, declines};
    }
    gcEnumerationEntryRef RandomMessage(std::mt19937& rng) { return rng() % 4 == 0 ? Entry(6) : Entry(5); }

    // Machine i of the chain with its states (some overriding states of the bases, some naming a
    // parent of their own machine) and handlers.
    gcStateMachine* Build(int i, gcStateMachine* base, std::vector<gcState*>& all, std::mt19937& rng) {
        gcStateMachine* m = Machine(("M" + std::to_string(i)).c_str());
        if (base) m->m_hBase = base;
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int s = 0; s < n; ++s) {
            gcStateRef parent;
            if (!all.empty() && rng() % 2) parent = all[rng() % all.size()]->GetRef();
            gcState* state = AddState(m, ("S" + std::to_string(s)).c_str(), parent);
            for (int h = static_cast<int>(rng() % 3); h > 0; --h)
                Script(Handler(state, RandomMessage(rng), gcStateHandlerBase::KIND_SCRIPT), rng);
            all.push_back(state);
        }
        for (int h = static_cast<int>(rng() % 3); h > 0; --h) {
            gcStateDefaultHandler* handler = Default(m, RandomMessage(rng), gcStateHandlerBase::KIND_SCRIPT);
            Script(handler, rng);
            const int lists = static_cast<int>(rng() % 3);
            for (int k = static_cast<int>(rng() % 2) + 1; lists && k > 0; --k) {
                const gcStateRef listed = all[rng() % all.size()]->GetRef();
                (lists == 1 ? handler->m_InStates : handler->m_NotInStates).Add(listed);
            }
        }
        return m;
    }

    // The walk's rules: from the current state's level up the machine chain, a state tried only at
    // its own machine's level (its first handler for the message), then that machine's first
    // default handler for the message that applies to the current state; a handler that takes the
    // message ends the walk, one that declines passes it on; the state steps to its parent after its
    // level.
    std::string Expected(gcStateMachine* top, const gcEnumerationEntryRef& message) {
        std::string tags;
        gcState* state = m_info.GetCurrentState().GetItem();
        const gcStateRef current = m_info.GetCurrentState();
        for (gcStateMachine* m = top; m; m = m->m_hBase.Get()) {
            const bool own = state && state->GetMachine() == m;
            if (own) {
                for (int i = 0; i < state->m_Handlers.GetSize(); ++i) {
                    const gcStateHandler* h = state->m_Handlers[i];
                    if (h->m_Message != message) continue;
                    tags += m_plans[h].tag;
                    if (!m_plans[h].declines) return tags;
                    break;
                }
            }
            for (int i = 0; i < m->m_DefaultHandlers.GetSize(); ++i) {
                const gcStateDefaultHandler* h = m->m_DefaultHandlers[i];
                if (h->m_Message != message || !h->AppliesTo(current)) continue;
                tags += m_plans[h].tag;
                if (!m_plans[h].declines) return tags;
                break;
            }
            if (own) state = state->m_ParentState.GetItem();
        }
        return tags;
    }

    std::map<const gcStateHandlerBase*, Plan> m_plans;
    int m_nTag = 0;
};

TEST_F(StateInfoWalkTest, HandlersRunAsTheWalkRulesSay) {
    std::mt19937 rng(51);
    cLogCapture log;
    for (int chain = 0; chain < 1000; ++chain) {
        SCOPED_TRACE(chain);
        m_plans.clear();
        std::vector<gcState*> all;
        gcStateMachine* machines[3] = {};
        for (int i = 0; i < 3; ++i) machines[i] = Build(i, i ? machines[i - 1] : nullptr, all, rng);
        machines[2]->m_InitialState = all[rng() % all.size()]->GetRef();
        Start(machines[2]);
        ASSERT_TRUE(m_info.GetCurrentState().HasItem());
        for (const gcEnumerationEntryRef& message : {Entry(5), Entry(6)}) {
            const std::string want = Expected(machines[2], message);
            ClearRuns();
            Send(message);
            ASSERT_EQ(Runs(), want);
        }
        m_info.SetStateMachine(nullptr);
        for (int i = 2; i >= 0; --i) delete machines[i];
    }
    EXPECT_TRUE(log.Assertions().empty());
}

}  // namespace
