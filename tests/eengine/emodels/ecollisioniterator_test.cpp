// The collision iterator over a two-room world: which rooms and geoms a query visits (rooms and
// portals, room-set trees from outside, the world's ring), the dispatch by exact type, the flags and
// the ignore list, the mesh and tile walks, the bins' limits, the world lock and the walk's reports.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ccore/cclass.h"
#include "common/logcapture.h"
#include "common/testtypeids.h"
#include "eengine/emodels/ecollisioniterator.h"
#include "support/testasserts.h"
#include "worldquerykit.h"

namespace {

using It = eCastRayIterator;

// A sphere collider whose ray test tries to add a geom to the world it is tested in.
class LockProbeShape : public eSphereShape {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<LockProbeShape, eSphereShape>(
            "LockProbeShape", "Lock Probe Shape", TESTTYPE_QUERYPROBESHAPE);
        return s_pType;
    }
    explicit LockProbeShape(cBase* owner = nullptr) : eSphereShape(owner) {}
    cType* GetType() const override { return Type(); }
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override {
        if (s_pWorld) {
            s_nLockCount = s_pWorld->GetLockCount();
            s_pWorld->AddGeom(s_pIntruder, mVector3(0, 0, 0));
        }
        return eSphereShape::RayTest(segment, info, point, normal, distance);
    }
    static inline eWorld* s_pWorld = nullptr;
    static inline eGeom* s_pIntruder = nullptr;
    static inline int s_nLockCount = 0;
};

class DerivedStaticModel : public eStaticModel {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<DerivedStaticModel, eStaticModel>(
            "DerivedStaticModel", "Derived Static Model", TESTTYPE_DERIVEDSTATICMODEL);
        return s_pType;
    }
    explicit DerivedStaticModel(cBase* owner = nullptr) : eStaticModel(owner) {}
    cType* GetType() const override { return Type(); }
    // Templates name their exact instance class, so a derived geom takes one directly.
    void Use(eGeomTemplate* geomTemplate, cMemPool* pool) {
        SetTemplatePointer(geomTemplate);
        Initialize(pool, false);
    }
};

class DerivedHeightmap : public eHeightmap {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<DerivedHeightmap, eHeightmap>(
            "DerivedHeightmap", "Derived Heightmap", TESTTYPE_DERIVEDHEIGHTMAP);
        return s_pType;
    }
    explicit DerivedHeightmap(cBase* owner = nullptr) : eHeightmap(owner) {}
    cType* GetType() const override { return Type(); }
    void Use(eGeomTemplate* geomTemplate, cMemPool* pool) {
        SetTemplatePointer(geomTemplate);
        Initialize(pool, false);
    }
};

using Pieces = std::set<std::pair<const eGeom*, int>>;

class CollisionIterator : public ::testing::Test {
protected:
    // The nearest hit of the ray (or the first with the flag), with the iterator's view of it.
    bool Ray(const mVector3& from, const mVector3& to, uint32_t flags, eRayCastResult& result,
             eGeom* ignore = nullptr, int collider = -1, eRoom* start = nullptr) {
        It iterator(&m_kit.World(), start, WorldQueryKit::ALL, flags, nullptr);
        iterator.SetQuery(eCastRayQuery{mSegment(from, to)});
        iterator.SetResult(&result);
        if (ignore) iterator.GetIgnore().Add(ignore, false, collider);
        iterator.Iterate();
        m_nFlagsAfter = iterator.GetFlags();
        return iterator.HasHit();
    }
    void CullBox(const mBox& box, uint32_t flags, eCollisionBins& bins, eGeom* ignore = nullptr,
                 int collider = -1) {
        eCullBoxIterator iterator(&m_kit.World(), nullptr, WorldQueryKit::ALL, flags, &bins);
        eCullBoxQuery query;
        query.SetBox(box);
        iterator.SetQuery(query);
        if (ignore) iterator.GetIgnore().Add(ignore, true, collider);
        iterator.Iterate();
    }
    static std::set<const eGeom*> Geoms(const eCollisionBins& bins) {
        std::set<const eGeom*> geoms;
        for (int i = 0; i < bins.GetNumStatic(); ++i) geoms.insert(bins.GetStatic(i).pGeom);
        for (int i = 0; i < bins.GetNumDynamic(); ++i) geoms.insert(bins.GetDynamic(i).pGeom);
        return geoms;
    }
    static Pieces Dynamic(const eCollisionBins& bins) {
        Pieces pieces;
        for (int i = 0; i < bins.GetNumDynamic(); ++i)
            pieces.insert({bins.GetDynamic(i).pGeom, bins.GetDynamic(i).nSubIndex});
        return pieces;
    }

    WorldQueryKit m_kit;
    uint32_t m_nFlagsAfter = 0;
};

TEST_F(CollisionIterator, WalksRoomsPortalsRoomTreesAndTheWorldRing) {
    struct Case {
        const char* name;
        mBox box;
        uint32_t flags;
        std::set<int> expected;  // 0 steps, 1 room floor, 2 heightmap, 3 model, 4 child, 5 far model
    };
    const Case cases[] = {
        // From inside room B through the door into room A.
        {"through the door", mBox(mVector3(-9, -0.5f, -0.5f), mVector3(12, 0.5f, 2.5f)), 0, {0, 1}},
        // Through the wall beside the door: no portal passes it. The model's bounding sphere
        // reaches the box, which is all its colliders are tested by.
        {"through the wall", mBox(mVector3(-9, 5, -0.5f), mVector3(12, 6, 2.0f)), 0, {1, 3}},
        // Outside every room: the room-set tree's rooms by their boxes, and the world's ring.
        {"outside", mBox(mVector3(9, -9, -0.5f), mVector3(51, 9, 6)), 0, {1, 2, 3, 4, 5}},
        {"outside, no static models",
         mBox(mVector3(9, -9, -0.5f), mVector3(51, 9, 6)),
         It::CIF_SKIPSTATIC,
         {1, 2, 3, 4}},
        {"outside, no dynamic models",
         mBox(mVector3(9, -9, -0.5f), mVector3(51, 9, 6)),
         It::CIF_SKIPDYNAMIC,
         {1, 2, 5}},
        {"outside, no heightmaps",
         mBox(mVector3(9, -9, -0.5f), mVector3(51, 9, 6)),
         It::CIF_SKIPHEIGHTMAPS,
         {1, 3, 4, 5}},
    };
    const eGeom* geoms[] = {m_kit.m_pSteps, m_kit.m_pRoomFloor, m_kit.m_pHeightmap,
                            m_kit.m_pModel, m_kit.m_pChild,     m_kit.m_pFar};
    for (const Case& c : cases) {
        eCollisionBins bins;
        CullBox(c.box, c.flags, bins);
        std::set<const eGeom*> expected;
        for (int i : c.expected) expected.insert(geoms[i]);
        EXPECT_EQ(Geoms(bins), expected) << c.name;
    }
}

TEST_F(CollisionIterator, CastsKeepTheNearestHitOrStopAtTheFirst) {
    eRayCastResult result;
    // Down through the three sheets of the steps: the trigger sheet (z 4) counts unless skipped.
    ASSERT_TRUE(Ray(mVector3(-10.5f, 0.5f, 9), mVector3(-10.5f, 0.5f, -0.5f), 0, result));
    EXPECT_EQ(result.pGeom, m_kit.m_pSteps);
    EXPECT_NEAR(result.fDistance, 5.0f, 1e-4f);
    EXPECT_NEAR(result.vPoint.z, 4.0f, 1e-4f);
    EXPECT_NEAR(result.vNormal.z, 1.0f, 1e-5f);
    EXPECT_EQ(result.hSurface.Get(), m_kit.Surface(2));
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(-10.5f, 0.5f, 9), mVector3(-10.5f, 0.5f, -0.5f), It::CIF_SKIPTRIGGERS, result));
    EXPECT_NEAR(result.vPoint.z, 2.0f, 1e-4f);
    EXPECT_EQ(result.hSurface.Get(), m_kit.Surface(1));
    // The first hit ends the walk (bit 0x10 set); the groups are tested tree order, not nearest first.
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(-10.5f, 0.5f, 9), mVector3(-10.5f, 0.5f, -0.5f),
                    It::CIF_STOPATFIRSTHIT | It::CIF_SKIPTRIGGERS, result));
    EXPECT_TRUE(m_nFlagsAfter & It::CIF_HASHIT);
    EXPECT_TRUE(result.vPoint.z == 0.0f || std::abs(result.vPoint.z - 2.0f) < 1e-4f);
    // The heightmap's tile, the dynamic model's collider and the room's floor.
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(11, -6, 5), mVector3(11, -6, -0.5f), 0, result));
    EXPECT_EQ(result.pGeom, m_kit.m_pHeightmap);
    EXPECT_EQ(result.nTriangle, 1);  // tile (1, 0): x 10..14, y -9..-5
    EXPECT_EQ(result.nSubIndex, 0);
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(11, 5, 9), mVector3(11, 5, -0.5f), 0, result));
    EXPECT_EQ(result.pGeom, m_kit.m_pModel);
    EXPECT_EQ(result.nSubIndex, 2);
    EXPECT_NEAR(result.vPoint.z, 3.5f, 1e-4f);
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(18, 8, 5), mVector3(18, 8, -0.5f), It::CIF_SKIPSTATIC, result));
    EXPECT_EQ(result.pGeom, m_kit.m_pRoomFloor);

    // Down onto the seams of the heightmap's tiles: every tile under the seam is hit at the same
    // distance and the last one tested is reported. The walk tests the tiles (0, 0), (0, 1),
    // (1, 0), (1, 1), so tile 2 before tile 1.
    const struct {
        float x, y;
        int tile;
    } seams[] = {{10, -7, 1}, {8, -5, 2}, {12, -5, 3}, {10, -3, 3}, {10, -5, 3}};
    for (const auto& seam : seams) {
        result = eRayCastResult();
        ASSERT_TRUE(
            Ray(mVector3(seam.x, seam.y, 5), mVector3(seam.x, seam.y, -0.5f), It::CIF_SKIPDYNAMIC, result));
        EXPECT_EQ(result.pGeom, m_kit.m_pHeightmap) << seam.x << " " << seam.y;
        EXPECT_NEAR(result.fDistance, 4.0f, 1e-5f);
        EXPECT_EQ(result.nTriangle, seam.tile) << seam.x << " " << seam.y;
    }
}

TEST_F(CollisionIterator, IgnoresDynamicModelsOrOneColliderButNeverStaticGeometry) {
    eRayCastResult result;
    // Collider 2 of the model ignored: the ray through it reaches the floor below.
    ASSERT_TRUE(Ray(mVector3(11, 5, 9), mVector3(11, 5, -0.5f), 0, result, m_kit.m_pModel, 2));
    EXPECT_EQ(result.pGeom, m_kit.m_pRoomFloor);
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(10, 5, 9), mVector3(10, 5, -0.5f), 0, result, m_kit.m_pModel, 2));
    EXPECT_EQ(result.pGeom, m_kit.m_pChild);
    // The whole model ignored, without its children.
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(9, 5, 3.8f), mVector3(9, 5, -0.5f), 0, result, m_kit.m_pModel));
    EXPECT_EQ(result.pGeom, m_kit.m_pRoomFloor);
    // Static geometry is not looked through.
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(-10.5f, 0.5f, 9), mVector3(-10.5f, 0.5f, -0.5f), 0, result, m_kit.m_pSteps));
    EXPECT_EQ(result.pGeom, m_kit.m_pSteps);
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(11, -6, 5), mVector3(11, -6, -0.5f), 0, result, m_kit.m_pHeightmap));
    EXPECT_EQ(result.pGeom, m_kit.m_pHeightmap);

    // The cull: the model and the child below it (match parents), or one collider.
    eCollisionBins all, one, whole;
    const mBox around(mVector3(8, 3, 1), mVector3(12, 7, 7));
    CullBox(around, 0, all);
    CullBox(around, 0, one, m_kit.m_pModel, 2);
    CullBox(around, 0, whole, m_kit.m_pModel);
    EXPECT_EQ(Dynamic(all),
              (Pieces{{m_kit.m_pModel, 0}, {m_kit.m_pModel, 1}, {m_kit.m_pModel, 2}, {m_kit.m_pChild, 0}}));
    EXPECT_EQ(Dynamic(one), (Pieces{{m_kit.m_pModel, 0}, {m_kit.m_pModel, 1}, {m_kit.m_pChild, 0}}));
    EXPECT_EQ(Dynamic(whole), Pieces{});
    EXPECT_EQ(whole.GetNumStatic(), all.GetNumStatic());
}

TEST_F(CollisionIterator, StartInsideTheBoundTestsTheGeomAndUncollidableGeomsAreNeverTested) {
    eRayCastResult result;
    // The ray starts inside the steps' bounding sphere.
    ASSERT_TRUE(Ray(mVector3(-10.5f, 0.5f, 0.5f), mVector3(-10.5f, 0.5f, -0.5f), 0, result));
    EXPECT_EQ(result.pGeom, m_kit.m_pSteps);
    m_kit.m_pSteps->SetGeomFlags(0, eGeom::GF_COLLIDABLE);
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(-10.5f, 0.5f, 9), mVector3(-10.5f, 0.5f, -0.9f), 0, result) == false);
    m_kit.m_pSteps->SetGeomFlags(eGeom::GF_COLLIDABLE, 0);
    // A hit in the room ends the walk before the world's ring.
    result = eRayCastResult();
    ASSERT_TRUE(Ray(mVector3(19, 0, 1), mVector3(60, 0, 1), It::CIF_STOPATFIRSTHIT, result) == false);
}

TEST_F(CollisionIterator, DispatchesExactTypesOnly) {
    DerivedStaticModel* derived = m_kit.Kit().New<DerivedStaticModel>();
    derived->Use(m_kit.m_pSteps->GetTemplate(), m_kit.Kit().Pool());
    m_kit.Place(derived, mVector3(-10, 5, 0));
    DerivedHeightmap* terrain = m_kit.Kit().New<DerivedHeightmap>();
    terrain->Use(m_kit.m_pHeightmap->GetTemplate(), m_kit.Kit().Pool());
    m_kit.Place(terrain, mVector3(-10, -5, 0));
    eGeom::UpdateAll();
    eCollisionBins bins;
    CullBox(mBox(mVector3(-19, -9, -0.5f), mVector3(-1, 9, 5)), 0, bins);
    EXPECT_EQ(Geoms(bins), std::set<const eGeom*>{m_kit.m_pSteps});
}

TEST_F(CollisionIterator, FullContainmentYieldsEveryGroupInOrder) {
    // The box holds the steps' whole bounding sphere.
    eCollisionBins bins;
    CullBox(mBox(mVector3(-18.5f, -8.5f, -8.5f), mVector3(-1.5f, 8.5f, 8.5f)), It::CIF_SKIPTRIGGERS, bins);
    const eMeshShape* shape =
        static_cast<eStaticModelTemplate*>(m_kit.m_pSteps->GetTemplate())->GetMesh()->GetCollision();
    ASSERT_EQ(bins.GetNumStatic(), 32);  // 48 groups, 16 of them on the trigger surface
    int previous = -1;
    for (int i = 0; i < bins.GetNumStatic(); ++i) {
        const eCollisionInfo& info = bins.GetStatic(i);
        EXPECT_GT(int(info.nTriangle), previous);
        previous = info.nTriangle;
        EXPECT_NE(shape->GetGroup(info.nTriangle)->nSurface, 2);
        EXPECT_EQ(info.nSurface, shape->GetGroup(info.nTriangle)->nSurface);
    }
    // A box inside one tile of the heightmap: that tile alone.
    eCollisionBins tile;
    CullBox(mBox(mVector3(11, -4, 0.5f), mVector3(12, -3, 1.5f)), It::CIF_SKIPDYNAMIC | It::CIF_SKIPSTATIC,
            tile);
    ASSERT_EQ(tile.GetNumStatic(), 1);
    EXPECT_EQ(tile.GetStatic(0).pGeom, m_kit.m_pHeightmap);
    EXPECT_EQ(tile.GetStatic(0).nTriangle, 3);
    EXPECT_EQ(tile.GetStatic(0).nSurface, 3);
}

TEST_F(CollisionIterator, FullBinsRefuseTheRestAndTheWalkGoesOn) {
    // 8,192 groups of one triangle, and a cull that holds them all.
    eMeshShapeBuilder builder;
    builder.SetGroupSize(1);
    builder.SetLeafSize(4);
    WorldQueryKit::AddGrid(builder, -2, -2, 2, 2, 0.25f, 64, 0);
    eMeshShape* shape = builder.Build(m_kit.Kit().Pool());
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetNumGroups(), 8192);
    m_kit.StaticModel(shape, mVector3(-10, 0, 0));
    eGeom::UpdateAll();
    eCollisionBins bins;
    cLogCapture log;
    CullBox(mBox(mVector3(-19, -9, -0.5f), mVector3(-1, 9, 5)), It::CIF_SKIPTRIGGERS, bins);
    EXPECT_EQ(bins.GetNumStatic(), eCollisionBins::MAX_STATIC);
    EXPECT_TRUE(log.Contains("Out of static collisionInfos"));

    eCollisionBins dynamic;
    for (int i = 0; i < eCollisionBins::MAX_DYNAMIC; ++i)
        ASSERT_TRUE(dynamic.AddDynamic({m_kit.m_pModel, nullptr, 0, 0, 0}));
    log.Clear();
    CullBox(mBox(mVector3(8, 3, -0.5f), mVector3(12, 7, 7)), 0, dynamic);
    EXPECT_EQ(dynamic.GetNumDynamic(), eCollisionBins::MAX_DYNAMIC);
    EXPECT_TRUE(log.Contains("Out of dynamic collisionInfos"));
    EXPECT_GT(dynamic.GetNumStatic(), 0);  // the floor below, after the refused colliders
}

TEST_F(CollisionIterator, ReportsReentryForeignLinksAndMissingBins) {
    eRoom* room = m_kit.RoomB();
    room->SetTraversing(true);
    eRayCastResult result;
    EXPECT_ASSERTS(Ray(mVector3(18, 8, 5), mVector3(18, 8, -0.5f), 0, result), "!pRoom->IsTraversing( )");
    room->SetTraversing(false);
    // A cull without bins adds nothing.
    eCullBoxIterator iterator(&m_kit.World(), nullptr, WorldQueryKit::ALL, 0, nullptr);
    eCullBoxQuery query;
    query.SetBox(mBox(mVector3(17, 7, -0.5f), mVector3(18, 8, 0.5f)));
    iterator.SetQuery(query);
    EXPECT_ASSERTS(iterator.Iterate(), "m_pBins != NULL");
    // A link that names another room is reported and used.
    eRoomGeomLink* link = m_kit.RoomA()->GetFirstGeomLink();
    ASSERT_NE(link, nullptr);
    link->pRoom = room;
    result = eRayCastResult();
    EXPECT_ASSERTS(EXPECT_TRUE(Ray(mVector3(-10.5f, 0.5f, 9), mVector3(-10.5f, 0.5f, -0.5f), 0, result)),
                   "pLink->pRoom == pRoom");
    link->pRoom = m_kit.RoomA();
}

TEST_F(CollisionIterator, TheWorldIsLockedDuringTheWalk) {
    eMeshBuilder builder;
    builder.AddNode(-1, mMatrix4::Identity(), "Root");
    auto* probe = static_cast<LockProbeShape*>(cNewObject<LockProbeShape>(m_kit.Kit().Pool(), nullptr));
    probe->SetRadius(0.5f);
    builder.AddCollider(probe, 0, "Probe", mMatrix4::Identity());
    builder.SetMaterials(1, 2.0f);
    DynamicModelKit& kit = m_kit.Kit();
    eSkin* skin = kit.Skin({kit.MaterialSet({kit.Material("plain")})}, {kit.SurfaceSet({m_kit.Surface(0)})});
    eDynamicModel* model = kit.Model(kit.Template(kit.Mesh(builder), {skin}));
    model->SetSkinIndex(0, 0, 0, cTime());
    m_kit.Place(model, mVector3(15, -5, 8));
    model->ResetBodies(true);
    model->Update(0.0f);
    eStaticModel* intruder = kit.New<eStaticModel>();
    LockProbeShape::s_pWorld = &m_kit.World();
    LockProbeShape::s_pIntruder = intruder;
    eRayCastResult result;
    cLogCapture log;
    EXPECT_TRUE(Ray(mVector3(15, -5, 12), mVector3(15, -5, 7), 0, result));
    LockProbeShape::s_pWorld = nullptr;
    EXPECT_EQ(result.pGeom, model);
    EXPECT_EQ(LockProbeShape::s_nLockCount, 1);
    EXPECT_TRUE(log.Contains("AddGeom called while world was locked!"));
    EXPECT_EQ(m_kit.World().GetLockCount(), 0);
    EXPECT_FALSE(intruder->IsInWorldRing());
}

}  // namespace
