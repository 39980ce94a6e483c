#pragma once
// Test helper: runs a body in a child process of its own (the test program started again) in which
// the start-up lists have not run, for what holds before start-up. The child's failures are
// repeated on its standard error.

#include <stdlib.h>

#include "common/ownprocess.h"

template <typename F>
void cRunBeforeStartup(F body) {
    setenv("KG_TEST_BEFORE_STARTUP", "1", 1);
    cRunInOwnProcess(body);
    unsetenv("KG_TEST_BEFORE_STARTUP");
}
