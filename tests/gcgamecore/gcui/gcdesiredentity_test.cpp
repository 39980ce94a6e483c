// Desired entities and entity templates: the selection kinds, players by index and by temporary
// value, the relation walk, the relation entry, texts, the relationship questions, and a property
// test of the whole selection against an oracle written from its tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "desiredtestkit.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"
#include "gcgamecore/gcscript/gcevent.h"

namespace {

// Counted as a substring of the captured log. The report about an entry missing on an entity has
// different text, so the tests can tell apart a failed selection and a failed relation step.
constexpr const char* INVALID = "Action/Evaluation selects invalid entity.";

using DesiredEntityTest = DesiredTest;

// Resolve takes no script argument: it reads the params and frame of the script that is running,
// which here is the tScript in scope. Changing slot 0 of that script is therefore enough to change
// what the same selection gives.
TEST_F(DesiredEntityTest, ANewOneSelectsTheInitiatorEntity) {
    auto* desired = Make<gcDesiredEntity>();
    EXPECT_EQ(desired->m_Helper.m_nKind, gcDesiredEntityHelper::KIND_INITIATOR);
    EXPECT_EQ(Text(*desired), "<Initiator>");
    EXPECT_EQ(Text(*desired, true), "Entity( <Initiator> )");
    gcEntity* hero = MakeEntity("Hero");
    tScript script;
    script.params.pParticipants[0] = hero;
    EXPECT_EQ(desired->Resolve(true), hero);
    // A dialog is no entity: reported only for a caller that asks.
    script.params.pParticipants[0] = MakeDialog();
    // The capture adds up both calls below, so the count of 1 after the second call also shows
    // that the first one added nothing.
    cLogCapture log;
    EXPECT_EQ(desired->Resolve(false), nullptr);
    EXPECT_EQ(log.Count(INVALID), 0);
    EXPECT_EQ(desired->Resolve(true), nullptr);
    EXPECT_EQ(log.Count(INVALID), 1);
    auto* second = Make<gcDesiredEntity>(nullptr);
    delete second;
    gcDesiredEntity temp(nullptr, gcDesiredEntityHelper::KIND_MAP);
    EXPECT_EQ(temp.m_Helper.m_nKind, gcDesiredEntityHelper::KIND_MAP);
    delete desired;
}

// A script that runs resolves in its own params and frame, and an event raised inside it in its own.
TEST_F(DesiredEntityTest, AProbeInARaisedEventResolvesInThatScript) {
    // Two entities keep the scripts apart: hero goes into the raised event's params and other into
    // the outer script's, so the probe's result shows which params were read.
    gcEntity* hero = MakeEntity("Hero");
    gcEntity* other = MakeEntity("Other");
    auto* event = Make<gcEvent>();
    auto* probe = Make<tDoResolveProbe>(event);
    event->GetList().Append(probe);
    gcDesiredEntity desired;
    probe->m_pDesired = &desired;
    gcEventParams params(hero);
    gcScriptFrame frame;
    EXPECT_EQ(event->Raise(params, frame), 0.0f);
    EXPECT_EQ(probe->m_nRuns, 1);
    EXPECT_EQ(probe->m_pResult, hero);
    // The first raise ran with no script around it. From here on one is running, so the second
    // raise is nested: the probe must still see hero, and after the raise the selection must give
    // other again, which shows that the outer params came back.
    tScript outer;
    outer.params.pParticipants[0] = other;
    event->Raise(params, frame);
    EXPECT_EQ(probe->m_pResult, hero);
    EXPECT_EQ(desired.Resolve(false), other);
    delete event;
}

// "<Player[Temp1]>" truncates toward zero; what no int can hold names no player.
TEST_F(DesiredEntityTest, PlayersByTemporaryValue) {
    gcEntity* players[gcPlayer::MAX_PLAYERS];
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) players[i] = MakePlayerEntity(i);
    gcDesiredEntity desired(nullptr, gcDesiredEntityHelper::KIND_PLAYERTEMP1);
    EXPECT_EQ(Text(desired), "<Player[Temp1]>");
    tScript script;
    const float inf = std::numeric_limits<float>::infinity();
    // The edges sit on both sides of the player range: 7.99 truncates to 7, the last player, while
    // 8.0 is one too far; -0.5 truncates to 0 and still names the first player, while -1.0 names
    // none. 3e9 is finite but above the largest int, so it must be refused before it is converted.
    const struct {
        float value;
        gcEntity* expected;
    } cases[] = {
        {2.9f, players[2]}, {-0.5f, players[0]}, {7.99f, players[7]}, {8.0f, nullptr}, {-1.0f, nullptr},
        {NAN, nullptr},     {3e9f, nullptr},     {-inf, nullptr},     {inf, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        script.frame.fTemps[0] = c.value;
        EXPECT_EQ(desired.Resolve(false), c.expected);
    }
    // Kinds 14, 15, 19 and 20 read temporary values 2 to 5.
    const int kinds[] = {14, 15, 19, 20};
    // Slot i + 1 gets the value i + 3, so kind 14 reads slot 1 and gives player 3, and kind 20
    // reads slot 4 and gives player 6. The values differ per slot, and slot 0 still holds infinity
    // from the last case, so a kind that reads the wrong slot cannot give the expected player.
    for (int i = 0; i < 4; ++i) {
        desired.m_Helper.m_nKind = static_cast<int8_t>(kinds[i]);
        script.frame.fTemps[i + 1] = static_cast<float>(i + 3);
        EXPECT_EQ(desired.Resolve(false), players[i + 3]) << kinds[i];
    }
}

// Each source gets an entity of its own, so a kind wired to the wrong slot or player gives a
// different pointer instead of passing by chance.
TEST_F(DesiredEntityTest, KindsSelectTheirSlotsAndPlayers) {
    gcEntity* players[4];
    for (int i = 0; i < 4; ++i) players[i] = MakePlayerEntity(i);
    // Entries 0 to 3 become the participants, 4 the iterator and 5 to 10 the six temporary
    // objects.
    gcEntity* slots[11];
    for (gcEntity*& slot : slots) slot = MakeEntity();
    tScript script;
    for (int i = 0; i < 4; ++i) script.params.pParticipants[i] = slots[i];
    script.frame.pIterator = slots[4];
    for (int i = 0; i < 6; ++i) script.frame.pTempObjects[i] = slots[5 + i];
    gcEntity* fixed = MakeEntity("Fixed");
    // The kinds of the temporary objects are not consecutive: 11 and 12, then 16 to 18, then 22.
    // The gaps at 13 to 15, 19 and 20 are the players by temporary value, which have their own
    // test.
    const struct {
        int kind;
        gcEntity* expected;
        const char* text;
    } cases[] = {
        {1, slots[0], "<Initiator>"},
        {2, slots[1], "<Participant1>"},
        {3, slots[2], "<Participant2>"},
        {4, slots[3], "<Participant3>"},
        {5, players[0], "<Player1>"},
        {6, players[1], "<Player2>"},
        {7, players[2], "<Player3>"},
        {8, players[3], "<Player4>"},
        {9, fixed, "Fixed"},
        {10, slots[4], "<Iterator>"},
        {11, slots[5], "<TempObject1>"},
        {12, slots[6], "<TempObject2>"},
        {16, slots[7], "<TempObject3>"},
        {17, slots[8], "<TempObject4>"},
        {18, slots[9], "<TempObject5>"},
        {22, slots[10], "<TempObject6>"},
        {21, nullptr, "<Map>"},
        {0, nullptr, "<none>"},
        {23, nullptr, "?"},
        {-1, nullptr, "?"},
    };
    gcDesiredEntity desired;
    // The object stays set through the whole table, so the empty results of kinds 0, 21, 23 and -1
    // also show that it counts for the fixed kind only.
    desired.m_Helper.m_hObject = fixed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        desired.m_Helper.m_nKind = static_cast<int8_t>(c.kind);
        EXPECT_EQ(desired.Resolve(false), c.expected);
        EXPECT_EQ(Text(desired), c.text);
    }
    // A fixed entity that is gone.
    desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
    Destroy(fixed);
    EXPECT_EQ(Text(desired), "[???]");
    EXPECT_EQ(desired.Resolve(false), nullptr);
}

// Without a running script nothing is selected and nothing reported; kind 0 is never reported.
TEST_F(DesiredEntityTest, NoScriptAndKindZeroSelectNothingSilently) {
    // The entity is both the first player and the fixed object, so kinds 5 and 9 would have
    // something to select if a running script were not required.
    gcEntity* fixed = MakePlayerEntity(0);
    gcDesiredEntity desired;
    desired.m_Helper.m_hObject = fixed;
    cLogCapture log;
    // The range goes two past the known kinds 0 to 22 on either side. Reporting is on, and the
    // count checked further down shows that none of these calls reported.
    for (int kind = -2; kind <= 24; ++kind) {
        desired.m_Helper.m_nKind = static_cast<int8_t>(kind);
        EXPECT_EQ(desired.Resolve(true), nullptr) << kind;
    }
    // From this line on a script is running, so the silence of kind 0 comes from the kind itself
    // and no longer from the missing script.
    tScript script;
    desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_NONE;
    EXPECT_EQ(desired.Resolve(true), nullptr);
    EXPECT_EQ(log.Count(INVALID), 0);
    // The map kind is reported like any other empty selection.
    desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
    EXPECT_EQ(desired.Resolve(true), nullptr);
    EXPECT_EQ(log.Count(INVALID), 1);
}

TEST_F(DesiredEntityTest, RelationsWalkParentThenOriginator) {
    gcEntity* root = MakeEntity("Root");
    gcEntity* parent = MakeEntity("Parent");
    gcEntity* child = MakeEntity("Child");
    gcEntity* origin = MakeEntity("Origin");
    child->Attach(parent, -1, false);
    parent->SetOriginator(origin);
    tScript script;
    script.params.pParticipants[0] = child;
    gcDesiredEntity desired;
    // The text is built from the settings, not from the entities found: root has no parent, so the
    // walk ends at the first step with nothing, yet the text still names both relations. An
    // unknown first relation does not end the walk: 5 keeps child, and the second relation then
    // steps to its parent.
    const struct {
        int r1, r2;
        gcEntity* initiator;
        gcEntity* expected;
        const char* text;
    } cases[] = {
        {0, 1, child, child, "<Initiator>"},  // Self ignores the second relation
        {1, 0, child, parent, "<Initiator>.Parent"},
        {1, 2, child, origin, "<Initiator>.Parent.Originator"},
        {2, 0, parent, origin, "<Initiator>.Originator"},
        {1, 2, root, nullptr, "<Initiator>.Parent.Originator"},
        {5, 1, child, parent, "<Initiator>.?.Parent"},  // an unknown relation keeps the entity
        {-1, 0, child, child, "<Initiator>.?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        desired.m_Helper.m_nRelation1 = static_cast<int8_t>(c.r1);
        desired.m_Helper.m_nRelation2 = static_cast<int8_t>(c.r2);
        script.params.pParticipants[0] = c.initiator;
        cLogCapture log;
        EXPECT_EQ(desired.Resolve(true), c.expected);
        EXPECT_EQ(log.Count(INVALID), c.expected ? 0 : 1);
        EXPECT_EQ(Text(desired), c.text);
    }
    // The originator is held by handle: gone, it is no originator.
    Destroy(origin);
    desired.m_Helper.m_nRelation1 = gcDesiredEntityHelper::RELATION_ORIGINATOR;
    desired.m_Helper.m_nRelation2 = 0;
    script.params.pParticipants[0] = parent;
    EXPECT_EQ(desired.Resolve(false), nullptr);
}

TEST_F(DesiredEntityTest, TheRelationEntryStepsToTheHeldEntity) {
    const gcEnumerationEntryRef holds = MakeEntry("Holds");
    const gcEnumerationEntryRef missing = MakeEntry("Missing");
    gcEntity* owner = MakeEntity("Owner");
    gcEntity* held = MakeEntity("Held");
    ePoint* point = MakeObject<ePoint>("Spot");
    // The entry has to be declared on the owner's template before an object can be set for it;
    // SetRelationshipObject returns false for an undeclared one.
    Relate(owner, holds);
    ASSERT_TRUE(owner->SetRelationshipObject(holds, held));
    tScript script;
    script.params.pParticipants[0] = owner;
    gcDesiredEntity desired;
    desired.m_Relation.m_Selection.m_Fixed = holds;
    EXPECT_EQ(desired.Resolve(false), held);
    EXPECT_EQ(Text(desired), "<Initiator>[Holds.E1]");

    // A point is no entity.
    owner->SetRelationshipObject(holds, point);
    cLogCapture log;
    EXPECT_EQ(desired.Resolve(true), nullptr);
    EXPECT_EQ(log.Count(INVALID), 1);

    // An entry the entity does not hold is reported whatever the caller asked, once each.
    log.Clear();
    // This entry was made but never related to the owner, so the step fails on the entity itself.
    // With the caller's reporting on, the failed selection is reported in addition to the missing
    // entry, hence one more of each after the second call.
    desired.m_Relation.m_Selection.m_Fixed = missing;
    EXPECT_EQ(desired.Resolve(false), nullptr);
    EXPECT_EQ(log.Count("Relationship [Missing.E1] not found on Entity [Owner/Relating]"), 1);
    EXPECT_EQ(log.Count(INVALID), 0);
    EXPECT_EQ(desired.Resolve(true), nullptr);
    EXPECT_EQ(log.Count("not found on Entity"), 2);
    EXPECT_EQ(log.Count(INVALID), 1);

    // A relationship overrides the helper, and the entry is neither applied nor described.
    auto* relationship = Make<tRelationship>(&desired);
    // The missing entry is still set on the selection and the initiator is still owner, so getting
    // held proves that neither the helper nor the entry took part.
    relationship->SetObject(held);
    desired.m_pRelationship.Set(relationship);
    EXPECT_EQ(desired.Resolve(true), held);
    EXPECT_EQ(Text(desired), "Rel");
}

TEST_F(DesiredEntityTest, RelationshipQuestionsAskTheSelectedEntity) {
    const gcEnumerationEntryRef holds = MakeEntry("Holds");
    const gcEnumerationEntryRef other = MakeEntry("Other");
    gcEntity* owner = MakeEntity("Owner");
    gcEntity* held = MakeEntity("Held");
    Relate(owner, holds);
    Relate(owner, other);
    owner->SetRelationshipObject(holds, held);
    owner->SetRelationshipObject(other, nullptr);
    gcDesiredEntity desired;
    cLogCapture log;
    tScript script;
    // The script's participants are still empty here, so there is no entity to ask.
    EXPECT_FALSE(desired.HasNode(holds, false));  // no entity: reported with reporting on
    EXPECT_EQ(log.Count(INVALID), 1);
    script.params.pParticipants[0] = owner;
    EXPECT_TRUE(desired.HasNode(holds, true));
    // The second argument decides whether an object must be held as well. The entry other is
    // declared but holds null, so it passes without that demand and fails with it.
    EXPECT_TRUE(desired.HasNode(other, false));
    EXPECT_FALSE(desired.HasNode(other, true));
    EXPECT_FALSE(desired.QueryTemplate(holds));
    cBase* objects[3] = {nullptr, nullptr, nullptr};
    // One object per entry of the relationship's enumeration.
    EXPECT_EQ(desired.GetNodeObjects(holds, 3, objects), 2);
    // The entry is E1, so its object lands at index 1 and index 0 stays empty. The result is the
    // number of entries, 2, not the number of objects found or the room of 3 that was offered.
    EXPECT_EQ(objects[0], nullptr);
    EXPECT_EQ(objects[1], held);
    // Cleared so that a write by the next two calls, which offer negative and zero room, would
    // show.
    objects[1] = nullptr;
    EXPECT_EQ(desired.GetNodeObjects(holds, -4, objects), 0);
    EXPECT_EQ(desired.GetNodeObjects(holds, 0, objects), 0);
    EXPECT_EQ(objects[1], nullptr);
    // An entry the template does not declare holds nothing.
    EXPECT_FALSE(owner->SetRelationshipObject(MakeEntry(), held));
    // Clearing a declared entry counts as success, so false means that the entry is not declared,
    // not that nothing is held.
    EXPECT_TRUE(owner->SetRelationshipObject(holds, nullptr));
}

TEST_F(DesiredEntityTest, CopiesAreDeepAndAssignmentCopies) {
    gcEntity* fixed = MakeEntity("Fixed");
    auto* desired = Make<gcDesiredEntity>();
    desired->m_Helper = {gcDesiredEntityHelper::KIND_FIXED, 1, 2, fixed};
    desired->m_Relation.m_Selection.m_Fixed = MakeEntry();
    desired->m_pRelationship.Set(Make<tRelationship>(desired));
    auto* copy = Make<gcDesiredEntity>();
    *copy = *desired;
    EXPECT_EQ(copy->m_Helper.m_nKind, gcDesiredEntityHelper::KIND_FIXED);
    EXPECT_EQ(copy->m_Helper.m_nRelation2, 2);
    EXPECT_EQ(copy->m_Helper.m_hObject.Get(), fixed);
    EXPECT_EQ(copy->m_Relation.m_Selection.m_Fixed, desired->m_Relation.m_Selection.m_Fixed);
    // The null check must come first: a copy that dropped the relationship would pass the
    // comparison below, as null also differs from the source's pointer.
    ASSERT_NE(copy->m_pRelationship.Get(), nullptr);
    EXPECT_NE(copy->m_pRelationship.Get(), desired->m_pRelationship.Get());
    delete copy;
    delete desired;
}

TEST_F(DesiredEntityTest, TemplatesOfTheSelectedEntity) {
    auto* entityTemplate = MakeObject<gcEntityTemplate>("Goblin");
    gcEntity* hero = MakeEntity("Hero");
    hero->SetTemplate(entityTemplate);
    auto* desired = Make<gcDesiredEntityTemplate>();
    EXPECT_EQ(desired->m_Helper.m_nKind, gcDesiredObjectHelper::KIND_FIXED);
    EXPECT_EQ(Text(*desired), "<none>");
    desired->m_Helper.m_hObject = entityTemplate;
    EXPECT_EQ(Text(*desired, true), "Entity Template( Goblin )");
    tScript script;
    EXPECT_EQ(desired->Resolve(false), entityTemplate);

    // The entity selection takes precedence over the helper. The fixed template is still set, yet
    // with an empty initiator the result is null rather than that template.
    desired->m_pEntity.Set(Make<gcDesiredEntity>(desired));
    EXPECT_EQ(Text(*desired), "Entity( <Initiator> ).Template");
    EXPECT_EQ(desired->Resolve(false), nullptr);
    script.params.pParticipants[0] = hero;
    EXPECT_EQ(desired->Resolve(false), entityTemplate);
    // The entity is resolved with reporting on whatever the caller asked.
    script.params.pParticipants[0] = nullptr;
    cLogCapture log;
    EXPECT_EQ(desired->Resolve(false), nullptr);
    EXPECT_EQ(log.Count(INVALID), 1);

    // The generic failure names the template type.
    desired->m_pEntity.Clear();
    // With the entity selection cleared the helper counts again, and the script's first temporary
    // object is empty, so the selection fails by itself.
    desired->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_TEMPOBJECT1;
    EXPECT_EQ(desired->Resolve(true), nullptr);
    EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid [Entity Template]."));
    // The neutral template answers no relationship, category or default object.
    desired->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    cBase* objects[2] = {};
    EXPECT_FALSE(desired->HasNode(MakeEntry(), false));
    EXPECT_FALSE(desired->QueryTemplate(MakeEntry()));
    EXPECT_EQ(desired->GetNodeObjects(MakeEntry(), -1, objects), 0);

    auto* copy = Make<gcDesiredEntityTemplate>();
    desired->m_pEntity.Set(Make<gcDesiredEntity>(desired));
    copy->CopyFrom(desired);
    ASSERT_NE(copy->m_pEntity.Get(), nullptr);
    EXPECT_NE(copy->m_pEntity.Get(), desired->m_pEntity.Get());
    EXPECT_EQ(copy->m_Helper.m_hObject.Get(), entityTemplate);
    delete copy;
    delete desired;
}

// The oracle of one selection, written from the kinds and relations tables.
struct tWorld {
    // A copy of what the round gave to gcPlayer, null for a player without an entity, so that the
    // oracle never has to ask the code under test.
    gcEntity* players[gcPlayer::MAX_PLAYERS] = {};
};

// Slots can hold other objects than entities; a dialog becomes null here and so counts as an empty
// selection.
gcEntity* AsEntity(cBase* object) { return DynamicCast<gcEntity>(object); }

// Uses the plain kind numbers instead of the enum's constants, so a renumbered constant would show
// as a mismatch. The kinds without an entity, 0 and 21, fall to the default together with the
// unknown ones.
gcEntity* OracleKind(int kind, const tScript& script, const tWorld& world, gcEntity* fixed) {
    const gcScriptFrame& f = script.frame;
    auto player = [&](int index) { return index >= 0 && index < 8 ? world.players[index] : nullptr; };
    // The range is tested before the cast because converting NaN or a float that does not fit into
    // an int is undefined in C++. What remains is truncated: 3.9 gives player 3, -0.5 gives player
    // 0 and -3.0 gives none.
    auto byValue = [&](float v) {
        if (std::isnan(v) || v >= 2147483648.0f || v <= -2147483649.0f)
            return static_cast<gcEntity*>(nullptr);
        return player(static_cast<int>(std::trunc(v)));
    };
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4:
            return AsEntity(script.params.pParticipants[kind - 1]);
        case 5:
        case 6:
        case 7:
        case 8:
            return player(kind - 5);
        case 9:
            return fixed;
        case 10:
            return AsEntity(f.pIterator);
        case 11:
            return AsEntity(f.pTempObjects[0]);
        case 12:
            return AsEntity(f.pTempObjects[1]);
        case 13:
            return byValue(f.fTemps[0]);
        case 14:
            return byValue(f.fTemps[1]);
        case 15:
            return byValue(f.fTemps[2]);
        case 16:
            return AsEntity(f.pTempObjects[2]);
        case 17:
            return AsEntity(f.pTempObjects[3]);
        case 18:
            return AsEntity(f.pTempObjects[4]);
        case 19:
            return byValue(f.fTemps[3]);
        case 20:
            return byValue(f.fTemps[4]);
        case 22:
            return AsEntity(f.pTempObjects[5]);
        default:
            return nullptr;
    }
}

// The entity must not be null, which the caller checks before each step. The parent is read from
// the entity, not from what the test drew, so the oracle stays right when an Attach was refused.
gcEntity* OracleRelation(gcEntity* entity, int relation) {
    if (relation == 1) return entity->GetParent();
    if (relation == 2) return entity->GetOriginator();
    return entity;
}

TEST_F(DesiredEntityTest, RandomSelectionsMatchTheOracle) {
    // The seed is fixed, so a failing round number can be reached again by running the test with
    // the same standard library.
    std::mt19937 random(71);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // A small pool makes the same entity turn up in several roles at once, for example as a
    // player, a slot and someone's parent.
    gcEntity* pool[12];
    for (gcEntity*& entity : pool) entity = MakeEntity();
    gcUIDialog* dialog = MakeDialog();
    const float values[] = {0.0f, 1.5f, 3.9f, -0.5f, 7.0f, 8.0f, -3.0f, NAN, 3e9f, -1e10f};
    gcDesiredEntity desired;
    for (int round = 0; round < 10000; ++round) {
        tWorld world;
        // Players keep their entity between rounds, so without the reset one that draws nothing
        // this time would still have an old entity while the world says null.
        gcPlayer::ResetAll();
        for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i)
            if (pick(0, 2) > 0) {
                world.players[i] = pool[pick(0, 11)];
                gcPlayer::Get(i)->SetEntity(world.players[i]);
            }
        for (gcEntity* entity : pool) {
            gcEntity* parent = pick(0, 2) == 0 ? pool[pick(0, 11)] : nullptr;
            // A parent inside the entity's own tree is refused, with a report.
            cLogCapture quiet;
            if (parent)
                entity->Attach(parent, -1, false);
            else
                entity->Detach(false, true);
            // An entity may draw itself or form a ring of originators. That cannot hang the walk,
            // which takes two steps at most.
            entity->SetOriginator(pick(0, 2) == 0 ? pool[pick(0, 11)] : nullptr);
        }
        // A quarter of the draws are null, a quarter the dialog and half an entity. The cast gives
        // the two pointer types of the conditional a common one.
        auto slot = [&]() -> cBase* {
            const int what = pick(0, 3);
            return what == 0 ? nullptr : what == 1 ? static_cast<cBase*>(dialog) : pool[pick(0, 11)];
        };
        const bool running = pick(0, 9) > 0;
        tScript script;
        for (cBase*& participant : script.params.pParticipants) participant = slot();
        script.frame.pIterator = slot();
        for (cBase*& temp : script.frame.pTempObjects) temp = slot();
        for (int i = 0; i < 5; ++i) script.frame.fTemps[i] = values[pick(0, 9)];
        gcEntity* fixed = pick(0, 1) ? pool[pick(0, 11)] : nullptr;
        // The ranges include unknown kinds and relations on both sides. Only the helper is
        // replaced, so the relation entry and the relationship keep their defaults and take no
        // part in this test.
        desired.m_Helper = {static_cast<int8_t>(pick(-2, 24)), static_cast<int8_t>(pick(-1, 3)),
                            static_cast<int8_t>(pick(-1, 3)), fixed};
        const gcDesiredEntityHelper& h = desired.m_Helper;
        gcEntity* expected = running ? OracleKind(h.m_nKind, script, world, fixed) : nullptr;
        // A first relation of 0 ends the walk, whatever the second one is. An unknown one such as
        // -1 keeps the entity and still lets the second apply.
        if (expected && h.m_nRelation1 != 0) {
            expected = OracleRelation(expected, h.m_nRelation1);
            if (expected && h.m_nRelation2 != 0) expected = OracleRelation(expected, h.m_nRelation2);
        }
        cLogCapture log;
        // The script above exists in every round, so a round without one puts an empty context on
        // top of it. That context must live through Resolve, and it is deleted before the script
        // leaves its scope.
        const gcScriptContext* outside = running ? nullptr : new gcScriptContext(nullptr, nullptr, nullptr);
        const bool report = pick(0, 1) == 1;
        ASSERT_EQ(desired.Resolve(report), expected) << "round " << round << " kind " << int(h.m_nKind);
        delete outside;
        // A report needs a running script, a caller that asks, an empty result and a kind other
        // than 0. Kind 21 is thus reported when asked, and a relation that leads nowhere counts as
        // an empty result too.
        const bool reported = running && report && !expected && h.m_nKind != 0;
        ASSERT_EQ(log.Count(INVALID), reported ? 1 : 0) << "round " << round;
    }
}

}  // namespace
