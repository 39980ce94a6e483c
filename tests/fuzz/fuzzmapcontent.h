#pragma once
// The map-content classes of the map-content fuzz target (and of its seeds), in the order of the
// input's first byte: timers, triggers, static and room instances, surfaces, the lighting
// configuration, a relationship and a string l-value (each completing its abstract base), and every
// desired object. The relationship is registered so that a desired object's record can carry one.

#include <tuple>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "common/testtypeids.h"
#include "fuzzobjectkinds.h"
#include "gcgamecore/gcentity/gcdesiredcustomanimation.h"
#include "gcgamecore/gcentity/gcdesiredcustomattack.h"
#include "gcgamecore/gcgame/gcdesiredpath.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcgame/gcdesiredportal.h"
#include "gcgamecore/gcgame/gcdesiredskin.h"
#include "gcgamecore/gcgame/gcdesiredsounddata.h"
#include "gcgamecore/gcgame/gcdesiredsprite.h"
#include "gcgamecore/gcgame/gcdesiredtimer.h"
#include "gcgamecore/gcgame/gcdesiredtrigger.h"
#include "gcgamecore/gcgame/gclightingconfig.h"
#include "gcgamecore/gcgame/gcroominstance.h"
#include "gcgamecore/gcgame/gcstaticinstance.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcscript/gcdesiredenumeration.h"
#include "gcgamecore/gcscript/gcdesiredstringtable.h"
#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"
#include "gcgamecore/gcscript/gcobjectrelationship.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"
#include "gcgamecore/gcui/gcdesireduidialog.h"

// A relationship that holds the object it is given and answers it when it is of the type asked.
class cFuzzRelationship : public gcObjectRelationship {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<cFuzzRelationship, gcObjectRelationship>(
            "cFuzzRelationship", "Fuzz Relationship", TESTTYPE_FUZZRELATIONSHIP);
        return s_pType;
    }
    explicit cFuzzRelationship(cBase* owner = nullptr) : gcObjectRelationship(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override {
        if (const auto* other = DynamicCast<cFuzzRelationship>(source)) {
            CopyRelation(*other);
            m_pHeld = other->m_pHeld;
        }
    }
    cBase* Resolve(bool, cType* type) const override {
        return m_pHeld && m_pHeld->IsA(type) ? m_pHeld : nullptr;
    }
    void SetObject(cBase* object) override { m_pHeld = object; }
    void Describe(cTextWriter& text) const override { text.Append("Fuzz"); }

    cBase* m_pHeld = nullptr;
};

// A string l-value read through gcStringLValue's own record; its text is what it was last given.
class cFuzzStringLValue : public gcStringLValue {
public:
    explicit cFuzzStringLValue(cBase* owner = nullptr) : gcStringLValue(owner) {}
    void CopyFrom(const cBase*) override {}
    void GetText(char16_t* out, int size) const override {
        if (size > 0) out[0] = 0;
    }
    void SetText(const char16_t*) override {}
};

using cFuzzMapContentKinds =
    std::tuple<gcTimer, gcTrigger, gcStaticInstance, gcRoomInstance, gcSurface, gcLightingConfig,
               cFuzzRelationship, cFuzzStringLValue, gcDesiredPoint, gcDesiredPath, gcDesiredTimer,
               gcDesiredTrigger, gcDesiredCustomAnimation, gcDesiredCustomAttack, gcDesiredSoundData,
               gcDesiredSprite, gcDesiredStringTable, gcDesiredTableTemplate, gcDesiredUIDialog,
               gcDesiredSkin, gcDesiredPortal, gcDesiredEnumeration>;
