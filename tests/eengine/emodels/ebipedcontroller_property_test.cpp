// Characters walking at random over a rolling surface with walls, checked after every frame by brute
// force against every triangle: no sphere of a character ever sinks more than 0.001 into a triangle and no
// character ends below the surface; runs repeat to the bit, whatever the order of the characters'
// memory. The full scene (200 characters, 30 s) runs in the Release build, a smaller one elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bipedtestkit.h"
#include "mmath/mbox.h"
#include "mmath/mtriangle.h"

namespace {

#if defined(KG_RELEASE)
constexpr int CHARACTERS = 200;
constexpr int FRAMES = 900;
#else
constexpr int CHARACTERS = 24;
constexpr int FRAMES = 150;
#endif
// New walks are drawn every 2 s; every frame is checked.
constexpr int REDRAW_EVERY = 60;
constexpr int GRID = 50;  // 50 x 50 quads: 5,000 triangles
constexpr float HALF = 25.0f;

float Height(float x, float y) { return 0.5f * std::sin(0.3f * x) * std::cos(0.25f * y); }

class BipedWalkProperty : public ::testing::Test {
protected:
    struct Run {
        uint64_t hash = 1469598103934665603ull;
        float deepest = 0.0f;  // the largest sink into a triangle seen
        float lowest = 1e9f;   // the smallest height of a lower sphere above the surface
    };

    // The rolling ground and the four walls around it.
    static eMeshShapeBuilder Scene(std::vector<mTriangle>& triangles) {
        eMeshShapeBuilder b;
        const float step = 2.0f * HALF / float(GRID);
        auto add = [&](const mVector3& p, const mVector3& q, const mVector3& r, const mVector3& s) {
            BipedTestKit::Quad(b, p, q, r, s, 0);
            triangles.emplace_back(p, q, r, mTriangle::MASK_ALL);
            triangles.emplace_back(p, r, s, mTriangle::MASK_ALL);
            triangles[triangles.size() - 2].SetPlane();
            triangles.back().SetPlane();
        };
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i) {
                const float x = -HALF + step * float(i), y = -HALF + step * float(j);
                add(mVector3(x, y, Height(x, y)), mVector3(x + step, y, Height(x + step, y)),
                    mVector3(x + step, y + step, Height(x + step, y + step)),
                    mVector3(x, y + step, Height(x, y + step)));
            }
        const float h = 5.0f;
        // Facing in: the triangles are one-sided, and a wall facing out lets walkers through.
        add(mVector3(-HALF, -HALF, -1), mVector3(-HALF, HALF, -1), mVector3(-HALF, HALF, h),
            mVector3(-HALF, -HALF, h));
        add(mVector3(HALF, HALF, -1), mVector3(HALF, -HALF, -1), mVector3(HALF, -HALF, h),
            mVector3(HALF, HALF, h));
        add(mVector3(HALF, -HALF, -1), mVector3(-HALF, -HALF, -1), mVector3(-HALF, -HALF, h),
            mVector3(HALF, -HALF, h));
        add(mVector3(-HALF, HALF, -1), mVector3(HALF, HALF, -1), mVector3(HALF, HALF, h),
            mVector3(-HALF, HALF, h));
        return b;
    }

    // The surface height under the point, from the ground triangle that holds it.
    static float SurfaceAt(const std::vector<mTriangle>& triangles, float x, float y) {
        for (size_t t = 0; t < size_t(GRID * GRID * 2); ++t) {
            const mVector3 &a = triangles[t].m_verts[0], &b = triangles[t].m_verts[1],
                           &c = triangles[t].m_verts[2];
            const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
            const float u = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
            const float v = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
            if (u >= -1e-5f && v >= -1e-5f && u + v <= 1.0f + 1e-5f)
                return u * a.z + v * b.z + (1 - u - v) * c.z;
        }
        return -1e9f;
    }

    // Every triangle's box, so that the brute force can pass over the ones a sphere cannot reach.
    static std::vector<mBox> Boxes(const std::vector<mTriangle>& triangles) {
        std::vector<mBox> boxes(triangles.size());
        for (size_t t = 0; t < triangles.size(); ++t)
            for (const mVector3& v : triangles[t].m_verts) boxes[t].AddPoint(v);
        return boxes;
    }

    static bool OutOfReach(const mBox& box, const mVector3& centre) {
        for (int i = 0; i < 3; ++i)
            if (centre[i] < box.m_min[i] - 0.3f || centre[i] > box.m_max[i] + 0.3f) return true;
        return false;
    }

    static void Check(const std::vector<mTriangle>& triangles, const std::vector<mBox>& boxes,
                      const BipedTestKit::Character& c, Run& run) {
        const mVector3& p = c.pBody->GetPosition();
        for (float offset : {-0.6f, 0.6f}) {
            const mVector3 centre(p.x, p.y, p.z + offset);
            for (size_t i = 0; i < triangles.size(); ++i) {
                if (OutOfReach(boxes[i], centre)) continue;
                const mTriangle& t = triangles[i];
                mVector3 closest;
                bool degenerate = false;
                t.GetClosestPoint(centre, closest, degenerate);
                run.deepest = std::max(run.deepest, 0.3f - mVector3::Distance(centre, closest));
            }
        }
        run.lowest = std::min(run.lowest, p.z - 0.6f - SurfaceAt(triangles, p.x, p.y));
    }

    static void Hash(Run& run, const eRigidBodyState& body) {
        uint32_t words[12];
        for (int r = 0; r < 4; ++r) std::memcpy(&words[3 * r], &body.transform[r].x, 3 * sizeof(float));
        for (uint32_t w : words) run.hash = (run.hash ^ w) * 1099511628211ull;
    }

    // The scene once; with reversed memory the models are made last to first (and still placed and
    // moved first to last).
    static Run Walk(bool reversed) {
        BipedTestKit world;
        std::vector<mTriangle> triangles;
        world.Static(Scene(triangles), 40.0f);
        const std::vector<mBox> boxes = Boxes(triangles);
        eDynamicModelTemplate* modelTemplate = world.CharacterTemplate();
        std::vector<BipedTestKit::Character> characters(CHARACTERS);
        for (int i = 0; i < CHARACTERS; ++i) {
            const int k = reversed ? CHARACTERS - 1 - i : i;
            characters[size_t(k)] = world.NewCharacter(modelTemplate);
        }
        std::mt19937 random(64);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (BipedTestKit::Character& c : characters) {
            // On a 2-unit lattice, so that no two start inside each other.
            const int cell = int(&c - characters.data());
            const float x = -20.0f + 2.0f * float(cell % 20), y = -20.0f + 2.0f * float(cell / 20);
            world.FinishCharacter(c, mVector3(x, y, Height(x, y) + 0.95f + 0.2f * unit(random)));
        }
        Run run;
        for (int frame = 0; frame < FRAMES; ++frame) {
            if (frame % REDRAW_EVERY == 0)
                for (BipedTestKit::Character& c : characters) {
                    const float speed = 3.0f * unit(random), heading = 360.0f * unit(random);
                    c.pBiped->m_vVelocity.SetHeading(heading);
                    c.pBiped->m_vVelocity.Scale(speed);
                }
            world.Step();
            for (const BipedTestKit::Character& c : characters) Check(triangles, boxes, c, run);
        }
        for (const BipedTestKit::Character& c : characters) Hash(run, *c.pBody);
        return run;
    }
};

TEST_F(BipedWalkProperty, NoCharacterSinksAndRunsRepeat) {
    const Run first = Walk(false);
    EXPECT_LE(first.deepest, 0.001f);
    EXPECT_GE(first.lowest, -0.001f);
    EXPECT_EQ(Walk(false).hash, first.hash);
    EXPECT_EQ(Walk(true).hash, first.hash);
}

}  // namespace
