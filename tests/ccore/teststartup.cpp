// The start-up sub-list of the tests' own subsystem, and the test module's list that holds it.
#include "ccore/cstartup.h"

extern const cStartupList TEST_MODULE_LIST;

constexpr cStartupFunc TEST_SUBSYSTEM_ROUTINES[] = {
    cSTARTUP_CLASS(cRegisteredThing),
    cSTARTUP_CLASS(cRegisteredThingGroup),
};
constinit const cStartupList TEST_SUBSYSTEM_LIST =
    cMakeStartupList("test subsystem", TEST_SUBSYSTEM_ROUTINES);

constexpr const cStartupList* TEST_SUBLISTS[] = {&TEST_SUBSYSTEM_LIST};
constinit const cStartupList TEST_MODULE_LIST = cMakeStartupList("test module", TEST_SUBLISTS);
