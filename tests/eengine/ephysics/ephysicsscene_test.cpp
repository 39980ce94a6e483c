// The headless physics scenes: the swarm's pairs against an O(n^2) overlap test of its dumped tree
// boxes, and runs that repeat whatever the bodies' memory order, through the library and the runner.
#include "physicsscene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cthread.h"
#include "eengine/ephysics/ebroadphase.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/edynamicaabbtree.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimulatedstate.h"
#include "mmath/mvector3order.h"

namespace {

struct Dumped {
    struct Box {
        bool simulated;
        float min[3], max[3];
    };
    std::vector<Box> boxes;
    std::vector<std::pair<int, int>> pairs;
    std::string text;
};

Dumped Dump(const PhysicsScene& scene) {
    Dumped out;
    FILE* file = std::tmpfile();
    scene.Dump(file);
    std::rewind(file);
    char line[256];
    while (std::fgets(line, sizeof(line), file)) {
        out.text += line;
        Dumped::Box b;
        int i, j, simulated;
        if (std::sscanf(line, "box %d %d %f %f %f %f %f %f", &i, &simulated, &b.min[0], &b.min[1], &b.min[2],
                        &b.max[0], &b.max[1], &b.max[2]) == 8) {
            b.simulated = simulated != 0;
            out.boxes.push_back(b);
        } else if (std::sscanf(line, "pair %d %d", &i, &j) == 2) {
            out.pairs.push_back({i, j});
        }
    }
    std::fclose(file);
    return out;
}

bool Overlap(const Dumped::Box& a, const Dumped::Box& b) {
    for (int k = 0; k < 3; ++k)
        if (a.max[k] < b.min[k] || b.max[k] < a.min[k]) return false;
    return true;
}

PhysicsSceneOptions Options(const char* name, bool reverse = false) {
    PhysicsSceneOptions o;
    o.scene = name;
    o.count = 400;
    o.seed = 9;
    o.reverseStorage = reverse;
    return o;
}

TEST(PhysicsScene, SwarmPairsAreTheOverlapsOfTheDumpedBoxes) {
    PhysicsScene scene(Options("swarm"));
    ASSERT_TRUE(scene.IsValid());
    for (int f = 0; f < 3; ++f) scene.Frame();
    const Dumped d = Dump(scene);
    ASSERT_EQ(int(d.boxes.size()), scene.GetNumBodies());
    std::set<std::pair<int, int>> expected, found;
    for (size_t i = 0; i < d.boxes.size(); ++i)
        for (size_t j = i + 1; j < d.boxes.size(); ++j)
            if ((d.boxes[i].simulated || d.boxes[j].simulated) && Overlap(d.boxes[i], d.boxes[j]))
                expected.insert({int(i), int(j)});
    for (const auto& p : d.pairs) EXPECT_TRUE(found.insert(p).second) << p.first << " " << p.second;
    EXPECT_EQ(found, expected);
    // Every body lies in its tree box.
    for (int i = 0; i < scene.GetNumBodies(); ++i) {
        mBox tight;
        scene.GetBody(i)->ComputeTightBox(tight);
        EXPECT_EQ(scene.GetBody(i)->box.Classify(tight), mVolume::FULL) << i;
    }
}

TEST(PhysicsScene, RunsRepeatWhateverTheMemoryOrder) {
    std::string dumps[3];
    uint64_t hashes[3];
    int run = 0;
    for (bool reverse : {false, false, true}) {
        PhysicsScene scene(Options("stack", reverse));
        for (int f = 0; f < 30; ++f) scene.Frame();
        dumps[run] = Dump(scene).text;
        hashes[run++] = scene.GetHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
    EXPECT_EQ(dumps[0], dumps[2]);
    EXPECT_FALSE(PhysicsScene(Options("tower")).IsValid());
}

// The runner prints the summary with the hash last, the same for either memory order, and refuses
// bad values.
TEST(PhysicsScene, TheRunnerPrintsTheSameSummaryForEitherStorage) {
    auto Run = [](const std::string& args, int& status) {
        const std::string command = std::string(KG_PHYSICS_SCENE) + " " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[256];
        while (pipe && std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
        status = pipe ? pclose(pipe) : -1;
        return out;
    };
    int status = 0;
    const std::string plain = Run("--scene stack --frames 20", status);
    EXPECT_EQ(status, 0) << plain;
    EXPECT_EQ(Run("--scene stack --frames 20 --reverse-storage", status), plain);
    for (const char* name :
         {"bodies 11", "frames 20", "pairs ", "rows ", "max_depth ", "kinetic ", "energy_gain ", "top_drop ",
          "sleeping ", "sleep_frame ", "top_drift ", "drift_max ", "rows_dropped 0", "hash "})
        EXPECT_NE(("\n" + plain).find(std::string("\n") + name), std::string::npos) << name;
    EXPECT_EQ(plain.rfind("hash "), plain.size() - 22);
    const std::string bodies = Run("--scene drop --frames 0 --bodies", status);
    EXPECT_NE(bodies.find("body 1 0.000000 0.000000 5.000000 0.000000 0.000000 0.000000\n"),
              std::string::npos);
    for (const char* bad :
         {"--scene stack --frames -1", "--scene stack --frames 1x", "--scene tower", "--count 5"}) {
        const std::string out = Run(bad, status);
        EXPECT_NE(status, 0) << bad;
        EXPECT_NE(out.find("usage:"), std::string::npos) << bad;
    }
}

// Free fall per substep until the box lands, then rest on the ground.
TEST(PhysicsScene, DropFallsFreelyThenRestsOnTheGround) {
    PhysicsScene scene(Options("drop"));
    eRigidBodyState* box = scene.GetBody(1);
    const double h = 1.0 / 60.0;
    for (int f = 0; f < 90; ++f) {
        scene.Frame();
        const double n = 2.0 * (f + 1);
        const double z = 5.0 - 9.8 * h * h * n * (n + 1) / 2;
        if (z < 0.6) continue;
        EXPECT_NEAR(box->GetPosition().z, z, 1e-3) << f;
        EXPECT_NEAR(box->vLinearVelocity.z, -9.8 * h * n, 1e-3) << f;
    }
    EXPECT_NEAR(box->GetPosition().z, 0.5f, 0.005f);
    EXPECT_LT(box->vLinearVelocity.Length(), 0.05f);
}

// A scene of boxes placed 0.001 apart settles: every box asleep within 10 s and still at 30 s, no
// energy gained (closing the gaps lowers every box), nothing walked aside by a centimetre, the top
// box lowered by at most the gaps and the tolerated penetration of each resting layer, and no row
// dropped.
void ExpectSettles(const PhysicsSceneOptions& o, int layers) {
    PhysicsScene scene(o);
    const int boxes = scene.GetNumBodies() - 1;
    for (int f = 0; f < 900; ++f) scene.Frame();
    const std::string name = o.scene + " " + std::to_string(layers);
    EXPECT_GE(scene.GetSleepFrame(), 0) << name;
    EXPECT_LE(scene.GetSleepFrame(), 300) << name;
    EXPECT_EQ(scene.GetSleeping(), boxes) << name;
    EXPECT_LE(scene.GetEnergyGain(), 0.001 * boxes) << name;
    EXPECT_LT(scene.GetTopDrift(), 0.01f) << name;
    EXPECT_LT(scene.GetMaxDrift(), 0.01f) << name;
    EXPECT_GE(scene.GetTopDrop(), 0.0f) << name;
    EXPECT_LE(scene.GetTopDrop(), 0.001f * float(2 * layers - 1)) << name;
    EXPECT_LE(scene.GetMaxDepth(), 0.002f) << name;
    EXPECT_EQ(scene.GetDroppedRows(), 0) << name;
}

PhysicsSceneOptions Layers(const char* name, int layers) {
    PhysicsSceneOptions o = Options(name);
    o.layers = layers;
    return o;
}

TEST(PhysicsScene, StacksAndPyramidsSettle) {
    ExpectSettles(Layers("stack", 10), 10);
    ExpectSettles(Layers("pyramid", 6), 6);
    ExpectSettles(Layers("pyramid", 10), 10);
}

// The 15-box stack and the 15-layer pyramid take minutes under the sanitizers: they run in the
// Release build.
TEST(PhysicsSceneRelease, TallStackAndPyramidSettle) {
#if !defined(KG_RELEASE)
    GTEST_SKIP() << "run in the Release build";
#else
    ExpectSettles(Layers("stack", 15), 15);
    ExpectSettles(Layers("pyramid", 15), 15);
#endif
}

// The stack's whole run, pinned; the same in reverse storage.
TEST(PhysicsScene, TheStacksRunIsPinned) {
    uint64_t hashes[2];
    for (bool reverse : {false, true}) {
        PhysicsSceneOptions o = Options("stack", reverse);
        PhysicsScene scene(o);
        for (int f = 0; f < 300; ++f) scene.Frame();
        hashes[reverse] = scene.GetHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], 0x3b7a2a49d1e97ffeull);
}

// A light and a heavy box come to rest alike, alone on the ground and under a unit box: the
// penetration rows correct by the bodies' own masses.
TEST(PhysicsScene, LightAndHeavyBoxesSettle) {
    for (float mass : {0.1f, 10.0f})
        for (int boxes : {1, 2}) {
            PhysicsSceneOptions o = Layers("stack", boxes);
            o.bottomMass = mass;
            PhysicsScene scene(o);
            for (int f = 0; f < 300; ++f) scene.Frame();
            EXPECT_EQ(scene.GetSleeping(), boxes) << mass << " " << boxes;
            EXPECT_GE(scene.GetSleepFrame(), 0) << mass << " " << boxes;
            EXPECT_LE(scene.GetMaxDepth(), 0.002f) << mass << " " << boxes;
            EXPECT_LE(scene.GetEnergyGain(), 0.0001) << mass << " " << boxes;
        }
}

// Runs the work on a thread of its own with a 1 MB stack and waits for it.
class SmallStack : public cThread {
public:
    explicit SmallStack(std::function<void()> work)
        : cThread(PRIORITY_NORMAL, 1 << 20, nullptr, 0), m_work(std::move(work)) {
        Run();
        WaitForFinish();
    }
    ~SmallStack() override { WaitForFinish(); }
    void Execute() override { m_work(); }

private:
    std::function<void()> m_work;
};

// A sleeping 10-layer pyramid woken at one corner box wakes all 385 boxes through their contacts,
// on a 1 MB stack that a wake recursing once per body would overrun: between steps, where the
// walk follows the stored contacts, and inside a step, where the collision pass meets the one
// woken box and collides each pair as the wake reaches it.
TEST(PhysicsScene, ASleepingPyramidWokenAtACornerWakesWhole) {
    PhysicsScene scene(Layers("pyramid", 10));
    const int boxes = scene.GetNumBodies() - 1;
    ASSERT_EQ(boxes, 385);
    // The corner: the first box of the bottom layer, lowest in x and y.
    eRigidBodyState* corner = scene.GetBody(1);
    for (int i = 2; i <= boxes; ++i) {
        const mVector3 p = scene.GetBody(i)->GetPosition(), c = corner->GetPosition();
        if (p.z < c.z - 0.1f || (p.z < c.z + 0.1f && p.x + p.y < c.x + c.y)) corner = scene.GetBody(i);
    }
    for (bool inStep : {false, true}) {
        for (int f = 0; f < 300 && scene.GetSleeping() < boxes; ++f) scene.Frame();
        ASSERT_EQ(scene.GetSleeping(), boxes) << inStep;
        eSimulatedState* state = ePhysics::GetSimulatedState(corner);
        ASSERT_NE(state, nullptr);
        SmallStack run([&] {
            if (!inStep) return state->Wake();
            state->WakeBody();
            scene.Frame();
        });
        EXPECT_EQ(scene.GetSleeping(), 0) << inStep;
    }
}

// A pyramid of 6 layers comes to rest; after Canonicalize the bodies are back in the tree in
// position order and no pair holds an impulse or a constraint.
TEST(PhysicsScene, PyramidRestsAndCanonicalizes) {
    PhysicsSceneOptions o = Options("pyramid");
    o.layers = 6;
    PhysicsScene scene(o);
    ASSERT_EQ(scene.GetNumBodies(), 92);
    for (int f = 0; f < 600; ++f) scene.Frame();
    EXPECT_LT(scene.GetTopDrop(), 0.05f);
    EXPECT_LT(scene.GetMaxDepth(), 0.01f);
    EXPECT_LE(scene.GetKinetic(), 0.01 * 91);
    EXPECT_LE(scene.GetEnergyGain(), 0.01 * 91);
    eBroadphase& bp = ePhysics::Get()->GetBroadphase();
    bp.Canonicalize();
    for (eCollisionPair* head : {bp.GetFirstActivePair(), bp.GetFirstInactivePair()}) {
        eCollisionPair* p = head;
        for (bool first = true; p && (first || p != head); first = false, p = p->pNext) {
            EXPECT_EQ(p->pFirstConstraint, nullptr);
            EXPECT_EQ(p->nConstraints, 0);
            for (float impulse : p->fFrictionImpulse) EXPECT_EQ(impulse, 0.0f);
        }
    }
    // Each node's ring holds its bodies in the position order they were reinserted in. A split whose
    // objects all fall on one side keeps them in the node behind its straddlers, so a ring is at most
    // two sorted runs.
    std::vector<eDynamicAABBCursor> stack{bp.GetAABBTree().Root()};
    int seen = 0;
    while (!stack.empty()) {
        eDynamicAABBCursor c = stack.back();
        stack.pop_back();
        eDynamicAABBObjectCursor o = c.GetObjects();
        const eRigidBodyState* last = nullptr;
        int runs = 1;
        for (int i = 0; i < c.GetNode()->m_nObjects; ++i, o.Next(), ++seen) {
            if (last && o.Get()->GetPosition() < last->GetPosition()) ++runs;
            last = o.Get();
        }
        EXPECT_LE(runs, 2);
        for (int i = 0; i < c.GetChildCount(); ++i)
            if (c.GetChild(i).IsValid()) stack.push_back(c.GetChild(i));
    }
    EXPECT_EQ(seen, scene.GetNumBodies());
}

}  // namespace
