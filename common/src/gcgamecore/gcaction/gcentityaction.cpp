#include "gcgamecore/gcaction/gcentityaction.h"

#include <cmath>

float gcEntityAction::Number(const gcValueRef& value) {
    const float result = value.GetFloat();
    return std::isfinite(result) ? result : 0.0f;
}
