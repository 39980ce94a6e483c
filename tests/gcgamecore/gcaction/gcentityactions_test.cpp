// The entity actions in a running map: spawning and placing at the event location, at a point or
// from an entity, turning toward a target within limits, and every failure leaving no entity;
// activation of one entity or of the map's entities by mask, only where this machine controls them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/crandom.h"
#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcaction/gcdoentityactivate.h"
#include "gcgamecore/gcaction/gcdoentityattach.h"
#include "gcgamecore/gcaction/gcdoentityspawn.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// A rotation of heading h (degrees) at the position.
mMatrix4 Facing(float h, const mVector3& at) {
    // The position is written after the rotation, so it is exactly the one given.
    mMatrix4 m = mMatrix4::Identity();
    m.SetHeadingPitchRoll(h, 0.0f, 0.0f);
    m.m_pos = at;
    return m;
}

void ExpectNear(const mVector3& a, const mVector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Compares the three axis rows as well as the position, so a wrong heading fails even where the
// entity stands in the right place.
void ExpectTransform(const gcEntity& entity, const mMatrix4& expected) {
    mMatrix4 m;
    entity.GetLocalToWorld(m);
    ExpectNear(m.m_pos, expected.m_pos, "position");
    for (int i = 0; i < 3; ++i) ExpectNear(m[i], expected[i], "row");
}

// Walks the global world list. Tests compare the count before and after an action, since placed
// entities and earlier spawns are counted too.
int WorldCount() {
    int n = 0;
    for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld()) ++n;
    return n;
}

class EntityActionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Set before CreateMap, so the map is created with this size in place.
        gcConfig::Get()->m_nDynamicInstancesSize = 0x80000;
        m_pMap = Game().CreateMap(cGUID(0xEA1, 1), 0);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(m_pMap, nullptr);
        m_pRocket = Template("Rocket", 2);
        m_pRocket->m_nSpawnBlockSize = 0x2000;
        m_pPlaced = Template("Crates", 3);
        m_location = Facing(30.0f, mVector3(1.0f, 2.0f, 3.0f));
        // Stays open for the whole test, so the tests call Execute directly. It refers to m_params
        // and m_frame, and changes to either are seen by the next action.
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    void TearDown() override {
        // The order matters: the context goes first, then the net role returns to none, the
        // entities leave the world while their map and templates still exist, and the map goes
        // before the templates and points.
        m_pContext.reset();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        for (gcEntity* entity = gcEntity::GetFirstInWorld(); entity;) {
            // Read before the entity is taken out of the list, as its link may not survive that.
            gcEntity* next = entity->GetNextInWorld();
            entity->Detach(true);
            // Takes the log lines of the destroy, so that cleaning up does not add to the test's
            // output.
            cLogCapture quiet;
            entity->Destroy(cTime());
            entity = next;
        }
        gcEntity::CompactActiveList();
        for (auto& action : m_actions) action.reset();
        gcMap::DeleteCurrent();
        // Newest first, and after the map, since entities of the map refer to these templates.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
        GameTest::TearDown();
    }
    // Name and GUID are set before the template is handed to the manager. The fixture keeps the
    // object in m_objects and deletes it in TearDown.
    gcEntityTemplate* Template(const char* name, uint32_t serial) {
        auto* entityTemplate =
            static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_gamePool, nullptr));
        entityTemplate->SetName(name);
        entityTemplate->SetGUID(cGUID(0xEA2, serial));
        EXPECT_TRUE(cManager::Add(entityTemplate));
        m_objects.push_back(entityTemplate);
        return entityTemplate;
    }
    // A placed entity of the map's own group, active, at the transform; its mask is set as its
    // record would.
    gcEntity* Placed(const char* name, uint32_t mask = 1, const mMatrix4& at = mMatrix4::Identity()) {
        // Creating the entity in the map's own group is what lets the walk by mask find it; a
        // spawned entity is in no such group.
        cGroup* group = m_pMap->FindOwnGroup(gcEntity::Type());
        auto* entity = static_cast<gcEntity*>(group->CreateObject(gcEntity::Type(), cGUID(0xEA3, ++m_nGuids),
                                                                  cMemPool::GetPool(group), false, false));
        entity->SetName(name);
        entity->SetTemplate(m_pPlaced);
        entity->Initialize(cMemPool::GetPool(group), false);
        // The mask is reached through its const getter and written before the entity enters the
        // world.
        const_cast<eCollisionMask&>(entity->GetCollisionMask()).GetBits() = mask;
        entity->AddToWorld(nullptr);
        entity->SnapTo(at, true);
        // Entities come back active, so a test that needs an inactive one turns it off itself.
        entity->Activate(true);
        return entity;
    }
    // Takes its serial from the same counter as Placed, so no two objects of a test share one.
    ePoint* Point(const mMatrix4& at) {
        auto* point = static_cast<ePoint*>(cNewObject<ePoint>(&m_gamePool, nullptr));
        point->SetGUID(cGUID(0xEA4, ++m_nGuids));
        point->m_transform = at;
        EXPECT_TRUE(cManager::Add(point));
        m_objects.push_back(point);
        return point;
    }
    // Makes an action owned by m_actions. The returned reference stays good until TearDown,
    // because growth of the vector moves the pointers and not the actions.
    template <class T>
    T& Action() {
        auto* action = static_cast<T*>(cNewObject<T>(&m_gamePool, nullptr));
        m_actions.emplace_back(action);
        return *action;
    }
    // The number is created under the owner of the reference it goes into. A reference never
    // passed here stays empty, which the actions treat differently from zero in several tests.
    void Set(gcValueRef& ref, float value) {
        auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_gamePool, ref.GetOwner()));
        number->m_fValue = value;
        ref.Set(number);
    }
    static void Fix(gcDesiredEntity& desired, gcEntity* entity) {
        desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        desired.m_Helper.m_hObject = entity;
    }
    // A spawn of the rocket at the event location, stored in slot 2.
    gcDoEntitySpawn& Spawn(int placement = gcDoEntitySpawn::PLACE_EVENT_LOCATION) {
        // Every call makes a new action with the same template and slot, so settings made on one
        // spawn do not reach the next.
        auto& spawn = Action<gcDoEntitySpawn>();
        spawn.m_template.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
        spawn.m_template.m_Helper.m_hObject = m_pRocket;
        spawn.m_nPlacement = placement;
        spawn.m_bStoreResult = true;
        spawn.m_nResultSlot = 2;
        return spawn;
    }
    // Reads the slot that Spawn sets as result slot. It is null after a failed spawn, so tests
    // check it before using the entity.
    gcEntity* Stored() const { return static_cast<gcEntity*>(m_frame.pTempObjects[2]); }

    gcMap* m_pMap = nullptr;
    gcEntityTemplate* m_pRocket = nullptr;
    gcEntityTemplate* m_pPlaced = nullptr;
    mMatrix4 m_location;
    // Holds the address of m_location, not a copy, so a test that assigns m_location moves the
    // event as well.
    gcEventParams m_params{nullptr, nullptr, &m_location};
    gcScriptFrame m_frame{};
    std::unique_ptr<gcScriptContext> m_pContext;
    std::vector<cObject*> m_objects;
    std::vector<std::unique_ptr<gcAction>> m_actions;
    uint32_t m_nGuids = 0;
};

}  // namespace

// The event location, a point and the source entity's model each give the start; the new entity
// is active, stored in <TempObject3>, and its originator is the source of a node spawn.
TEST_F(EntityActionTest, SpawnPlacesAtTheLocationThePointOrTheSourceModel) {
    // Covers all three spawns, so the assertion check at the end speaks for each of them.
    cLogCapture log;
    auto& at = Spawn();
    EXPECT_EQ(at.Execute(), 1.0f);
    ASSERT_NE(Stored(), nullptr);
    EXPECT_TRUE(Stored()->IsDynamic());
    EXPECT_TRUE(Stored()->IsActive());
    ExpectTransform(*Stored(), m_location);

    // Heading and position both differ from the event location, so the rocket of the first spawn
    // could not pass for this one.
    const mMatrix4 there = Facing(-90.0f, mVector3(5.0f, 0.0f, 0.0f));
    auto& onPoint = Spawn(gcDoEntitySpawn::PLACE_POINT);
    onPoint.m_sourcePoint.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    onPoint.m_sourcePoint.m_Helper.m_hObject = Point(there);
    EXPECT_EQ(onPoint.Execute(), 1.0f);
    ExpectTransform(*Stored(), there);

    const mMatrix4 gunAt = Facing(45.0f, mVector3(0.0f, 4.0f, 1.0f));
    gcEntity* gun = Placed("Gun", 1, gunAt);
    auto& from = Spawn(gcDoEntitySpawn::PLACE_FROM_NODE);
    Fix(from.m_sourceEntity, gun);
    EXPECT_EQ(from.Execute(), 1.0f);
    ExpectTransform(*Stored(), gunAt);
    EXPECT_EQ(Stored()->GetOriginator(), gun);
    EXPECT_TRUE(log.Assertions().empty());
}

// Offsets move the start along the source's own axes; a heading offset without a target turns
// the entity; the entity's own heading replaces its facing; a fade-in of 0.5 s runs 300 ticks.
TEST_F(EntityActionTest, OffsetsAnglesAndFadeIn) {
    auto& spawn = Spawn();
    Set(spawn.m_sideOffset, 1.0f);
    Set(spawn.m_forwardOffset, 2.0f);
    Set(spawn.m_upOffset, 3.0f);
    // 810 degrees come down to 90, which added to the location's 30 gives the expected 120.
    Set(spawn.m_headingOffset, 90.0f + 720.0f);  // whole turns drop out
    Set(spawn.m_fadeIn, 0.5f);
    EXPECT_EQ(spawn.Execute(), 1.0f);
    ASSERT_NE(Stored(), nullptr);
    // Only the facing takes the 120 degrees. The offsets are added along the rows of m_location at
    // its own 30 degrees: side on row 0, forward on row 1, up on row 2.
    mMatrix4 expected = Facing(120.0f, m_location.m_pos);
    expected.m_pos.AddScaled(m_location[0], 1.0f);
    expected.m_pos.AddScaled(m_location[1], 2.0f);
    expected.m_pos.AddScaled(m_location[2], 3.0f);
    ExpectTransform(*Stored(), expected);
    EXPECT_FLOAT_EQ(Stored()->GetFadeFactor(), 0.0f);
    // 150 of the 300 ticks are half the fade, hence the factor 0.5.
    Stored()->UpdateFade(cTime(150));
    EXPECT_NEAR(Stored()->GetFadeFactor(), 0.5f, 1e-4f);

    auto& turned = Spawn();
    // Replaces the location's 30 degrees; added to them it would give 20.
    Set(turned.m_entityHeading, -10.0f);
    EXPECT_EQ(turned.Execute(), 1.0f);
    ExpectTransform(*Stored(), Facing(-10.0f, m_location.m_pos));
}

// A target point 45 degrees off the launch heading: reached within limits of 90, not turned toward
// without limits, turned by 10 with a limit of 10, and refused outside it with the flag.
TEST_F(EntityActionTest, TurnsTowardATargetWithinItsLimits) {
    // With the launch at heading 0 in the origin, the expected heading of each case is simply the
    // angle turned.
    m_location = Facing(0.0f, mVector3(0.0f, 0.0f, 0.0f));
    // One unit forward along y and one toward negative x. Positive headings turn that way, so the
    // target lies at +45.
    ePoint* target = Point(Facing(0.0f, mVector3(-1.0f, 1.0f, 0.0f)));  // heading 45
    const struct {
        float limit;  // -1: no limit values; NaN and other negative limits allow no turn
        bool refuse;
        float result;
        float heading;
    } cases[] = {{90.0f, false, 1.0f, 45.0f}, {-1.0f, false, 1.0f, 0.0f}, {10.0f, false, 1.0f, 10.0f},
                 {10.0f, true, 0.0f, 0.0f},   {NAN, false, 1.0f, 0.0f},   {-20.0f, false, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        auto& spawn = Spawn();
        spawn.m_nTargetMode = gcDoEntitySpawn::TARGET_POINT;
        spawn.m_targetPoint.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
        spawn.m_targetPoint.m_Helper.m_hObject = target;
        spawn.m_bRefuseOutsideLimits = c.refuse;
        // NaN compares unequal to everything, so the NaN case does set its limit. The pitch limit
        // of 90 leaves the heading limit to decide, as the target lies level with the start.
        if (c.limit != -1.0f) {
            Set(spawn.m_headingLimit, c.limit);
            Set(spawn.m_pitchLimit, 90.0f);
        }
        const int before = WorldCount();
        cLogCapture log;
        EXPECT_EQ(spawn.Execute(), c.result);
        // A refusal because of the limits is an ordinary outcome and logs nothing, unlike the
        // failures of the next test.
        EXPECT_TRUE(log.Lines().empty());
        if (c.result == 0.0f) {
            // The case before left its rocket in the slot, so null also proves that a refusal
            // clears it.
            EXPECT_EQ(Stored(), nullptr);
            EXPECT_EQ(WorldCount(), before);
            continue;
        }
        ASSERT_NE(Stored(), nullptr);
        ExpectTransform(*Stored(), Facing(c.heading, mVector3(0.0f, 0.0f, 0.0f)));
    }
}

// Every failure reports its text with the new entity's name, answers 0.0, leaves the world and
// active lists as they were and clears the slot; unknown modes fail without a word.
TEST_F(EntityActionTest, FailedSpawnsLeaveNothing) {
    gcEntity* inactive = Placed("Gun");
    inactive->Activate(false);
    gcEntity* active = Placed("Crate");
    // Parameters without an event location, for the cases that must miss it.
    gcEventParams noLocation;
    // Placements 0 to 3 are the event location, a point, on an entity and from an entity; targets
    // 0 to 3 are none, an entity, a point and the event location. Other numbers are unknown modes,
    // and a null text means that nothing may be logged.
    const struct {
        const char* name;
        int placement;
        int target;
        bool noTemplate, withoutLocation, fixSource, activeSource, node;
        const char* text;
    } cases[] = {
        {"template", 0, 0, true, false, false, false, false,
         "Unable to spawn desiredEntity. Invalid desiredEntity template."},
        {"location", 0, 0, false, true, false, false, false,
         "Event location not supported for this event, while spawning effect [Rocket"},
        {"point", 1, 0, false, false, false, false, false, "Unable to spawn desiredEntity [Rocket"},
        {"on", 2, 0, false, false, false, false, false,
         "gcDoEntitySpawn: Unable to spawn desiredEntity [Rocket"},
        {"from", 3, 0, false, false, true, false, false, "Invalid/Inactive 'spawn-from' desiredEntity."},
        {"node", 3, 0, false, false, true, true, true, "] on desiredEntity [Crate] node [Muzzle2]."},
        {"target entity", 0, 1, false, false, false, false, false,
         "Invalid/Inactive 'spawn-target' desiredEntity."},
        {"target point", 0, 2, false, false, false, false, false, "Invalid 'spawn-target' desiredPoint."},
        {"target location", 1, 3, false, true, false, false, false, "Invalid EventLocation."},
        {"placement 7", 7, 0, false, false, false, false, false, nullptr},
        {"target 4", 0, 4, false, false, false, false, false, nullptr},
        {"target -1", 0, -1, false, false, false, false, false, nullptr},
    };
    ePoint* point = Point(mMatrix4::Identity());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& spawn = Spawn(c.placement);
        if (c.noTemplate) spawn.m_template.m_Helper.m_hObject = nullptr;
        if (c.fixSource) Fix(spawn.m_sourceEntity, c.activeSource ? active : inactive);
        // Gives this case a valid start point, so that the failure comes from the target's missing
        // event location and not from the placement.
        if (c.placement == 1 && c.target == 3) {
            spawn.m_sourcePoint.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
            spawn.m_sourcePoint.m_Helper.m_hObject = point;
        }
        // The name and index combine to Muzzle2, a node the crate lacks. The source is active
        // here, so the spawn gets as far as looking for the node.
        if (c.node) {
            spawn.m_sourceNode = cName("Muzzle");
            Set(spawn.m_sourceNodeIndex, 2.0f);
        }
        spawn.m_sourceEntity.m_Helper.m_nKind =
            c.fixSource ? gcDesiredEntityHelper::KIND_FIXED : gcDesiredEntityHelper::KIND_NONE;
        spawn.m_nTargetMode = c.target;
        // Filled with a live entity beforehand, so a null afterwards shows that the failure
        // cleared the slot.
        m_frame.pTempObjects[2] = active;
        const int world = WorldCount();
        const int listed = gcEntity::GetActiveCount();
        std::unique_ptr<gcScriptContext> inner;
        // Nested over the same frame, so the slot checks still apply. It ends with this pass of
        // the loop, before the fixture's own context.
        if (c.withoutLocation) inner = std::make_unique<gcScriptContext>(&noLocation, &m_frame, nullptr);
        cLogCapture log;
        EXPECT_EQ(spawn.Execute(), 0.0f);
        if (c.text)
            EXPECT_TRUE(log.Contains(c.text)) << (log.Lines().empty() ? "" : log.Lines().back().text);
        else
            EXPECT_TRUE(log.Lines().empty());
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_EQ(Stored(), nullptr);
        // A rocket created before the failure was noticed must be gone from the world and the
        // active list again.
        EXPECT_EQ(WorldCount(), world);
        EXPECT_EQ(gcEntity::GetActiveCount(), listed);
    }
}

// A slot outside 0 to 5 stores nothing and warns; the spawn itself stands.
TEST_F(EntityActionTest, AResultSlotOutOfRangeOnlyWarns) {
    // The values directly below and above the valid range.
    for (int slot : {-1, 6}) {
        auto& spawn = Spawn();
        spawn.m_nResultSlot = slot;
        const int world = WorldCount();
        cLogCapture log;
        EXPECT_EQ(spawn.Execute(), 1.0f);
        EXPECT_TRUE(log.Contains("gcDoEntitySpawn: Temporary object slot [" + std::to_string(slot) +
                                 "] is out of range"));
        // The entity is in the world although no slot refers to it.
        EXPECT_EQ(WorldCount(), world + 1);
    }
}

// One entity per operation and time: what each leaves of its activity and destruction.
TEST_F(EntityActionTest, ActivateOperationsOnOneEntity) {
    // Kept as variables so that the table can point at them: a null pointer means no time value at
    // all, which is a different case from zero.
    const float half = 0.5f, zero = 0.0f, negative = -1.0f;
    const struct {
        int op;
        const float* time;
        bool startActive, active, destroyed;
    } cases[] = {
        {0, nullptr, false, true, false},   {0, &half, false, true, false},
        {1, nullptr, true, false, false},   {1, &zero, true, false, false},
        {1, &negative, true, false, false}, {1, &half, true, true, false},
        {2, nullptr, true, false, true},    {2, &negative, true, false, true},
        {2, &half, true, true, true},       {4, nullptr, true, true, false},
        {5, nullptr, true, true, false},    {6, &half, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + (c.time ? " " + std::to_string(*c.time) : " none"));
        gcEntity* crate = Placed("Crate");
        if (!c.startActive) crate->Activate(false);
        auto& action = Action<gcDoEntityActivate>();
        // Kind 0 takes the entity from m_entity instead of walking the map by mask.
        action.m_nTargetKind = 0;
        Fix(action.m_entity, crate);
        action.m_nOperation = c.op;
        if (c.time) Set(action.m_time, *c.time);
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 1.0f);
        EXPECT_EQ(crate->IsActive(), c.active);
        EXPECT_EQ(crate->IsDestroyed(), c.destroyed);
        EXPECT_TRUE(log.Assertions().empty());
        // Compares addresses, which picks the rows using the half second. Without operations 0 and
        // 6, this leaves the running fade-outs of 1 and 2.
        if (c.active && c.time == &half && c.op != 0 && c.op != 6) {
            // A fade-out of 300 ticks ends the entity's activity.
            crate->UpdateFade(cTime(299));
            EXPECT_TRUE(crate->IsActive());
            crate->UpdateFade(cTime(1));
            EXPECT_FALSE(crate->IsActive());
        }
    }
}

// Revival brings back a destroyed placed entity and refuses a spawned one.
TEST_F(EntityActionTest, ReviveTakesPlacedEntitiesOnly) {
    gcEntity* crate = Placed("Crate");
    crate->Destroy(cTime());
    auto& revive = Action<gcDoEntityActivate>();
    revive.m_nTargetKind = 0;
    revive.m_nOperation = gcDoEntityActivate::OP_REVIVE;
    Fix(revive.m_entity, crate);
    EXPECT_EQ(revive.Execute(), 1.0f);
    EXPECT_FALSE(crate->IsDestroyed());
    EXPECT_TRUE(crate->IsActive());

    // Leaves a dynamic rocket in slot 2, which the same revive action is then pointed at.
    ASSERT_EQ(Spawn().Execute(), 1.0f);
    Fix(revive.m_entity, Stored());
    cLogCapture log;
    // The refusal shows in the log only; the answer is still 1.0.
    EXPECT_EQ(revive.Execute(), 1.0f);
    EXPECT_TRUE(log.Contains("Unable to revive dynamic entity: [" + std::string(Stored()->GetName()) + "]"));
}

// Mask 5 reaches the map's entities with bit 0 or 2 that this machine controls; a spawned entity
// lies in no group. Mask 0 reaches none; without a map nothing runs.
TEST_F(EntityActionTest, ByMaskWalksTheMapsOwnEntities) {
    // Against mask 5 (binary 101), masks 1 and 4 match and 2 does not. Remote matches with 5 and
    // can be left out only because of its control.
    gcEntity* one = Placed("One", 1);
    gcEntity* two = Placed("Two", 2);
    gcEntity* four = Placed("Four", 4);
    gcEntity* remote = Placed("Remote", 5);
    ASSERT_EQ(Spawn().Execute(), 1.0f);
    gcEntity* spawned = Stored();
    // All are switched off first, so an active entity afterwards was reached by the walk.
    for (gcEntity* e : {one, two, four, remote, spawned}) e->Activate(false);
    // Makes this machine client number 1, so entities assigned to 1 are its own and those assigned
    // to 0 are not.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    for (gcEntity* e : {one, two, four, spawned}) e->AssignControl(uint8_t(1));
    remote->AssignControl(uint8_t(0));
    auto& action = Action<gcDoEntityActivate>();
    // An empty mask matches no entity, yet the walk itself ran, so the answer is 1.0.
    action.m_mask = eCollisionMask(0);
    EXPECT_EQ(action.Execute(), 1.0f);
    for (gcEntity* e : {one, two, four, remote, spawned}) EXPECT_FALSE(e->IsActive()) << e->GetName();
    action.m_mask = eCollisionMask(5);
    EXPECT_EQ(action.Execute(), 1.0f);
    EXPECT_TRUE(one->IsActive());
    EXPECT_FALSE(two->IsActive());
    EXPECT_TRUE(four->IsActive());
    EXPECT_FALSE(remote->IsActive());
    EXPECT_FALSE(spawned->IsActive());

    // An entity another machine controls, selected by itself: 0.0 and nothing changed.
    auto& single = Action<gcDoEntityActivate>();
    // Selecting one entity reports the missing control as 0.0, whereas the walk above passed over
    // the same entity and answered 1.0.
    single.m_nTargetKind = 0;
    Fix(single.m_entity, remote);
    EXPECT_EQ(single.Execute(), 0.0f);
    EXPECT_FALSE(remote->IsActive());
}

TEST_F(EntityActionTest, ByMaskWithoutAMapAnswersZero) {
    // The world list is global, so an entity found here would have been left by an earlier test.
    for (gcEntity* entity = gcEntity::GetFirstInWorld(); entity; entity = entity->GetNextInWorld())
        ADD_FAILURE() << "an entity before the test";
    gcMap::DeleteCurrent();
    auto& action = Action<gcDoEntityActivate>();
    // All bits are set, so the zero can't come from a mask that matches nothing.
    action.m_mask = eCollisionMask(-1);
    EXPECT_EQ(action.Execute(), 0.0f);
}

// A destroy that a walked entity's script turns into deleting later entities of the walk: the
// walk skips what is gone.
TEST_F(EntityActionTest, TheMaskWalkSkipsEntitiesDeletedOnTheWay) {
    gcEntity* first = Placed("First", 1);
    gcEntity* second = Placed("Second", 1);
    std::vector<std::string> reached;
    // The callback stands in for an entity's script. While the first entity is visited, the second
    // is already due in the walk, and it is then deleted.
    const bool walked = gcEntityAction::ForEachMapEntity([&](gcEntity& entity) {
        reached.push_back(entity.GetName());
        if (&entity == first) {
            // Detached, destroyed and compacted out of the active list before the delete, so that
            // neither list keeps a pointer to freed memory.
            second->Detach(true);
            second->Destroy(cTime());
            gcEntity::CompactActiveList();
            delete second;
        }
    });
    EXPECT_TRUE(walked);
    // "Second" in this list would mean that the walk used an entity that no longer exists.
    EXPECT_EQ(reached, std::vector<std::string>{"First"});
}

// Attach links the entity under the parent; detach unlinks it and keeps its own children; an
// entity another machine controls is not touched.
TEST_F(EntityActionTest, AttachAndDetach) {
    gcEntity* gun = Placed("Gun");
    gcEntity* crate = Placed("Crate");
    gcEntity* lid = Placed("Lid");
    // Gives the crate a child of its own before it is moved, to be checked after the detach.
    lid->AttachToNode(crate, "", false);
    auto& attach = Action<gcDoEntityAttach>();
    Fix(attach.m_entity, crate);
    Fix(attach.m_parent, gun);
    attach.m_node = cName("Hand");
    Set(attach.m_nodeIndex, 1.0f);
    EXPECT_EQ(attach.Execute(), 1.0f);
    EXPECT_EQ(crate->GetParent(), gun);

    auto& detach = Action<gcDoEntityAttach>();
    detach.m_nOperation = gcDoEntityAttach::OP_DETACH;
    Fix(detach.m_entity, crate);
    // A speed that is not a number must not keep the entity from being unlinked.
    Set(detach.m_detachSpeed, NAN);
    EXPECT_EQ(detach.Execute(), 1.0f);
    EXPECT_EQ(crate->GetParent(), nullptr);
    EXPECT_EQ(lid->GetParent(), crate);

    // No parent attaches nothing and still answers 1.0.
    attach.m_parent.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_NONE;
    // The crate is already free here, so the action has nothing to link to and leaves it so.
    EXPECT_EQ(attach.Execute(), 1.0f);
    EXPECT_EQ(crate->GetParent(), nullptr);

    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    crate->AssignControl(uint8_t(0));
    // The parent is valid again, which leaves the control by machine 0 as the reason for the
    // refusal.
    Fix(attach.m_parent, gun);
    EXPECT_EQ(attach.Execute(), 0.0f);
    EXPECT_EQ(crate->GetParent(), nullptr);
}

namespace {

// The buffer starts empty, so a node that writes no text gives an empty string.
std::string EntityLine(const gcExpression& node) {
    char buffer[512] = "";
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

}  // namespace

// The editor texts of every form, with fixed entities, a fixed template and numbers.
TEST_F(EntityActionTest, EditorTexts) {
    gcEntity* gun = Placed("Gun");
    gcEntity* crate = Placed("Crate");
    gcEntity* target = Placed("Target");
    // The return type is spelled out because a lambda would otherwise return the action by value.
    auto spawn = [&](int placement) -> gcDoEntitySpawn& {
        auto& s = Spawn(placement);
        // A stored result would put the slot's name and an equals sign before each text; the full
        // case turns it back on.
        s.m_bStoreResult = false;
        Fix(s.m_sourceEntity, gun);
        return s;
    };
    // Points at actions owned by m_actions. The texts are built in the last loop, after every
    // action has its settings.
    std::vector<std::pair<gcExpression*, std::string>> cases;
    cases.push_back({&spawn(3), "SpawnEntity( Rocket from Gun )"});
    auto& full = spawn(3);
    full.m_bStoreResult = true;
    Set(full.m_controllerSlot, 2.0f);
    full.m_sourceNode = cName("Muzzle");
    Set(full.m_sourceNodeIndex, 2.0f);
    full.m_nTargetMode = gcDoEntitySpawn::TARGET_ENTITY;
    Fix(full.m_targetEntity, target);
    full.m_targetNode = cName("Head");
    Set(full.m_fadeIn, 0.5f);
    cases.push_back(
        {&full,
         "?\?\? = SpawnEntity( Rocket[Controller slot 2.000] from Gun.Muzzle2.000 to Target.Head, "
         "over 0.500 seconds )"});
    cases.push_back({&spawn(0), "SpawnEntity( Rocket at EventLocation )"});
    auto& launched = spawn(0);
    // A launch speed changes the wording from "at" to "from" the event location.
    Set(launched.m_launchSpeed, 10.0f);
    cases.push_back({&launched, "SpawnEntity( Rocket from EventLocation )"});
    auto& on = spawn(2);
    on.m_sourceNode = cName("Hand");
    cases.push_back({&on, "SpawnEntity( Rocket on Gun.Hand )"});
    auto& toNone = spawn(3);
    toNone.m_nTargetMode = gcDoEntitySpawn::TARGET_ENTITY;
    cases.push_back({&toNone, "SpawnEntity( Rocket from Gun to <none> )"});
    auto& toLocation = spawn(3);
    toLocation.m_nTargetMode = gcDoEntitySpawn::TARGET_EVENT_LOCATION;
    cases.push_back({&toLocation, "SpawnEntity( Rocket from Gun to EventLocation )"});

    // The crate is set for both kinds, so the texts by mask also show that kind 1 ignores it.
    auto activate = [&](int kind, uint32_t mask, int op, bool time) -> gcDoEntityActivate& {
        auto& a = Action<gcDoEntityActivate>();
        a.m_nTargetKind = kind;
        a.m_mask = eCollisionMask(static_cast<int32_t>(mask));
        a.m_nOperation = op;
        Fix(a.m_entity, crate);
        if (time) Set(a.m_time, 0.5f);
        return a;
    };
    // Mask 5 has bits 0 and 2, which the text counts from one as 1 and 3. The backslashes keep the
    // question marks before the parenthesis from being read as a trigraph.
    cases.push_back({&activate(1, 5, 0, false), "Entity?\?\?( 1, 3 )"});
    cases.push_back({&activate(1, 5, 0, true), "Entity?\?\?( 1, 3, over 0.500 seconds )"});
    cases.push_back({&activate(1, 0, 2, true), "Entity?\?\?( <none> over 0.500 seconds )"});
    cases.push_back({&activate(0, 0, 1, false), "Crate.?\?\?( )"});
    cases.push_back({&activate(0, 0, 1, true), "Crate.?\?\?( over 0.500 seconds )"});
    // Operation 3 takes no time, so the value set here must not appear.
    cases.push_back({&activate(0, 0, 3, true), "Crate.?\?\?( )"});

    auto attach = [&](int op) -> gcDoEntityAttach& {
        auto& a = Action<gcDoEntityAttach>();
        a.m_nOperation = op;
        Fix(a.m_entity, crate);
        Fix(a.m_parent, gun);
        return a;
    };
    auto& hand = attach(0);
    hand.m_node = cName("Hand");
    // The text shows the index with three decimals, as Hand1.000, not as the whole number of a
    // built node name.
    Set(hand.m_nodeIndex, 1.0f);
    cases.push_back({&hand, "Crate.AttachTo( Gun.Hand1.000 )"});
    cases.push_back({&attach(0), "Crate.AttachTo( Gun )"});
    auto& thrown = attach(1);
    Set(thrown.m_detachSpeed, 3.0f);
    cases.push_back({&thrown, "Crate.Detach( speed=3.000 )"});
    cases.push_back({&attach(1), "Crate.Detach( )"});
    // Operation 2 is neither attach nor detach and writes nothing.
    cases.push_back({&attach(2), ""});
    for (const auto& c : cases) EXPECT_EQ(EntityLine(*c.first), c.second);
}
