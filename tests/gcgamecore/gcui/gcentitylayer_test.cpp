// The game's entity layer: the entities' one that their start-up installs, the neutral answers
// while none is installed, and the group slots of higher libraries made by type id.
#include <gtest/gtest.h>

#include <cstdint>

#include "ccore/cgroup.h"
#include "ccore/cmempool.h"
#include "desiredtestkit.h"
#include "eengine/eaudio/esounddata.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcentitycustomattack.h"
#include "gcgamecore/gcentity/gcentitylayerimpl.h"
#include "gcgamecore/gcgame/gcgroupmaker.h"
#include "mmath/mmatrix4.h"

namespace {

class EntityLayerTest : public DesiredTest {
protected:
    void TearDown() override {
        gcEntityLayer::Install(&gcEntityLayerImpl::Instance());
        DesiredTest::TearDown();
    }
};

TEST_F(EntityLayerTest, TheEntitiesStartUpInstallsTheirLayer) {
    gcEntityLayer* layer = gcEntityLayer::Get();
    EXPECT_EQ(layer, &gcEntityLayerImpl::Instance());
    EXPECT_EQ(cHandleClass<gcEntity>::Get(), gcEntity::Type());
    gcEntity* entity = MakeEntity();
    cObject* object = entity;
    EXPECT_EQ(gcEntityLayer::ToObject(entity), object);
    EXPECT_EQ(gcEntityLayer::ToEntity(object), entity);
    EXPECT_EQ(gcEntityLayer::ToEntity(MakeObject<gcEntityTemplate>("Template")), nullptr);
    cHandleT<gcEntity> handle;
    gcEntityLayer::Assign(handle, entity);
    EXPECT_EQ(handle.Get(), entity);
    EXPECT_EQ(gcEntityLayer::Resolve(handle), entity);
    EXPECT_EQ(gcEntityLayer::ResolveObject(handle), object);
    // The calls reach the entity.
    layer->Activate(entity, false);
    EXPECT_FALSE(entity->IsActive());
    {
        // The entity has no sound channels: the call arrives and is refused.
        cLogCapture log;
        EXPECT_EQ(layer->PlaySound(entity, 3, cHandleT<eSoundData>(), 1.0f, 1.0f, cTime()), 3);
        EXPECT_TRUE(log.Contains("on invalid channel [3]"));
    }
    layer->AssignControl(entity, 2);
    EXPECT_EQ(layer->GetControlOwner(entity), 2);
    layer->SetPlayerIndex(entity, 1);
    EXPECT_EQ(layer->GetPlayer(entity), gcPlayer::Get(1));
    // A gone entity's handle resolves to nothing.
    Destroy(entity);
    EXPECT_EQ(gcEntityLayer::Resolve(handle), nullptr);
    EXPECT_EQ(gcEntityLayer::ResolveObject(handle), nullptr);
}

TEST_F(EntityLayerTest, WithNothingInstalledTheNeutralLayerAnswersNeutrally) {
    gcEntity* parent = MakeEntity("Parent");
    gcEntity* entity = MakePlayerEntity(0);
    entity->Attach(parent, -1, false);
    const gcEnumerationEntryRef entry = MakeEntry();
    Relate(entity, entry);
    ASSERT_TRUE(entity->SetRelationshipObject(entry, parent));
    cHandleT<gcEntity> handle(entity);

    gcEntityLayer::Install(nullptr);
    gcEntityLayer* layer = gcEntityLayer::Get();
    ASSERT_EQ(layer, &gcEntityLayer::Neutral());
    // The registry still knows the class; only the layer turns objects into entities.
    EXPECT_TRUE(gcEntityLayer::IsEntity(entity));
    EXPECT_EQ(gcEntityLayer::ToObject(entity), nullptr);
    EXPECT_EQ(gcEntityLayer::ToEntity(entity), nullptr);
    EXPECT_EQ(gcEntityLayer::Resolve(handle), nullptr);
    EXPECT_EQ(layer->GetNodeObject(entity, entry), nullptr);
    EXPECT_FALSE(layer->HasAnySearchCategory(entity, 1, &entry));
    tScript script;
    EXPECT_EQ(layer->HandleSystemMessage(entity, 1, 0, 0, &script.params, &script.frame), 0.0f);
    EXPECT_EQ(layer->PlaySound(entity, 3, cHandleT<eSoundData>(), 1.0f, 1.0f, cTime()), -1);
    EXPECT_EQ(layer->GetParent(entity), nullptr);
    EXPECT_EQ(layer->GetPlayer(entity), nullptr);
    EXPECT_EQ(layer->GetGeom(entity), nullptr);
    mMatrix4 matrix = mMatrix4::Identity();
    matrix.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    layer->GetLocalToWorld(entity, matrix);
    EXPECT_EQ(matrix.m_pos, mVector3::Zero());
    EXPECT_FALSE(layer->IsLocallyControlled(entity));
    EXPECT_FALSE(layer->IsDynamic(entity));
    EXPECT_TRUE(layer->GetTemplate(entity).IsNull());
    // Nothing is done.
    layer->Activate(entity, false);
    layer->StopSound(entity, 3);
    layer->AssignControl(entity, 2);
    layer->SetPlayerIndex(entity, 3);
    layer->SnapTo(entity, matrix, true);
    layer->AddToWorld(entity, nullptr);
    layer->UpdateAll(cTime(1));
    layer->CompactActiveList();
    layer->DispatchPostedMessages();
    layer->DestroyAllDynamic();
    layer->DestroyDynamicInPool(nullptr);
    layer->DestroyDynamicInPool(nullptr, ~0u);
    layer->DestroyPoolEntities(nullptr);
    layer->ResetPoolAll(nullptr, ~0u);
    layer->ValidateCinematicSpawns();
    layer->TestTrigger(nullptr, true);
    // An entity starts inactive, and nothing activated it.
    EXPECT_FALSE(entity->IsActive());
    EXPECT_EQ(layer->GetControlOwner(entity), 0);
    EXPECT_EQ(entity->GetControlOwner(), 0);
    EXPECT_EQ(entity->GetPlayerIndex(), 0);
    // The game's own queries over entities find none.
    EXPECT_EQ(gcViewport::FindEntityCamera(entity, true), nullptr);
    gcEntityLayer::Assign(handle, entity);
    EXPECT_TRUE(handle.IsNull());
}

// Each higher library's group class by its id: made as gcMakeGroup makes it, in the pool with the
// owner, 16-byte aligned; ids of no group class leave the slot empty.
TEST_F(EntityLayerTest, TheHigherLibrariesGroupsAreMadeById) {
    const struct {
        int id;
        cType* type;
    } cases[] = {
        {gcUIDIALOG_GROUP_ID, gcUIDialogGroup::Type()},
        {gcENTITY_GROUP_ID, gcEntityGroup::Type()},
        {gcENTITYTEMPLATE_GROUP_ID, gcEntityTemplateGroup::Type()},
        {gcENTITYCUSTOMANIMATION_GROUP_ID, gcEntityCustomAnimationGroup::Type()},
        {gcENTITYCUSTOMATTACK_GROUP_ID, gcEntityCustomAttackGroup::Type()},
    };
    cMemPool* pool = cMemPool::GetGlobal();
    gcEntity* owner = MakeEntity("Owner");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type->GetTypeName());
        cGroup* group = gcMakeGroupById(c.id, pool, owner);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetType(), c.type);
        EXPECT_EQ(group->GetOwner(), owner);
        EXPECT_EQ(cMemPool::GetPool(group), pool);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(group) % 16, 0u);
        EXPECT_EQ(group->GetKeep(), !group->GetObjectType()->HasOwnFile());
        delete group;
    }
    int unused = 1;
    while (cType::Find(unused)) ++unused;
    EXPECT_EQ(gcMakeGroupById(unused, pool, owner), nullptr);
    EXPECT_EQ(gcMakeGroupById(gcEntityLayer::ENTITY_TYPE_ID, pool, owner), nullptr);
}

}  // namespace
