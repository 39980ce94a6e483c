#pragma once
// How scripts and data name a state or a state function: the owning machine's handle and the
// item's id (index in the machine's array in bits 0-15, an odd random tag above), which the machine
// answers for (gcstatemachine.h). A reference to a state that was deleted resolves to nothing even
// when its slot holds another state.

#include "ccore/chandlepair.h"
#include "ccore/csubhandle.h"

class gcState;
class gcStateFunction;
class gcStateMachine;

using gcStateId = cHandlePair<gcState>;
using gcStateFunctionId = cHandlePair<gcStateFunction>;
using gcStateRef = cSubHandle<gcStateMachine, gcState>;
using gcStateFunctionRef = cSubHandle<gcStateMachine, gcStateFunction>;
