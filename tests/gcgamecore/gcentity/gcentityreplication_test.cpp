// The entity's network state in one process: save-game passes from one entity into another of the
// same template (variables, the core state, motion), what a reader refuses, and the clean-up of
// dynamic entities around cinematics.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "common/logcapture.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "nwnetwork/connectionfixture.h"

namespace {

struct tPassResult {
    int nWritten;
    int nRead;
    bool bFailed;
};

class EntityReplicationTest : public EntityTest {
protected:
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        EntityTest::TearDown();
    }
    // A template of that many test controllers with one variable set of that many entries (none
    // for 0).
    gcEntityTemplate* Template(int controllers, int variables) {
        gcEntityTemplate* entityTemplate = MakeTemplate(controllers);
        if (variables > 0) {
            auto* set = New<gcFloatSet>(entityTemplate);
            set->m_hNames = MakeEnumeration(variables);
            set->Initialize(&m_pool, false);
            for (int i = 0; i < variables; ++i) set->m_Values[i] = float(i);
            entityTemplate->m_VariableSets.Add(set);
        }
        return entityTemplate;
    }
    // A save-game pass of one entity read into another.
    static tPassResult Pass(gcEntity* from, gcEntity* to) {
        uint8_t buffer[1024] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        write.SetOutStream(&writer);
        from->Replicate(write);
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        gcReplication read(gcReplication::RVOP_MEMCARD_READ);
        read.SetInStream(&reader);
        to->Replicate(read);
        return {static_cast<int>(writer.GetOffset()), static_cast<int>(reader.GetOffset()),
                reader.IsUnderrun()};
    }
    // An entity whose handle streams resolve: its object is networked.
    gcEntity* Networked(gcEntityTemplate* entityTemplate, const char* name) {
        gcEntity* entity = MakeEntity(entityTemplate, name);
        entity->AddFlags(cObject::OF_NETWORKED);
        return entity;
    }
    // The names of the entities in the world, in ring order; the fixture forgets those gone.
    std::string Survivors() {
        std::string names;
        for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld())
            names += std::string(e->GetName()) + " ";
        Forget();
        return names;
    }
    void Forget() {
        std::vector<gcEntity*> kept;
        for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld()) kept.push_back(e);
        std::erase_if(m_entities,
                      [&](gcEntity* e) { return std::find(kept.begin(), kept.end(), e) == kept.end(); });
    }
    static float Variable(const gcEntity* entity, int i) { return (*entity->GetVariables(0))[i]; }
    static void SetVariable(gcEntity* entity, int i, float value) {
        const_cast<cArray<float>&>(*entity->GetVariables(0))[i] = value;
    }
};

// A value equal to the template's costs its false bit; one that differs its bit and 32 more.
TEST_F(EntityReplicationTest, VariablesCostOneBitPerDefaultEntry) {
    gcEntityTemplate* three = Template(1, 3);
    gcEntityTemplate* four = Template(1, 4);
    gcEntity* a3 = MakeEntity(three, "A");
    gcEntity* b3 = MakeEntity(three, "B");
    gcEntity* a4 = MakeEntity(four, "A");
    gcEntity* b4 = MakeEntity(four, "B");
    const tPassResult plain = Pass(a3, b3);
    EXPECT_EQ(plain.nRead, plain.nWritten);
    EXPECT_EQ(Pass(a4, b4).nWritten, plain.nWritten + 1);
    SetVariable(a3, 1, 9.5f);
    SetVariable(b3, 2, 7.0f);
    const tPassResult changed = Pass(a3, b3);
    EXPECT_EQ(changed.nWritten, plain.nWritten + 32);
    EXPECT_EQ(changed.nRead, changed.nWritten);
    EXPECT_EQ(Variable(b3, 1), 9.5f);
    // A false bit brings back the template's value.
    EXPECT_EQ(Variable(b3, 2), 2.0f);
}

// An entity whose sets no longer match its template's count writes and reads none of them.
TEST_F(EntityReplicationTest, SetsWhoseCountDiffersFromTheTemplateAreSkippedOnBothSides) {
    gcEntityTemplate* entityTemplate = Template(1, 3);
    gcEntity* a = MakeEntity(entityTemplate, "A");
    gcEntity* b = MakeEntity(entityTemplate, "B");
    const int whole = Pass(a, b).nWritten;
    auto* extra = New<gcFloatSet>(entityTemplate);
    extra->m_hNames = MakeEnumeration(2);
    extra->Initialize(&m_pool, false);
    entityTemplate->m_VariableSets.Add(extra);
    SetVariable(a, 0, 5.0f);
    const tPassResult skipped = Pass(a, b);
    EXPECT_EQ(skipped.nWritten, whole - 3);
    EXPECT_EQ(skipped.nRead, skipped.nWritten);
    EXPECT_EQ(Variable(b, 0), 0.0f);
}

// The core state arrives in order: the first-update flag, the committed primary index, the parent
// and its node, and the destruction with its fade.
TEST_F(EntityReplicationTest, TheCoreStateAppliesOnTheReader) {
    gcEntityTemplate* entityTemplate = Template(2, 0);
    gcEntity* parent = Networked(MakeTemplate(0), "Parent");
    gcEntity* a = MakeEntity(entityTemplate, "A");
    gcEntity* b = MakeEntity(entityTemplate, "B");
    {
        cLogCapture quiet;
        a->SetPrimaryController(1, true);
        a->Attach(parent, -1, false);
    }
    a->GetMotion()->m_fAttractionFactor = 0.5f;
    a->GetMotion()->m_fPathLead = 1.25f;
    ASSERT_EQ(a->GetPrimaryControllerIndex(), 1);
    ASSERT_EQ(a->GetParent(), parent);
    ASSERT_TRUE(b->IsFirstUpdatePending());
    a->TakeSnapOnFirstState();
    cLogCapture quiet;
    const tPassResult result = Pass(a, b);
    EXPECT_EQ(result.nRead, result.nWritten);
    EXPECT_FALSE(result.bFailed);
    EXPECT_EQ(b->IsFirstUpdatePending(), a->IsFirstUpdatePending());
    EXPECT_EQ(b->GetPrimaryControllerIndex(), 1);
    EXPECT_EQ(b->GetParent(), parent);
    EXPECT_EQ(b->GetMotion()->m_fAttractionFactor, 0.5f);
    EXPECT_EQ(b->GetMotion()->m_fPathLead, 1.25f);
    EXPECT_FALSE(b->IsDestroyed());

    // Detached and destroyed with a fade: the reader leaves the ring and is destroyed with it.
    a->Detach(true);
    a->Destroy(cTime(90));
    const tPassResult destroyed = Pass(a, b);
    EXPECT_EQ(destroyed.nRead, destroyed.nWritten);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(b->IsDestroyed());
}

// A stream naming the reader itself as its parent, or a primary controller it lacks, ends the
// entity's read: nothing of it applies and the stream is marked failed.
TEST_F(EntityReplicationTest, ARefusedParentOrControllerIndexEndsTheRead) {
    gcEntityTemplate* entityTemplate = Template(1, 0);
    gcEntity* parent = Networked(entityTemplate, "Parent");
    gcEntity* child = MakeEntity(entityTemplate, "Child");
    {
        cLogCapture quiet;
        child->Attach(parent, -1, false);
    }
    {
        cLogCapture log;
        const tPassResult cyclic = Pass(child, parent);
        EXPECT_TRUE(cyclic.bFailed);
        EXPECT_TRUE(log.Contains("The parent is the entity or attached to it."));
    }
    EXPECT_EQ(parent->GetParent(), nullptr);
    EXPECT_EQ(child->GetParent(), parent);

    gcEntity* three = MakeEntity(Template(3, 0), "Three");
    gcEntity* one = MakeEntity(Template(1, 0), "One");
    {
        cLogCapture quiet;
        three->SetPrimaryController(2, true);
    }
    const bool wasPending = one->IsFirstUpdatePending();
    three->TakeSnapOnFirstState();
    cLogCapture log;
    EXPECT_TRUE(Pass(three, one).bFailed);
    EXPECT_TRUE(log.Contains("controller index [2/-1]"));
    EXPECT_EQ(one->GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(one->IsFirstUpdatePending(), wasPending);
}

// A node the field cannot hold goes as none, reported; one the reader's parent lacks ends the read.
TEST_F(EntityReplicationTest, AttachmentNodesAreCheckedOnBothSides) {
    struct Case {
        int16_t node;
        bool failed;
        const char* message;
    };
    const Case cases[] = {
        {300, false, "replicates attachment node [300] as none"},
        {5, true, "received node [5] that its parent [Parent] lacks"},
    };
    gcEntityTemplate* entityTemplate = Template(1, 0);
    gcEntity* parent = Networked(entityTemplate, "Parent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        gcEntity* a = MakeEntity(entityTemplate, "A");
        gcEntity* b = MakeEntity(entityTemplate, "B");
        cLogCapture log;
        a->Attach(parent, c.node, false);
        const tPassResult result = Pass(a, b);
        EXPECT_EQ(result.bFailed, c.failed);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(b->GetParent(), c.failed ? nullptr : parent);
        a->Detach(true);
        b->Detach(true);
    }
}

// -- Cinematics ----------------------------------------------------------------------------------------

// Destroyed dynamic entities are deleted by the compaction that follows: they are looked up by name.
TEST_F(EntityReplicationTest, AClientDestroysTheServersDynamicEntitiesNotConfirmedBeforeACinematic) {
    gcEntityTemplate* entityTemplate = Template(0, 0);
    gcEntity* confirmed = MakeEntity(entityTemplate, "Confirmed");
    gcEntity* unconfirmed = MakeEntity(entityTemplate, "Unconfirmed");
    gcEntity* own = MakeEntity(entityTemplate, "Own");
    gcEntity* placed = MakeEntity(entityTemplate, "Placed");
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    confirmed->MarkSpawned(0, false);
    unconfirmed->MarkSpawned(0, false);
    own->MarkSpawned(1, false);
    for (gcEntity* e : {confirmed, unconfirmed, own, placed}) e->SetConfirmed(true);
    gcEntity::UnconfirmDynamicEntities();
    EXPECT_FALSE(unconfirmed->IsConfirmed());
    EXPECT_FALSE(own->IsConfirmed());
    EXPECT_TRUE(placed->IsConfirmed());
    confirmed->SetConfirmed(true);
    cLogCapture quiet;
    gcEntity::DestroyUnconfirmedDynamicEntities();
    EXPECT_EQ(Survivors(), "Confirmed Own Placed ");
}

// Spawned during a cinematic: on a client a child survives under a locally controlled ancestor
// that was not itself spawned then; on the server only when every ancestor is locally controlled.
TEST_F(EntityReplicationTest, CinematicSpawnsSurviveByTheirAncestorsControl) {
    struct Case {
        const char* name;
        bool client;
        int rootOwner;
        bool rootCinematic;
        bool survives;
    };
    const Case cases[] = {
        {"client, own root", true, 1, false, true},
        {"client, own root spawned then", true, 1, true, false},
        {"client, server's root", true, 0, false, false},
        {"server, own root", false, 0, false, true},
        {"server, client's root", false, 1, false, false},
    };
    gcEntityTemplate* entityTemplate = Template(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int local = c.client ? 1 : 0;
        gcEntity* root = MakeEntity(entityTemplate, "Root");
        gcEntity* child = MakeEntity(entityTemplate, "Child");
        root->MarkSpawned(c.rootOwner, c.rootCinematic);
        child->MarkSpawned(local, true);
        {
            // Attached outside the network game: inside it, an attachment across machines waits
            // for the parent's machine.
            cLogCapture quiet;
            child->Attach(root, -1, false);
        }
        ASSERT_EQ(child->GetParent(), root);
        gcNetGame::SetRole(
            gcNetGame::NGF_IS_NETGAME | (c.client ? gcNetGame::NGF_IS_CLIENT : gcNetGame::NGF_IS_SERVER),
            local, nwConnectionHandle());
        cLogCapture quiet;
        gcEntity::ValidateCinematicSpawns();
        EXPECT_EQ(Survivors().find("Child") != std::string::npos, c.survives);
        if (c.survives) {
            EXPECT_FALSE(child->GetEntityFlags() & gcEntity::EF_CINEMATIC_SPAWN);
            child->Detach(true);
        }
        if (Survivors().find("Root") != std::string::npos) root->Detach(true);
        for (gcEntity* e = gcEntity::GetFirstInWorld(); e;) {
            gcEntity* next = e->GetNextInWorld();
            e->Destroy(cTime());
            e = next;
        }
        gcEntity::CompactActiveList();
        Forget();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
    }
}

// -- The dynamic entity list --------------------------------------------------------------------------

// Spawned entities in the game's dynamic pool, of networked templates (handles resolve only to
// networked objects), the list written and read by save-game passes.
class DynamicEntityListTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gcConfig::Get()->m_nDynamicInstancesSize = 0x80000;
        Game();
        m_pListed = MakeTemplate(0x5BA, 0);
        m_pUnlisted = MakeTemplate(0x5BB, gcEntityTemplate::ETF_NOT_IN_DYNAMIC_LIST);
    }
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        DestroyAll();
        delete m_pUnlisted;
        delete m_pListed;
        GameTest::TearDown();
    }
    gcEntityTemplate* MakeTemplate(uint32_t guid, uint8_t flags) {
        auto* t = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_gamePool, nullptr));
        t->SetName("Tmpl");
        t->SetGUID(cGUID(guid, 1));
        t->AddFlags(cObject::OF_NETWORKED);
        t->m_nTemplateFlags = flags;
        t->m_nSpawnBlockSize = 0x2000;
        t->m_ControllerTemplates.Add(
            static_cast<tEntityControllerTemplate*>(cNewObject<tEntityControllerTemplate>(&m_gamePool, t)));
        EXPECT_TRUE(cManager::Add(t));
        return t;
    }
    static void DestroyAll() {
        for (gcEntity* entity = gcEntity::GetFirstInWorld(); entity;) {
            gcEntity* next = entity->GetNextInWorld();
            if (entity->IsDynamic()) entity->Destroy(cTime());
            entity = next;
        }
        gcEntity::CompactActiveList();
    }
    static std::vector<uint8_t> Capture() {
        std::vector<uint8_t> bytes(16384);
        cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        write.SetOutStream(&writer);
        gcEntity::ReplicateDynamicEntities(write);
        bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
        return bytes;
    }
    // The restore's answer: false when the stream failed.
    static bool Restore(const std::vector<uint8_t>& bytes) {
        cBitStreamReader reader(bytes.data(), static_cast<int>(bytes.size()));
        gcReplication read(gcReplication::RVOP_MEMCARD_READ);
        read.SetInStream(&reader);
        gcEntity::ReplicateDynamicEntities(read);
        return !reader.IsUnderrun();
    }
    static gcEntity* Find(const cGUID& guid) {
        for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld())
            if (e->GetGUID() == guid) return e;
        return nullptr;
    }

    gcEntityTemplate* m_pListed = nullptr;
    gcEntityTemplate* m_pUnlisted = nullptr;
};

// The capture holds this machine's dynamic entities of listed templates; the restore spawns them
// again under their identities and template and gives them their state.
TEST_F(DynamicEntityListTest, ACaptureAndRestoreBringsBackTheListedEntitiesWithTheirState) {
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    gcEntity* a = m_pListed->Spawn(cGUID(0xD1, 1), -1, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(m_pListed->Spawn(cGUID(0xD1, 2), -1, 0), nullptr);
    ASSERT_NE(m_pListed->Spawn(cGUID(0xD1, 3), -1, 2), nullptr);
    ASSERT_NE(m_pUnlisted->Spawn(cGUID(0xD1, 4), -1, 0), nullptr);
    a->GetMotion()->m_fAttractionFactor = 0.75f;
    const std::vector<uint8_t> bytes = Capture();
    DestroyAll();
    ASSERT_EQ(gcEntity::GetFirstInWorld(), nullptr);
    cLogCapture quiet;
    EXPECT_TRUE(Restore(bytes));
    gcEntity* back = Find(cGUID(0xD1, 1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTemplate().Get(), m_pListed);
    EXPECT_TRUE(back->IsDynamic());
    EXPECT_EQ(back->GetMotion()->m_fAttractionFactor, 0.75f);
    EXPECT_NE(Find(cGUID(0xD1, 2)), nullptr);
    EXPECT_EQ(Find(cGUID(0xD1, 3)), nullptr);
    EXPECT_EQ(Find(cGUID(0xD1, 4)), nullptr);
    // A second restore finds them there and spawns nothing more.
    int before = 0;
    for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld()) ++before;
    EXPECT_TRUE(Restore(bytes));
    int after = 0;
    for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld()) ++after;
    EXPECT_EQ(after, before);
}

// A list longer than the limit fails the pass: the entries past it are not read.
TEST_F(DynamicEntityListTest, TheReaderStopsAtTheLimit) {
    gcEntity* a = m_pListed->Spawn(cGUID(0xD2, 1), -1, 0);
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> bytes((gcEntity::MAX_DYNAMIC_ENTITIES + 2) * 13);
    cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
    for (int i = 0; i <= gcEntity::MAX_DYNAMIC_ENTITIES; ++i) {
        writer.TransferBool(true);
        writer << cHandleT<gcEntityTemplate>(m_pListed);
        // An identity already taken: nothing is spawned for it.
        a->GetGUID().Transfer(writer);
    }
    writer.TransferBool(false);
    writer.GetNumBytes();
    cLogCapture log;
    EXPECT_FALSE(Restore(bytes));
    EXPECT_TRUE(log.Contains("The dynamic entity list holds more than 2560 entries"));
    EXPECT_EQ(a->GetNextInWorld(), nullptr);
}

// -- Network passes -----------------------------------------------------------------------------------

// Network passes between the two ends of a connection: entities of one template in the world, their
// objects networked, in a pool of the fixture's own.
class EntityNetPassTest : public cConnectionFixture {
protected:
    void SetUp() override {
        cConnectionFixture::SetUp();
        Connect();
        gcReplication::SetCounter(10);
        m_pTemplate = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_pool, nullptr));
        m_pTemplate->SetGUID(cGUID(0x9E7, 1));
        ASSERT_TRUE(cManager::Add(m_pTemplate));
        for (int i = 0; i < 2; ++i)
            m_pTemplate->m_ControllerTemplates.Add(static_cast<tEntityControllerTemplate*>(
                cNewObject<tEntityControllerTemplate>(&m_pool, m_pTemplate)));
        auto* names = static_cast<gcEnumeration*>(cNewObject<gcEnumeration>(&m_pool, nullptr));
        names->SetGUID(cGUID(0x9E7, 2));
        EXPECT_TRUE(cManager::Add(names));
        m_objects.push_back(names);
        for (int i = 0; i < 2; ++i) {
            auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_pool, names));
            gcEnumerationEntryRef ref;
            names->AddEntry(entry, ref);
        }
        auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&m_pool, m_pTemplate));
        set->m_hNames = names;
        set->Initialize(&m_pool, false);
        m_pTemplate->m_VariableSets.Add(set);
        for (bool& on : m_pTemplate->m_abReplication) on = false;
    }
    void TearDown() override {
        DeleteTestEntities(m_entities);
        for (cBase* object : m_objects) delete object;
        delete m_pTemplate;
        cConnectionFixture::TearDown();
    }
    gcEntity* Make(const char* name) {
        gcEntity* entity = NewTestEntity(&m_pool, m_pTemplate, name, cGUID(0x9E8, ++m_nGuids));
        entity->AddFlags(cObject::OF_NETWORKED);
        entity->AddToWorld(nullptr);
        m_entities.push_back(entity);
        return entity;
    }
    // A network pass of the writer read into the reader; whether the reader took every bit.
    bool Pass(gcEntity* from, gcEntity* to, bool full) {
        gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + 1));
        uint8_t buffer[512] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        gcReplication write(gcReplication::RVOP_NET_WRITE);
        write.InitNetWrite(&writer, ServerSide()->GetHandle(), full, true);
        from->Replicate(write);
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        gcReplication read(gcReplication::RVOP_NET_READ);
        read.InitNetRead(&reader, m_hConnection, full, true);
        cLogCapture quiet;
        to->Replicate(read);
        return reader.GetOffset() == writer.GetOffset() && !reader.IsUnderrun();
    }
    static void Place(gcEntity* entity, float x) {
        mMatrix4 m = mMatrix4::Identity();
        m[3] = mVector3(x, 0, 0);
        entity->GetModel().SetLocalToWorld(m);
    }
    static float X(const gcEntity* entity) {
        mMatrix4 m;
        entity->GetLocalToWorld(m);
        return m[3].x;
    }

    cStaticMemPool m_pool{"EntityNetPass", 0x40000, 0};
    gcEntityTemplate* m_pTemplate = nullptr;
    std::vector<gcEntity*> m_entities;
    std::vector<cBase*> m_objects;
    uint32_t m_nGuids = 0;
};

// With every switch off a partial pass carries the core state (and the controllers' own groups)
// only; a full pass carries the variables and the placement too.
TEST_F(EntityNetPassTest, APartialPassWithTheSwitchesOffCarriesOnlyTheCoreState) {
    gcEntity* a = Make("A");
    gcEntity* b = Make("B");
    {
        cLogCapture quiet;
        a->SetPrimaryController(1, true);
    }
    const_cast<cArray<float>&>(*a->GetVariables(0))[1] = 4.0f;
    Place(a, 12.0f);
    ASSERT_TRUE(Pass(a, b, false));
    EXPECT_EQ(b->GetPrimaryControllerIndex(), 1);
    EXPECT_EQ((*b->GetVariables(0))[1], 0.0f);
    EXPECT_EQ(X(b), 0.0f);
    // The controller-state switch adds the placement.
    m_pTemplate->m_abReplication[0] = true;
    ASSERT_TRUE(Pass(a, b, false));
    EXPECT_EQ((*b->GetVariables(0))[1], 0.0f);
    ASSERT_TRUE(Pass(a, b, true));
    EXPECT_EQ((*b->GetVariables(0))[1], 4.0f);
}

// An attached entity sends no placement of its own: the reader hangs under the same parent.
TEST_F(EntityNetPassTest, AnAttachedEntityIsPlacedByItsParent) {
    gcEntity* parent = Make("Parent");
    gcEntity* a = Make("A");
    gcEntity* b = Make("B");
    Place(parent, 30.0f);
    {
        cLogCapture quiet;
        a->Attach(parent, -1, false);
    }
    Place(b, 3.0f);
    ASSERT_TRUE(Pass(a, b, true));
    EXPECT_EQ(b->GetParent(), parent);
}

}  // namespace
