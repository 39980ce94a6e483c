#pragma once
// Desired-selection tests: entities, dialogs and widgets registered in the handle table, the
// player and viewport tables reset around each test, a running script to resolve in, and texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cdynamiccast.h"
#include "ccore/cmanager.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidget.h"

// A widget class that tests make by id: a button.
class tButton : public gcUIWidget {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tButton, gcUIWidget>("tButton", "Button", TESTTYPE_BUTTON);
        return s_pType;
    }
    explicit tButton(cBase* owner = nullptr) : gcUIWidget(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    void Draw(eCamera*, const mVector4&, const mVector4&, float, float, float, uint32_t) override {}
};

// Params, a frame and the context that makes them the running script's.
struct tScript {
    gcEventParams params;
    gcScriptFrame frame;
    gcScriptContext context{&params, &frame, nullptr};
};

class DesiredTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        ResetTables();
    }
    void TearDown() override {
        ResetTables();
        // Entities leave their parents and children before any of them goes.
        for (cBase* object : m_objects)
            if (auto* entity = DynamicCast<gcEntity>(object)) entity->Detach(true);
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
        m_objects.clear();
        GameDataTest::TearDown();
    }
    static void ResetTables() {
        gcPlayer::ResetAll();
        gcViewport::CreateAll();
        gcViewport::ResetAll();
        gcUI::GetGlobal().CloseAllDialogs();
        gcUI::GetGlobal().DestroyPendingDialogs();
    }

    // A registered object of the class, deleted at the end of the test.
    template <class T>
    T* MakeObject(const char* name) {
        T* object = Make<T>();
        object->SetName(name);
        object->SetGUID(cGUID(0xD71, ++m_nGuids));
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    // Deletes an object the test made: handles to it go stale.
    void Destroy(cBase* object) {
        std::erase(m_objects, object);
        delete object;
    }
    gcEntity* MakeEntity(const char* name = "Ent") { return MakeObject<gcEntity>(name); }
    // An entity played by the player of the index.
    gcEntity* MakePlayerEntity(int player, const char* name = "Hero") {
        gcEntity* entity = MakeEntity(name);
        gcPlayer::Get(player)->SetEntity(entity);
        return entity;
    }
    gcUIDialog* MakeDialog(const char* name = "Dlg") { return MakeObject<gcUIDialog>(name); }
    // A button added to the dialog, deleted at the end of the test.
    tButton* AddButton(gcUIDialog* dialog, const char* name = "Ok") {
        tButton* button = Make<tButton>();
        button->SetName(name);
        // Outside the dialog's tree: it can take the focus as a shown widget would.
        button->SetFlag(
            gcUIWidget::UIWF_FOCUSABLE | gcUIWidget::UIWF_ENABLEDINTREE | gcUIWidget::UIWF_VISIBLEINTREE,
            true);
        dialog->AddControl(button);
        m_objects.push_back(button);
        return button;
    }
    // An entry of a fresh enumeration.
    // Gives the entity a template (one of its own, "Relating") that declares the entry's enumeration
    // as a relationship, and sizes the entity's slots for it.
    void Relate(gcEntity* entity, const gcEnumerationEntryRef& entry) {
        gcEntityTemplate* entityTemplate = entity->GetTemplate().Get();
        if (!entityTemplate) {
            entityTemplate = MakeObject<gcEntityTemplate>("Relating");
            entity->SetTemplate(entityTemplate);
        }
        entityTemplate->m_Relationships.Add(cHandleT<gcEnumeration>(entry.GetOwner()));
        entity->Initialize(cMemPool::GetPool(entity), false);
    }
    gcEnumerationEntryRef MakeEntry(const char* name = "Relations") {
        gcEnumeration* names = MakeEnumeration(2, ++m_nGuids, name);
        return names->GetEntry(1);
    }

    static std::string Text(const gcDesiredObject& desired, bool withType = false) {
        char buffer[512];
        cTextWriter text(buffer, sizeof(buffer));
        desired.DescribeAs(text, withType);
        return buffer;
    }

    std::vector<cBase*> m_objects;
    uint32_t m_nGuids = 0;
};
