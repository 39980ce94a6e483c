#pragma once
// The game-core classes of the game-object fuzz target (and of its seeds), in the order of the
// input's first byte: the parts read through the object part (entities, their templates, custom
// animations and attacks, dialogs), widgets, voice-overs, the named sets, script nodes (an action,
// a value, an l-value), functions and enumeration entries.

#include <tuple>

#include "fuzzobjectkinds.h"
#include "gcgamecore/gcboolset.h"
#include "gcgamecore/gcdolog.h"
#include "gcgamecore/gcentity.h"
#include "gcgamecore/gcentitycustomanimation.h"
#include "gcgamecore/gcentitycustomattack.h"
#include "gcgamecore/gcentitytemplate.h"
#include "gcgamecore/gcenumerationentry.h"
#include "gcgamecore/gcfloatset.h"
#include "gcgamecore/gcfunction.h"
#include "gcgamecore/gclvalue.h"
#include "gcgamecore/gcstringset.h"
#include "gcgamecore/gcuidialog.h"
#include "gcgamecore/gcuiwidget.h"
#include "gcgamecore/gcvalcontrollerstate.h"
#include "gcgamecore/gcvoiceover.h"

// An l-value read through gcLValue's own record.
class cFuzzLValue : public gcLValue {
public:
    explicit cFuzzLValue(cBase* owner = nullptr) : gcLValue(owner) {}
    float Execute() override { return 0.0f; }
    void SetValue(float) override {}
    void CopyFrom(const cBase*) override {}
};

using cFuzzGameCoreKinds =
    std::tuple<gcEntity, gcEntityTemplate, gcEntityCustomAnimation, gcEntityCustomAttack, gcUIDialog,
               gcUIWidget, gcVoiceOver, gcBoolSet, gcFloatSet, gcStringSet, gcDoLog, gcValControllerState,
               cFuzzLValue, gcFunction, gcEnumerationEntry>;
