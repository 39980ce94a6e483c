/*
 * Binds controllers to player slots and sets join data from script. The operation code is a direct
 * index into OPERATIONS, so the order of that table must match the codes, and Execute checks the
 * range before using it. Operations whose gcPlayer call yields a number return it as a float; the
 * others return 1, as does an unknown code.
 */
#include "gcgamecore/gcaction/gcdoplayerassigncontroller.h"

#include "gcgamecore/gcgame/gcplayer.h"

cCLASS_STARTUP(gcDoPlayerAssignController);

namespace {

using tOperation = float (*)(const gcDoPlayerAssignController&);

float SetJoinData(const gcDoPlayerAssignController& x) {
    const float value = x.m_valueB.GetFloat();
    const int32_t slot = gcValue::ToIndex(x.m_valueA.GetFloat());
    // Script data never reaches the join table's assertion.
    if (slot >= 0 && slot < gcPlayer::MAX_PLAYERS) gcPlayer::SetJoinData(slot, value);
    // An out-of-range slot also gives 1, so a script cannot tell that it was skipped.
    return 1.0f;
}

float Assign(const gcDoPlayerAssignController& x) {
    // Read into a local first, so value B is evaluated before value A, as in SetJoinData. Inside
    // the call the order would be left to the compiler.
    const int32_t controller = gcValue::ToIndex(x.m_valueB.GetFloat());
    gcPlayer::AssignController(gcValue::ToIndex(x.m_valueA.GetFloat()), controller);
    return 1.0f;
}

// By operation code.
constexpr tOperation OPERATIONS[gcDoPlayerAssignController::NUM_OPERATIONS] = {
    [](const gcDoPlayerAssignController&) { return static_cast<float>(gcPlayer::BindDefaultController()); },
    [](const gcDoPlayerAssignController&) { return static_cast<float>(gcPlayer::JoinNewController()); },
    [](const gcDoPlayerAssignController&) {
        gcPlayer::UnbindAll();
        return 1.0f;
    },
    &SetJoinData,
    [](const gcDoPlayerAssignController&) {
        gcPlayer::UnbindAllButFirst();
        return 1.0f;
    },
    &Assign,
    [](const gcDoPlayerAssignController&) { return static_cast<float>(gcPlayer::FindPressingController()); },
};

}  // namespace

float gcDoPlayerAssignController::Execute() {
    if (m_nOperation < 0 || m_nOperation >= NUM_OPERATIONS) return 1.0f;
    return OPERATIONS[m_nOperation](*this);
}

#if !defined(KG_FINAL)
void gcDoPlayerAssignController::Describe(cTextWriter& text) const {
    text.Append("?\?\?(");
    // These two operations are the ones that read the values.
    if (m_nOperation == OP_SET_JOIN_DATA || m_nOperation == OP_ASSIGN) {
        text.Append(" ");
        m_valueA.Describe(text);
        text.Append(", ");
        m_valueB.Describe(text);
    }
    text.Append(" )");
}
#endif
