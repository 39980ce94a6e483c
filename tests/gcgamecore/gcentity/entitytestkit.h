#pragma once
// Entity tests: a pair of test controller classes on the controller base, which log their hooks
// and may ask for another primary controller from OnBecomePrimary, and a fixture that makes
// registered templates and entities in a pool of its own and leaves the entity lists empty.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"

class tEntityController : public gcEntityController {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tEntityController, gcEntityController>(
            "tEntityController", "Test Entity Controller", TESTTYPE_ENTITYCONTROLLER);
        return s_pType;
    }
    explicit tEntityController(cBase* owner = nullptr) : gcEntityController(owner) {}
    cType* GetType() const override { return Type(); }
    void Move(cTime) override {
        Log("move");
        if (gcEntity* other = m_pActivateOnMove) {
            m_pActivateOnMove = nullptr;
            other->Activate(true);
        }
    }
    void OnActivate() override {
        Log("activate");
        gcEntityController::OnActivate();
    }
    void OnDeactivate() override {
        Log("deactivate");
        gcEntityController::OnDeactivate();
    }
    void OnBecomePrimary() override {
        Log("become");
        gcEntityController::OnBecomePrimary();
        if (m_nRequest >= -1 && GetEntity()) GetEntity()->SetPrimaryController(m_nRequest, false);
    }
    void OnNoLongerPrimary() override {
        Log("nolonger");
        gcEntityController::OnNoLongerPrimary();
    }

    void OnSnapTo(const mMatrix4& transform, bool resetVelocity) override {
        Log("snap");
        gcEntityController::OnSnapTo(transform, resetVelocity);
    }
    // What the concrete controllers keep to themselves, for the movement tests.
    void SetCurrentConfig(gcEntityAnimationConfig* config) { m_pCurrentConfig = config; }
    void SetSpeedScale(float scale) { m_fSpeedScale = scale; }

    // Every hook call of every test controller, "<hook> <name>".
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> s_calls;
        return s_calls;
    }
    // The index OnBecomePrimary asks for; below -1 asks for nothing.
    int8_t m_nRequest = -2;
    // Activated by the next Move.
    gcEntity* m_pActivateOnMove = nullptr;

private:
    void Log(const char* hook) { Calls().push_back(std::string(hook) + " " + GetName()); }
};

// The test pair: the base template's record wrapped in a block of its own with one field.
class tEntityControllerTemplate
    : public gcControllerPairT<tEntityControllerTemplate, gcEntityControllerTemplate, tEntityController> {
public:
    static constexpr uint32_t VERSION = 2;
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tEntityControllerTemplate, gcEntityControllerTemplate>(
            "tEntityControllerTemplate", "Test Entity Controller Template",
            TESTTYPE_ENTITYCONTROLLERTEMPLATE);
        return s_pType;
    }
    explicit tEntityControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}
    cType* GetType() const override { return Type(); }
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    void SetTemplateFlags(uint32_t flags) { m_nTemplateFlags = flags; }

    int32_t m_nOwn = 0;

private:
    struct Record;
};

struct tEntityControllerTemplate::Record
    : cRecord<tEntityControllerTemplate, gcEntityControllerTemplate, tEntityControllerTemplate::VERSION, 2,
              cField<&tEntityControllerTemplate::m_nOwn>> {};
#if !defined(KG_FINAL)
inline void tEntityControllerTemplate::Write(cFile& file) const { Record::Write(*this, file); }
#endif
inline bool tEntityControllerTemplate::Read(cFile& file, cMemPool* pool) {
    return Record::Read(*this, file, pool);
}
inline void tEntityControllerTemplate::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

// A placed entity of the template in the pool, registered and initialised; its controllers are
// named by their slots.
inline gcEntity* NewTestEntity(cMemPool* pool, gcEntityTemplate* entityTemplate, const char* name,
                               const cGUID& guid) {
    auto* entity = static_cast<gcEntity*>(cNewObject<gcEntity>(pool, nullptr));
    entity->SetName(name);
    entity->SetGUID(guid);
    EXPECT_TRUE(cManager::Add(entity));
    entity->SetTemplate(entityTemplate);
    entity->Initialize(pool, false);
    for (int i = 0; i < entity->GetNumControllers(); ++i)
        if (gcEntityController* controller = entity->GetController(i))
            controller->SetName(std::to_string(i).c_str());
    return entity;
}

// Takes the entities out of the rings and the active list and deletes them, newest first.
inline void DeleteTestEntities(const std::vector<gcEntity*>& entities) {
    for (gcEntity* entity : entities) entity->Detach(true);
    for (gcEntity* entity : entities) {
        cLogCapture quiet;
        if (entity->IsActive() || entity->IsInActiveList()) entity->Destroy(cTime());
    }
    gcEntity::CompactActiveList();
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) delete *it;
}

// Gives the entity the template with one test controller whose low-level machine is machine, and
// makes that controller primary: its low-level state info is answered. The entity is initialised
// in the pool; the caller deletes the template after the entity.
inline gcStateInfo& TakeTestController(gcEntity& entity, gcEntityTemplate& entityTemplate,
                                       gcStateMachine* machine, cMemPool* pool) {
    auto* controllerTemplate =
        static_cast<tEntityControllerTemplate*>(cNewObject<tEntityControllerTemplate>(pool, &entityTemplate));
    controllerTemplate->m_hStateMachineLow = machine;
    entityTemplate.m_ControllerTemplates.Add(controllerTemplate);
    entity.SetTemplate(&entityTemplate);
    entity.Initialize(pool, false);
    entity.SetPrimaryController(0, true);
    return entity.GetPrimaryController()->GetStateInfo(gcEntityController::STATE_LOW);
}

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        tEntityController::Calls().clear();
        ASSERT_EQ(gcEntity::GetActiveCount(), 0);
        ASSERT_EQ(gcEntity::GetFirstInWorld(), nullptr);
    }
    void TearDown() override {
        // Every entity leaves the lists before it goes: placed ones by their destruction.
        for (gcEntity* entity : m_entities) entity->Detach(true);
        // Compaction deletes a destroyed dynamic entity: those made here are only deactivated.
        for (gcEntity* entity : m_entities) {
            cLogCapture quiet;
            if (entity->IsDynamic())
                entity->Activate(false);
            else if (entity->IsActive() || entity->IsInActiveList())
                entity->Destroy(cTime());
        }
        gcEntity::CompactActiveList();
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) delete *it;
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
        EXPECT_EQ(gcEntity::GetActiveCount(), 0);
    }

    template <class T>
    T* New(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_pool, owner));
    }
    // A registered object, deleted at the end of the test.
    template <class T>
    T* MakeObject(const char* name) {
        T* object = New<T>();
        object->SetName(name);
        object->SetGUID(cGUID(0xE7717, ++m_nGuids));
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    // A template with that many test controller templates, each named by its index.
    gcEntityTemplate* MakeTemplate(int controllers = 0, const char* name = "Tmpl") {
        auto* entityTemplate = MakeObject<gcEntityTemplate>(name);
        for (int i = 0; i < controllers; ++i)
            entityTemplate->m_ControllerTemplates.Add(New<tEntityControllerTemplate>(entityTemplate));
        return entityTemplate;
    }
    // A placed entity of the template (initialised), registered; in the world when asked.
    gcEntity* MakeEntity(gcEntityTemplate* entityTemplate, const char* name = "Ent", bool inWorld = true) {
        gcEntity* entity = NewTestEntity(&m_pool, entityTemplate, name, cGUID(0xE7718, ++m_nGuids));
        if (inWorld) entity->AddToWorld(nullptr);
        m_entities.push_back(entity);
        return entity;
    }
    // An enumeration of n entries "E0".., registered.
    gcEnumeration* MakeEnumeration(int n, const char* name = "Names") {
        auto* enumeration = MakeObject<gcEnumeration>(name);
        for (int i = 0; i < n; ++i) {
            auto* entry = New<gcEnumerationEntry>(enumeration);
            entry->SetName(("E" + std::to_string(i)).c_str());
            gcEnumerationEntryRef ref;
            enumeration->AddEntry(entry, ref);
        }
        return enumeration;
    }
    static tEntityController* Controller(gcEntity* entity, int slot) {
        return static_cast<tEntityController*>(entity->GetController(slot));
    }

    cStaticMemPool m_pool{"EntityTest", cHostBudget(0x1000000), 0};
    std::vector<gcEntity*> m_entities;
    std::vector<cBase*> m_objects;
    int m_nGuids = 0;
};
