// The broadphase with its bodies: fat boxes, refits, pair creation and removal against brute
// force, the collision filter, static pairs, list rings and the canonical save-game order.
#include "eengine/ephysics/ebroadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "mmath/mvector3order.h"
#include "physicstestworld.h"

namespace {

// Half extents, so a body made with it is a unit cube reaching 0.5 to each side of its centre.
const mVector3 HALF(0.5f, 0.5f, 0.5f);

using PairSet = std::set<std::pair<eRigidBodyState*, eRigidBodyState*>>;

// Every pair of both list rings, each once.
PairSet ListedPairs(eBroadphase& bp) {
    PairSet out;
    // The lists are rings: the last pair's pNext is the head again. The flag lets the head through
    // once and ends the walk when it comes round; a null head is an empty ring.
    for (eCollisionPair* head : {bp.GetFirstActivePair(), bp.GetFirstInactivePair()}) {
        eCollisionPair* p = head;
        for (bool first = true; p && (first || p != head); first = false, p = p->pNext) {
            // The insert fails if a pair is listed twice, whether in one ring or in both. The
            // serial order fixes which body is pA, so the same two bodies can't appear as two
            // different keys.
            EXPECT_TRUE(out.insert({p->pA, p->pB}).second);
            EXPECT_LT(p->pA->GetSerial(), p->pB->GetSerial());
        }
    }
    return out;
}

// The overlapping tree boxes with at least one simulated side.
PairSet BruteForce(const PhysicsTestBodies& bodies) {
    // Tests the stored boxes, the same ones the broadphase works with, not the exact shapes.
    // Bodies are taken in creation order, which puts the older one first, as in ListedPairs, so
    // the two sets can be compared directly.
    PairSet out;
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j) {
            eRigidBodyState* a = bodies[i];
            eRigidBodyState* b = bodies[j];
            if (!a->HasFlags(RBSF_SIMULATED) && !b->HasFlags(RBSF_SIMULATED)) continue;
            if (a->box.Classify(b->box) != mVolume::NONE) out.insert({a, b});
        }
    return out;
}

TEST(eRigidBodyState, FatBoxMarginTravelAndSleepingBox) {
    PhysicsTestBodies bodies;
    eRigidBodyState* body = bodies.Add(mVector3(1, 2, 3), HALF, true);
    // The cube at x = 1 spans 0.5 to 1.5, and a margin of 0.1 makes that 0.4 to 1.6. Motion
    // stretches the box only on the side it heads for: speed 3 adds 0.3, while speed 10 adds 0.5
    // and not 1.0, because the stretch is capped.
    struct Case {
        float speed;
        float extraX;
    } cases[] = {{0.0f, 0.0f}, {3.0f, 0.3f}, {10.0f, 0.5f}};
    for (const Case& c : cases) {
        body->vLinearVelocity = mVector3(c.speed, 0, 0);
        body->ComputeFatBox();
        EXPECT_NEAR(body->box.m_min.x, 0.4f, 1e-6f) << c.speed;
        EXPECT_NEAR(body->box.m_max.x, 1.6f + c.extraX, 1e-6f) << c.speed;
        EXPECT_NEAR(body->box.m_min.z, 2.4f, 1e-6f);
        EXPECT_NEAR(body->box.m_max.z, 3.6f, 1e-6f);
        EXPECT_FALSE(body->HasFlags(RBSF_REDUCEDVOLUME));
    }
    // A sleeping body gets its exact bounds, without margin, and the flag records that. After
    // waking, the box must be computed again for the margin to return and the flag to clear.
    body->SetFlags(RBSF_SLEEPING, 0);
    body->ComputeFatBox();
    EXPECT_TRUE(body->HasFlags(RBSF_REDUCEDVOLUME));
    EXPECT_FLOAT_EQ(body->box.m_min.x, 0.5f);
    EXPECT_FLOAT_EQ(body->box.m_max.x, 1.5f);
    body->SetFlags(0, RBSF_SLEEPING);
    body->ComputeFatBox();
    EXPECT_FALSE(body->HasFlags(RBSF_REDUCEDVOLUME));

    eCompoundShape compound;
    body->SetShape(&compound);
    EXPECT_FALSE(body->HasFlags(RBSF_MESHSHAPE));
}

TEST(eRigidBodyState, SmallMovesStayInTheFatBoxAndSleepersRefitTight) {
    PhysicsTestWorld w;
    eRigidBodyState* body = w.Add(mVector3(0, 0, 0), HALF, true);
    const mBox before = body->box;
    // The fat box spans -0.6 to 0.6. Moved by 0.05, the cube reaches 0.55 and still fits, so the
    // box is left exactly as it was and the tree needs no update.
    body->SetPosition(mVector3(0.05f, 0, 0));
    EXPECT_TRUE(body->box.m_min == before.m_min && body->box.m_max == before.m_max);
    // Now the cube reaches 0.8 and leaves the box, which is built again around the new centre: 0.3
    // - 0.6 = -0.3.
    body->SetPosition(mVector3(0.3f, 0, 0));
    EXPECT_FLOAT_EQ(body->box.m_min.x, -0.3f);
    body->SetFlags(RBSF_SLEEPING, 0);
    // The tight box drops the margin, so its lower end moves from -0.3 to 0.3 - 0.5 = -0.2.
    body->ReduceVolume();
    EXPECT_TRUE(body->HasFlags(RBSF_REDUCEDVOLUME));
    EXPECT_FLOAT_EQ(body->box.m_min.x, -0.2f);

    // Outside a world nothing is refitted.
    PhysicsTestBodies loose;
    eRigidBodyState* outside = loose.Add(mVector3(0, 0, 0), HALF, true);
    // Taken out before the move, so the box is still empty afterwards although the position has
    // changed.
    outside->pGeom->ClearWorld();
    outside->SetPosition(mVector3(5, 0, 0));
    EXPECT_FALSE(outside->HasFlags(RBSF_INWORLD));
    EXPECT_TRUE(outside->box.IsEmpty());
}

TEST(eBroadphase, MovingAwayRemovesThePairInTheMoversPass) {
    PhysicsTestWorld w;
    eRigidBodyState* rest = w.Add(mVector3(0, 0, 0), HALF, false);
    // Centres 0.9 apart make the unit cubes overlap by 0.1 even without their margins.
    eRigidBodyState* mover = w.Add(mVector3(0.9f, 0, 0), HALF, true);
    ASSERT_EQ(w.Broadphase().GetNumPairs(), 1);
    eCollisionPair* pair = w.Broadphase().GetFirstActivePair();
    EXPECT_EQ(pair->pA, rest);  // made first, so first in the pair order
    // One pair object hangs in the lists of both bodies, so removing it has to unlink it from
    // each; the checks after the move look at both ends.
    EXPECT_EQ(rest->pFirstPair, pair);
    EXPECT_EQ(mover->pFirstPair, pair);
    // Asking again in either order finds the same pair.
    EXPECT_EQ(w.Broadphase().FindOrAddPair(mover, rest), pair);
    // SetPosition does the whole job, refit and pair removal. The new box starts at 4.4, far
    // beyond the 0.6 where the resting one ends.
    mover->SetPosition(mVector3(5, 0, 0));
    EXPECT_EQ(w.Broadphase().GetNumPairs(), 0);
    EXPECT_EQ(rest->pFirstPair, nullptr);
    EXPECT_EQ(mover->pFirstPair, nullptr);
}

// Random boxes moving at random: after every frame the pairs are the overlaps, also with a tree
// that has run out of nodes.
TEST(eBroadphase, PairsMatchBruteForceWhileBodiesMove) {
    // The pairs must be right in both runs; a single node for 150 bodies may cost balance but no
    // overlap.
    for (int nodes : {500, 1}) {
        cLogCapture log;
        PhysicsTestWorld w(nodes, 4000);
        // A fixed seed lets a failing frame be repeated.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(-8.0f, 8.0f), vel(-3.0f, 3.0f);
        for (int i = 0; i < 150; ++i) {
            // One of four half extents from 0.25 to 0.75, such as 0.25 + 0.5 * 1 / 3 = 0.417.
            // Every fifth body is not simulated, so pairs of two such bodies occur and must stay
            // out.
            const float h = 0.25f + 0.5f * float(rng() % 4) / 3.0f;
            eRigidBodyState* b = w.Add(mVector3(pos(rng), pos(rng), pos(rng)), mVector3(h, h, h), i % 5 != 0);
            b->vLinearVelocity = mVector3(vel(rng), vel(rng), vel(rng));
        }
        for (int frame = 0; frame < 40; ++frame) {
            for (size_t i = 0; i < w.bodies.size(); ++i) {
                eRigidBodyState* b = w.bodies[i];
                if (!b->HasFlags(RBSF_SIMULATED)) continue;
                mVector3 p = b->GetPosition();
                // Moves by the same velocity that stretches the fat box, so some steps stay inside
                // the box and others force a refit.
                p.AddScaled(b->vLinearVelocity, 1.0f / 30.0f);
                b->SetPosition(p);
                mBox tight;
                b->ComputeTightBox(tight);
                // The stored box must wholly contain the exact one. If it did not, two touching
                // shapes could have boxes that miss each other and get no pair.
                ASSERT_EQ(b->box.Classify(tight), mVolume::FULL);
            }
            ASSERT_EQ(ListedPairs(w.Broadphase()), BruteForce(w.bodies)) << nodes << " " << frame;
        }
        EXPECT_EQ(log.Contains("eDynamicAABBTree: Out of free nodes, balancing will not occur properly."),
                  nodes == 1);
    }
}

TEST(eBroadphase, CollisionFilter) {
    PhysicsTestBodies bodies;
    PhysicsTestSurface trigger;
    trigger.SetFlags(eSurface::SF_TRIGGER);
    PhysicsTestSurface other;
    // Against A's mask of 0x3 this has no bit in common (0x4 & 0x3 = 0), which is what refuses the
    // pair in the third case.
    other.SetCollisionMask(0x4);
    struct Case {
        const char* name;
        bool aSimulated, bSimulated;
        uint16_t bFlags;
        // Null keeps the surface that Add gave the body. The pointer made from 1 is a marker for
        // no surface at all; it is only compared, never followed.
        eSurface* bSurface;
        uint32_t aMask;
        bool collides, noResponse;
    } cases[] = {
        {"neither simulated", false, false, 0, nullptr, ~0u, false, false},
        {"plain", true, false, 0, nullptr, ~0u, true, false},
        {"category not in A's mask", true, false, 0, &other, 0x3, false, false},
        {"trigger without trigger contacts", true, false, 0, &trigger, ~0u, false, false},
        {"no surface on B", true, false, 0, reinterpret_cast<eSurface*>(1), ~0u, false, false},
    };
    for (const Case& c : cases) {
        eRigidBodyState* a = bodies.Add(mVector3(0, 0, 0), HALF, c.aSimulated);
        eRigidBodyState* b = bodies.Add(mVector3(0, 0, 0), HALF, c.bSimulated);
        a->collisionMask = c.aMask;
        b->SetFlags(c.bFlags, 0);
        if (c.bSurface == reinterpret_cast<eSurface*>(1)) {
            b->hSurface = nullptr;
        } else if (c.bSurface) {
            b->hSurface = c.bSurface;
        }
        // Built directly on the two bodies without a broadphase, so only the filter is tested and
        // no box has to overlap.
        eCollisionPair pair(a, b, nullptr, nullptr, 0);
        EXPECT_EQ(pair.ShouldCollide(), c.collides) << c.name;
        EXPECT_EQ((pair.nFlags & eCollisionPair::CPF_NORESPONSE) != 0, c.noResponse) << c.name;
    }
    // A trigger-contacts body touching a trigger: events only.
    eRigidBodyState* a = bodies.Add(mVector3(0, 0, 0), HALF, true);
    // Neither a trigger nor an ordinary contact: the pair is kept so that the touch is reported,
    // but flagged so that it gives no response.
    eRigidBodyState* b = bodies.Add(mVector3(0, 0, 0), HALF, false);
    a->SetFlags(RBSF_TRIGGERCONTACTS, 0);
    b->hSurface = &trigger;
    eCollisionPair triggerPair(a, b, nullptr, nullptr, 0);
    EXPECT_TRUE(triggerPair.ShouldCollide());
    EXPECT_TRUE(triggerPair.nFlags & eCollisionPair::CPF_NORESPONSE);
    // Two sub-objects of one geom collide only when each mask names the other.
    b->hSurface = &bodies.Surface();
    // With a common geom the two bodies count as parts of one object, which brings the sub-object
    // masks into play.
    b->pGeom = a->pGeom;
    a->nSubObject = 1;
    b->nSubObject = 33;  // bit 1 modulo 32
    // Sub-objects 1 and 33 both map to bit 1, so 0x2 names either of them. A names B here, but B's
    // mask is 0, and one side's consent is not enough.
    a->nSubObjectMask = 0x2;
    b->nSubObjectMask = 0x0;
    eCollisionPair same(a, b, nullptr, nullptr, 0);
    EXPECT_FALSE(same.ShouldCollide());
    // The same pair object is asked again: the filter reads the bodies' current masks and keeps no
    // answer from before.
    b->nSubObjectMask = 0x2;
    EXPECT_TRUE(same.ShouldCollide());
}

TEST(eBroadphase, StaticPairsOfALeavingGeomAllGo) {
    PhysicsTestBodies bodies;
    // Sized with the same two counts that the broadphase gets, so the pool has room for what it
    // will take.
    cStaticMemPool pool("Test Broadphase", ePhysics::GetMemorySize(16, 6000), 0);
    eBroadphase bp(16, 6000, &pool);
    eRigidBodyState* body = bodies.Add(mVector3(0, 0, 0), HALF, true);
    PhysicsTestGeom level;
    eBoxShape wall;
    // The plain test geom has no surface to offer and would get no pairs, hence this one that
    // returns a real surface.
    struct LevelGeom : PhysicsTestGeom {
        eSurface* surface;
        eSurface* GetSurface(uint32_t) const override { return surface; }
    } geom;
    geom.surface = &bodies.Surface();
    // The index is part of what identifies a static pair, so each of the 5000 makes a new one for
    // the same body, geom and shape.
    for (int i = 0; i < 5000; ++i)
        ASSERT_NE(bp.FindOrAddStaticPair(body, &geom, &wall, uint16_t(i)), nullptr);
    // Static pairs live only in the body's ring.
    eCollisionPair* first = bp.FindOrAddStaticPair(body, &geom, &wall, 0);
    // The other side of a static pair is a geom and not a body, so there is no second body to link
    // to. Asking for index 0 again found the existing pair, and the count is still 5000.
    EXPECT_EQ(first->pB, nullptr);
    EXPECT_EQ(bp.GetNumPairs(), 5000);
    // A geom without surfaces gives no static pairs.
    EXPECT_EQ(bp.FindOrAddStaticPair(body, &level, &wall, 0), nullptr);
    // All 5000 pairs hang on one body's ring, so the removal has to get through a long ring while
    // taking pairs out of it.
    bp.RemoveStaticPairsOf(&geom);
    EXPECT_EQ(bp.GetNumPairs(), 0);
    EXPECT_EQ(body->pFirstPair, nullptr);
    EXPECT_EQ(bp.GetFirstActivePair(), nullptr);
}

TEST(eBroadphase, AFullPairSetMakesNoFurtherPair) {
    cLogCapture log;
    PhysicsTestBodies bodies;
    // Room for two pairs only; the third request must log the assertion, return null and leave the
    // first two in place.
    eBroadphase bp(4, 2);
    eRigidBodyState* body = bodies.Add(mVector3(0, 0, 0), HALF, true);
    struct LevelGeom : PhysicsTestGeom {
        eSurface* surface;
        eSurface* GetSurface(uint32_t) const override { return surface; }
    } geom;
    geom.surface = &bodies.Surface();
    eBoxShape wall;
    EXPECT_NE(bp.FindOrAddStaticPair(body, &geom, &wall, 0), nullptr);
    EXPECT_NE(bp.FindOrAddStaticPair(body, &geom, &wall, 1), nullptr);
    EXPECT_EQ(bp.FindOrAddStaticPair(body, &geom, &wall, 2), nullptr);
    EXPECT_TRUE(log.Asserted("p != NULL", "Fixed size allocator out of items!"));
    EXPECT_EQ(bp.GetNumPairs(), 2);
    // The broadphase is declared after the bodies and so is destroyed first. Emptying the list
    // here leaves the body with no pointer to a pair that is gone.
    bp.RemoveAllPairs(body);
    EXPECT_EQ(body->pFirstPair, nullptr);
}

TEST(eBroadphase, SleepingMovesPairsToTheInactiveRing) {
    PhysicsTestWorld w;
    eRigidBodyState* a = w.Add(mVector3(0, 0, 0), HALF, true);
    eRigidBodyState* b = w.Add(mVector3(0.5f, 0, 0), HALF, true);
    eCollisionPair* pair = w.Broadphase().GetFirstActivePair();
    ASSERT_NE(pair, nullptr);
    // One awake body is enough to keep a pair active, so relisting after the first falls asleep
    // changes nothing. Only when both sleep does the pair change rings, and it is the same object
    // there, not a new one.
    a->SetFlags(RBSF_SLEEPING, 0);
    a->RelistPairs();
    EXPECT_EQ(w.Broadphase().GetFirstActivePair(), pair);
    b->SetFlags(RBSF_SLEEPING, 0);
    b->RelistPairs();
    EXPECT_EQ(w.Broadphase().GetFirstActivePair(), nullptr);
    EXPECT_EQ(w.Broadphase().GetFirstInactivePair(), pair);
    EXPECT_TRUE(pair->nFlags & eCollisionPair::CPF_INACTIVE);
}

// The save-game order: whatever the creation order, the rebuilt tree and the pairs come out the
// same, the active ring sorted by position and no pair keeping an impulse.
TEST(eBroadphase, CanonicalizeReinsertsInPositionOrder) {
    // Builds the same bodies in either creation order and returns what must not depend on it. Each
    // run has its own bodies, so the results hold positions, as pointers and serials would always
    // differ.
    auto run = [](bool reverse) {
        PhysicsTestWorld w;
        std::vector<mVector3> centres;
        // A grid of 5 by 3 by 4 centres, 0.9 apart and so closer than the cubes are wide, which
        // makes neighbours overlap. For example, i = 37 gives column 2, row 1, layer 2: (1.8, 0.9,
        // 1.8).
        for (int i = 0; i < 60; ++i)
            centres.push_back(mVector3(float(i % 5) * 0.9f, float(i / 5 % 3) * 0.9f, float(i / 15) * 0.9f));
        if (reverse) std::reverse(centres.begin(), centres.end());
        for (const mVector3& c : centres) w.Add(c, HALF, true);
        eBroadphase& bp = w.Broadphase();
        eCollisionPair* head = bp.GetFirstActivePair();
        eCollisionPair* p = head;
        for (bool first = true; p && (first || p != head); first = false, p = p->pNext) {
            // Marks every pair with an impulse and a flag first, so the later checks prove that
            // these were dropped and not merely never set.
            p->fFrictionImpulse[0] = 1.0f;
            p->nFlags |= eCollisionPair::CPF_SEPARATED;
        }
        bp.Canonicalize();
        // Fetched again because the old head may no longer be first, or even exist, once the pairs
        // are rebuilt.
        head = bp.GetFirstActivePair();
        p = head;
        std::set<std::vector<float>> pairs;
        for (bool first = true; p && (first || p != head); first = false, p = p->pNext) {
            const mVector3& a = p->pA->GetPosition();
            const mVector3& b = p->pB->GetPosition();
            // The two ends are put in position order for the key, so the result doesn't depend on
            // which body the pair names first.
            pairs.insert(a < b ? std::vector<float>{a.x, a.y, a.z, b.x, b.y, b.z}
                               : std::vector<float>{b.x, b.y, b.z, a.x, a.y, a.z});
            EXPECT_EQ(p->fFrictionImpulse[0], 0.0f);
            EXPECT_FALSE(p->nFlags & eCollisionPair::CPF_SEPARATED);
            EXPECT_EQ(p->pFirstConstraint, nullptr);
            // The last pair links back to the head, where the order starts over, so that step is
            // left out. Equal positions are allowed, since one body can be pA of several pairs.
            if (p->pNext != head) {
                EXPECT_FALSE(p->pNext->pA->GetPosition() < p->pA->GetPosition());
            }
        }
        EXPECT_EQ(ListedPairs(bp), BruteForce(w.bodies));
        // The tree as the save-game walk sees it: node bounds and the objects' positions, in order.
        std::vector<float> tree;
        // Walks depth first with its own stack. Children are pushed in order and so visited last
        // first, which is the same in both runs; the order of the values therefore also compares
        // the structure of the trees.
        std::vector<eDynamicAABBCursor> stack{bp.GetAABBTree().Root()};
        while (!stack.empty()) {
            eDynamicAABBCursor c = stack.back();
            stack.pop_back();
            mBox bounds;
            c.GetBounds(bounds);
            tree.insert(tree.end(), {bounds.m_min.x, bounds.m_min.y, bounds.m_min.z, bounds.m_max.x});
            eDynamicAABBObjectCursor o = c.GetObjects();
            for (int i = 0; i < c.GetNode()->m_nObjects; ++i, o.Next())
                tree.insert(tree.end(),
                            {o.Get()->GetPosition().x, o.Get()->GetPosition().y, o.Get()->GetPosition().z});
            for (int i = 0; i < c.GetChildCount(); ++i)
                if (c.GetChild(i).IsValid()) stack.push_back(c.GetChild(i));
        }
        return std::make_pair(pairs, tree);
    };
    const auto forward = run(false);
    // Two empty results would be equal too, so the comparison means something only if there are
    // pairs.
    EXPECT_FALSE(forward.first.empty());
    EXPECT_EQ(forward, run(true));
}

}  // namespace
