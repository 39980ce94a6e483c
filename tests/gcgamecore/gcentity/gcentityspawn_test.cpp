// Spawning: entities made from a template at run time in the game's "Dynamic Instances" pool, one
// block each, and deleted with their block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ccore/crandom.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"

namespace {

// Checks what a template's Spawn gives a new entity, when it refuses, and how the memory comes
// back. The tests share one template with three controllers, registered by SetUp, and spawn
// through the fixture's shorthand. A refusal shows as a null result and one log line; the memory
// tests also compare the dynamic pool's used size before and after. Destroy alone does not free an
// entity: CompactActiveList has to follow, so TearDown runs both before it deletes the template.
class EntitySpawnTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gcConfig::Get()->m_nDynamicInstancesSize = 0x80000;
        Game();
        // The call record is reached through a static function, so entries from an earlier test
        // could still be in it.
        tEntityController::Calls().clear();
        ASSERT_EQ(gcEntity::GetActiveCount(), 0);
        m_pTemplate = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_gamePool, nullptr));
        m_pTemplate->SetName("Tmpl");
        m_pTemplate->SetGUID(cGUID(0x5BA, 1));
        ASSERT_TRUE(cManager::Add(m_pTemplate));
        m_pTemplate->m_nSpawnBlockSize = 0x2000;
        for (int i = 0; i < 3; ++i)
            m_pTemplate->m_ControllerTemplates.Add(static_cast<tEntityControllerTemplate*>(
                cNewObject<tEntityControllerTemplate>(&m_gamePool, m_pTemplate)));
    }
    void TearDown() override {
        // Destroyed spawned entities are deleted with their blocks at compaction.
        for (gcEntity* entity = gcEntity::GetFirstInWorld(); entity;) {
            // The next entity is fetched first, so the walk does not depend on the links of one
            // just destroyed.
            gcEntity* next = entity->GetNextInWorld();
            if (entity->IsDynamic()) entity->Destroy(cTime());
            entity = next;
        }
        gcEntity::CompactActiveList();
        // Only dynamic entities are destroyed above, so a test that places others must remove them
        // itself.
        EXPECT_EQ(gcEntity::GetFirstInWorld(), nullptr);
        delete m_pTemplate;
        GameTest::TearDown();
    }
    // The defaults leave each choice to the spawn: an invalid GUID has one drawn, initial -1 takes
    // the template's default controller, and owner -1 means this machine.
    gcEntity* Spawn(const cGUID& guid = cGUID(), int initial = -1, int owner = -1) {
        return m_pTemplate->Spawn(guid, initial, owner);
    }
    cMemPool* Dynamic() { return Game().GetCinematicPool(); }

    gcEntityTemplate* m_pTemplate = nullptr;
};

TEST_F(EntitySpawnTest, ASpawnedEntityIsDynamicNetworkedInTheWorldAndNotActive) {
    cLogCapture log;
    gcEntity* entity = Spawn(cGUID(0xAB, 0xCD), -1, 2);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(log.Count("outgrew"), 0);
    EXPECT_EQ(entity->GetGUID(), cGUID(0xAB, 0xCD));
    EXPECT_TRUE(entity->IsDynamic());
    EXPECT_TRUE(entity->GetEntityFlags() & gcEntity::EF_SNAP_ON_FIRST_STATE);
    EXPECT_FALSE(entity->GetEntityFlags() & gcEntity::EF_CINEMATIC_SPAWN);
    EXPECT_TRUE(entity->cObject::IsNetworked());
    EXPECT_TRUE(entity->IsInWorldList());
    EXPECT_FALSE(entity->IsActive());
    EXPECT_EQ(entity->GetControlOwner(), 2);
    EXPECT_EQ(strncmp(entity->GetName(), "Tmpl", 4), 0);
    EXPECT_EQ(cMemPool::GetPool(entity), Dynamic());
    EXPECT_EQ(entity->GetTemplate().Get(), m_pTemplate);
    EXPECT_EQ(entity->GetLoadSize(), 0x2000u);
    // Control goes to this machine when no owner is given.
    EXPECT_EQ(Spawn(cGUID(0xAB, 0xCE))->GetControlOwner(), 0);
    // A GUID that is taken fails the registration: nothing is left.
    EXPECT_EQ(Spawn(cGUID(0xAB, 0xCD)), nullptr);
    // The message prints the GUID's two halves as eight hex digits each: 0xAB and 0xCD give
    // 000000AB000000CD.
    EXPECT_EQ(log.Count("Unable to spawn Entity: [Tmpl].  GUID [000000AB000000CD] is taken."), 1);
    // Two entities are in the world, 0xCD and then 0xCE; a third link would be the refused spawn
    // left behind.
    EXPECT_EQ(entity->GetNextInWorld()->GetNextInWorld(), nullptr);
}

TEST_F(EntitySpawnTest, AnInvalidGUIDIsDrawnInOrderFromTheGeneratorOfTheNetworkMode) {
    for (uint32_t mode : {gcEntityTemplate::NET_REPLICATED, gcEntityTemplate::NET_LOCAL_ONLY}) {
        SCOPED_TRACE(mode);
        m_pTemplate->m_nNetworkMode = mode;
        const bool local = mode == gcEntityTemplate::NET_LOCAL_ONLY;
        auto set = local ? &cRandSetState : &cGameRandSetState;
        auto draw = local ? &cRand : &cGameRand;
        set(0x1234 + mode, 7);
        // Two separate statements fix the order of the draws, which C++ leaves open for function
        // arguments. Seeding again then makes the spawn draw the same pair, first half first.
        const uint32_t first = draw();
        const uint32_t second = draw();
        set(0x1234 + mode, 7);
        gcEntity* entity = Spawn();
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetGUID(), cGUID(first, second));
    }
}

TEST_F(EntitySpawnTest, TheInitialIndexChoosesThePrimaryController) {
    m_pTemplate->m_nDefaultController = 1;
    EXPECT_EQ(Spawn(cGUID(1, 1), -1)->GetPrimaryControllerIndex(), 1);
    // The explicit index 2 wins over the template's default of 1 and is also kept as the initial
    // index.
    gcEntity* third = Spawn(cGUID(1, 2), 2);
    EXPECT_EQ(third->GetPrimaryControllerIndex(), 2);
    EXPECT_EQ(third->GetInitialControllerIndex(), 2);
}

// Entities spawned while a full-screen cinematic plays are the cinematic's: a windowed one does
// not count.
TEST_F(EntitySpawnTest, ASpawnDuringAFullScreenCinematicIsMarkedAsTheCinematics) {
    gcMap* map = Game().CreateMap(cGUID(0x5BA, 0x3A9), 0);
    ASSERT_EQ(gcMap::Get(), map);
    const struct {
        uint32_t flags;
        bool marked;
    } cases[] = {
        {0, false},
        {gcMap::MF_CINEMATIC_2000, false},
        {gcMap::MF_CINEMATIC_4000, false},
        {gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_4000, true},
    };
    uint32_t guid = 0;
    gcEntity* marked = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Both flags are cleared before each case; otherwise the third would still carry the
        // second's flag and count as full-screen.
        map->SetMapFlags(gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_4000, false);
        map->SetMapFlags(c.flags, true);
        ASSERT_EQ(gcStreamedCinematic::IsPlayingFullscreen(), c.marked);
        // Entities of earlier cases are still in the world, so each spawn needs a GUID of its own.
        gcEntity* entity = Spawn(cGUID(0xC5, ++guid));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ((entity->GetEntityFlags() & gcEntity::EF_CINEMATIC_SPAWN) != 0, c.marked);
        if (c.marked) marked = entity;
    }
    // The mark is the spawn's: the cinematic ending leaves it.
    map->SetMapFlags(gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_4000, false);
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->GetEntityFlags() & gcEntity::EF_CINEMATIC_SPAWN);
    gcMap::DeleteCurrent();
}

TEST_F(EntitySpawnTest, AFullActiveListOrNoBlockSpawnsNothing) {
    // The fillers live in a pool of their own and take nothing from the dynamic pool. That pool
    // ends with the test, so they must be deleted before then.
    cStaticMemPool many("Many", cHostBudget(0x800000), 0);
    std::vector<gcEntity*> placed;
    for (int i = 0; i < gcEntity::MAX_ACTIVE; ++i) {
        auto* entity = static_cast<gcEntity*>(cNewObject<gcEntity>(&many, nullptr));
        entity->SetTemplate(m_pTemplate);
        entity->Activate(true);
        placed.push_back(entity);
    }
    const uint32_t used = Dynamic()->GetAllocator()->GetUsedSize();
    cLogCapture log;
    // A spawned entity starts inactive, yet a full active list already refuses it.
    EXPECT_EQ(Spawn(), nullptr);
    EXPECT_EQ(log.Count("Unable to spawn Entity: [Tmpl].  Active list is full."), 1);
    EXPECT_EQ(Dynamic()->GetAllocator()->GetUsedSize(), used);
    // Compaction takes the destroyed fillers off the active list but does not delete them, unlike
    // spawned ones; deleting them first would leave dangling pointers there.
    for (gcEntity* entity : placed) entity->Destroy(cTime());
    gcEntity::CompactActiveList();
    for (gcEntity* entity : placed) delete entity;

    // With the active list free again, only the block can fail: 0x1000000 bytes is 32 times the
    // 0x80000 configured for the pool.
    m_pTemplate->m_nSpawnBlockSize = 0x1000000;
    EXPECT_EQ(Spawn(), nullptr);
    EXPECT_EQ(log.Count("Unable to spawn Entity: [Tmpl].  Out of memory."), 1);
    EXPECT_EQ(Dynamic()->GetAllocator()->GetUsedSize(), used);
}

TEST_F(EntitySpawnTest, ADestroyedSpawnedEntityGoesWithItsBlockAtCompaction) {
    const uint32_t used = Dynamic()->GetAllocator()->GetUsedSize();
    gcEntity* entity = Spawn();
    entity->Activate(true);
    cHandleT<gcEntity> handle(entity);
    // With a fade of 60 the entity outlives the first compaction. UpdateFade then uses up the
    // whole fade, and the second compaction deletes it.
    entity->Destroy(cTime(60));
    gcEntity::CompactActiveList();
    EXPECT_EQ(handle.Get(), entity);
    entity->UpdateFade(cTime(60));
    gcEntity::CompactActiveList();
    // The handle is asked, not the raw pointer, which dangles by now.
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(gcEntity::GetFirstInWorld(), nullptr);
    EXPECT_EQ(Dynamic()->GetAllocator()->GetUsedSize(), used);
}

TEST_F(EntitySpawnTest, ASpawnThatOutgrowsItsBlockIsReportedAndStillFreedWhole) {
    const uint32_t used = Dynamic()->GetAllocator()->GetUsedSize();
    // 64 bytes cannot hold the entity, yet the spawn succeeds and only logs the overrun.
    m_pTemplate->m_nSpawnBlockSize = 64;
    cLogCapture log;
    gcEntity* entity = Spawn();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(log.Count("Entity [Tmpl] outgrew its spawn block"), 1);
    entity->Destroy(cTime());
    gcEntity::CompactActiveList();
    EXPECT_EQ(Dynamic()->GetAllocator()->GetUsedSize(), used);
}

}  // namespace
