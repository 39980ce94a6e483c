// World queries against brute force: random rays and sphere casts inside each room of the query
// world give the same hit or miss, distance, geom and piece as testing every piece of every geom
// with the shapes' own tests; random cull boxes and spheres give exactly the pieces whose boxes
// (static) or bounds (dynamic) they meet.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "eengine/emodels/ecollisioniterator.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "worldquerykit.h"

namespace {

struct Hit {
    bool hit = false;
    float distance = 0.0f;
    const eGeom* geom = nullptr;
    int triangle = -1, sub = -1;
    // Another piece hit at the same distance: which one is reported follows the walk's order.
    bool tied = false;
};

class WorldQueryProperties : public ::testing::Test {
protected:
    // Every piece of every geom with the flags' filters (triggers skipped): the nearest hit.
    Hit BruteForce(const mSegment& world, float radius) {
        Hit best;
        best.distance = world.m_fLength;
        auto test = [&](eGeom* geom, const eShape* shape, const eCollisionInfo& info, const mMatrix4& frame) {
            mSegment local;
            local.InverseTransform(world, frame);
            local.m_fLength = best.distance;
            mVector3 p, n;
            float d = 0.0f;
            const bool hit = radius > 0.0f
                                 ? shape->SweepTest(mSphere(local.m_start, radius), local, info, p, n, d)
                                 : shape->RayTest(local, info, p, n, d);
            if (!hit || d > best.distance) return;
            const bool tied = best.hit && best.distance - d < 1e-5f;
            best = {true, d, geom, info.nTriangle, info.nSubIndex, tied};
        };
        for (eStaticModel* model : {m_kit.m_pSteps, m_kit.m_pRoomFloor, m_kit.m_pFar}) {
            const eMeshShape* mesh =
                static_cast<eStaticModelTemplate*>(model->GetTemplate())->GetMesh()->GetCollision();
            for (int g = 0; g < mesh->GetNumGroups(); ++g) {
                const eSurface* surface = model->GetSurface(mesh->GetGroup(uint32_t(g))->nSurface);
                if (!surface || surface->IsTrigger()) continue;
                test(model, mesh, {model, const_cast<eMeshShape*>(mesh), uint16_t(g), 0, 0},
                     model->GetLocalToWorld());
            }
        }
        eHeightmap* heightmap = m_kit.m_pHeightmap;
        eHeightmapShape* tiles = heightmap->GetHeightmapTemplate()->m_pShape;
        for (int t = 0; t < 4; ++t)
            test(heightmap, tiles, {heightmap, tiles, uint16_t(t), 0, uint16_t(t)},
                 heightmap->GetLocalToWorld());
        for (eDynamicModel* model : {m_kit.m_pModel, m_kit.m_pChild})
            for (int i = 0; i < model->GetNumBodies(); ++i) {
                eShape* shape = model->GetMesh()->GetCollider(i);
                if (model->GetSurface(shape->GetSurfaceIndex())->IsTrigger()) continue;
                mMatrix4 frame;
                model->GetColliderTransform(i, frame);
                test(model, shape, {model, shape, 0, uint16_t(i), uint16_t(shape->GetSurfaceIndex())}, frame);
            }
        return best;
    }
    Hit Query(const mSegment& world, float radius) {
        eRayCastResult result;
        Hit hit;
        if (radius > 0.0f) {
            eCastSphereIterator iterator(&m_kit.World(), nullptr, WorldQueryKit::ALL,
                                         eCastSphereIterator::CIF_SKIPTRIGGERS, nullptr);
            iterator.SetQuery(eCastSphereQuery{eCastRayQuery{world}, radius});
            iterator.SetResult(&result);
            iterator.Iterate();
            hit.hit = iterator.HasHit();
        } else {
            eCastRayIterator iterator(&m_kit.World(), nullptr, WorldQueryKit::ALL,
                                      eCastRayIterator::CIF_SKIPTRIGGERS, nullptr);
            iterator.SetQuery(eCastRayQuery{world});
            iterator.SetResult(&result);
            iterator.Iterate();
            hit.hit = iterator.HasHit();
        }
        hit.distance = result.fDistance;
        hit.geom = result.pGeom;
        hit.triangle = result.nTriangle;
        hit.sub = result.nSubIndex;
        return hit;
    }
    // A random point of the room's box, 0.5 inside its walls.
    mVector3 Inside(const eRoom* room) {
        const mBox& b = room->GetBounds();
        std::uniform_real_distribution<float> x(b.m_min.x + 0.5f, b.m_max.x - 0.5f),
            y(b.m_min.y + 0.5f, b.m_max.y - 0.5f), z(-0.5f, 8.0f);
        return mVector3(x(m_rng), y(m_rng), z(m_rng));
    }
    void Compare(int count, float radius) {
        int hits = 0;
        for (int i = 0; i < count; ++i) {
            const eRoom* room = i % 2 ? m_kit.RoomA() : m_kit.RoomB();
            const mSegment segment(Inside(room), Inside(room));
            if (segment.m_fLength < 0.01f) continue;
            const Hit expected = BruteForce(segment, radius), actual = Query(segment, radius);
            ASSERT_EQ(actual.hit, expected.hit) << i;
            if (!expected.hit) continue;
            ++hits;
            ASSERT_NEAR(actual.distance, expected.distance, 1e-4f) << i;
            if (expected.tied) continue;
            ASSERT_EQ(actual.geom, expected.geom) << i;
            ASSERT_EQ(actual.triangle, expected.triangle) << i;
            ASSERT_EQ(actual.sub, expected.sub) << i;
        }
        EXPECT_GT(hits, count / 50);
    }

    WorldQueryKit m_kit;
    std::mt19937 m_rng{56};
};

TEST_F(WorldQueryProperties, RaysMatchBruteForce) { Compare(10000, 0.0f); }

TEST_F(WorldQueryProperties, SphereCastsMatchBruteForce) { Compare(10000, 0.3f); }

// The pieces of room B that a cull of the query's kind puts in the bins, beside the brute force.
// Static: the floor's groups (the floor's frame is the world's) and the heightmap's tiles (its frame
// a translation) whose boxes the query meets. Dynamic: every collider on a surface that is not a
// trigger, of each model whose bound (its position, its scaled radius) the query meets.
template <class TQuery>
void CompareCull(WorldQueryKit& kit, const TQuery& query, int i) {
    eCollisionBins bins;
    eCollisionIterator<TQuery> iterator(&kit.World(), nullptr, WorldQueryKit::ALL,
                                        eCullBoxIterator::CIF_SKIPTRIGGERS, &bins);
    iterator.SetQuery(query);
    iterator.Iterate();
    std::set<std::tuple<const eGeom*, int>> found, expected;
    for (int k = 0; k < bins.GetNumStatic(); ++k)
        found.insert({bins.GetStatic(k).pGeom, bins.GetStatic(k).nTriangle});
    const eMeshShape* floor =
        static_cast<eStaticModelTemplate*>(kit.m_pRoomFloor->GetTemplate())->GetMesh()->GetCollision();
    for (int g = 0; g < floor->GetNumGroups(); ++g)
        if (query.TestBox(floor->GetBox(floor->GetGroup(uint32_t(g))->nBox)) != mVolume::NONE)
            expected.insert({kit.m_pRoomFloor, g});
    const eHeightmapTemplate* t = kit.m_pHeightmap->GetHeightmapTemplate();
    const mVector3 at = kit.m_pHeightmap->GetLocalToWorld().m_pos;
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx) {
            const mBox tile(mVector3(at.x + float(tx - 1) * 4, at.y + float(ty - 1) * 4,
                                     at.z + t->m_tiles[tx + 2 * ty].fMinHeight),
                            mVector3(at.x + float(tx) * 4, at.y + float(ty) * 4,
                                     at.z + t->m_tiles[tx + 2 * ty].fMaxHeight));
            mSphere bound(at, kit.m_pHeightmap->GetScaledRadius());
            if (query.TestBox(tile) != mVolume::NONE && query.TestSphere(bound) != mVolume::NONE)
                expected.insert({kit.m_pHeightmap, tx + 2 * ty});
        }
    ASSERT_EQ(found, expected) << TQuery::NAME << " " << i;

    std::set<std::tuple<const eGeom*, int>> foundDynamic, expectedDynamic;
    for (int k = 0; k < bins.GetNumDynamic(); ++k)
        foundDynamic.insert({bins.GetDynamic(k).pGeom, bins.GetDynamic(k).nSubIndex});
    for (eDynamicModel* model : {kit.m_pModel, kit.m_pChild}) {
        if (query.TestSphere(mSphere(model->GetLocalToWorld().m_pos, model->GetScaledRadius())) ==
            mVolume::NONE)
            continue;
        for (int c = 0; c < model->GetNumBodies() && c < model->GetMesh()->GetNumColliders(); ++c) {
            const eShape* shape = model->GetMesh()->GetCollider(c);
            const eSurface* surface = shape ? model->GetSurface(shape->GetSurfaceIndex()) : nullptr;
            if (surface && !surface->IsTrigger()) expectedDynamic.insert({model, c});
        }
    }
    ASSERT_EQ(foundDynamic, expectedDynamic) << TQuery::NAME << " " << i;
}

TEST_F(WorldQueryProperties, CullBoxesFindExactlyThePiecesTheyMeet) {
    for (int i = 0; i < 500; ++i) {
        const mVector3 a = Inside(m_kit.RoomB()), b = Inside(m_kit.RoomB());
        mBox box;
        box.AddPoint(a);
        box.AddPoint(b);
        eCullBoxQuery query;
        query.SetBox(box);
        CompareCull(m_kit, query, i);
    }
}

TEST_F(WorldQueryProperties, CullSpheresFindExactlyThePiecesTheyMeet) {
    // Short of the door's far side: nothing of room A is reached.
    std::uniform_real_distribution<float> radius(0.1f, 8.0f);
    for (int i = 0; i < 500; ++i) {
        const mVector3 centre = Inside(m_kit.RoomB());
        CompareCull(m_kit, eCullSphereQuery{mSphere(centre, radius(m_rng))}, i);
    }
}

}  // namespace

namespace {

// Heightmaps whose side is not a power of two lose no tile: every tile whose box meets the box.
TEST_F(WorldQueryProperties, TileWalksCoverEveryTileOfAnySide) {
    for (int tiles : {64, 48, 3}) {
        eHeightmapTemplate* t = eMeshBuilder::BuildHeightmap(
            m_kit.Kit().Pool(), tiles, 1.0f,
            [](float x, float y) { return 0.1f * std::sin(x * 0.3f) + 0.1f * std::cos(y * 0.2f); });
        m_kit.Kit().Adopt(t);
        m_kit.Kit().Register(t);
        t->CreateShape();
        for (int i = 0; i < t->m_tiles.GetSize(); ++i) t->m_tiles[i].hSurface = m_kit.Surface(0);
        eHeightmap* heightmap = m_kit.Kit().New<eHeightmap>();
        heightmap->SetTemplate(t->GetHandle(), true);
        m_kit.Place(heightmap, mVector3(500, 0, 0));
        eGeom::UpdateAll();
        ASSERT_TRUE(heightmap->IsInWorldRing())
            << heightmap->GetScaledRadius() << " " << (void*)heightmap->GetRoom();
        const float side = float(4 * tiles), origin = -float(tiles / 2) * 4.0f;
        std::uniform_real_distribution<float> u(origin - 2.0f, origin + side + 2.0f);
        for (int i = 0; i < 40; ++i) {
            mBox box;
            box.AddPoint(mVector3(500 + u(m_rng), u(m_rng), -1));
            box.AddPoint(mVector3(500 + u(m_rng), u(m_rng), 1));
            if (i == 0)
                box = mBox(mVector3(500 + origin - 1, origin - 1, -1),
                           mVector3(500 + origin + side + 1, origin + side + 1, 1));
            eCollisionBins bins;
            eCullBoxIterator iterator(&m_kit.World(), nullptr, WorldQueryKit::ALL,
                                      eCullBoxIterator::CIF_SKIPSTATIC, &bins);
            eCullBoxQuery query;
            query.SetBox(box);
            iterator.SetQuery(query);
            iterator.Iterate();
            std::multiset<int> found, expected;
            for (int k = 0; k < bins.GetNumStatic(); ++k)
                if (bins.GetStatic(k).pGeom == heightmap) found.insert(bins.GetStatic(k).nTriangle);
            for (int y = 0; y < tiles; ++y)
                for (int x = 0; x < tiles; ++x) {
                    const eHeightmapTile& tile = t->m_tiles[x + y * tiles];
                    const mBox b(
                        mVector3(500 + origin + float(x) * 4, origin + float(y) * 4, tile.fMinHeight),
                        mVector3(500 + origin + float(x + 1) * 4, origin + float(y + 1) * 4,
                                 tile.fMaxHeight));
                    if (box.Classify(b) != mVolume::NONE) expected.insert(x + y * tiles);
                }
            ASSERT_EQ(found, expected) << tiles << " " << i;
            if (i == 0) {
                EXPECT_EQ(int(found.size()), tiles * tiles);
            }
        }
        heightmap->SetGeomFlags(0, eGeom::GF_VISIBLE);
        heightmap->ClearWorld();
    }
}

}  // namespace
