// World queries against brute force: random rays and sphere casts inside each room of the query
// world give the same hit or miss, distance, geom and piece as testing every piece of every geom
// with the shapes' own tests, and the distance of a double-precision solve; random cull boxes and spheres
// give exactly the pieces whose boxes (static) or bounds (dynamic) they meet.

#include <gtest/gtest.h>

#include <algorithm>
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

// The same first contacts solved in double precision from the pieces' world-space corners, so that
// a loss of precision in the float routines cannot hide behind a brute force that calls them too.
// Distances are in the segment's direction as stored (its length rounded). Triangles are one-sided (the front
// is (b - a) x (c - a)), met only while the centre starts in front and moves towards them, through their
// enabled edges and corners; balls are plain spheres.
struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 ToD(const mVector3& v) { return {v.x, v.y, v.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

constexpr double NONE = 1e300;
// A start inside a ball, where the casts report leaving it or nothing.
constexpr double INSIDE = -1.0;

struct ExactSweep {
    D3 start, dir;
    double length, radius;
    // For a ray (radius 0): how far inside its edges a face point must lie.
    double margin;

    // First touch of a point grown by the radius, solved with the stable root.
    double Point(D3 p, double grown) const {
        const D3 w = start - p;
        const double a = Dot(dir, dir), b = Dot(w, dir), c = Dot(w, w) - grown * grown;
        if (c <= 0.0) return INSIDE;
        const double disc = b * b - a * c;
        if (b >= 0.0 || disc < 0.0) return NONE;
        const double t = c / (-b + std::sqrt(disc));
        return t <= length ? t : NONE;
    }
    // First touch of the inside of segment a-b by the sphere.
    double Edge(D3 a, D3 b) const {
        const D3 e = b - a, w = start - a;
        const double ee = Dot(e, e);
        const D3 d = dir - e * (Dot(dir, e) / ee), q = w - e * (Dot(w, e) / ee);
        const double A = Dot(d, d), B = Dot(q, d), C = Dot(q, q) - radius * radius;
        if (C <= 0.0) {
            const double along = Dot(w, e) / ee;
            return along >= 0.0 && along <= 1.0 ? INSIDE : NONE;
        }
        if (A < 1e-18 || B >= 0.0) return NONE;
        const double disc = B * B - A * C;
        if (disc < 0.0) return NONE;
        const double t = C / (-B + std::sqrt(disc));
        if (t > length) return NONE;
        const double along = Dot(start + dir * t - a, e) / ee;
        return along >= 0.0 && along <= 1.0 ? t : NONE;
    }
    double Triangle(const D3 v[3], int flags) const {
        D3 n = Cross(v[1] - v[0], v[2] - v[0]);
        n = n * (1.0 / std::sqrt(Dot(n, n)));
        const double approach = Dot(dir, n), height = Dot(start - v[0], n);
        if (approach >= 0.0 || height < 0.0) return NONE;
        double best = NONE;
        const double t = (height - radius) / -approach;
        if (t >= 0.0 && t <= length) {
            const D3 p = start + dir * t;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                const D3 side = Cross(n, v[(i + 1) % 3] - v[i]);
                inside = Dot(p - v[i], side) >= margin * std::sqrt(Dot(side, side));
            }
            if (inside) best = t;
        }
        if (radius <= 0.0) return best;
        for (int i = 0; i < 3; ++i) {
            const double edge = flags & (1 << i) ? Edge(v[i], v[(i + 1) % 3]) : NONE;
            const double corner = flags & (8 << i) ? Point(v[i], radius) : NONE;
            if (edge == INSIDE || corner == INSIDE) return INSIDE;
            best = std::min({best, edge, corner});
        }
        return best;
    }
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
    // The nearest contact in double precision over every piece the brute force walks.
    double Exact(const mSegment& world, double radius, double lengthPad, double margin) {
        const ExactSweep sweep{ToD(world.m_start), ToD(world.m_direction), world.m_fLength + lengthPad,
                               std::max(radius, 0.0), radius > 0.0 ? 0.0 : margin};
        double best = NONE;
        auto corners = [](const mVector3* local, const mMatrix4& frame, D3* out) {
            for (int k = 0; k < 3; ++k) {
                mVector3 p;
                p.Transform(local[k], frame);
                out[k] = ToD(p);
            }
        };
        for (eStaticModel* model : {m_kit.m_pSteps, m_kit.m_pRoomFloor, m_kit.m_pFar}) {
            const eMeshShape* mesh =
                static_cast<eStaticModelTemplate*>(model->GetTemplate())->GetMesh()->GetCollision();
            for (int g = 0; g < mesh->GetNumGroups(); ++g) {
                const eMeshShape::Group* group = mesh->GetGroup(uint32_t(g));
                const eSurface* surface = model->GetSurface(group->nSurface);
                if (!surface || surface->IsTrigger()) continue;
                for (int i = group->nFirst; i < group->nFirst + (group->nCount & 0x7F); ++i) {
                    mVector3 local[3];
                    mesh->GetTriangleVertices(i, local);
                    D3 v[3];
                    corners(local, model->GetLocalToWorld(), v);
                    const double t = sweep.Triangle(v, mesh->GetTriangle(i).nFlags);
                    if (t == INSIDE) return INSIDE;
                    best = std::min(best, t);
                }
            }
        }
        eHeightmapShape* tiles = m_kit.m_pHeightmap->GetHeightmapTemplate()->m_pShape;
        for (uint32_t t = 0; t < 4; ++t) {
            mVector3 vertices[25];
            const uint16_t* indices = nullptr;
            const int count = tiles->GetTileTriangles(t, vertices, indices);
            for (int i = 0; i < count; ++i) {
                const mVector3 local[3] = {vertices[indices[3 * i]], vertices[indices[3 * i + 1]],
                                           vertices[indices[3 * i + 2]]};
                D3 v[3];
                corners(local, m_kit.m_pHeightmap->GetLocalToWorld(), v);
                const double t = sweep.Triangle(v, 0x3F);
                if (t == INSIDE) return INSIDE;
                best = std::min(best, t);
            }
        }
        for (eDynamicModel* model : {m_kit.m_pModel, m_kit.m_pChild})
            for (int i = 0; i < model->GetNumBodies(); ++i) {
                eShape* shape = model->GetMesh()->GetCollider(i);
                float ball = 0.0f;
                if (model->GetSurface(shape->GetSurfaceIndex())->IsTrigger() || !shape->GetRadius(ball))
                    continue;
                mMatrix4 frame;
                model->GetColliderTransform(i, frame);
                const double t = sweep.Point(ToD(frame.m_pos), double(ball) + sweep.radius);
                if (t == INSIDE) return INSIDE;
                best = std::min(best, t);
            }
        return best;
    }
    // Hit or miss as the double solve says, where it says so beyond a tenth of a millimetre: a
    // grazing contact, or one at the segment's very end, may go either way in float.
    void CheckExact(const mSegment& segment, float radius, const Hit& actual, int i) {
        constexpr double PAD = 1e-4;
        const double exact = Exact(segment, radius, 0.0, 0.0);
        if (exact == INSIDE) return;
        if (actual.hit && exact != NONE) {
            ASSERT_NEAR(actual.distance, exact, 1e-4) << i;
            return;
        }
        if (actual.hit)
            ASSERT_NE(Exact(segment, radius + PAD, PAD, -PAD), NONE)
                << i << " hit where the double solve misses";
        else
            ASSERT_EQ(Exact(segment, radius - PAD, -PAD, PAD), NONE)
                << i << " missed what the double solve hits";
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
    // From a random point of room B past one of the balls, its centre missed by a hair less than
    // the contact distance: the grazing contacts where cancellation in float shows.
    mSegment Grazing(float radius) {
        eDynamicModel* model = m_kit.m_pModel;
        const int body = std::uniform_int_distribution<int>(0, model->GetNumBodies() - 1)(m_rng);
        float ball = 0.0f;
        model->GetMesh()->GetCollider(body)->GetRadius(ball);
        mMatrix4 frame;
        model->GetColliderTransform(body, frame);
        const mVector3 centre = frame.m_pos;
        mVector3 start, to;
        do {
            start = Inside(m_kit.RoomB());
            to.Sub(centre, start);
        } while (to.Length() < 4.0f);
        mVector3 side =
            mAbs(to.z) < 0.9f * to.Length() ? mVector3(-to.y, to.x, 0.0f) : mVector3(0.0f, -to.z, to.y);
        side.Normalize();
        const float miss =
            (ball + radius) * (1.0f - std::uniform_real_distribution<float>(0.0f, 2e-4f)(m_rng));
        mVector3 aim;
        aim.SetAddScaled(centre, side, miss);
        mVector3 along;
        along.Sub(aim, start);
        mVector3 end;
        end.SetAddScaled(start, along, (to.Length() + 1.0f) / along.Length());
        return mSegment(start, end);
    }
    // The random segments, then a quarter as many grazing ones.
    void Compare(int count, float radius) {
        int hits = 0;
        for (int i = 0; i < count + count / 4; ++i) {
            const eRoom* room = i % 2 ? m_kit.RoomA() : m_kit.RoomB();
            const mSegment segment = i < count ? mSegment(Inside(room), Inside(room)) : Grazing(radius);
            if (segment.m_fLength < 0.01f) continue;
            const Hit expected = BruteForce(segment, radius), actual = Query(segment, radius);
            // A start touching a piece is an overlap, which the double solve does not model.
            if (!actual.hit || actual.distance >= 1e-3f) CheckExact(segment, radius, actual, i);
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
