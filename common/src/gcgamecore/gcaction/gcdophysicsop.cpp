#include "gcgamecore/gcaction/gcdophysicsop.h"

#include <cmath>
#include <iterator>

#include "eengine/ephysics/ephysics.h"
#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcDoPhysicsOp);

namespace physicsOp {
namespace {

// The world is null outside the program's start-up (tools, tests, a map run on its own): the
// engine's settings then stay as they are.
struct Args {
    ePhysics* pPhysics;
    // The value, evaluated once whatever the code.
    float fValue;

    int32_t Count() const { return gcValue::ToIndex(fValue); }
};

void SetGravity(Args& a) {
    // No NaN or infinity reaches a body's gravity.
    const float g = std::isfinite(a.fValue) ? a.fValue : 0.0f;
    if (gcMap* map = gcMap::Get()) map->SetGravity(mVector3(0.0f, 0.0f, g));
    if (a.pPhysics) a.pPhysics->SetGravity(std::fabs(g));
}

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {gcDoPhysicsOp::OP_SUBSTEPS, [](Args& a) { if (a.pPhysics) a.pPhysics->SetSubsteps(a.Count()); }, 1.0f},
    {gcDoPhysicsOp::OP_ITERATIONS, [](Args& a) { if (a.pPhysics) a.pPhysics->SetIterations(a.Count()); }, 1.0f},
    {gcDoPhysicsOp::OP_EXTRA_ITERATIONS,
     [](Args& a) { if (a.pPhysics) a.pPhysics->SetExtraIterations(a.Count()); }, 1.0f},
    {gcDoPhysicsOp::OP_GRAVITY, &SetGravity, 1.0f},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace physicsOp

float gcDoPhysicsOp::Execute() {
    physicsOp::Args args{ePhysics::Get(), m_value.GetFloat()};
    return physicsOp::OPERATIONS.Run(m_nOperation, args, 1.0f);
}

#if !defined(KG_FINAL)
void gcDoPhysicsOp::Describe(cTextWriter& text) const {
    text.Append("Physics.?\?\?( ");
    m_value.Describe(text);
    text.Append(" )");
}
#endif
