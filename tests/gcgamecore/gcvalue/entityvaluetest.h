/*
 * Builds the world that entity value tests run in and hands them ready-made parts. SetUp puts a
 * script context over the fixture's own event and frame; a test then calls Crate() for an entity
 * and Value() for an expression fixed on it, and reads the outcome directly or through Text().
 * Crate() joins the smaller helpers: Names() makes the enumerations, Set() fills float sets sized
 * by them, and both end up on one template.
 */
#pragma once
// Entity value tests: a controller-test game with a script running (its event has no
// participants), values made in the game's pool and deleted with the test, fixed selections, and
// "Crate", an entity with constants, variables, time-since counters and two sound channels.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

// Values run inside a script: the fixture's event has no participants.
class EntityValueTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        m_pScript = std::make_unique<gcScriptContext>(&m_event, &m_frame, nullptr);
    }
    // The script goes before the base fixture takes the game down. The net role is static state,
    // so it is put back to zero here and a role chosen by one test does not reach the next.
    void TearDown() override {
        m_pScript.reset();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    // A value of the class selecting the fixed entity.
    template <class T>
    T& Value(gcEntity* entity) {
        // The fixture owns the value through m_values, so T must derive from gcExpression. The
        // returned reference stays good when the vector grows, because the vector moves pointers
        // and not the values.
        auto* value = New<T>();
        m_values.emplace_back(value);
        Fix(value->m_Entity, entity);
        return *value;
    }
    // Kind and object are set together: the handle is the selection's target under KIND_FIXED.
    static void Fix(gcDesiredEntity& selection, gcEntity* entity) {
        selection.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        selection.m_Helper.m_hObject = entity;
    }
    gcDesiredEntity* Selection(cBase* owner, gcEntity* entity) {
        auto* selection = New<gcDesiredEntity>(owner);
        Fix(*selection, entity);
        return selection;
    }
    static void FixEntry(gcDesiredEnumerationEntry& selection, const gcEnumerationEntryRef& entry) {
        selection.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FIXED;
        selection.m_Selection.m_Fixed = entry;
    }
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = New<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    gcEnumeration* Names(int n, const char* name) {
        auto* enumeration = MakeObject<gcEnumeration>(name);
        // Entries are named by position, so n = 2 gives N0 and N1. The reference that AddEntry
        // fills in is dropped.
        for (int i = 0; i < n; ++i) {
            auto* entry = New<gcEnumerationEntry>(enumeration);
            entry->SetName(("N" + std::to_string(i)).c_str());
            gcEnumerationEntryRef ref;
            enumeration->AddEntry(entry, ref);
        }
        return enumeration;
    }
    gcFloatSet* Set(gcEntityTemplate* owner, gcEnumeration* names, float first) {
        auto* set = New<gcFloatSet>(owner);
        // The names must be set before Initialize, since the loop below runs over the size
        // m_Values has afterwards.
        set->m_hNames = names;
        set->Initialize(&m_gamePool, false);
        for (int i = 0; i < set->m_Values.GetSize(); ++i) set->m_Values[i] = first + float(i);
        return set;
    }
    // "Crate": constants 4, 5, variables 7, 8 and two time-since counters, two sound channels; one
    // test controller.
    gcEntity* Crate() {
        m_pConstants = Names(2, "Constants");
        m_pVariables = Names(2, "Variables");
        m_pCounters = Names(2, "Counters");
        gcEntityTemplate* entityTemplate = MakeTemplate(1);
        entityTemplate->m_ConstantSets.Add(Set(entityTemplate, m_pConstants, 4.0f));
        entityTemplate->m_VariableSets.Add(Set(entityTemplate, m_pVariables, 7.0f));
        entityTemplate->m_TimeSince.Add(cHandleT<gcEnumeration>(m_pCounters));
        for (int i = 0; i < 2; ++i)
            entityTemplate->m_SoundConfigs.Add(New<gcEntitySoundConfig>(entityTemplate));
        return MakeEntity(entityTemplate, "Crate");
    }
    template <class T>
    static std::string Text(const T& value) {
        char buffer[256] = {};
        cTextWriter text(buffer, sizeof(buffer));
        value.Describe(text);
        return buffer;
    }

    // The event and frame are declared before the script that points at them, so they are
    // destroyed after it.
    gcEventParams m_event;
    gcScriptFrame m_frame;
    std::unique_ptr<gcScriptContext> m_pScript;
    std::vector<std::unique_ptr<gcExpression>> m_values;
    // These three stay null until Crate() runs; tests take entries from them to pick a constant,
    // variable or counter.
    gcEnumeration* m_pConstants = nullptr;
    gcEnumeration* m_pVariables = nullptr;
    gcEnumeration* m_pCounters = nullptr;
};
