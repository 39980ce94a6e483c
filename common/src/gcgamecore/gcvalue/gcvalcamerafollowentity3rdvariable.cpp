/*
 * Reports a deprecation on each read or write through one shared helper; a read yields 0 and a
 * write changes nothing.
 */
#include "gcgamecore/gcvalue/gcvalcamerafollowentity3rdvariable.h"

#include "ccore/cassert.h"

cCLASS_STARTUP(gcValCameraFollowEntity3rdVariable);

namespace {
void ReportDeprecated() { cREPORT("This value has been deprecated.  Please remove all usage of it."); }
}  // namespace

float gcValCameraFollowEntity3rdVariable::Execute() {
    ReportDeprecated();
    return 0.0f;
}

void gcValCameraFollowEntity3rdVariable::SetValue(float) { ReportDeprecated(); }
