// Script actions: two scripts, each run three ways side by side.
// - The list: 10,000 set-value actions, each adding a number of 1 to one of four game variables in
//   turn, run by gcExpressionList::Execute in one open script context.
// - The loop: i = 0, then a while over i < 1000 whose body is an evaluation of i mod 2 = 0 adding 1 to
//   a or to b, then i = i + 1 (the first assignment lets every run start the loop afresh).
// Beside ours: the same script as a Lua 5.4 chunk loaded once (its variables locals of the enclosing
// chunk, so upvalues, holding floats as ours do), one lua_pcall a run; and a plain C++ loop of the same
// statements as nodes with one virtual Run each. The variables' final values agree in all three.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "ccore/ccoretypes.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcaction/gcdoevaluation.h"
#include "gcgamecore/gcaction/gcdosetvalue.h"
#include "gcgamecore/gcaction/gcdowhile.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcvalue/gcvalbinaryop.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvalvariable.h"

namespace {

constexpr int LIST_ACTIONS = 10000;
constexpr int LIST_VARIABLES = 4;
constexpr int LOOP_COUNT = 1000;

// The final values after one run from zero.
constexpr float LIST_EACH = float(LIST_ACTIONS / LIST_VARIABLES);
constexpr float LOOP_EACH = float(LOOP_COUNT / 2);

void Check(bool ok, const char* what, float a, float b, float c, float d) {
    if (ok) return;
    std::fprintf(stderr, "%s: the final values disagree (%g %g %g %g)\n", what, double(a), double(b),
                 double(c), double(d));
    std::abort();
}

// ---- ours: the action classes ----

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchActions", 0x2000000, 0);
    return s_pool;
}

template <class T>
T* New(cBase* owner) {
    return static_cast<T*>(cNewObject<T>(&Pool(), owner));
}

// Game variables made in the pool and registered for their handles.
struct bVariables {
    std::vector<gcVariable*> m_variables;
    explicit bVariables(int n) {
        static uint32_t s_nNext = 0;
        for (int i = 0; i < n; ++i) {
            auto* variable = New<gcVariable>(nullptr);
            variable->SetGUID(cGUID(0xBE4A, ++s_nNext));
            cManager::Add(variable);
            m_variables.push_back(variable);
        }
    }
    ~bVariables() {
        for (gcVariable* variable : m_variables) delete variable;
    }
    float Value(int i) const { return m_variables[size_t(i)]->GetValue(); }
    void Zero() {
        for (gcVariable* variable : m_variables) variable->SetValue(0.0f);
    }
};

gcValVariable* Var(cBase* owner, gcVariable* variable) {
    auto* value = New<gcValVariable>(owner);
    value->m_hVariable = variable;
    return value;
}
gcValNumber* Number(cBase* owner, float number) {
    auto* value = New<gcValNumber>(owner);
    value->m_fValue = number;
    return value;
}
gcValBinaryOp* Binary(cBase* owner, uint32_t code, gcValue* a, gcValue* b) {
    auto* op = New<gcValBinaryOp>(owner);
    op->m_nOperation = code;
    a->SetOwner(op);
    b->SetOwner(op);
    op->m_pOperand0.Set(a);
    op->m_pOperand1.Set(b);
    return op;
}
gcDoSetValue* SetValue(cBase* owner, int32_t op, gcVariable* target, gcValue* value) {
    auto* action = New<gcDoSetValue>(owner);
    action->m_nOp = op;
    action->m_pLValue.Set(Var(action, target));
    value->SetOwner(action);
    action->m_pValue.Set(value);
    return action;
}

// The script's top list and what its context needs; the nodes have no owner but the list.
struct bScript {
    gcExpressionList m_list{nullptr};
    gcEventParams m_params;
    gcScriptFrame m_frame;
};

void BuildList(bScript& script, const bVariables& variables) {
    // Appending walks to the tail: the chain is linked here and handed over once.
    gcExpression* first = nullptr;
    gcExpression* last = nullptr;
    for (int i = 0; i < LIST_ACTIONS; ++i) {
        gcDoSetValue* action =
            SetValue(nullptr, gcDoSetValue::OP_ADD, variables.m_variables[size_t(i % LIST_VARIABLES)],
                     Number(nullptr, 1.0f));
        if (last)
            last->SetNext(action);
        else
            first = action;
        last = action;
    }
    script.m_list.SetChain(first);
}

// Variables i, a, b.
void BuildLoop(bScript& script, const bVariables& variables) {
    gcVariable* i = variables.m_variables[0];
    gcVariable* a = variables.m_variables[1];
    gcVariable* b = variables.m_variables[2];
    cBase* owner = nullptr;
    script.m_list.Append(SetValue(owner, gcDoSetValue::OP_SET, i, Number(nullptr, 0.0f)));
    auto* loop = New<gcDoWhile>(owner);
    loop->m_pCondition.Set(
        Binary(loop, gcValBinaryOp::OP_LESS, Var(nullptr, i), Number(nullptr, float(LOOP_COUNT))));
    auto* branch = New<gcDoEvaluation>(loop);
    branch->m_pCondition.Set(
        Binary(branch, gcValBinaryOp::OP_EQUAL,
               Binary(nullptr, gcValBinaryOp::OP_MOD, Var(nullptr, i), Number(nullptr, 2.0f)),
               Number(nullptr, 0.0f)));
    branch->m_ifActions.Append(SetValue(branch, gcDoSetValue::OP_ADD, a, Number(nullptr, 1.0f)));
    branch->m_elseActions.Append(SetValue(branch, gcDoSetValue::OP_ADD, b, Number(nullptr, 1.0f)));
    loop->m_actions.Append(branch);
    loop->m_actions.Append(
        SetValue(loop, gcDoSetValue::OP_SET, i,
                 Binary(nullptr, gcValBinaryOp::OP_ADD, Var(nullptr, i), Number(nullptr, 1.0f))));
    script.m_list.Append(loop);
}

// ---- Lua 5.4 ----

// The state and a registry reference to the script's function; the variables are locals of the
// chunk that made it, read back through a second function.
struct bLua {
    lua_State* L = nullptr;
    int m_nRun = LUA_NOREF;
    int m_nValues = LUA_NOREF;
    bLua(const std::string& locals, const std::string& body, const std::string& values) {
        L = luaL_newstate();
        luaL_openlibs(L);
        const std::string chunk =
            locals + "\nreturn function() " + body + " end, function() return " + values + " end\n";
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "script") != LUA_OK ||
            lua_pcall(L, 0, 2, 0) != LUA_OK) {
            std::fprintf(stderr, "Lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        m_nValues = luaL_ref(L, LUA_REGISTRYINDEX);
        m_nRun = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~bLua() { lua_close(L); }
    void Run() {
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_nRun);
        lua_pcall(L, 0, 0, 0);
    }
    std::vector<double> Values(int n) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_nValues);
        lua_pcall(L, 0, n, 0);
        std::vector<double> out;
        for (int i = n; i >= 1; --i) out.push_back(lua_tonumber(L, -i));
        lua_pop(L, n);
        return out;
    }
};

// Floats from the start (0.0), so that Lua's arithmetic is floating point as ours is.
std::unique_ptr<bLua> ListLua() {
    std::string body;
    body.reserve(size_t(LIST_ACTIONS) * 16);
    for (int i = 0; i < LIST_ACTIONS; ++i) {
        const std::string v = "v" + std::to_string(i % LIST_VARIABLES);
        body += v + " = " + v + " + 1 ";
    }
    return std::make_unique<bLua>("local v0, v1, v2, v3 = 0.0, 0.0, 0.0, 0.0", body, "v0, v1, v2, v3");
}

std::unique_ptr<bLua> LoopLua() {
    return std::make_unique<bLua>("local i, a, b = 0.0, 0.0, 0.0",
                                  "i = 0.0 while i < 1000 do if i % 2 == 0 then a = a + 1 else b = b + 1 end "
                                  "i = i + 1 end",
                                  "i, a, b");
}

// ---- the plain loop ----

struct bNode {
    virtual ~bNode() = default;
    virtual void Run() = 0;
};
using bNodes = std::vector<std::unique_ptr<bNode>>;
void RunAll(const bNodes& nodes) {
    for (const auto& node : nodes) node->Run();
}
struct bAdd : bNode {
    float* m_pTarget;
    float m_fAmount;
    bAdd(float* target, float amount) : m_pTarget(target), m_fAmount(amount) {}
    void Run() override { *m_pTarget += m_fAmount; }
};
struct bSet : bNode {
    float* m_pTarget;
    float m_fValue;
    bSet(float* target, float value) : m_pTarget(target), m_fValue(value) {}
    void Run() override { *m_pTarget = m_fValue; }
};
struct bIncrement : bNode {
    float* m_pTarget;
    explicit bIncrement(float* target) : m_pTarget(target) {}
    void Run() override { *m_pTarget = *m_pTarget + 1.0f; }
};
struct bIfEven : bNode {
    const float* m_pValue;
    bNodes m_if, m_else;
    explicit bIfEven(const float* value) : m_pValue(value) {}
    void Run() override { RunAll(std::fmod(*m_pValue, 2.0f) == 0.0f ? m_if : m_else); }
};
struct bWhileBelow : bNode {
    const float* m_pValue;
    float m_fBound;
    bNodes m_body;
    bWhileBelow(const float* value, float bound) : m_pValue(value), m_fBound(bound) {}
    void Run() override {
        while (*m_pValue < m_fBound) RunAll(m_body);
    }
};

// ---- the list ----

void BM_List10000_gcExpressionList(benchmark::State& state) {
    cCoreRegisterTypes();
    bVariables variables(LIST_VARIABLES);
    bScript script;
    BuildList(script, variables);
    // One context for the whole benchmark, as an event's script runs in one.
    gcScriptContext context(&script.m_params, &script.m_frame, nullptr);
    script.m_list.Execute();
    for (int i = 0; i < LIST_VARIABLES; ++i)
        Check(variables.Value(i) == LIST_EACH, "the list, ours", variables.Value(0), variables.Value(1),
              variables.Value(2), variables.Value(3));
    for (auto _ : state) benchmark::DoNotOptimize(script.m_list.Execute());
    state.SetItemsProcessed(state.iterations() * LIST_ACTIONS);
    script.m_list.Clear();
}
BENCHMARK(BM_List10000_gcExpressionList);

void BM_List10000_Baseline_Lua54(benchmark::State& state) {
    const std::unique_ptr<bLua> lua = ListLua();
    lua->Run();
    const std::vector<double> values = lua->Values(LIST_VARIABLES);
    for (double v : values)
        Check(v == LIST_EACH, "the list, Lua", float(values[0]), float(values[1]), float(values[2]),
              float(values[3]));
    for (auto _ : state) lua->Run();
    state.SetItemsProcessed(state.iterations() * LIST_ACTIONS);
}
BENCHMARK(BM_List10000_Baseline_Lua54);

void BM_List10000_Baseline_PlainLoop(benchmark::State& state) {
    float values[LIST_VARIABLES] = {};
    bNodes nodes;
    for (int i = 0; i < LIST_ACTIONS; ++i)
        nodes.push_back(std::make_unique<bAdd>(&values[i % LIST_VARIABLES], 1.0f));
    RunAll(nodes);
    for (float v : values)
        Check(v == LIST_EACH, "the list, plain", values[0], values[1], values[2], values[3]);
    for (auto _ : state) {
        RunAll(nodes);
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * LIST_ACTIONS);
}
BENCHMARK(BM_List10000_Baseline_PlainLoop);

// ---- the loop ----

void BM_Loop1000_gcDoWhile(benchmark::State& state) {
    cCoreRegisterTypes();
    bVariables variables(3);
    bScript script;
    BuildLoop(script, variables);
    // One context for the whole benchmark, as an event's script runs in one.
    gcScriptContext context(&script.m_params, &script.m_frame, nullptr);
    script.m_list.Execute();
    Check(variables.Value(0) == float(LOOP_COUNT) && variables.Value(1) == LOOP_EACH &&
              variables.Value(2) == LOOP_EACH,
          "the loop, ours", variables.Value(0), variables.Value(1), variables.Value(2), 0.0f);
    for (auto _ : state) benchmark::DoNotOptimize(script.m_list.Execute());
    state.SetItemsProcessed(state.iterations() * LOOP_COUNT);
    script.m_list.Clear();
}
BENCHMARK(BM_Loop1000_gcDoWhile);

void BM_Loop1000_Baseline_Lua54(benchmark::State& state) {
    const std::unique_ptr<bLua> lua = LoopLua();
    lua->Run();
    const std::vector<double> v = lua->Values(3);
    Check(v[0] == LOOP_COUNT && v[1] == LOOP_EACH && v[2] == LOOP_EACH, "the loop, Lua", float(v[0]),
          float(v[1]), float(v[2]), 0.0f);
    for (auto _ : state) lua->Run();
    state.SetItemsProcessed(state.iterations() * LOOP_COUNT);
}
BENCHMARK(BM_Loop1000_Baseline_Lua54);

void BM_Loop1000_Baseline_PlainLoop(benchmark::State& state) {
    float i = 0.0f, a = 0.0f, b = 0.0f;
    bNodes script;
    script.push_back(std::make_unique<bSet>(&i, 0.0f));
    auto loop = std::make_unique<bWhileBelow>(&i, float(LOOP_COUNT));
    auto branch = std::make_unique<bIfEven>(&i);
    branch->m_if.push_back(std::make_unique<bAdd>(&a, 1.0f));
    branch->m_else.push_back(std::make_unique<bAdd>(&b, 1.0f));
    loop->m_body.push_back(std::move(branch));
    loop->m_body.push_back(std::make_unique<bIncrement>(&i));
    script.push_back(std::move(loop));
    RunAll(script);
    Check(i == float(LOOP_COUNT) && a == LOOP_EACH && b == LOOP_EACH, "the loop, plain", i, a, b, 0.0f);
    for (auto _ : state) {
        RunAll(script);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.SetItemsProcessed(state.iterations() * LOOP_COUNT);
}
BENCHMARK(BM_Loop1000_Baseline_PlainLoop);

}  // namespace
