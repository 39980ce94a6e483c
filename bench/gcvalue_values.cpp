// Script values: one expression of 1,000 nodes (numbers, add, subtract, multiply, divide, minimum,
// maximum, negate, absolute value and game variables) from a fixed seed, evaluated three ways side by
// side: the value tree's Execute, the same expression as a Lua 5.4 chunk (its variables and the math
// functions as upvalues, one lua_pcall an evaluation), and a plain tree of one virtual Eval a node.
// No operator has two literal operands, so Lua's compiler folds nothing, and no divisor is zero.
//
// And a format string: "Score {0:i} of {1:i} by {0:s} in {1:s}" with two numbers and two table
// strings into 256 characters, beside glibc's swprintf of the same text; the outputs agree.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <random>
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
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcvalue/gcformatstring.h"
#include "gcgamecore/gcvalue/gcstringtablevalue.h"
#include "gcgamecore/gcvalue/gcvalbinaryop.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvalunaryop.h"
#include "gcgamecore/gcvalue/gcvalvariable.h"

namespace {

constexpr int NODES = 1000;
constexpr int VARIABLES = 16;
constexpr uint32_t SEED = 0x5EED;

// One node of the expression, as the three evaluators build it.
struct bExpr {
    // The order matters: BuildValue's CODES and AppendLua's OPS are arrays indexed by this value,
    // so a kind added or moved here must be moved in both. NUMBER and VARIABLE come first and have
    // filler entries there; NEG and ABS come last and lie past the end of both tables.
    enum eKind { NUMBER, VARIABLE, ADD, SUB, MUL, DIV, MIN, MAX, NEG, ABS };
    eKind m_nKind;
    float m_fValue = 0.0f;
    // Index into g_afVariables, 0 to VARIABLES - 1; read when the kind is VARIABLE.
    int m_nVariable = 0;
    // Both are null in a leaf, and m_pB is null in NEG and ABS too; AppendLua relies on that to
    // tell one argument from two.
    std::unique_ptr<bExpr> m_pA, m_pB;
};

// Zero until the first call of Expression() fills it, and not written again after that. The plain
// tree keeps pointers into this array, while bVariables copies the values out.
float g_afVariables[VARIABLES];

// A tree of exactly n nodes. Literals never meet as the two operands of one operator, an operator
// over one operand takes no literal, and a divisor is a leaf of at least 0.5.
class bGenerator {
public:
    // n must be at least 1. Every branch spends one node on the operator and shares out the other
    // n - 1, which is what makes the count exact. literalAllowed matters when n is 1, since a
    // larger subtree has an operator at its top and not a literal.
    std::unique_ptr<bExpr> Make(int n, bool literalAllowed = true) {
        auto e = std::make_unique<bExpr>();
        if (n == 1) return Leaf(literalAllowed);
        // Two nodes can only be an operator over one leaf; the operators with two operands need at
        // least three.
        if (n == 2 || Chance(0.15)) {
            e->m_nKind = Chance(0.5) ? bExpr::NEG : bExpr::ABS;
            // With n of 2 the operand is a leaf, and false forces it to be a variable: a negated
            // literal would be a constant that Lua's compiler can fold.
            e->m_pA = Make(n - 1, false);
            return e;
        }
        // Repeated entries are weights: add and subtract are drawn 2 times in 8, the other four
        // once in 8.
        static constexpr bExpr::eKind BINARY[] = {bExpr::ADD, bExpr::ADD, bExpr::SUB, bExpr::SUB,
                                                  bExpr::MIN, bExpr::MAX, bExpr::MUL, bExpr::DIV};
        e->m_nKind = BINARY[m_random() % 8];
        if (e->m_nKind == bExpr::DIV) {
            // The divisor is made before the dividend, because its kind decides whether the
            // dividend may be a literal. Keeping it a leaf bounds it to the range of the literals
            // and variables, 0.5 to 2, where a subtree such as v1 - v1 could be zero.
            e->m_pB = Leaf(true);
            e->m_pA = Make(n - 2, e->m_pB->m_nKind != bExpr::NUMBER);
            return e;
        }
        // Gives 1 to n - 2, so the right side keeps at least one node. For n = 1000 the left gets
        // 1 to 998 nodes and the right the remaining 998 to 1; for n = 3 both get one.
        const int left = 1 + int(m_random() % uint32_t(n - 2));
        e->m_pA = Make(left, true);
        e->m_pB = Make(n - 1 - left, e->m_pA->m_nKind != bExpr::NUMBER);
        return e;
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < p; }
    std::unique_ptr<bExpr> Leaf(bool literalAllowed) {
        auto e = std::make_unique<bExpr>();
        // When a literal is not allowed, the short circuit skips the draw as well, so changing any
        // rule here shifts the random sequence and with it the rest of the tree.
        if (literalAllowed && Chance(0.5)) {
            e->m_nKind = bExpr::NUMBER;
            e->m_fValue = std::uniform_real_distribution<float>(0.5f, 2.0f)(m_random);
        } else {
            e->m_nKind = bExpr::VARIABLE;
            e->m_nVariable = int(m_random() % VARIABLES);
        }
        return e;
    }

    // Each generator starts again from SEED, so the same code builds the same expression in each
    // run.
    std::mt19937 m_random{SEED};
};

// Fills the variables and builds the tree on the first call, then returns that same tree. The
// variables come from a generator of their own, so changing VARIABLES or their range does not
// disturb the sequence that shapes the tree.
const bExpr& Expression() {
    static const std::unique_ptr<bExpr> s_pExpr = [] {
        std::mt19937 random(SEED + 1);
        for (float& v : g_afVariables) v = std::uniform_real_distribution<float>(0.5f, 2.0f)(random);
        return bGenerator().Make(NODES);
    }();
    return *s_pExpr;
}

// ---- ours: the value classes ----

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchValues", 0x100000, 0);
    return s_pool;
}

// The game variables the expression names, made in the pool and registered for their handles.
struct bVariables {
    gcVariable* m_apVariables[VARIABLES] = {};
    // Copies the current g_afVariables, so Expression() has to run before this constructor.
    bVariables() {
        for (int i = 0; i < VARIABLES; ++i) {
            auto* variable = static_cast<gcVariable*>(cNewObject<gcVariable>(&Pool(), nullptr));
            // The second half runs from 1 to 16, giving each variable a distinct GUID, and it is
            // set before the manager receives the object.
            variable->SetGUID(cGUID(0xBE4C, uint32_t(i + 1)));
            cManager::Add(variable);
            variable->SetValue(g_afVariables[i]);
            m_apVariables[i] = variable;
        }
    }
    ~bVariables() {
        for (gcVariable* variable : m_apVariables) delete variable;
    }
};
// Set by the gcValue benchmark to its local bVariables while the value tree exists, and null
// otherwise. BuildValue dereferences it without a test for each VARIABLE leaf.
bVariables* g_pVariables = nullptr;

template <class T>
T* New(cBase* owner) {
    return static_cast<T*>(cNewObject<T>(&Pool(), owner));
}

// Builds the tree from the top down: an operator is made first so that it can be passed as the
// owner of its operands, which are then set into its pointers. The root gets the caller's owner;
// with null, as in the benchmark, the caller deletes it.
gcValue* BuildValue(const bExpr& e, cBase* owner) {
    switch (e.m_nKind) {
        case bExpr::NUMBER: {
            gcValNumber* number = New<gcValNumber>(owner);
            number->m_fValue = e.m_fValue;
            return number;
        }
        case bExpr::VARIABLE: {
            gcValVariable* variable = New<gcValVariable>(owner);
            variable->m_hVariable = g_pVariables->m_apVariables[e.m_nVariable];
            return variable;
        }
        case bExpr::NEG:
        case bExpr::ABS: {
            gcValUnaryOp* op = New<gcValUnaryOp>(owner);
            op->m_nOperation = e.m_nKind == bExpr::NEG ? gcValUnaryOp::OP_NEGATE : gcValUnaryOp::OP_ABS;
            op->m_pOperand.Set(BuildValue(*e.m_pA, op));
            return op;
        }
        default: {
            // Indexed by eKind. The two zeros stand in for NUMBER and VARIABLE, which have cases
            // of their own above; DIV, for example, is 5 and picks OP_DIVIDE.
            static constexpr uint32_t CODES[] = {0,
                                                 0,
                                                 gcValBinaryOp::OP_ADD,
                                                 gcValBinaryOp::OP_SUBTRACT,
                                                 gcValBinaryOp::OP_MULTIPLY,
                                                 gcValBinaryOp::OP_DIVIDE,
                                                 gcValBinaryOp::OP_MIN,
                                                 gcValBinaryOp::OP_MAX};
            gcValBinaryOp* op = New<gcValBinaryOp>(owner);
            op->m_nOperation = CODES[e.m_nKind];
            op->m_pOperand0.Set(BuildValue(*e.m_pA, op));
            op->m_pOperand1.Set(BuildValue(*e.m_pB, op));
            return op;
        }
    }
}

// ---- Lua 5.4 ----

void AppendLua(const bExpr& e, std::string& out) {
    char number[32];
    switch (e.m_nKind) {
        case bExpr::NUMBER:
            // Nine significant digits are enough to bring any float back exactly, so Lua starts
            // from the same constants as the other two evaluators.
            std::snprintf(number, sizeof(number), "%.9g", double(e.m_fValue));
            out += number;
            return;
        case bExpr::VARIABLE:
            out += "v" + std::to_string(e.m_nVariable);
            return;
        case bExpr::NEG:
            // The brackets also keep a double negation apart: "(-(-v3))" is two operators, while
            // "--" would start a Lua comment.
            out += "(-";
            AppendLua(*e.m_pA, out);
            out += ")";
            return;
        case bExpr::ABS:
        case bExpr::MIN:
        case bExpr::MAX:
            out += e.m_nKind == bExpr::ABS ? "abs(" : e.m_nKind == bExpr::MIN ? "min(" : "max(";
            AppendLua(*e.m_pA, out);
            // ABS has no second operand and closes after the first; MIN and MAX go on with a
            // comma.
            if (e.m_pB) {
                out += ", ";
                AppendLua(*e.m_pB, out);
            }
            out += ")";
            return;
        default: {
            // Indexed by eKind like CODES: SUB is 3 and picks " - ".
            static const char* const OPS[] = {"", "", " + ", " - ", " * ", " / "};
            out += "(";
            AppendLua(*e.m_pA, out);
            out += OPS[e.m_nKind];
            AppendLua(*e.m_pB, out);
            out += ")";
            return;
        }
    }
}

// The state and a registry reference to the expression's function, whose variables and math
// functions are locals of the chunk that made it.
struct bLua {
    lua_State* L = nullptr;
    int m_nFunction = LUA_NOREF;
    bLua() {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Locals of the outer chunk become upvalues of the returned function, so an evaluation
        // does no lookup in the global or math tables.
        std::string chunk = "local min, max, abs = math.min, math.max, math.abs\n";
        for (int i = 0; i < VARIABLES; ++i) {
            char line[64];
            std::snprintf(line, sizeof(line), "local v%d = %.9g\n", i, double(g_afVariables[i]));
            chunk += line;
        }
        chunk += "return function() return ";
        AppendLua(Expression(), chunk);
        chunk += " end\n";
        // Loading compiles the chunk and the protected call runs it once, leaving the inner
        // function on the stack. If loading fails the call is skipped; either failure leaves its
        // message on top of the stack for the print.
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "expression") != LUA_OK ||
            lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::fprintf(stderr, "Lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        // Pops the function and stores it in the registry, which also keeps it from being garbage
        // collected between evaluations.
        m_nFunction = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~bLua() { lua_close(L); }
    // Pushes the function, replaces it with its single result through the call, reads that and
    // pops it. The stack ends at the height it started from, so any number of iterations can run.
    // The registry fetch and the protected call are part of the timed cost.
    double Eval() {
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_nFunction);
        lua_pcall(L, 0, 1, 0);
        const double result = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return result;
    }
};

// ---- the plain tree ----

struct bNode {
    // Children are held as unique_ptr<bNode>, so deleting a subtree through the base needs a
    // virtual destructor.
    virtual ~bNode() = default;
    virtual float Eval() const = 0;
};
struct bNumber : bNode {
    float m_fValue;
    explicit bNumber(float value) : m_fValue(value) {}
    float Eval() const override { return m_fValue; }
};
struct bVariable : bNode {
    // Points into g_afVariables and loads the value at each evaluation, as a game variable has to
    // be read each time.
    const float* m_pValue;
    explicit bVariable(const float* value) : m_pValue(value) {}
    float Eval() const override { return *m_pValue; }
};
struct bUnary : bNode {
    std::unique_ptr<bNode> m_pA;
};
struct bNeg : bUnary {
    float Eval() const override { return -m_pA->Eval(); }
};
struct bAbs : bUnary {
    float Eval() const override { return std::fabs(m_pA->Eval()); }
};
struct bBinary : bNode {
    std::unique_ptr<bNode> m_pA, m_pB;
};
struct bAdd : bBinary {
    float Eval() const override { return m_pA->Eval() + m_pB->Eval(); }
};
struct bSub : bBinary {
    float Eval() const override { return m_pA->Eval() - m_pB->Eval(); }
};
struct bMul : bBinary {
    float Eval() const override { return m_pA->Eval() * m_pB->Eval(); }
};
struct bDiv : bBinary {
    float Eval() const override { return m_pA->Eval() / m_pB->Eval(); }
};
struct bMin : bBinary {
    float Eval() const override {
        // Both operands are evaluated once into locals; comparing the calls directly would
        // evaluate the chosen side a second time, and that doubling would compound with depth.
        const float a = m_pA->Eval(), b = m_pB->Eval();
        return a < b ? a : b;
    }
};
struct bMax : bBinary {
    float Eval() const override {
        const float a = m_pA->Eval(), b = m_pB->Eval();
        return a > b ? a : b;
    }
};

std::unique_ptr<bNode> BuildPlain(const bExpr& e) {
    // The lambdas take the node by its concrete type, because bNode has no operand members. The
    // children are attached first, and only then is ownership moved to the base type.
    auto binary = [&e](auto node) {
        node->m_pA = BuildPlain(*e.m_pA);
        node->m_pB = BuildPlain(*e.m_pB);
        return std::unique_ptr<bNode>(std::move(node));
    };
    auto unary = [&e](auto node) {
        node->m_pA = BuildPlain(*e.m_pA);
        return std::unique_ptr<bNode>(std::move(node));
    };
    switch (e.m_nKind) {
        case bExpr::NUMBER:
            return std::make_unique<bNumber>(e.m_fValue);
        case bExpr::VARIABLE:
            return std::make_unique<bVariable>(&g_afVariables[e.m_nVariable]);
        case bExpr::NEG:
            return unary(std::make_unique<bNeg>());
        case bExpr::ABS:
            return unary(std::make_unique<bAbs>());
        case bExpr::ADD:
            return binary(std::make_unique<bAdd>());
        case bExpr::SUB:
            return binary(std::make_unique<bSub>());
        case bExpr::MUL:
            return binary(std::make_unique<bMul>());
        case bExpr::DIV:
            return binary(std::make_unique<bDiv>());
        case bExpr::MIN:
            return binary(std::make_unique<bMin>());
        // MAX is the one kind left here.
        default:
            return binary(std::make_unique<bMax>());
    }
}

// The three results agree within 1e-4 relative (Lua computes in doubles).
void CheckAgreement(float ours) {
    static bool s_bChecked = false;
    if (s_bChecked) return;
    s_bChecked = true;
    bLua lua;
    const double theirs = lua.Eval();
    const float plain = BuildPlain(Expression())->Eval();
    // The floor keeps the tolerance above zero when the result is close to zero. A result of 2
    // allows a difference of 0.0002, a result of 0 one of 1e-10.
    const double scale = std::fmax(std::fabs(theirs), 1e-6);
    // A NaN would pass the comparisons, which are false for it, so the value tree's result is
    // tested for being finite first.
    if (!std::isfinite(ours) || std::fabs(double(ours) - theirs) > 1e-4 * scale ||
        std::fabs(double(plain) - theirs) > 1e-4 * scale) {
        std::fprintf(stderr, "values disagree: ours %.9g, Lua %.9g, plain %.9g\n", double(ours), theirs,
                     double(plain));
        std::abort();
    }
}

void BM_Expression1000_gcValue(benchmark::State& state) {
    cCoreRegisterTypes();
    // Called for its side effect: bVariables on the next line copies the values that this fills
    // in.
    Expression();
    bVariables variables;
    g_pVariables = &variables;
    gcValue* root = BuildValue(Expression(), nullptr);
    // Checked outside the timed loop, so the Lua and plain evaluations inside it cost the
    // measurement nothing.
    CheckAgreement(root->Execute());
    for (auto _ : state) benchmark::DoNotOptimize(root->Execute());
    // Items are nodes, so the reported rate compares directly with the two baselines.
    state.SetItemsProcessed(state.iterations() * NODES);
    // The tree holds handles to the variables, so it goes before bVariables is destroyed at the
    // end of the scope.
    delete root;
    g_pVariables = nullptr;
}
BENCHMARK(BM_Expression1000_gcValue);

void BM_Expression1000_Baseline_Lua54(benchmark::State& state) {
    bLua lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Eval());
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_Expression1000_Baseline_Lua54);

void BM_Expression1000_Baseline_PlainTree(benchmark::State& state) {
    Expression();
    const std::unique_ptr<bNode> root = BuildPlain(Expression());
    for (auto _ : state) benchmark::DoNotOptimize(root->Eval());
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_Expression1000_Baseline_PlainTree);

// ---- the format string ----

constexpr float FORMAT_NUMBERS[2] = {1234.0f, -56.0f};
const char16_t* const FORMAT_NAMES[2] = {u"Ann", u"Rome"};
// The same names as FORMAT_NAMES in the other character type; the two lists must be changed
// together or CheckFormatAgreement aborts.
const wchar_t* const FORMAT_WNAMES[2] = {L"Ann", L"Rome"};

// A string table holding the format text and the two names, registered for its handle, and the
// format string over it; selectors resolve inside a script, so the benchmark runs inside one.
struct bFormat {
    gcStringTable* m_pTable = nullptr;
    gcFormatString* m_pFormat = nullptr;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    // Order matters: the table exists and is registered before strings go in, and AddString fills
    // the refs that the format and the name values then take. Numbers and strings are counted
    // apart, so {0:i} takes the first of m_Values and {0:s} the first of m_Strings, giving "Score
    // 1234 of -56 by Ann in Rome".
    bFormat() {
        cCoreRegisterTypes();
        m_pTable = New<gcStringTable>(nullptr);
        m_pTable->SetGUID(cGUID(0xBE4D, 1));
        cManager::Add(m_pTable);
        gcStringRef refs[3];
        const char16_t* texts[3] = {u"Score {0:i} of {1:i} by {0:s} in {1:s}", FORMAT_NAMES[0],
                                    FORMAT_NAMES[1]};
        for (int i = 0; i < 3; ++i) {
            gcString* string = New<gcString>(m_pTable);
            string->SetText(texts[i]);
            m_pTable->AddString(string, refs[i]);
        }
        m_pFormat = New<gcFormatString>(nullptr);
        m_pFormat->m_Format = refs[0];
        for (float x : FORMAT_NUMBERS) {
            gcValNumber* number = New<gcValNumber>(m_pFormat);
            number->m_fValue = x;
            m_pFormat->m_Values.Add(number);
        }
        // Starts at 1 because refs[0] is the format text itself.
        for (int i = 1; i < 3; ++i) {
            gcStringTableValue* name = New<gcStringTableValue>(m_pFormat);
            name->m_String.m_Helper.m_String = refs[i];
            m_pFormat->m_Strings.Add(name);
        }
    }
    ~bFormat() {
        // The format string refers to strings in the table, so it is deleted first.
        delete m_pFormat;
        delete m_pTable;
    }
};

int SwprintfFormat(wchar_t* out) {
    // 256 counts wide characters, not bytes, and is fixed here, so out must have room for that
    // many.
    return std::swprintf(out, 256, L"Score %d of %d by %ls in %ls", int(FORMAT_NUMBERS[0]),
                         int(FORMAT_NUMBERS[1]), FORMAT_WNAMES[0], FORMAT_WNAMES[1]);
}

// Character for character.
void CheckFormatAgreement(const char16_t* ours) {
    wchar_t theirs[256];
    SwprintfFormat(theirs);
    int i = 0;
    // Stops at the first difference or at the end of the shorter text. The test below passes only
    // if both stand at their terminator, so a text that is merely the beginning of the other fails
    // too.
    for (; theirs[i] && ours[i]; ++i)
        if (char32_t(theirs[i]) != char32_t(ours[i])) break;
    if (theirs[i] != 0 || ours[i] != 0) {
        std::fprintf(stderr, "format outputs disagree at character %d\n", i);
        std::abort();
    }
}

void BM_FormatString_gcFormatString(benchmark::State& state) {
    bFormat format;
    // Not named again below, but it has to stay alive through all the GetText calls, which resolve
    // their selectors against it.
    gcScriptContext context(&format.m_params, &format.m_frame, nullptr);
    char16_t out[256];
    format.m_pFormat->GetText(out, 256);
    CheckFormatAgreement(out);
    for (auto _ : state) {
        format.m_pFormat->GetText(out, 256);
        benchmark::DoNotOptimize(out);
        // Makes the compiler treat the buffer as read, so the writes of one iteration are not
        // dropped in favour of the next.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatString_gcFormatString);

void BM_FormatString_Baseline_swprintf(benchmark::State& state) {
    wchar_t out[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(SwprintfFormat(out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatString_Baseline_swprintf);

}  // namespace
