// Entities: the run-time state built from the template, the world and active lists, activation,
// destroying, fades, revival, the primary-controller switch, control and relationships.
#include <gtest/gtest.h>

#include "ccore/cfactory.h"
#include "eengine/eaudio/audiotestworld.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eworld.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcfloatset.h"

namespace {

// -- Initialize -------------------------------------------------------------------------------------

TEST_F(EntityTest, InitializeBuildsChannelsValuesAndCountersAndKeepsWhatItMade) {
    gcEntityTemplate* entityTemplate = MakeTemplate(2);
    // Only the second config, index 1, leads to a report; the count over the bare prefix further
    // down would catch one for index 0 too.
    for (const char* node : {"", "Nope"}) {
        auto* config = New<gcEntitySoundConfig>(entityTemplate);
        config->m_NodeName = cName(node);
        entityTemplate->m_SoundConfigs.Add(config);
    }
    // Set 0 gets two values starting at 1.5 and set 1 gets three starting at 2.5. The different
    // sizes and first values show below that each run-time set comes from its own template set.
    for (int i = 0; i < 2; ++i) {
        auto* set = New<gcFloatSet>(entityTemplate);
        set->m_hNames = MakeEnumeration(2 + i);
        set->Initialize(&m_pool, false);
        set->m_Values[0] = 1.5f + float(i);
        entityTemplate->m_VariableSets.Add(set);
    }
    entityTemplate->m_TimeSince.Add(cHandleT<gcEnumeration>(MakeEnumeration(3)));

    // The capture has to exist before the entity is made, because the missing node is reported
    // while the entity initializes.
    cLogCapture log;
    gcEntity* entity = MakeEntity(entityTemplate, "Ent", false);
    EXPECT_EQ(log.Count("Unable to find node [Nope] on Entity [Ent] for sound [1] attachment."), 1);
    EXPECT_EQ(log.Count("Unable to find node"), 1);
    ASSERT_EQ(entity->GetNumSoundChannels(), 2);
    EXPECT_EQ(entity->GetSoundNode(0), -1);
    EXPECT_EQ(entity->GetSoundNode(1), -1);
    EXPECT_EQ(entity->GetSoundChannel(0)->GetOwner(), entity);
    ASSERT_NE(entity->GetVariables(1), nullptr);
    EXPECT_EQ(entity->GetVariables(0)->GetSize(), 2);
    // 2.5 is 1.5 + 1, the first value of the template's set 1, so the values are carried over and
    // not just the size.
    EXPECT_EQ((*entity->GetVariables(1))[0], 2.5f);
    EXPECT_EQ(entity->GetVariables(1)->GetSize(), 3);
    ASSERT_EQ(entity->GetTimeSinceCounters(0)->GetSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*entity->GetTimeSinceCounters(0))[i].GetTicks(), 0);
    EXPECT_TRUE(entity->IsFirstUpdatePending());
    EXPECT_NE(entity->GetMotion(), nullptr);

    // A second Initialize keeps the controllers of unchanged templates and the channels.
    gcEntityController* controller = entity->GetController(1);
    // The addresses are kept so that the comparison after the second Initialize tells a reused
    // object from an equal new one.
    eSound* channel = entity->GetSoundChannel(1);
    entity->Initialize(&m_pool, false);
    EXPECT_EQ(entity->GetController(1), controller);
    EXPECT_EQ(entity->GetSoundChannel(1), channel);
    // Without controllers the motion record goes.
    entityTemplate->m_ControllerTemplates.SetSize(0);
    // Initialize follows the template in both directions: with the controller list emptied, it
    // drops the controllers made earlier together with the motion record.
    entity->Initialize(&m_pool, false);
    EXPECT_EQ(entity->GetMotion(), nullptr);
    EXPECT_EQ(entity->GetNumControllers(), 0);
}

// One entity is initialized again for each mode, so every row after the first also checks that the
// bits of the mode before it are cleared.
TEST_F(EntityTest, TheNetworkModeGivesTheNetworkBits) {
    const struct {
        uint32_t mode;
        uint32_t bits;
    } cases[] = {
        {0, gcEntity::EF_NETWORKED},
        {1, gcEntity::EF_NET_SIMULATED},
        {2, gcEntity::EF_NET_LOCAL_ONLY},
        {3, gcEntity::EF_NET_SIMULATED | gcEntity::EF_NET_SIMULATED_RELIABLE},
    };
    gcEntityTemplate* entityTemplate = MakeTemplate();
    gcEntity* entity = MakeEntity(entityTemplate, "Ent", false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        entityTemplate->m_nNetworkMode = c.mode;
        entity->Initialize(&m_pool, false);
        // The mask covers all the network bits. Going from mode 1 to mode 2, for example, must
        // leave EF_NET_LOCAL_ONLY alone, without the EF_NET_SIMULATED of the row before.
        EXPECT_EQ(entity->GetEntityFlags() & gcEntity::EF_NET_BITS, c.bits);
    }
}

// -- Lists and activation ----------------------------------------------------------------------------

TEST_F(EntityTest, ActivationRequestsThatAreRefusedChangeNothing) {
    gcEntity* orphan = MakeEntity(nullptr, "Orphan");
    gcEntity* destroyed = MakeEntity(MakeTemplate(), "Gone");
    // A zero time means no fade, so the entity counts as destroyed at once.
    destroyed->Destroy(cTime());
    const struct {
        gcEntity* entity;
        const char* text;
    } cases[] = {
        {orphan, "Entity [Orphan] does not have a template yet is being activated"},
        {destroyed, "Attempting to activate destroyed entity [Gone]. Entity will not be activated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken before the request, so that the comparison also catches a wish to be active that
        // was recorded although the activation was refused.
        const uint32_t flags = c.entity->GetEntityFlags();
        cLogCapture log;
        c.entity->Activate(true);
        EXPECT_EQ(log.Count(c.text), 1);
        EXPECT_EQ(c.entity->GetEntityFlags(), flags);
    }
}

// The warning depends on three things together: the entity is spawned, has no parent and has no
// player index. It is only a report, and the deactivation goes on after it.
TEST_F(EntityTest, DeactivatingASpawnedRootThatIsNoAvatarWarnsAndStillDeactivates) {
    gcEntity* entity = MakeEntity(MakeTemplate());
    entity->MarkSpawned(0, false);
    entity->Activate(true);
    ASSERT_TRUE(entity->IsActive());
    cLogCapture log;
    entity->Activate(false);
    EXPECT_EQ(log.Count("Attempting to deactivate non-attached/non-player, spawned entity [Ent]."), 1);
    EXPECT_FALSE(entity->IsActive());
    // An avatar is deactivated quietly.
    entity->Activate(true);
    // Index 0 is a valid player, so it is enough to make the entity an avatar.
    entity->SetPlayerIndex(0);
    // The warning from the first deactivation is still in the capture and would spoil the count of
    // zero.
    log.Clear();
    entity->Activate(false);
    EXPECT_EQ(log.Count("Attempting to deactivate"), 0);
}

TEST_F(EntityTest, TheActivationPastTheListsEndIsReportedAndLeavesTheListAlone) {
    gcEntityTemplate* entityTemplate = MakeTemplate();
    // Fills the list to its last slot. All these entities share one template, since only their
    // number matters.
    for (int i = 0; i < gcEntity::MAX_ACTIVE; ++i) MakeEntity(entityTemplate, "Many", false)->Activate(true);
    ASSERT_EQ(gcEntity::GetActiveCount(), gcEntity::MAX_ACTIVE);
    EXPECT_TRUE(gcEntityTemplate::IsActiveListFull());
    gcEntity* last = MakeEntity(entityTemplate, "Last", false);
    cLogCapture log;
    last->Activate(true);
    EXPECT_EQ(log.Count("Active list full, unable to activate entity [Last]"), 1);
    // Being active and being listed are separate states: the entity past the end becomes active
    // but gets no slot, so code that walks the active list will not meet it.
    EXPECT_TRUE(last->IsActive());
    EXPECT_FALSE(last->IsInActiveList());
    EXPECT_EQ(gcEntity::GetActiveCount(), gcEntity::MAX_ACTIVE);
    // The last slot still holds the last entity that fitted. The fixture keeps its entities in
    // order of creation, so the same index finds it in m_entities.
    EXPECT_EQ(gcEntity::GetActive(gcEntity::MAX_ACTIVE - 1), m_entities[gcEntity::MAX_ACTIVE - 1]);
}

TEST_F(EntityTest, CompactionRemovesEveryInactiveEntryAndHidesTheirModels) {
    gcEntityTemplate* entityTemplate = MakeTemplate();
    gcEntity* entities[4];
    for (gcEntity*& entity : entities) {
        entity = MakeEntity(entityTemplate);
        entity->Activate(true);
        // The flags are set by hand so that finding them cleared later is the work of compaction
        // and not merely their starting state.
        entity->GetModel().SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
    }
    entities[0]->Activate(false);
    entities[2]->Activate(false);
    gcEntity::CompactActiveList();
    // Removal fills the hole with the last entry, so order is not kept. From [0, 1, 2, 3], taking
    // out 0 gives [3, 1, 2], and taking out 2 then gives [3, 1].
    ASSERT_EQ(gcEntity::GetActiveCount(), 2);
    EXPECT_EQ(gcEntity::GetActive(0), entities[3]);
    EXPECT_EQ(gcEntity::GetActive(1), entities[1]);
    for (int i : {0, 2}) {
        EXPECT_FALSE(entities[i]->IsInActiveList());
        EXPECT_EQ(entities[i]->GetModel().GetGeomFlags() & (eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE), 0u);
    }
    // The entry that stays keeps its visible flag, so hiding touches only what is removed.
    EXPECT_NE(entities[1]->GetModel().GetGeomFlags() & eGeom::GF_VISIBLE, 0u);
}

// Leaving the active list silences the entity: each channel that plays is stopped and leaves the
// world's sounds.
TEST_F(EntityTest, RemovalStopsEverySoundChannelThatPlays) {
    // The audio world and the scene are locals of this test, while the entity comes from the
    // fixture; the channels therefore have to let go of the scene before the test ends.
    cAudioTestWorld audio;
    eWorld scene;
    eSoundDataMap* hum = audio.Voiced("Hum", 1200, true);
    gcEntityTemplate* entityTemplate = MakeTemplate();
    for (int i = 0; i < 2; ++i) {
        auto* config = New<gcEntitySoundConfig>(entityTemplate);
        config->m_hSound = cHandleT<eSoundData>(hum);
        entityTemplate->m_SoundConfigs.Add(config);
    }
    gcEntity* entity = MakeEntity(entityTemplate);
    entity->Activate(true);
    for (int i = 0; i < 2; ++i) {
        entity->GetSoundChannel(i)->SetWorld(&scene);
        // Setting the flag only asks for the sound. Playing starts with the audio update below,
        // which is why IsPlaying is checked after that and not here.
        ASSERT_TRUE(entity->GetSoundChannel(i)->SetSoundFlags(eSound::SF_ACTIVE, 0));
    }
    eAudio::Update(cTime(10), 0, nullptr, &scene);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(entity->GetSoundChannel(i)->IsPlaying());

    entity->Activate(false);
    // Stopping is tied to leaving the list, so the channels are checked only after the compaction
    // that follows the deactivation.
    gcEntity::CompactActiveList();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        eSound* channel = entity->GetSoundChannel(i);
        EXPECT_FALSE(channel->GetSoundFlags() & eSound::SF_ACTIVE);
        EXPECT_FALSE(channel->IsPlaying());
        // -1 means that no mixing channel is held any more, so the voice is given back and not
        // just muted.
        EXPECT_EQ(channel->GetChannel(), -1);
        // Clears the pointer to the local scene, which goes away with the test body.
        channel->SetWorld(nullptr);
    }
    EXPECT_EQ(scene.GetSoundCount(), 0);
}

// The wish to be active and being active are two flags. The child's wish is remembered while the
// parent is inactive and is granted when the parent is activated.
TEST_F(EntityTest, AnAttachedEntityIsActiveOnlyWithItsParent) {
    gcEntityTemplate* entityTemplate = MakeTemplate();
    gcEntity* parent = MakeEntity(entityTemplate, "Parent");
    gcEntity* child = MakeEntity(entityTemplate, "Child");
    child->Attach(parent, -1, false);
    child->Activate(true);
    // Both flags are masked together, so the test fails if the child became active early as well
    // as if its wish was lost.
    EXPECT_EQ(child->GetEntityFlags() & (gcEntity::EF_ACTIVE | gcEntity::EF_WANT_ACTIVE),
              gcEntity::EF_WANT_ACTIVE);
    parent->Activate(true);
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(child->GetModel().GetParent(), &parent->GetModel());
    // The child is never asked to deactivate; it goes down because its parent does.
    parent->Activate(false);
    EXPECT_FALSE(child->IsActive());
}

// -- Destroying, fades and revival ----------------------------------------------------------------------

TEST_F(EntityTest, AFadeOutRunsItsClockDownAndThenDeactivates) {
    gcEntity* entity = MakeEntity(MakeTemplate());
    entity->Activate(true);
    // A destroy with a time marks the entity destroyed at once but keeps it active until the fade
    // has run out.
    entity->Destroy(cTime::FromSeconds(2.0f));
    EXPECT_TRUE(entity->IsDestroyed());
    EXPECT_TRUE(entity->IsActive());
    EXPECT_FLOAT_EQ(entity->GetFadeFactor(), 1.0f);
    // A second has 600 ticks, so the two-second fade is 1200 ticks long and 600 of them bring the
    // factor to 0.5.
    entity->UpdateFade(cTime(600));
    EXPECT_FLOAT_EQ(entity->GetFadeFactor(), 0.5f);
    // A second destroy keeps the factor and rescales the clock to its time.
    entity->Destroy(cTime::FromSeconds(1.0f));
    EXPECT_FLOAT_EQ(entity->GetFadeFactor(), 0.5f);
    // One second is 600 ticks, and at factor 0.5 the rescaled clock has 300 left. 299 ticks
    // therefore leave one, and the next update ends the fade.
    entity->UpdateFade(cTime(299));
    EXPECT_TRUE(entity->IsActive());
    entity->UpdateFade(cTime(1));
    EXPECT_FLOAT_EQ(entity->GetFadeFactor(), 1.0f);  // no fade runs
    EXPECT_FALSE(entity->IsActive());
}

TEST_F(EntityTest, AFadeToTheEndIsOverAt1200Ticks) {
    gcEntity* entity = MakeEntity(MakeTemplate());
    entity->Activate(true);
    entity->Destroy(cTime(1200));
    // Leaves a single tick on the clock, which pins the end to exactly 1200 and catches an end
    // that comes one tick early.
    entity->UpdateFade(cTime(1199));
    EXPECT_TRUE(entity->IsActive());
    entity->UpdateFade(cTime(1));
    EXPECT_FALSE(entity->IsActive());
    // Destroyed and with no fade left to run, a further destroy does nothing.
    const uint32_t flags = entity->GetEntityFlags();
    // A fade of zero length starts nothing, so the destroy after it still finds a destroyed entity
    // without a running fade.
    entity->StartFadeOut(cTime(), false);
    entity->Destroy(cTime(600));
    EXPECT_EQ(entity->GetEntityFlags(), flags);
}

TEST_F(EntityTest, ALongFadeReplacedKeepsItsFactorWithoutOverflow) {
    gcEntity* entity = MakeEntity(MakeTemplate());
    entity->Activate(true);
    // At 600 ticks a second this is 60000 ticks. After 1000 of them 59000 remain, a factor of
    // 59/60.
    entity->StartFadeOut(cTime::FromSeconds(100.0f), false);
    entity->UpdateFade(cTime(1000));
    // The new length is 120000 ticks, so the clock becomes 59000 * 120000 / 60000 = 118000. The
    // product is 7080000000, more than 32 bits hold, so a rescale done in plain 32-bit integers
    // would lose the factor here.
    entity->StartFadeOut(cTime::FromSeconds(200.0f), false);
    EXPECT_NEAR(entity->GetFadeFactor(), 59.0f / 60.0f, 1e-6f);
    // A fade-in over a running fade-out keeps it too.
    entity->StartFadeIn(cTime::FromSeconds(150.0f), false);
    EXPECT_NEAR(entity->GetFadeFactor(), 59.0f / 60.0f, 1e-6f);
}

TEST_F(EntityTest, ReviveRebuildsAPlacedEntityAndRefusesASpawnedOne) {
    gcEntityTemplate* entityTemplate = MakeTemplate(3);
    entityTemplate->m_nDefaultController = 1;
    gcEntity* entity = MakeEntity(entityTemplate);
    // Moves the entity off the template's default controller 1, so that finding 1 after the
    // revival shows a rebuild and not leftover state.
    entity->SetPrimaryController(2, true);
    entity->Activate(true);
    entity->Destroy(cTime());
    ASSERT_TRUE(entity->IsDestroyed());
    entity->Revive(true);
    EXPECT_FALSE(entity->IsDestroyed());
    EXPECT_TRUE(entity->IsActive());
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 1);
    // The first update is due again, as it is after a fresh Initialize.
    EXPECT_TRUE(entity->IsFirstUpdatePending());

    gcEntity* spawned = MakeEntity(entityTemplate, "Spawned");
    // This entity is never destroyed: the spawned mark alone is enough for the refusal, and the
    // flags must come out as they went in.
    spawned->MarkSpawned(0, false);
    spawned->Activate(true);
    const uint32_t flags = spawned->GetEntityFlags();
    cLogCapture log;
    spawned->Revive(true);
    EXPECT_EQ(log.Count("Unable to revive dynamic entity: [Spawned]"), 1);
    EXPECT_EQ(spawned->GetEntityFlags(), flags);
}

// Works in two steps: Destroy marks the whole hierarchy, and the links between parent and child
// are cut when compaction takes them from the active list.
TEST_F(EntityTest, DestroyCarriesDownTheChildrenAndCompactionDetachesThem) {
    gcEntityTemplate* entityTemplate = MakeTemplate();
    gcEntity* parent = MakeEntity(entityTemplate, "Parent");
    gcEntity* child = MakeEntity(entityTemplate, "Child");
    child->Attach(parent, -1, false);
    parent->Activate(true);
    child->Activate(true);
    // Only the parent is destroyed by name; the child is reached through the attachment.
    parent->Destroy(cTime());
    EXPECT_TRUE(child->IsDestroyed());
    gcEntity::CompactActiveList();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(parent->GetFirstChild(), nullptr);
    EXPECT_EQ(gcEntity::GetActiveCount(), 0);
}

TEST_F(EntityTest, DestroyPoolEntitiesTakesTheEntitiesWhoseTemplateLiesInThePool) {
    // A pool of its own for the template alone. The entity using it still comes from the fixture,
    // so it can be picked only by where its template lies.
    cStaticMemPool other("Other", cHostBudget(0x10000), 0);
    auto* foreign = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&other, nullptr));
    foreign->SetGUID(cGUID(0xE7719, 1));
    ASSERT_TRUE(cManager::Add(foreign));
    gcEntity* inPool = MakeEntity(foreign, "In");
    gcEntity* outside = MakeEntity(MakeTemplate(), "Out");
    inPool->Activate(true);
    outside->Activate(true);
    gcEntity::DestroyPoolEntities(&other);
    // The destroy is complete on return: the entity is marked and already out of the active list,
    // with no separate compaction by the caller.
    EXPECT_TRUE(inPool->IsDestroyed());
    EXPECT_FALSE(inPool->IsInActiveList());
    EXPECT_FALSE(outside->IsDestroyed());
    EXPECT_EQ(gcEntity::GetActiveCount(), 1);
    // The entity outlives the template here, so it must drop its reference before the template is
    // deleted. The template in turn has to go before its pool, which is a local.
    inPool->SetTemplate(nullptr);
    delete foreign;
}

TEST_F(EntityTest, ADeletedEntityStillListedLeavesTheListAndItsLinks) {
    gcEntityTemplate* entityTemplate = MakeTemplate();
    gcEntity* parent = MakeEntity(entityTemplate, "Parent");
    // Built step by step instead of through MakeEntity, because the test deletes it itself and the
    // fixture must not keep it among its entities.
    auto* doomed = New<gcEntity>();
    doomed->SetTemplate(entityTemplate);
    doomed->Initialize(&m_pool, false);
    doomed->AddToWorld(nullptr);
    doomed->Attach(parent, -1, false);
    // The parent goes first, since an attached entity becomes active only with its parent; both
    // then count in the list.
    parent->Activate(true);
    doomed->Activate(true);
    ASSERT_EQ(gcEntity::GetActiveCount(), 2);
    {
        cLogCapture log;
        // Deleting a listed and attached entity breaks two of the destructor's conditions. Each is
        // asserted, and the destructor still goes on to undo the links, as the checks below show.
        delete doomed;
        EXPECT_TRUE(log.Asserted("!( m_nFlags & EF_IN_ACTIVELIST )"));
        EXPECT_TRUE(log.Asserted("m_pParent == NULL && m_pFirstChild == NULL"));
    }
    EXPECT_EQ(gcEntity::GetActiveCount(), 1);
    EXPECT_EQ(parent->GetFirstChild(), nullptr);
    // With the parent first in the world and nothing after it, the deleted entity is gone from the
    // world list too.
    EXPECT_EQ(gcEntity::GetFirstInWorld(), parent);
    EXPECT_EQ(parent->GetNextInWorld(), nullptr);
}

// -- The primary controller -------------------------------------------------------------------------------

TEST_F(EntityTest, ThePrimaryControllerChangesWithItsHooksInOrder) {
    gcEntityTemplate* entityTemplate = MakeTemplate(3);
    gcEntity* entity = MakeEntity(entityTemplate);
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 0);
    // The record of calls is static and shared by all test controllers, so whatever the set-up
    // recorded has to be cleared first.
    tEntityController::Calls().clear();
    // A change that OnBecomePrimary asks for is committed in the same call.
    Controller(entity, 1)->m_nRequest = 2;
    // Without force the change is only noted. The commit then switches 0 to 1, whose hook asks for
    // 2, and goes on to switch 1 to 2 before it returns.
    entity->SetPrimaryController(1, false);
    entity->CommitControllerChange();
    const std::vector<std::string> calls = {"nolonger 0", "become 1", "nolonger 1", "become 2"};
    EXPECT_EQ(tEntityController::Calls(), calls);
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 2);
    EXPECT_EQ(entity->GetPrimaryController(), entity->GetController(2));
    // The previous controller comes back once.
    Controller(entity, 1)->m_nRequest = -2;
    // The controller before 2 was 1. Its request is set to -2 beforehand so that its hook does not
    // ask for 2 again when it becomes primary.
    entity->RestorePreviousController(false);
    entity->CommitControllerChange();
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 1);
    // The previous controller was used up by the first restore, so this call leaves nothing
    // pending, which reads as -1.
    entity->RestorePreviousController(false);
    EXPECT_EQ(entity->GetPendingControllerIndex(), -1);
}

TEST_F(EntityTest, ABadControllerIndexStaysPendingUntilAGoodOne) {
    gcEntityTemplate* entityTemplate = MakeTemplate(2);
    entityTemplate->m_ControllerTemplates.SetAt(1, nullptr);
    gcEntity* entity = MakeEntity(entityTemplate);
    // Three ways to name no controller: a slot whose template is null, an index past the end and a
    // negative one. Each is reported at the commit and stays pending while controller 0 remains
    // primary.
    for (int8_t index : {int8_t(1), int8_t(5), int8_t(-1)}) {
        SCOPED_TRACE(index);
        cLogCapture log;
        entity->SetPrimaryController(index, false);
        entity->CommitControllerChange();
        EXPECT_EQ(
            log.Count("Entity [Ent] does not have a primary controller: [" + std::to_string(index) + "]"), 1);
        EXPECT_EQ(entity->GetPendingControllerIndex(), index);
        EXPECT_EQ(entity->GetPrimaryControllerIndex(), 0);
    }
    // Asking for the controller that is already primary cancels the pending change at once,
    // without a commit. The flag is checked as well, because the index -1 was itself a pending
    // value in the loop above.
    entity->SetPrimaryController(0, false);
    EXPECT_EQ(entity->GetPendingControllerIndex(), -1);
    EXPECT_FALSE(entity->GetEntityFlags() & gcEntity::EF_CONTROLLER_PENDING);
}

TEST_F(EntityTest, AForcedChangeWaitsWhileTheEntityPassRuns) {
    gcEntity* entity = MakeEntity(MakeTemplate(2));
    cLogCapture log;
    // Outside the entity pass a forced change takes effect inside the call, without a commit.
    entity->SetPrimaryController(1, true);
    EXPECT_EQ(log.Count("Forcing primary controller change: [Ent]"), 1);
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 1);
    // The pass flag is static and holds for all entities, so it is set back right after the one
    // call that needs it.
    gcEntity::SetInEntityPass(true);
    entity->SetPrimaryController(0, true);
    gcEntity::SetInEntityPass(false);
    EXPECT_EQ(
        log.Count("Unable to force primary controller change on entity [Ent] while in state handlers or "
                  "during entity updates."),
        1);
    // The refused force is not lost: it stays pending like an unforced change, and the commit
    // below carries it out.
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 1);
    entity->CommitControllerChange();
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 0);
}

// Controller 0 asks for 1 and 1 asks for 0, so following every request would never end. The commit
// gives up after a bounded number of switches, reports it once and leaves the last request
// pending.
TEST_F(EntityTest, HooksThatAskForEachOtherAreBounded) {
    gcEntity* entity = MakeEntity(MakeTemplate(2));
    Controller(entity, 0)->m_nRequest = 1;
    Controller(entity, 1)->m_nRequest = 0;
    cLogCapture log;
    entity->SetPrimaryController(1, false);
    entity->CommitControllerChange();
    EXPECT_EQ(log.Count("keeps changing its primary controller"), 1);
    EXPECT_TRUE(entity->GetEntityFlags() & gcEntity::EF_CONTROLLER_PENDING);
}

TEST_F(EntityTest, ActivationCallsThePrimaryControllersHooks) {
    gcEntityTemplate* entityTemplate = MakeTemplate(2);
    entityTemplate->m_nDefaultController = 1;
    gcEntity* entity = MakeEntity(entityTemplate);
    EXPECT_EQ(entity->GetInitialController(), entity->GetController(1));
    // Changing the initial index alters what GetInitialController answers but not the primary
    // controller, which was chosen when the entity was made. That is why the hooks below are
    // called on 1 and not on 0.
    entity->SetInitialControllerIndex(0);
    EXPECT_EQ(entity->GetInitialController(), entity->GetController(0));
    tEntityController::Calls().clear();
    entity->Activate(true);
    entity->Activate(false);
    const std::vector<std::string> calls = {"activate 1", "deactivate 1"};
    EXPECT_EQ(tEntityController::Calls(), calls);
}

// -- Pool resets ---------------------------------------------------------------------------------------

TEST_F(EntityTest, APoolHoldingThePathEndEventDropsIt) {
    gcEntity* entity = MakeEntity(MakeTemplate(1));
    // The event gets a pool apart from the entity's, so that a reset of either one can be told
    // from the other.
    cStaticMemPool events("Events", cHostBudget(0x4000), 0);
    auto* event = static_cast<gcEvent*>(cNewObject<gcEvent>(&events, nullptr));
    entity->GetMotion()->m_pPathEndEvent = event;
    cLogCapture log;
    // Resetting a pool that does not hold the event leaves the pointer alone. The capture spans
    // both resets, so the single report counted below belongs to the second.
    entity->OnPoolReset(&m_pool, 0);
    EXPECT_EQ(entity->GetMotion()->m_pPathEndEvent, event);
    gcEntity::ResetPoolAll(&events, 0);
    EXPECT_EQ(log.Count("MemPool [Events] containing OnPathCompleted for entity [Ent] is being deleted."), 1);
    EXPECT_EQ(entity->GetMotion()->m_pPathEndEvent, nullptr);
    // Deleted only after the motion record has dropped its pointer, and before its pool goes out
    // of scope.
    delete event;
}

// -- Control ----------------------------------------------------------------------------------------------

TEST_F(EntityTest, LocalControlFollowsTheGameAndTheOwner) {
    gcEntityTemplate* entityTemplate = MakeTemplate();
    gcEntity* entity = MakeEntity(entityTemplate);
    // The local index is 1 in every row. Outside a network game, and in modes 1 and 2, the owner
    // does not matter. Otherwise shared control requires owner 0, and without sharing the owner
    // must equal the local index.
    const struct {
        const char* what;
        uint32_t mode;
        int8_t owner;
        bool netGame;
        bool shared;
        int local;
        bool controlled;
    } cases[] = {
        {"no network game", 0, 2, false, false, 1, true},
        {"local only", 2, 2, true, false, 1, true},
        {"simulated", 1, 2, true, false, 1, true},
        {"shared control, server-owned", 0, 0, true, true, 1, true},
        {"shared control, client-owned", 0, 2, true, true, 1, false},
        {"owned here", 0, 1, true, false, 1, true},
        {"owned elsewhere", 0, 0, true, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        entityTemplate->m_nNetworkMode = c.mode;
        // The mode is read from the template by Initialize, so changing the template alone would
        // leave the entity with the bits of the row before.
        entity->Initialize(&m_pool, false);
        entity->AssignControl(c.owner, nwConnectionHandle());
        EXPECT_EQ(entity->IsLocallyControlled(c.netGame, c.shared, c.local), c.controlled);
    }
    // The entity still has mode 0 and owner 0 from the last row, which gave false in a network
    // game. The call without arguments answers true, as the row without a network game does.
    EXPECT_TRUE(entity->IsLocallyControlled());
}

TEST_F(EntityTest, AssigningControlWalksTheChildrenAndRefusesStrangeOwners) {
    gcEntityTemplate* entityTemplate = MakeTemplate();
    gcEntity* parent = MakeEntity(entityTemplate, "Parent");
    gcEntity* child = MakeEntity(entityTemplate, "Child");
    gcEntity* grandchild = MakeEntity(entityTemplate, "Grandchild");
    child->Attach(parent, -1, false);
    grandchild->Attach(child, -1, false);
    // Only the top is assigned; the grandchild gets owner 3 by way of the child.
    parent->AssignControl(3, nwConnectionHandle());
    EXPECT_EQ(grandchild->GetControlOwner(), 3);
    cLogCapture log;
    parent->AssignControl(9, nwConnectionHandle());
    EXPECT_EQ(parent->GetControlOwner(), 3);
    // One report for a hierarchy of three: the owner is turned down at the parent, before the walk
    // reaches the children.
    EXPECT_EQ(log.Count("refuses control owner [9]"), 1);
}

// -- Relationships and categories
// ----------------------------------------------------------------------------

TEST_F(EntityTest, RelationshipsFallBackOnTheTemplatesDefaults) {
    gcEnumeration* names = MakeEnumeration(3, "Links");
    gcEntityTemplate* entityTemplate = MakeTemplate();
    entityTemplate->m_Relationships.Add(cHandleT<gcEnumeration>(names));
    entityTemplate->m_nTemplateFlags = gcEntityTemplate::ETF_KEEP_DEFAULTS;
    // The relationship and the flag must be in place before this call, since the default written
    // to [0][1] below needs its row and entry to exist.
    entityTemplate->Initialize(&m_pool, false);
    gcEntity* fallback = MakeEntity(entityTemplate, "Fallback");
    entityTemplate->m_RelationshipDefaults[0][1] = fallback->GetHandle();
    gcEntity* entity = MakeEntity(entityTemplate);
    gcEntity* own = MakeEntity(entityTemplate, "Own");
    // Nothing was set on this entity for entry 1, so the answer comes from the template's default.
    EXPECT_EQ(entity->GetRelationshipObject(0, 1), fallback);
    EXPECT_EQ(entity->GetRelationshipObject(-1, 1), nullptr);
    // Set through the enumeration entry, which finds the slot by itself: entry 2 of the first
    // relationship.
    ASSERT_TRUE(entity->SetRelationshipObject(names->GetEntry(2), own));
    EXPECT_EQ(entity->GetNodeObject(names->GetEntry(2)), own);
    cObject* objects[4] = {};
    // There is room for four, but the enumeration has three entries, so three are written. An
    // entry with neither an own object nor a default is written as null, which keeps each object
    // at the index of its entry.
    EXPECT_EQ(entity->GetRelationshipObjects(names, 4, objects), 3);
    EXPECT_EQ(objects[0], nullptr);
    EXPECT_EQ(objects[1], fallback);
    EXPECT_EQ(objects[2], own);
    // The related objects are rebuilt by Initialize: only the entity's own.
    entity->Initialize(&m_pool, false);
    // The default that filled entry 1 is not counted: a fallback answers queries but does not make
    // the object a related one.
    ASSERT_EQ(entity->GetNumRelatedObjects(), 1);
    EXPECT_EQ(entity->GetRelatedObject(0), own);
    // An entry of another enumeration is reported.
    cLogCapture log;
    EXPECT_EQ(entity->GetNodeObject(MakeEnumeration(1, "Other")->GetEntry(0)), nullptr);
    EXPECT_EQ(log.Count("Relationship [Other.E0] not found on Entity [Ent/Tmpl]"), 1);
}

TEST_F(EntityTest, SearchCategoriesAnswerAnyAndAll) {
    gcEnumeration* kinds = MakeEnumeration(3, "Kinds");
    gcEntityTemplate* entityTemplate = MakeTemplate();
    entityTemplate->m_SearchCategories.Add(kinds->GetEntry(0));
    entityTemplate->m_SearchCategories.Add(kinds->GetEntry(0));
    gcEntity* entity = MakeEntity(entityTemplate);
    gcEntity* orphan = MakeEntity(nullptr, "Orphan");
    const gcEntity::EntryRef both[] = {kinds->GetEntry(0), kinds->GetEntry(1)};
    EXPECT_TRUE(entity->HasAllSearchCategories(2, both));
    EXPECT_TRUE(entity->HasAnySearchCategory(2, both));
    EXPECT_FALSE(entity->HasAnySearchCategory(1, &both[1]));
    // An empty query is answered with false by both calls, also by the one that asks for all,
    // where an empty list might be expected to hold.
    EXPECT_FALSE(entity->HasAllSearchCategories(0, both));
    EXPECT_FALSE(entity->HasAnySearchCategory(0, both));
    // Categories belong to the template, so an entity without one has none and the queries answer
    // false.
    EXPECT_FALSE(orphan->HasAllSearchCategories(1, both));
    EXPECT_FALSE(orphan->HasAnySearchCategory(1, both));
    EXPECT_TRUE(entity->HasTemplateCategory(kinds->GetEntry(0)));
    // An empty entry reference matches nothing, even on an entity that has categories.
    EXPECT_FALSE(entity->HasTemplateCategory(gcEntity::EntryRef()));
    EXPECT_FALSE(orphan->HasTemplateCategory(kinds->GetEntry(0)));
}

}  // namespace

namespace {

TEST_F(EntityTest, AnInitialIndexThatNamesNoSlotCountsAsNone) {
    gcEntityTemplate* entityTemplate = MakeTemplate(2);
    entityTemplate->m_nDefaultController = 1;
    gcEntity* entity = MakeEntity(entityTemplate, "Ent", false);
    // The template has two slots, so 9 names none. It is set before AddToWorld so that the choice
    // of the primary controller meets the bad index and falls back on the default, 1.
    entity->SetInitialControllerIndex(9);
    entity->AddToWorld(nullptr);
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 1);
    // Now neither the entity's index 9 nor the default 7 names a slot, and no initial controller
    // is left to find.
    entityTemplate->m_nDefaultController = 7;
    EXPECT_EQ(entity->GetInitialController(), nullptr);
    cLogCapture log;
    // Reviving with no initial controller to be had must pass quietly, without the report that a
    // bad SetPrimaryController request gives.
    entity->Revive(false);
    EXPECT_EQ(log.Count("does not have a primary controller"), 0);
}

}  // namespace

namespace {

// A factory whose one group holds entities, as a region's does.
class tEntityFactory : public cFactory {
public:
    // The type is registered on the first call only; the function's static keeps it for later
    // calls.
    static cType* Type() {
        static cType* s_pType = cType::Register("tEntityFactory", "Entity Factory", TESTTYPE_ENTITYFACTORY,
                                                cFactory::Type(), nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    explicit tEntityFactory(cBase* owner = nullptr) : cFactory(owner) {}
    // The groups are deleted here and not left to the base, because once this destructor has
    // finished, virtual calls such as GetGroups no longer reach this class.
    ~tEntityFactory() override { DeleteGroups(); }
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    // Hands out the address of the single member as an array of one. The count is 1 even while the
    // group is still null, so callers have to expect an empty slot.
    cGroup** GetGroups(int& count) const override {
        count = 1;
        return const_cast<cGroup**>(&m_pGroup);
    }

    cGroup* m_pGroup = nullptr;
};

TEST_F(EntityTest, DestroyPoolEntitiesTakesTheEntitiesOfThePoolsGroup) {
    cStaticMemPool region("Region", cHostBudget(0x40000), 0);
    auto* factory = static_cast<tEntityFactory*>(cNewObject<tEntityFactory>(&region, nullptr));
    // The pool has to know its factory, since the group that holds the entities is reached from
    // the pool through it.
    region.SetFactory(factory);
    factory->m_pGroup = static_cast<cGroup*>(cNewObject<gcEntityGroup>(&region, factory));
    // The template lies in the fixture's pool and not in the region, so the member can be found
    // only through the group. This is the reverse of the test that picks entities by their
    // template's pool.
    gcEntityTemplate* entityTemplate = MakeTemplate();
    auto* member = static_cast<gcEntity*>(
        factory->m_pGroup->CreateObject(gcEntity::Type(), cGUID(0xE771A, 1), &region, false, false));
    ASSERT_NE(member, nullptr);
    member->SetTemplate(entityTemplate);
    member->Initialize(&region, false);
    member->AddToWorld(nullptr);
    member->Activate(true);
    // Shares the member's template but lies outside the region's group, so it has to survive.
    gcEntity* other = MakeEntity(entityTemplate, "Other");
    other->Activate(true);
    gcEntity::DestroyPoolEntities(&region);
    EXPECT_TRUE(member->IsDestroyed());
    EXPECT_FALSE(member->IsInActiveList());
    EXPECT_FALSE(other->IsDestroyed());
    // The pool must not keep pointing at the factory once that is deleted.
    region.SetFactory(nullptr);
    // Takes the group down with it, so the member must not be touched from here on. The world list
    // then starts with the other entity, which shows that the member has left it.
    delete factory;
    EXPECT_EQ(gcEntity::GetFirstInWorld(), other);
}

}  // namespace

// Leaving the active list as compaction leaves it, without deleting: the list shrinks, the model
// hides, and a second call changes nothing.
TEST_F(EntityTest, LeavingTheActiveListKeepsTheEntity) {
    gcEntity* entity = MakeEntity(MakeTemplate(), "Leaver");
    entity->Activate(true);
    ASSERT_TRUE(entity->IsInActiveList());
    const int count = gcEntity::GetActiveCount();
    entity->LeaveActiveList();
    EXPECT_FALSE(entity->IsInActiveList());
    EXPECT_EQ(gcEntity::GetActiveCount(), count - 1);
    EXPECT_EQ(entity->GetModel().GetGeomFlags() & eGeom::GF_VISIBLE, 0u);
    // The count must not drop a second time for an entity that is no longer listed.
    entity->LeaveActiveList();
    EXPECT_EQ(gcEntity::GetActiveCount(), count - 1);
    // The world list is separate from the active list, and leaving one does not take the entity
    // out of the other.
    EXPECT_TRUE(entity->IsInWorldList());
    entity->Activate(false);
}
