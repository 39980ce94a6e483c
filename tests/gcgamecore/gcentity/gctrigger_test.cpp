// Triggers: activation into the current map's world with the mask of their type, the events of a
// volume query in the order exits, entries, insides, the category filter and the record.
#include "gcgamecore/gcgame/gctrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ccore/cmanager.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/eworld/evolumequery.h"
#include "eengine/eworld/eworld.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "support/testasserts.h"
#include "support/typetablecheck.h"

namespace {

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

class TriggerTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        ProbeRuns().clear();
    }
    // A trigger of the shape at x with a probe on each event: N enter, I inside, X exit.
    gcTrigger* NewTrigger(int shape, float x, char tag) {
        auto* trigger = Make<gcTrigger>();
        trigger->GetVolume().SetShape(shape, 1.0f, mVector3(1, 1, 1));
        trigger->GetVolume().SetTransform(At(x, 0, 0));
        trigger->m_nType = gcTrigger::TRIGGERTYPE_ENTITY;
        const char tags[] = {'N', 'I', 'X'};
        gcEvent* events[] = {&trigger->OnEnter, &trigger->OnInside, &trigger->OnExit};
        for (int i = 0; i < 3; ++i) {
            auto* probe = Make<tDoProbe>();
            probe->m_nTag = tags[i] + (tag - 'a') * 0;
            events[i]->GetList().Append(probe);
        }
        return trigger;
    }
    static std::string Runs() {
        std::string text;
        for (const std::string& run : ProbeRuns()) text += run;
        return text;
    }
};

TEST(TriggerTypes, StartupRegistersTheRows) {
    for (int id : {155, 156, 302}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

TEST_F(TriggerTest, ActivationPlacesTheVolumeWithTheMaskOfItsType) {
    std::unique_ptr<gcMap> held(Make<gcMap>());
    gcMap& map = *held;
    auto* trigger = NewTrigger(eVolume::VOLUME_SPHERE, 0, 'a');
    const struct {
        uint32_t type;
        uint32_t mask;
    } cases[] = {{1, 1}, {2, 2}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        trigger->m_nType = c.type;
        trigger->SetActive(true);
        EXPECT_TRUE(trigger->IsActive());
        EXPECT_EQ(trigger->GetVolume().GetWorld(), map.GetWorld());
        EXPECT_EQ(map.GetWorld()->GetFirstVolume(), &trigger->GetVolume());
        EXPECT_EQ(trigger->GetVolume().GetVolumeMask(), c.mask);
        EXPECT_EQ(trigger->GetVolume().GetFilterId(), 0u);  // type 2: no entity resolved
        trigger->SetActive(true);                           // no change
        trigger->SetActive(false);
        EXPECT_FALSE(trigger->IsActive());
        EXPECT_EQ(map.GetWorld()->GetFirstVolume(), nullptr);
        trigger->SetActive(false);
    }
    // Another type trips the assertion and keeps the old mask.
    trigger->m_nType = 9;
    EXPECT_ASSERTS(trigger->SetActive(true), "Invalid type");
    EXPECT_TRUE(trigger->IsActive());
    EXPECT_EQ(trigger->GetVolume().GetVolumeMask(), 4u);
    trigger->SetActive(false);
    EXPECT_EQ(Runs(), "");
    delete trigger;
}

TEST_F(TriggerTest, ASecondMapsWorldAssertsAndTheFirstLetsGo) {
    auto* first = Make<gcMap>();
    auto* trigger = NewTrigger(eVolume::VOLUME_SPHERE, 0, 'a');
    trigger->SetActive(true);
    trigger->SetActive(false);
    {
        // The second map and its weather both trip their singleton checks.
        std::unique_ptr<gcMap> owned;
        EXPECT_ASSERTS(owned.reset(Make<gcMap>()), "== NULL");
        gcMap& second = *owned;
        EXPECT_ASSERTS(trigger->SetActive(true), "World set multiple times!!");
        EXPECT_EQ(trigger->GetVolume().GetWorld(), second.GetWorld());
        EXPECT_EQ(second.GetWorld()->GetFirstVolume(), &trigger->GetVolume());
        EXPECT_EQ(first->GetWorld()->GetFirstVolume(), nullptr);
        trigger->SetActive(false);
        delete trigger;
    }
    delete first;
}

// A point moved through a sphere trigger at x 0 (entries, exits and insides by the move and the
// query's flags) raises its events in the order exits, entries, insides.
TEST_F(TriggerTest, QueryEventsComeAsExitsEntriesInsides) {
    std::unique_ptr<gcMap> held(Make<gcMap>());
    gcMap& map = *held;
    const struct {
        const char* name;
        float from, to;
        int flags;
        const char* runs;
    } cases[] = {
        {"outside to inside", -5, 0, 0, "N"},
        {"inside to outside", 0, 5, 0, "X"},
        {"inside to inside", 0, 0.5f, 0, "I"},
        {"inside to inside, switched on", 0, 0.5f, eVolumeQuery::QF_ENTERBOTH, "NI"},
        {"inside to inside, switched off", 0, 0.5f, eVolumeQuery::QF_EXITBOTH, "X"},
        {"through within one move", -5, 5, 0, "XN"},
    };
    for (int shape : {eVolume::VOLUME_SPHERE, eVolume::VOLUME_BOX}) {
        auto* trigger = NewTrigger(shape, 0, 'a');
        trigger->SetActive(true);
        gcEntity entity;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shape == eVolume::VOLUME_BOX ? " (box)" : " (sphere)"));
            ProbeRuns().clear();
            eVolumeQuery query;
            query.Set(mVector3(c.from, 0, 0), mVector3(c.to, 0, 0), c.flags, 2);
            map.GetWorld()->QueryVolumes(&query, 0);
            gcTrigger::RaiseQueryEvents(&entity, query);
            EXPECT_EQ(Runs(), c.runs);
        }
        // With a category list the entity seam (no template) passes none: nothing, exits included.
        trigger->m_SearchCategories.Add(gcEnumerationEntryRef());
        ProbeRuns().clear();
        eVolumeQuery query;
        query.Set(mVector3(-5, 0, 0), mVector3(5, 0, 0), 0, 2);
        map.GetWorld()->QueryVolumes(&query, 0);
        gcTrigger::RaiseQueryEvents(&entity, query);
        EXPECT_EQ(Runs(), "");
        // Inactive, only exits are raised.
        trigger->m_SearchCategories.Free();
        trigger->SetActive(false);
        ProbeRuns().clear();
        gcTrigger::RaiseQueryEvents(&entity, query);
        EXPECT_EQ(Runs(), "X");
        delete trigger;
    }
}

TEST_F(TriggerTest, RecordsOfVersionsThreeAndFour) {
    auto* trigger = NewTrigger(eVolume::VOLUME_BOX, 3, 'a');
    trigger->m_bStartActive = false;
    trigger->m_nReserved = 17;
    gcEnumeration* names = MakeEnumeration(2, 4, "Kinds");
    (void)names;
    const std::string path = Save(*trigger);
    auto* read = Make<gcTrigger>();
    ASSERT_TRUE(Load(*read, path));
    EXPECT_FALSE(read->IsInitiallyActive());
    EXPECT_EQ(read->m_nReserved, 17);
    EXPECT_EQ(read->m_nType, gcTrigger::TRIGGERTYPE_ENTITY);
    EXPECT_EQ(read->GetVolume().GetVolumeType(), eVolume::VOLUME_BOX);
    EXPECT_FLOAT_EQ(read->GetVolume().GetTransform().m_pos.x, 3.0f);
    EXPECT_EQ(read->OnExit.GetList().GetCount(), 1);

    // Version 3 has no reserved value: it keeps -1.
    const std::string old = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 3);
        static_cast<const cObject&>(*trigger).cObject::Write(file);
        block << true << trigger->OnEnter << trigger->OnInside << trigger->OnExit << trigger->GetVolume();
        block << uint32_t(1) << cHandle() << uint32_t(0);
        block.End();
    });
    auto* three = Make<gcTrigger>();
    ASSERT_TRUE(Load(*three, old));
    EXPECT_EQ(three->m_nReserved, -1);
    EXPECT_EQ(three->m_nType, gcTrigger::TRIGGERTYPE_OTHER);

    const std::string newer = SaveRaw([](cFile& file) {
        cWriteBlock block(file, 5);
        block.End();
    });
    cLogCapture log;
    auto* refused = Make<gcTrigger>();
    EXPECT_FALSE(Load(*refused, newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcTrigger]. FileVersion: [5/3]"));
    auto* copy = Make<gcTrigger>();
    copy->CopyFrom(read);
    EXPECT_EQ(copy->m_nReserved, 17);
    EXPECT_EQ(copy->GetVolume().GetVolumeType(), eVolume::VOLUME_BOX);
    EXPECT_FALSE(copy->IsActive());
    for (cBase* object : {static_cast<cBase*>(trigger), static_cast<cBase*>(read), static_cast<cBase*>(three),
                          static_cast<cBase*>(refused), static_cast<cBase*>(copy)})
        delete object;
}

// An entity whose controller asks for volume events tests the triggers where it becomes active,
// moves and leaves; a trigger switched on or off tests the active entities.
TEST_F(TriggerTest, EntitiesTestTheTriggersTheyEnterAndLeave) {
    std::unique_ptr<gcMap> held(Make<gcMap>());
    gcMap& map = *held;
    auto* entityTemplate = Make<gcEntityTemplate>();
    entityTemplate->SetGUID(cGUID(0x7E, 1));
    ASSERT_TRUE(cManager::Add(entityTemplate));
    auto* controllerTemplate = Make<tEntityControllerTemplate>(entityTemplate);
    controllerTemplate->SetTemplateFlags(gcEntityControllerTemplate::CTF_VOLUME_EVENTS);
    entityTemplate->m_ControllerTemplates.Add(controllerTemplate);
    auto* entity = Make<gcEntity>();
    entity->SetGUID(cGUID(0x7E, 2));
    ASSERT_TRUE(cManager::Add(entity));
    entity->SetTemplate(entityTemplate);
    entity->Initialize(&m_pool, false);
    ASSERT_TRUE(entity->GetEntityFlags() & gcEntity::EF_VOLUME_EVENTS);
    {
        cLogCapture quiet;
        entity->AddToWorld(map.GetWorld());
    }
    auto* trigger = NewTrigger(eVolume::VOLUME_SPHERE, 0, 'a');
    trigger->SetActive(true);
    EXPECT_EQ(Runs(), "");
    // Placed at a position: kind 1.
    entity->Activate(true);
    EXPECT_EQ(Runs(), "NI");
    ProbeRuns().clear();
    // A move out: kind 0.
    entity->TestVolumes(mVector3(0, 0, 0), mVector3(5, 0, 0), gcEntity::VOLUME_MOVE, nullptr);
    EXPECT_EQ(Runs(), "X");
    ProbeRuns().clear();
    entity->GetModel().SetLocalToWorld(At(0, 0, 0));
    // Switched off, the trigger still raises its exit; never its entry or inside.
    trigger->SetActive(false);
    EXPECT_EQ(Runs(), "X");
    ProbeRuns().clear();
    entity->TestVolumes(mVector3(5, 0, 0), mVector3(0, 0, 0), gcEntity::VOLUME_MOVE, nullptr);
    EXPECT_EQ(Runs(), "");
    trigger->SetActive(true);
    EXPECT_EQ(Runs(), "NI");
    ProbeRuns().clear();
    // A trigger of players' avatars answers only an avatar's mask.
    trigger->SetActive(false);
    ProbeRuns().clear();
    trigger->m_nType = gcTrigger::TRIGGERTYPE_PLAYER;
    trigger->SetActive(true);
    EXPECT_EQ(Runs(), "");
    entity->SetPlayerIndex(0);
    entity->TestVolumes(gcEntity::VOLUME_ENTER);
    EXPECT_EQ(Runs(), "NI");
    entity->SetPlayerIndex(-1);
    trigger->SetActive(false);
    ProbeRuns().clear();
    // Leaving the active list: kind 2.
    trigger->m_nType = gcTrigger::TRIGGERTYPE_ENTITY;
    trigger->SetActive(true);
    ProbeRuns().clear();
    entity->Destroy(cTime());
    gcEntity::CompactActiveList();
    EXPECT_EQ(Runs(), "X");
    trigger->SetActive(false);
    delete trigger;
    delete entity;
    delete entityTemplate;
}

// A snap tests the trigger it leaves at the old position and the one it enters at the new; a
// finished move tests what it crosses.
TEST_F(TriggerTest, SnapsAndFinishedMovesTestTheirTriggers) {
    std::unique_ptr<gcMap> held(Make<gcMap>());
    auto* entityTemplate = Make<gcEntityTemplate>();
    entityTemplate->SetGUID(cGUID(0x7E, 3));
    ASSERT_TRUE(cManager::Add(entityTemplate));
    auto* controllerTemplate = Make<tEntityControllerTemplate>(entityTemplate);
    controllerTemplate->SetTemplateFlags(gcEntityControllerTemplate::CTF_VOLUME_EVENTS);
    entityTemplate->m_ControllerTemplates.Add(controllerTemplate);
    auto* entity = Make<gcEntity>();
    entity->SetGUID(cGUID(0x7E, 4));
    ASSERT_TRUE(cManager::Add(entity));
    entity->SetTemplate(entityTemplate);
    entity->Initialize(&m_pool, false);
    {
        cLogCapture quiet;
        entity->AddToWorld(held->GetWorld());
    }
    auto* trigger = NewTrigger(eVolume::VOLUME_SPHERE, 0, 'a');
    trigger->SetActive(true);
    entity->Activate(true);
    ProbeRuns().clear();
    entity->SnapTo(At(5, 0, 0), true);
    EXPECT_EQ(Runs(), "X");
    ProbeRuns().clear();
    entity->SnapTo(At(0, 0, 0), true);
    EXPECT_EQ(Runs(), "NI");
    ProbeRuns().clear();
    // In the frame of a snap a move is dropped; in the next it tests what it crosses.
    gcEntityController* mover = entity->GetPrimaryController();
    ASSERT_NE(mover, nullptr);
    mover->FinishMove(cTime(20), At(5, 0, 0));
    EXPECT_EQ(Runs(), "");
    entity->Move(cTime(20));
    mover->FinishMove(cTime(20), At(5, 0, 0));
    EXPECT_EQ(Runs(), "X");
    trigger->SetActive(false);
    entity->Destroy(cTime());
    gcEntity::CompactActiveList();
    delete trigger;
    delete entity;
    delete entityTemplate;
}

}  // namespace
