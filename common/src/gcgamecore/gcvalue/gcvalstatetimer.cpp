/*
 * Reads and sets the timer of the state machine being dispatched. Outside a dispatch both report
 * it, and then reading gives 0 and setting does nothing.
 */
#include "gcgamecore/gcvalue/gcvalstatetimer.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcscript/gcstateinfo.h"

cCLASS_STARTUP(gcValStateTimer);

namespace {

gcStateInfo* DispatchingStateInfo() {
    gcStateInfo* info = gcStateInfo::GetDispatchingInfo();
    if (!info) cREPORT("StateTimer can only be accessed from within a statemachine");
    return info;
}

}  // namespace

float gcValStateTimer::Execute() {
    const gcStateInfo* info = DispatchingStateInfo();
    // There are 600 ticks to a second, so 900 ticks read as 1.5.
    return info ? float(info->GetStateTimer().GetTicks()) / 600.0f : 0.0f;
}

void gcValStateTimer::SetValue(float value) {
    gcStateInfo* info = DispatchingStateInfo();
    if (!info) return;
    const int32_t ticks = ToTicks(value);
    // A value that comes to 0 ticks is stored as 1.
    info->SetStateTimer(cTime(ticks == 0 ? 1 : ticks));
}
