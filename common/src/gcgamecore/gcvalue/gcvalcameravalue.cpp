/*
 * Reports itself as deprecated at each evaluation and yields 0.
 */
#include "gcgamecore/gcvalue/gcvalcameravalue.h"

#include "ccore/cassert.h"

cCLASS_STARTUP(gcValCameraValue);

float gcValCameraValue::Execute() {
    cREPORT("Camera Value is deprecated.  Use Camera Variable.");
    return 0.0f;
}
