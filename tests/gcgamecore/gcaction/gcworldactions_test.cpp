// The decal and portal actions in a loaded map of the game fixture: the decal laid as the decal
// system lays it, refused without a location, a particle-system material or a usable size; the
// door closed and opened by the portal action, with the side room's geoms culled exactly as the
// door's view pyramid says.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cfilesystem.h"
#include "ccore/cgroup.h"
#include "ccore/crandom.h"
#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/evolumequery.h"
#include "eengine/eworld/eworld.h"
#include "eengine/eworld/geomtestkit.h"
#include "gamefixturewriter.h"
#include "gcgamecore/gcaction/gcdodecalspawn.h"
#include "gcgamecore/gcaction/gcdoportalactivate.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

mMatrix4 WorldAt(const mVector3& p) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = p;
    return m;
}

std::string WorldLine(const gcExpression& node) {
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

const char* const DECAL_ASSERT = "hMaterial != NULL && hMaterial->IsA( eParticleSystemMtl::Type( ) )";

mVector3 Minus(const mVector3& a, const mVector3& b) { return mVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

bool WorldCollect(cBase*, cBase* node, uintptr_t user) {
    reinterpret_cast<std::vector<const cBase*>*>(user)->push_back(node);
    return true;
}

// The fixture's preset-0 map (the hall, the side room and the door "Door" between them) loaded and
// in its world, run inside a script whose event happens at m_location.
class WorldActionTest : public GameTest {
protected:
    static void SetUpTestSuite() {
        s_pFolder = new cScratchDir;
        cGameFixture fixture;
        fixture.nMaps = 1;
        fixture.bWriteMaps = true;
        fixture.bStaticInstances = true;
        fixture.bRooms = true;
        s_bWritten = kgGameFixture::WriteFolder(s_pFolder->Path(), fixture, &s_error);
    }
    static void TearDownTestSuite() {
        delete s_pFolder;
        s_pFolder = nullptr;
    }
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(s_bWritten) << s_error;
        cFileSystem::SetDataRoot(s_pFolder->Path().c_str());
        m_location[0] = mVector3(0.0f, 0.0f, -1.0f);
        m_location[1] = mVector3(0.0f, 1.0f, 0.0f);
        m_location[2] = mVector3(1.0f, 0.0f, 0.0f);
        m_location.m_pos = mVector3(1.0f, 2.0f, 0.5f);
        m_pContext = new gcScriptContext(&m_params, &m_frame, nullptr);
    }
    void TearDown() override {
        m_geoms.clear();
        delete m_pContext;
        if (gcMap* map = gcMap::Get(); map && map->IsAddedWorld()) map->RemoveFromWorld();
        gcMap::DeleteCurrent();
        GameTest::TearDown();
        gcViewport::ResetAll();
    }
    gcMap& LoadMap() {
        gcMap* map = Game().CreateMap(cGUID(kgGameFixture::MAP_GUID_FIRST, 1), 0);
        EXPECT_TRUE(map->LoadMapContent(1));
        EXPECT_TRUE(map->AddToWorld());
        return *map;
    }
    // A material of the class in the map's material group.
    template <class T>
    static eMaterial* Material(gcMap& map, uint32_t serial, const char* name) {
        cGroup* group = map.FindGroup(T::Type());
        EXPECT_NE(group, nullptr);
        auto* material = static_cast<eMaterial*>(
            group->CreateObject(T::Type(), cGUID(9, serial), cMemPool::GetPool(group), false, false));
        material->SetName(name);
        return material;
    }
    gcDoDecalSpawn* Decal(eMaterial* material, bool random, float size, const float* rotation) {
        auto* decal = Make<gcDoDecalSpawn>();
        decal->m_hMaterial = material;
        decal->m_bRandomRotation = random;
        decal->m_fSize = size;
        if (rotation) {
            auto* number = Make<gcValNumber>(decal);
            number->m_fValue = *rotation;
            decal->m_pRotation.Set(number);
        }
        return decal;
    }
    template <class T>
    T* Make(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    static ePortal* Door(gcMap& map) {
        eRoomSet* rooms = map.GetRoomSet();
        if (!rooms || rooms->GetNumPortals() != 1) return nullptr;
        return static_cast<ePortal*>(rooms->GetPortalHandle(0).Get());
    }
    gcDoPortalActivate* PortalAction(ePortal* portal, bool activate) {
        auto* action = Make<gcDoPortalActivate>();
        action->m_portal.m_Helper.m_hObject = portal;
        action->m_bActivate = activate;
        return action;
    }
    // A visible test geom of the radius at the point, in the map's world.
    TestDynamicGeom* Geom(gcMap& map, const mVector3& at, float radius) {
        auto& g = m_geoms.emplace_back(std::make_unique<TestDynamicGeom>());
        g->Initialize(nullptr, true);
        g->SetScaleAndFlags(radius, eGeom::GF_SCALEXYZ);
        g->SetLocalToWorld(WorldAt(at));
        g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        g->SetWorld(map.GetWorld());
        eGeom::UpdateAll();
        return g.get();
    }
    // The geoms the world's cull puts in the draw list of a camera at the eye looking along +x, in
    // the world and so in the room that holds it.
    static std::set<const eGeom*> Drawn(gcMap& map, const mVector3& eye) {
        eCamera camera;
        camera.SetPerspective(70.0f, 0.1f, 100.0f);
        mMatrix4 view = mMatrix4::Identity();
        view[0] = mVector3(0.0f, -1.0f, 0.0f);
        view[1] = mVector3(1.0f, 0.0f, 0.0f);
        view[2] = mVector3(0.0f, 0.0f, 1.0f);
        view.m_pos = eye;
        camera.SetWorld(map.GetWorld(), nullptr);
        camera.SetCameraToWorld(view, true);
        auto bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, map.GetWorld());
        map.GetWorld()->Cull(&camera, &camera.GetWorldFrustum(), eye, bins.get(), 0, nullptr, 1.0f);
        std::set<const eGeom*> drawn;
        for (int i = 0; i < bins->GetCount(); ++i) drawn.insert(bins->GetEntry(i).m_pGeom);
        return drawn;
    }

    mMatrix4 m_location = mMatrix4::Identity();
    gcEventParams m_params{nullptr, nullptr, &m_location};
    gcScriptFrame m_frame{};
    gcScriptContext* m_pContext = nullptr;
    std::vector<std::unique_ptr<TestDynamicGeom>> m_geoms;

    static inline cScratchDir* s_pFolder = nullptr;
    static inline bool s_bWritten = false;
    static inline std::string s_error;
};

void ExpectSameCorners(const eDecal& a, const eDecal& b) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(a.m_corners[i].x, b.m_corners[i].x);
        EXPECT_FLOAT_EQ(a.m_corners[i].y, b.m_corners[i].y);
        EXPECT_FLOAT_EQ(a.m_corners[i].z, b.m_corners[i].z);
    }
}

}  // namespace

// The action lays what the decal system lays for the same location, size and turn: the given
// rotation with the flag clear, one game-random draw with it set.
TEST_F(WorldActionTest, TheDecalIsLaidAsTheDecalSystemLaysIt) {
    gcMap& map = LoadMap();
    eDecalSystem* decals = map.GetDecalSystem();
    ASSERT_NE(decals, nullptr);
    eMaterial* scorch = Material<eStandardParticleSystemMtl>(map, 1, "Scorch");
    const float thirty = 30.0f;
    gcDoDecalSpawn* fixed = Decal(scorch, false, 0.5f, &thirty);
    EXPECT_EQ(fixed->Execute(), 1.0f);
    ASSERT_EQ(decals->GetLiveCount(), 1);
    decals->SpawnDecal(m_location, 0.5f, false, 30.0f, cHandleT<eMaterial>(scorch));
    ASSERT_EQ(decals->GetLiveCount(), 2);
    ExpectSameCorners(decals->GetDecal(0), decals->GetDecal(1));
    // The turn shows: the corners are not those of rotation 0.
    decals->SpawnDecal(m_location, 0.5f, false, 0.0f, cHandleT<eMaterial>(scorch));
    EXPECT_GT(std::fabs(decals->GetDecal(2).m_corners[0].x - decals->GetDecal(0).m_corners[0].x) +
                  std::fabs(decals->GetDecal(2).m_corners[0].z - decals->GetDecal(0).m_corners[0].z),
              1e-3f);

    gcDoDecalSpawn* random = Decal(scorch, true, 0.5f, &thirty);
    cGameRandSetState(77, 0);
    EXPECT_EQ(random->Execute(), 1.0f);
    const float next = cGameRandSigned();
    cGameRandSetState(77, 0);
    const float turn = cGameRandSigned() * 180.0f;
    EXPECT_EQ(cGameRandSigned(), next) << "one draw for the turn";
    decals->SpawnDecal(m_location, 0.5f, false, turn, cHandleT<eMaterial>(scorch));
    ExpectSameCorners(decals->GetDecal(3), decals->GetDecal(4));
    delete fixed;
    delete random;
}

// A rotation that is no number turns nothing, rather than putting NaN into the corners.
TEST_F(WorldActionTest, ANonFiniteRotationLaysTheDecalUnturned) {
    gcMap& map = LoadMap();
    eDecalSystem* decals = map.GetDecalSystem();
    eMaterial* scorch = Material<eStandardParticleSystemMtl>(map, 1, "Scorch");
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        gcDoDecalSpawn* decal = Decal(scorch, false, 0.5f, &bad);
        EXPECT_EQ(decal->Execute(), 1.0f);
        delete decal;
    }
    decals->SpawnDecal(m_location, 0.5f, false, 0.0f, cHandleT<eMaterial>(scorch));
    ASSERT_EQ(decals->GetLiveCount(), 3);
    ExpectSameCorners(decals->GetDecal(0), decals->GetDecal(2));
    ExpectSameCorners(decals->GetDecal(1), decals->GetDecal(2));
}

// What lays nothing: each case's answer, its report and the decal count after it.
TEST_F(WorldActionTest, TheDecalsRefusals) {
    gcDoDecalSpawn* early = Decal(nullptr, false, 0.5f, nullptr);
    {
        cLogCapture log;
        EXPECT_EQ(early->Execute(), 1.0f) << "no map";
        EXPECT_FALSE(log.Asserted(DECAL_ASSERT));
    }
    delete early;

    gcMap& map = LoadMap();
    eDecalSystem* decals = map.GetDecalSystem();
    eMaterial* scorch = Material<eStandardParticleSystemMtl>(map, 1, "Scorch");
    eMaterial* plain = Material<eOnePassModelMtl>(map, 2, "Stone");
    const struct {
        const char* name;
        eMaterial* material;
        float size;
        bool location;
        const char* report;
        float answer;
    } cases[] = {
        {"no location", scorch, 0.5f, false, "No event location available, cannot spawn decal", 0.0f},
        {"no material", nullptr, 0.5f, true,
         "DecalSpawn: material [<none>] is not a particle system material, decal not spawned", 0.0f},
        {"a plain material", plain, 0.5f, true,
         "DecalSpawn: material [Stone] is not a particle system material, decal not spawned", 0.0f},
        {"size 0", scorch, 0.0f, true, "decal not spawned", 0.0f},
        {"a negative size", scorch, -1.0f, true, "decal not spawned", 0.0f},
        {"a NaN size", scorch, std::numeric_limits<float>::quiet_NaN(), true, "decal not spawned", 0.0f},
        {"an infinite size", scorch, std::numeric_limits<float>::infinity(), true, "decal not spawned", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_params.pTransform = c.location ? &m_location : nullptr;
        gcDoDecalSpawn* decal = Decal(c.material, false, c.size, nullptr);
        cLogCapture log;
        EXPECT_EQ(decal->Execute(), c.answer);
        EXPECT_TRUE(log.Contains(c.report));
        EXPECT_FALSE(log.Asserted(DECAL_ASSERT));
        EXPECT_EQ(decals->GetLiveCount(), 0);
        delete decal;
    }

    // A full system drops the decal and the action still answers 1.0.
    m_params.pTransform = &m_location;
    for (int i = 0; i < eDecalSystem::MAX_DECALS; ++i)
        decals->SpawnDecal(m_location, 0.5f, false, 0.0f, cHandleT<eMaterial>(scorch));
    ASSERT_EQ(decals->GetLiveCount(), eDecalSystem::MAX_DECALS);
    gcDoDecalSpawn* full = Decal(scorch, false, 0.5f, nullptr);
    EXPECT_EQ(full->Execute(), 1.0f);
    EXPECT_EQ(decals->GetLiveCount(), eDecalSystem::MAX_DECALS);
    delete full;
}

// The line names the material, "<none>" once it is gone; a visit reaches the material and the value.
TEST_F(WorldActionTest, TheDecalsLineAndVisit) {
    gcMap& map = LoadMap();
    eMaterial* scorch = Material<eStandardParticleSystemMtl>(map, 1, "Scorch");
    const float thirty = 30.0f;
    gcDoDecalSpawn* decal = Decal(scorch, false, 0.5f, &thirty);
    EXPECT_EQ(WorldLine(*decal), "DecalSpawn( Scorch )");
    std::vector<const cBase*> visited;
    decal->ForEach(0, nullptr, &WorldCollect, reinterpret_cast<uintptr_t>(&visited), 0);
    EXPECT_EQ(visited, (std::vector<const cBase*>{decal, scorch, decal->m_pRotation.Get()}));
    delete scorch;
    EXPECT_EQ(WorldLine(*decal), "DecalSpawn( <none> )");
    delete decal;
}

// The door closed and opened by the action, from a camera in the hall looking through it at the
// side room: a side-room geom is drawn exactly when its sphere meets the pyramid from the eye
// through the door's edges, none while the door is closed, and the hall's draws never change.
TEST_F(WorldActionTest, ThePortalActionClosesAndOpensTheSideRoom) {
    gcMap& map = LoadMap();
    ePortal* door = Door(map);
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->GetName(), "Door");
    ASSERT_TRUE(door->IsActive());

    const mVector3 eye(-4.0f, 0.0f, 0.5f);
    const TestDynamicGeom* hall = Geom(map, mVector3(0.0f, 0.0f, 0.5f), 0.3f);
    // The door's edges: the wall x = 5, y in [-1, 1], z in [-1, 2], wholly inside the view.
    const mVector3 corners[4] = {mVector3(5, -1, -1), mVector3(5, 1, -1), mVector3(5, 1, 2),
                                 mVector3(5, -1, 2)};
    const mVector3 centre(5.0f, 0.0f, 0.5f);
    std::vector<mVector3> normals;
    for (int i = 0; i < 4; ++i) {
        const mVector3 a = Minus(corners[i], eye), b = Minus(corners[(i + 1) % 4], eye);
        mVector3 n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = mVector3(n.x / length, n.y / length, n.z / length);
        const mVector3 in = Minus(centre, eye);
        if (n.x * in.x + n.y * in.y + n.z * in.z < 0.0f) n = mVector3(-n.x, -n.y, -n.z);
        normals.push_back(n);
    }
    std::mt19937 random(105);
    std::uniform_real_distribution<float> x(6.0f, 14.5f), y(-4.5f, 4.5f), z(-0.5f, 3.5f);
    const float radius = 0.3f;
    std::set<const eGeom*> expected, side, unsure;
    for (int i = 0; i < 40; ++i) {
        const mVector3 p(x(random), y(random), z(random));
        const TestDynamicGeom* g = Geom(map, p, radius);
        side.insert(g);
        bool meets = true, near = false;
        for (const mVector3& n : normals) {
            const float d = n.x * (p.x - eye.x) + n.y * (p.y - eye.y) + n.z * (p.z - eye.z);
            if (std::fabs(d + radius) < 1e-3f) near = true;
            if (d < -radius) meets = false;
        }
        if (near)
            unsure.insert(g);
        else if (meets)
            expected.insert(g);
    }
    ASSERT_GT(expected.size(), 2u) << "some geoms show through the door";
    ASSERT_LT(expected.size() + unsure.size(), side.size()) << "and some do not";

    auto sideDrawn = [&](const std::set<const eGeom*>& drawn) {
        std::set<const eGeom*> out;
        for (const eGeom* g : drawn)
            if (side.count(g) && !unsure.count(g)) out.insert(g);
        return out;
    };
    auto hallDrawn = [&](const std::set<const eGeom*>& drawn) {
        std::set<const eGeom*> out;
        for (const eGeom* g : drawn)
            if (!side.count(g)) out.insert(g);
        return out;
    };
    const std::set<const eGeom*> open = Drawn(map, eye);
    EXPECT_EQ(sideDrawn(open), expected);
    EXPECT_TRUE(open.count(hall));

    gcDoPortalActivate* close = PortalAction(door, false);
    gcDoPortalActivate* reopen = PortalAction(door, true);
    EXPECT_EQ(WorldLine(*close), "DeactivatePortal( Door )");
    EXPECT_EQ(WorldLine(*reopen), "ActivatePortal( Door )");
    EXPECT_EQ(close->Execute(), 1.0f);
    EXPECT_FALSE(door->IsActive());
    const std::set<const eGeom*> closed = Drawn(map, eye);
    EXPECT_TRUE(sideDrawn(closed).empty());
    for (const eGeom* g : unsure) EXPECT_FALSE(closed.count(g));
    EXPECT_EQ(hallDrawn(closed), hallDrawn(open));

    EXPECT_EQ(reopen->Execute(), 1.0f);
    EXPECT_TRUE(door->IsActive());
    const std::set<const eGeom*> again = Drawn(map, eye);
    EXPECT_EQ(sideDrawn(again), expected);
    EXPECT_EQ(hallDrawn(again), hallDrawn(open));
    delete close;
    delete reopen;
}

// The door in the demo's way: the Entrance trigger's enter event holds the closing action, and the
// player's avatar walking into the trigger closes the door for the frames after it; a save capture
// keeps the door's state, so restoring it closes the door that was opened since.
TEST_F(WorldActionTest, TheEntranceTriggerClosesTheDoorAndASaveKeepsIt) {
    gcMap& map = LoadMap();
    ePortal* door = Door(map);
    ASSERT_NE(door, nullptr);
    cGroup* triggers = map.FindOwnGroup(gcTrigger::Type());
    ASSERT_NE(triggers, nullptr);
    gcTrigger* entrance = nullptr;
    for (cObject* o = triggers->GetFirst(); o; o = triggers->GetNext(o))
        if (std::string(o->GetName()) == kgGameFixture::MAP_TRIGGER_NAME)
            entrance = static_cast<gcTrigger*>(o);
    ASSERT_NE(entrance, nullptr);
    if (!entrance->IsActive()) entrance->SetActive(true);
    entrance->OnEnter.GetList().Append(PortalAction(door, false));

    const mVector3 eye(-4.0f, 0.0f, 0.5f);
    const TestDynamicGeom* hall = Geom(map, mVector3(0.0f, 0.0f, 0.5f), 0.3f);
    const TestDynamicGeom* side = Geom(map, mVector3(10.0f, 0.0f, 0.5f), 0.3f);
    ASSERT_TRUE(Drawn(map, eye).count(side));

    // The avatar's move from the hall's far end onto the trigger at the origin.
    gcEntity avatar;
    eVolumeQuery query;
    query.Set(mVector3(-4.5f, 0.0f, 0.5f), mVector3(0.0f, 0.0f, 0.5f), 0,
              static_cast<int>(gcTrigger::TRIGGERTYPE_PLAYER));
    map.GetWorld()->QueryVolumes(&query, 0);
    ASSERT_EQ(query.GetNumEntered(), 1);
    gcTrigger::RaiseQueryEvents(&avatar, query);
    EXPECT_FALSE(door->IsActive());
    std::set<const eGeom*> drawn = Drawn(map, eye);
    EXPECT_FALSE(drawn.count(side));
    EXPECT_TRUE(drawn.count(hall));

    uint8_t buffer[4096] = {};
    int size = 0;
    {
        cBitStreamWriter out(buffer, sizeof(buffer));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        write.SetOutStream(&out);
        map.Replicate(write);
        ASSERT_FALSE(out.IsOverflow());
        size = out.GetNumBytes();
    }
    gcDoPortalActivate* open = PortalAction(door, true);
    EXPECT_EQ(open->Execute(), 1.0f);
    ASSERT_TRUE(Drawn(map, eye).count(side));
    {
        cBitStreamReader in(buffer, size);
        gcReplication read(gcReplication::RVOP_MEMCARD_READ);
        read.SetInStream(&in);
        map.Replicate(read);
    }
    EXPECT_FALSE(door->IsActive());
    EXPECT_FALSE(Drawn(map, eye).count(side));
    delete open;
}

// A selection that finds nothing is the resolver's report; the action still answers 1.0.
TEST_F(WorldActionTest, APortalThatIsNotThereIsReported) {
    gcMap& map = LoadMap();
    ePortal* door = Door(map);
    ASSERT_NE(door, nullptr);
    gcDoPortalActivate* none = PortalAction(nullptr, false);
    cLogCapture log;
    EXPECT_EQ(none->Execute(), 1.0f);
    EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid [Portal]."));
    EXPECT_TRUE(door->IsActive());
    EXPECT_EQ(WorldLine(*none), "DeactivatePortal( <none> )");
    delete none;
}
