#pragma once
// Helpers shared by the actions on entities and the world, so that each takes its numbers from
// script values the same way.

#include "gcgamecore/gcscript/gcvalueref.h"

struct gcEntityAction {
    // The value's result; 0.0 for an empty value, NaN or an infinity, so that no transform, angle
    // or size downstream is poisoned by a bad script number.
    static float Number(const gcValueRef& value);
};
