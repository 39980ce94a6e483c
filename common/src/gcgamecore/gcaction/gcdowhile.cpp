/*
 * Repeats a list of actions while a condition isn't 0, testing it before each pass. The result is
 * that of the last body, or 0 if none ran.
 */
#include "gcgamecore/gcaction/gcdowhile.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcaction/gcloopscope.h"

cCLASS_STARTUP(gcDoWhile);

float gcDoWhile::Execute() {
    if (!Frame()) return 0.0f;
    gcValue* condition = m_pCondition.Get();
    if (!condition) {
        cREPORT("While loop has no end condition!");
        return 0.0f;
    }
    gcLoopScope scope;
    scope.Enter();
    for (int count = 0; condition->Execute() != 0.0f;) {
        if (!scope.RunBody(nullptr, m_actions)) break;
        // Counted after the body, so at most MAX_ITERATIONS bodies run; the last of them brings
        // the report without another test of the condition.
        if (++count >= MAX_ITERATIONS) {
            char text[96];
            std::snprintf(text, sizeof(text), "While loop is too long. Broken at %i iterations!",
                          MAX_ITERATIONS);
            cREPORT(text);
            break;
        }
    }
    scope.Leave();
    return scope.GetResult();
}

#if !defined(KG_FINAL)
void gcDoWhile::Describe(cTextWriter& text) const { text.Append("while"); }
#endif
