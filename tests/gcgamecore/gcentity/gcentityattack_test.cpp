// The attack run state: beginning, chaining and ending attacks, and the hit test that sweeps the
// attack's spheres through a world of ball-shaped entities; the attack references on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "eengine/emodels/worldquerykit.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "support/testasserts.h"

namespace {

// The tests drive an attack state by hand: an attack is begun or chained, promoted to current, and
// then swept through a world of ball-shaped entities. Swing is the usual path: it records the
// sphere positions, moves the attacker and calls Collide, and each hit runs the attack's OnHit
// probe. OnProbe turns these runs into a list of names that Hits joins to one string. That list,
// the probe callback and the state to clear are static, so SetUp and TearDown reset them around
// each test. The later tests send states through a bit stream and copy attacks.
class AttackTest : public ControllerTest {
protected:
    // The statics keep their values from one test to the next, so they are set afresh here, after
    // the base has its own setup done.
    void SetUp() override {
        ControllerTest::SetUp();
        s_hits.clear();
        s_pClearOnHit = nullptr;
        tDoProbe::s_pOnRun = &OnProbe;
    }
    // The probe callback is unhooked first. The models then leave the world while world and
    // entities both still exist, before the base teardown.
    void TearDown() override {
        tDoProbe::s_pOnRun = nullptr;
        for (gcEntity* entity : m_entities) entity->GetModel().ClearWorld();
        gcNetGame::SetGameHooks(nullptr);
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    // Each probe run also notes participant 1's name ("-" for none), and clears the watched
    // state's current attack when asked.
    static void OnProbe() {
        const gcEventParams* params = gcScriptContext::GetEventParams();
        // Participant 1 may be missing or be something other than an entity. The cast gives null
        // for both, and the hit is noted as "-".
        const gcEntity* hit = params ? dynamic_cast<const gcEntity*>(params->pParticipants[1]) : nullptr;
        s_hits.push_back(hit ? hit->GetName() : "-");
        // The reset happens inside the hit event, so Collide finds its own current attack gone
        // when the event returns.
        if (s_pClearOnHit) s_pClearOnHit->Reset();
    }

    // A model template of one collidable ball of radius 0.5 at the origin, on the surface, and a
    // node "Side" 3 along y.
    eDynamicModelTemplate* Ball(eSurface* surface) {
        DynamicModelKit& kit = m_world.Kit();
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        mMatrix4 side = mMatrix4::Identity();
        side.m_pos = mVector3(0.0f, 3.0f, 0.0f);
        builder.AddNode(0, side, "Side");
        auto* ball = static_cast<eSphereShape*>(cNewObject<eSphereShape>(kit.Pool(), nullptr));
        ball->SetRadius(0.5f);
        // Index 0 picks the one surface in the surface set that the skin gets below.
        ball->SetSurfaceIndex(0);
        builder.AddCollider(ball, 0, "Ball", mMatrix4::Identity());
        builder.SetMaterials(1, 2.0f);
        eSkin* skin = kit.Skin({kit.MaterialSet({kit.Material("plain")})}, {kit.SurfaceSet({surface})});
        return kit.Template(kit.Mesh(builder), {skin});
    }
    // An entity wearing the ball, collidable in the world at the point.
    gcEntity* Body(const char* name, const mVector3& at, eSurface* surface = nullptr) {
        if (!surface) surface = m_world.Surface(0);
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(Ball(surface));
        gcEntity* entity = MakeEntity(entityTemplate, name);
        eDynamicModel& model = entity->GetModel();
        model.SetSkinIndex(0, 0, 0, cTime());
        model.SetWorld(&m_world.World());
        model.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        MoveTo(*entity, at);
        // Kept last, so the model already has its world, its flags and its place when the bodies
        // are reset.
        model.ResetBodies(true);
        return entity;
    }
    static void MoveTo(gcEntity& entity, const mVector3& at) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        entity.GetModel().SetLocalToWorld(m);
        eGeom::UpdateAll();
        entity.GetModel().Update(0.0f);
    }
    // An attack of spheres on the entity itself (radius 0.1), its window, and a probe on OnHit;
    // deleted by the test, or by the owner when given.
    gcEntityAttack* Attack(int spheres, int start, int end, cBase* owner = nullptr) {
        auto* attack = New<gcEntityAttack>(owner);
        // An attack without an owner is listed for deletion by the test. One with an owner is left
        // to that owner, since listing it too would delete it twice.
        if (!owner) m_objects.push_back(attack);
        for (int i = 0; i < spheres; ++i) attack->m_HitSpheres.Add(New<gcEntityAttackHelper>(attack));
        attack->m_tHitStart = cTime(start);
        attack->m_tHitEnd = cTime(end);
        Probe(attack->m_OnHit, 'H');
        return attack;
    }
    // The attack made current, the spheres recorded at from, the attacker moved to to, one test.
    void Swing(gcEntityAttackState& state, gcEntity& attacker, const mVector3& from, const mVector3& to,
               int t) {
        // Promotes only when nothing is current, so a second Swing on the same state goes on with
        // the same attack and its list of hit entities.
        if (state.GetCurrentAttack() == nullptr) state.PromoteNext();
        MoveTo(attacker, from);
        // The sweep runs from the positions recorded here to where the spheres are after the next
        // move, so the order of these three steps matters.
        state.RecordPositions(attacker);
        MoveTo(attacker, to);
        state.Collide(attacker, cTime(t));
    }
    static std::string Hits() {
        // Each name is followed by a space: one hit gives "Target ", no hit gives an empty string.
        std::string text;
        for (const std::string& hit : s_hits) text += hit + " ";
        return text;
    }

    WorldQueryKit m_world;
    // Static because OnProbe is a plain function pointer and cannot reach the fixture object.
    static inline std::vector<std::string> s_hits;
    static inline gcEntityAttackState* s_pClearOnHit = nullptr;
};

// Room B (x 0..20) holds the tests: the attacker swings along x at y = 0, z = 5.
mVector3 At(float x) { return mVector3(x, 0.0f, 5.0f); }

// -- The run -----------------------------------------------------------------------------------------

TEST_F(AttackTest, ChainingBeginsWhenIdleAndAnEndedBranchIgnoresChainsUntilAReset) {
    // Attacks without spheres and with an empty window will do, as only their identity is compared
    // here.
    gcEntityAttack* first = Attack(0, 0, 0);
    gcEntityAttack* second = Attack(0, 0, 0);
    gcEntityAttack* third = Attack(0, 0, 0);
    gcEntityAttackState state;
    // With nothing running, the chained attack becomes the next one whatever its branch, and
    // branch 1 stays empty.
    state.ChainAttack(first, 1);
    EXPECT_EQ(state.GetNextAttack(), first);
    EXPECT_EQ(state.GetBranchAttack(1), nullptr);
    state.PromoteNext();
    EXPECT_TRUE(state.IsAttacking());
    // Closing branch 0 makes the later chain to it a silent no-op, while branch 1 still accepts an
    // attack.
    state.EndAttackChain(0);
    state.ChainAttack(second, 0);
    EXPECT_EQ(state.GetBranchAttack(0), nullptr);
    state.ChainAttack(third, 1);
    EXPECT_EQ(state.NextChainedAttack(), &third->m_Animation);
    EXPECT_EQ(state.GetNextAttack(), third);
    EXPECT_EQ(state.GetEndedBranches(), 0u);
    // The reset of NextChainedAttack opened branch 0 again.
    state.PromoteNext();
    state.ChainAttack(second, 0);
    EXPECT_EQ(state.GetBranchAttack(0), second);
}

TEST_F(AttackTest, TheNextChainedAttackPrefersBranchZeroAndResetsTheRun) {
    gcEntityAttack* first = Attack(0, 0, 0);
    gcEntityAttack* zero = Attack(0, 0, 0);
    gcEntityAttack* one = Attack(0, 0, 0);
    gcEntityAttackState state;
    EXPECT_EQ(state.BeginAttack(first), &first->m_Animation);
    state.PromoteNext();
    // Branch 1 is filled first on purpose: branch 0 must win by its number, not by the order of
    // the calls.
    state.ChainAttack(one, 1);
    state.ChainAttack(zero, 0);
    EXPECT_EQ(state.NextChainedAttack(), &zero->m_Animation);
    // The run is reset at once. The chosen attack waits as the next one and is not current until
    // PromoteNext.
    EXPECT_EQ(state.GetCurrentAttack(), nullptr);
    EXPECT_EQ(state.GetBranchAttack(1), nullptr);
    state.PromoteNext();
    // Nothing was chained this time, so the run ends: no animation, no current attack and no next
    // one.
    EXPECT_EQ(state.NextChainedAttack(), nullptr);
    EXPECT_FALSE(state.IsAttacking());
    EXPECT_EQ(state.GetNextAttack(), nullptr);
}

// Assertions log and carry on here: each of these returns at once and changes nothing.
TEST_F(AttackTest, RefusedCallsAssertAndLeaveTheStateAsItWas) {
    gcEntityAttack* first = Attack(0, 0, 0);
    gcEntityAttack* chained = Attack(0, 0, 0);
    gcEntityAttackState state;
    state.BeginAttack(first);
    state.PromoteNext();
    state.ChainAttack(chained, 1);
    // Sets bit 0 of the ended-branches mask, the 1 that the lambda below expects to stay.
    state.EndAttackChain(0);
    auto same = [&] {
        EXPECT_EQ(state.GetCurrentAttack(), first);
        EXPECT_EQ(state.GetBranchAttack(1), chained);
        EXPECT_EQ(state.GetEndedBranches(), 1u);
    };
    // Starts out non-null, so the null found afterwards must come from the refused call.
    gcEntityAnimationConfig* config = &first->m_Animation;
    EXPECT_ASSERTS(config = state.BeginAttack(nullptr), "pAttack != NULL");
    EXPECT_EQ(config, nullptr);
    same();
    EXPECT_ASSERTS(state.ChainAttack(nullptr, 0), "pAttack != NULL");
    same();
    // The values just outside the valid branches 0 and 1.
    for (int branch : {-1, 2}) {
        SCOPED_TRACE(branch);
        EXPECT_ASSERTS(state.ChainAttack(chained, branch), "( nBranch >= 0 ) && ( nBranch < MAX_BRANCHES )");
        EXPECT_ASSERTS(state.EndAttackChain(branch), "( nBranch >= 0 ) && ( nBranch < MAX_BRANCHES )");
        same();
    }
    gcEntity* attacker = Body("Attacker", At(2.0f));
    gcEntityAttackState idle;
    EXPECT_ASSERTS(idle.RecordPositions(*attacker), "m_pCurAttack != NULL");
    EXPECT_ASSERTS(idle.Collide(*attacker, cTime(20)), "m_pCurAttack != NULL");
    // The attacker stands at x 2, so a recorded position would not be zero.
    EXPECT_EQ(idle.GetRecordedPosition(0), mVector3(0.0f, 0.0f, 0.0f));
}

// -- The hit test ------------------------------------------------------------------------------------

// The window is open at its start and closed at its end; both snap to the nearest frame step.
TEST_F(AttackTest, TheHitWindowSnapsToFrameStepsAndIsOpenAtItsStart) {
    const int step = cTime::GetFrameStep().GetTicks();
    // Keeps step / 2 - 1 from going below zero in the cases that follow.
    ASSERT_GT(step, 2);
    const struct {
        const char* what;
        int start;
        int end;
        int t;
        bool hits;
    } cases[] = {
        {"start 0 at 0", 0, 4 * step, 0, false},
        {"start 0 one frame on", 0, 4 * step, step, true},
        {"at the end", 0, 4 * step, 4 * step, true},
        {"past the end", 0, 4 * step, 4 * step + 1, false},
        {"start rounds up onto t", step / 2 + 1, 4 * step, step, false},
        {"start rounds down below t", step / 2 - 1, 4 * step, step, true},
        {"end rounds down below t", 0, 2 * step - step / 2 - 1, 2 * step, false},
        {"end rounds up onto t", 0, 2 * step - step / 2, 2 * step, true},
    };
    gcEntity* attacker = Body("Attacker", At(2.0f));
    Body("Target", At(5.0f));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_hits.clear();
        // A new state for each case, as a target already in the hit list would not be reported
        // again.
        gcEntityAttackState state;
        state.BeginAttack(Attack(1, c.start, c.end));
        // The path from x 3 to 7 crosses the target at 5 in every case, so only the window
        // decides.
        Swing(state, *attacker, At(3.0f), At(7.0f), c.t);
        EXPECT_EQ(Hits(), c.hits ? "Target " : "");
    }
}

TEST_F(AttackTest, AnEntityTouchedByTwoSpheresIsHitOnceAndTheAttackerNeverHitsItself) {
    gcEntity* attacker = Body("Attacker", At(2.0f));
    Body("Target", At(5.0f));
    gcEntityAttackState state;
    // Neither sphere names a node, so both sweep the same path and touch the target in the same
    // test.
    state.BeginAttack(Attack(2, 0, 600));
    // The spheres start inside the attacker's own ball: only its root geom is passed over.
    Swing(state, *attacker, At(2.0f), At(7.0f), 20);
    EXPECT_EQ(Hits(), "Target ");
    EXPECT_TRUE(state.HasHit(attacker) == false);
    // The next frame the target is still in the list.
    Swing(state, *attacker, At(3.0f), At(7.0f), 40);
    EXPECT_EQ(Hits(), "Target ");
}

TEST_F(AttackTest, AFifthEntityTakesTheFirstSlotSoTheFirstCanBeHitAgain) {
    gcEntity* attacker = Body("Attacker", At(1.0f));
    const char* names[] = {"T0", "T1", "T2", "T3", "T4"};
    // The targets stand at x 2, 4, 6, 8 and 10. Swing k goes from 1 + 2k to 3 + 2k and so passes
    // target k alone.
    for (int k = 0; k < 5; ++k) Body(names[k], At(2.0f + 2.0f * k));
    gcEntityAttackState state;
    state.BeginAttack(Attack(1, 0, 6000));
    for (int k = 0; k < 5; ++k)
        Swing(state, *attacker, At(1.0f + 2.0f * k), At(3.0f + 2.0f * k), 20 * (k + 1));
    EXPECT_EQ(Hits(), "T0 T1 T2 T3 T4 ");
    s_hits.clear();
    // T4 took T0's place in the list of four, so T0 is hit again. T1 is still listed, even after
    // T0 has been added once more, and the last swing reports nothing.
    Swing(state, *attacker, At(1.0f), At(3.0f), 120);
    Swing(state, *attacker, At(3.0f), At(5.0f), 140);
    EXPECT_EQ(Hits(), "T0 ");
}

// A spawn may reuse a hit entity's memory: the list keeps handles, so what is at a deleted hit
// entity's address no longer counts as hit.
TEST_F(AttackTest, ADeletedHitEntityNoLongerCounts) {
    gcEntity* attacker = Body("Attacker", At(1.0f));
    gcEntity* target = Body("Target", At(4.0f));
    gcEntityAttackState state;
    state.BeginAttack(Attack(1, 0, 6000));
    Swing(state, *attacker, At(2.0f), At(6.0f), 20);
    ASSERT_TRUE(state.HasHit(target));
    // The entity is taken out of the world, the active list and the fixture's list before it is
    // deleted, so that nothing, TearDown included, touches it afterwards.
    target->GetModel().ClearWorld();
    target->Destroy(cTime());
    gcEntity::CompactActiveList();
    m_entities.erase(std::find(m_entities.begin(), m_entities.end(), target));
    delete target;
    EXPECT_FALSE(state.HasHit(target));
}

TEST_F(AttackTest, TouchedSurfacesRaiseTheirEventFirstAndAScriptEndingTheAttackStopsTheSpheres) {
    auto* surface = m_world.Kit().New<gcSurface>();
    surface->SetCollisionMask(eCollisionMask(-1));
    Probe(surface->GetEvent(gcSurface::EVENT_TOUCHEDATTACK), 'T');
    gcEntity* attacker = Body("Attacker", At(1.0f));
    Body("Near", At(4.0f), surface);
    gcEntityAttack* attack = Attack(1, 0, 600);
    attack->m_bTouchSurfaces = true;
    gcEntityAttackState state;
    state.BeginAttack(attack);
    Swing(state, *attacker, At(2.0f), At(6.0f), 20);
    // T comes from the surface's event and H from the attack's, so the surface is told first.
    EXPECT_EQ(Runs(), "TH");
    // Two spheres, two targets; when the first hit's script ends the attack, the second sphere
    // never sweeps.
    Body("Far", At(8.0f));
    Body("FarSide", mVector3(8.0f, 3.0f, 5.0f));
    gcEntityAttack* two = Attack(2, 0, 600);
    // The attacker's "Side" node lies 3 along y, so the second sphere sweeps at y 3, where FarSide
    // stands, while the first passes through Far.
    two->m_HitSpheres[1]->m_nodeName = cName("Side");
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        s_hits.clear();
        gcEntityAttackState run;
        run.BeginAttack(two);
        s_pClearOnHit = clear ? &run : nullptr;
        Swing(run, *attacker, At(6.0f), At(10.0f), 20);
        EXPECT_EQ(Hits(), clear ? "Far " : "Far FarSide ");
        EXPECT_EQ(run.IsAttacking(), !clear);
    }
    // The state it pointed to was local to the loop and is gone.
    s_pClearOnHit = nullptr;
}

TEST_F(AttackTest, CollideRunsOnlyOnTheControllingMachine) {
    gcEntity* attacker = Body("Attacker", At(1.0f));
    Body("Target", At(4.0f));
    static const gcNetGame::GameHooks s_started = {[]() -> uint32_t { return gcNetGame::MS_STARTED; },
                                                   nullptr, nullptr};
    gcNetGame::SetGameHooks(&s_started);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    gcEntityAttackState state;
    state.BeginAttack(Attack(1, 0, 600));
    Swing(state, *attacker, At(2.0f), At(6.0f), 20);
    EXPECT_EQ(Hits(), "");
    attacker->AssignControl(1);
    // The first swing put nothing in the hit list, so the same state can still hit the target once
    // client 1 controls the attacker.
    Swing(state, *attacker, At(2.0f), At(6.0f), 40);
    EXPECT_EQ(Hits(), "Target ");
}

TEST_F(AttackTest, AMissingNodeIsReportedAndItsSphereSweepsFromTheOrigin) {
    gcEntity* attacker = Body("Attacker", At(1.0f));
    Body("Target", At(4.0f));
    gcEntityAttack* attack = Attack(1, 0, 600);
    // The ball model has only the nodes "Root" and "Side", so this lookup fails.
    attack->m_HitSpheres[0]->m_nodeName = cName("Hand");
    gcEntityAttackState state;
    state.BeginAttack(attack);
    cLogCapture log;
    Swing(state, *attacker, At(2.0f), At(6.0f), 20);
    EXPECT_TRUE(log.Contains("Entity attack node [Hand] not found on entity [Attacker]."));
    EXPECT_EQ(Hits(), "Target ");
}

// -- References on the wire --------------------------------------------------------------------------

TEST_F(AttackTest, StatesGoOnTheWireBySetAndEntry) {
    auto* owner = New<gcPartialBodyControllerTemplate>();
    m_objects.push_back(owner);
    cBaseArray<gcEntityAttackSet>& sets = owner->m_AttackSets;
    auto* empty = New<gcEntityAttackSet>(owner);
    auto* set = New<gcEntityAttackSet>(owner);
    set->SetSize(3);
    for (int i = 0; i < 3; ++i) set->m_Elements.SetAt(i, Attack(0, 0, 0, set));
    // An empty set goes first, so the attacks under test sit in set 1 and a lost set index would
    // show.
    sets.Add(empty);
    sets.Add(set);
    gcEntityAttack* stranger = Attack(0, 0, 0);
    const struct {
        const char* what;
        gcEntityAttack* current;
        gcEntityAttack* branch;
        gcEntityAttack* expected;
    } cases[] = {
        {"set and entry", set->GetAt(2), set->GetAt(1), set->GetAt(2)},
        {"none", nullptr, nullptr, nullptr},
        {"outside the sets", stranger, stranger, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gcEntityAttackState from;
        if (c.current) {
            from.BeginAttack(c.current);
            from.PromoteNext();
            from.ChainAttack(c.branch, 1);
            from.EndAttackChain(0);
        }
        uint8_t buffer[64] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        from.Write(writer, sets, true);
        writer.GetNumBytes();
        gcEntityAttackState to;
        cBitStreamReader reader(buffer, sizeof(buffer));
        to.Read(reader, sets, true);
        // The reader must use exactly the bits that were written, or whatever follows in the
        // stream would be read out of step.
        EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
        EXPECT_EQ(to.GetCurrentAttack(), c.expected);
        EXPECT_EQ(to.GetBranchAttack(1), c.current ? (c.expected ? c.branch : nullptr) : nullptr);
        EXPECT_EQ(to.GetEndedBranches(), c.current ? 1u : 0u);
    }
}

// Set indexes go in 5 bits and entry indexes in 6: an attack beyond them goes as none, reported.
TEST_F(AttackTest, AnAttackBeyondTheWiresIndexesGoesAsNone) {
    auto* owner = New<gcPartialBodyControllerTemplate>();
    m_objects.push_back(owner);
    // The sets run from 0 to 32, and 5 bits reach only 31. Cut to 5 bits, 32 would become 0; entry
    // 64 cut to 6 bits would become 0 as well. Both wrong references would land on entry 0 of the
    // first set, so that entry is filled to make such a mix-up visible.
    for (int i = 0; i < 33; ++i) owner->m_AttackSets.Add(New<gcEntityAttackSet>(owner));
    gcEntityAttackSet* far = owner->m_AttackSets[32];
    far->SetSize(1);
    far->m_Elements.SetAt(0, Attack(0, 0, 0, far));
    gcEntityAttackSet* near = owner->m_AttackSets[0];
    near->SetSize(65);
    near->m_Elements.SetAt(64, Attack(0, 0, 0, near));
    // Where either would land if its indexes wrapped.
    near->m_Elements.SetAt(0, Attack(0, 0, 0, near));
    for (gcEntityAttack* attack : {far->GetAt(0), near->GetAt(64)}) {
        gcEntityAttackState from;
        from.BeginAttack(attack);
        uint8_t buffer[64] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        cLogCapture log;
        from.Write(writer, owner->m_AttackSets, false);
        writer.GetNumBytes();
        EXPECT_TRUE(
            log.Contains("lies beyond the [32] sets and [64] entries that a network reference names"));
        gcEntityAttackState to;
        // The receiver starts with an attack of its own, so the null found later shows that the
        // read cleared it.
        to.BeginAttack(Attack(0, 0, 0));
        cBitStreamReader reader(buffer, sizeof(buffer));
        to.Read(reader, owner->m_AttackSets, false);
        EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
        EXPECT_EQ(to.GetNextAttack(), nullptr);
    }
}

// -- Copies ----------------------------------------------------------------------------------------

TEST_F(AttackTest, ACopyOwnsClonesOfTheSpheresAndTheScript) {
    gcEntityAttack* source = Attack(2, 10, 50);
    source->m_HitSpheres[1]->m_fRadius = 0.75f;
    source->m_bTouchSurfaces = true;
    gcEntityAttack* copy = Attack(0, 0, 0);
    // Attack put a probe of its own on the script. It is removed so that the single action counted
    // below can only come from the source.
    copy->m_OnHit.GetList().Clear();
    copy->CopyFrom(source);
    EXPECT_EQ(copy->m_tHitEnd.GetTicks(), 50);
    EXPECT_TRUE(copy->m_bTouchSurfaces);
    ASSERT_EQ(copy->m_HitSpheres.GetSize(), 2);
    // The spheres are compared by address: the copy must have its own objects, with itself as
    // their owner.
    EXPECT_NE(copy->m_HitSpheres[1], source->m_HitSpheres[1]);
    EXPECT_EQ(copy->m_HitSpheres[1]->GetOwner(), copy);
    EXPECT_EQ(copy->m_HitSpheres[1]->m_fRadius, 0.75f);
    ASSERT_EQ(copy->m_OnHit.GetList().GetCount(), 1);
    EXPECT_NE(copy->m_OnHit.GetList().GetFirst(), source->m_OnHit.GetList().GetFirst());
    // The source changing afterwards leaves the copy as it was.
    source->m_HitSpheres[1]->m_fRadius = 2.0f;
    source->m_OnHit.GetList().Clear();
    EXPECT_EQ(copy->m_HitSpheres[1]->m_fRadius, 0.75f);
    EXPECT_EQ(copy->m_OnHit.GetList().GetCount(), 1);
}

}  // namespace
