#pragma once
// The game-core classes of the game-object fuzz target (and of its seeds), in the order of the
// input's first byte: the parts read through the object part (entities, their templates, custom
// animations and attacks, dialogs), widgets, voice-overs, the named sets, script nodes (an action,
// a value, an l-value), functions, enumeration entries, the script's numbers (variables, constants,
// external variables), players, profiles and viewports.

#include <tuple>

#include "fuzzobjectkinds.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcentitycustomattack.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcgame/gcvoiceover.h"
#include "gcgamecore/gcscript/gcboolset.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcstringset.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidget.h"
#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"

// An l-value read through gcLValue's own record.
class cFuzzLValue : public gcLValue {
public:
    explicit cFuzzLValue(cBase* owner = nullptr) : gcLValue(owner) {}
    float Execute() override { return 0.0f; }
    void SetValue(float) override {}
    void CopyFrom(const cBase*) override {}
};

// A widget read through gcUIWidget's own record; it draws nothing.
class cFuzzObjectWidget : public gcUIWidget {
public:
    explicit cFuzzObjectWidget(cBase* owner = nullptr) : gcUIWidget(owner) {}
    void Draw(eCamera*, const mVector4&, const mVector4&, float, float, float, uint32_t) override {}
};

using cFuzzGameCoreKinds =
    std::tuple<gcEntity, gcEntityTemplate, gcEntityCustomAnimation, gcEntityCustomAttack, gcUIDialog,
               cFuzzObjectWidget, gcVoiceOver, gcBoolSet, gcFloatSet, gcStringSet, gcDoLog, gcValControllerState,
               cFuzzLValue, gcFunction, gcEnumerationEntry, gcVariable, gcConstant, gcExternalVariable,
               gcPlayer, gcProfile, gcViewport>;
