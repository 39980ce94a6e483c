// The map's run: start, the frame update and its scopes, pausing, drawing the viewports, the end of
// a run, the map's replicated state and its two messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cfilesystem.h"
#include "ccore/cgroup.h"
#include "ccore/cnewobject.h"
#include "ccore/cprofileblock.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cstaticmempool.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/geomtestkit.h"
#include "gameloopfixture.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "support/testasserts.h"

namespace {

// NewMap creates the map under this id, and the message test uses the same id to name the current
// map. An id such as (2, 9) therefore names some other map.
const cGUID RUN_MAP(2, 1);
// The three bits together make 0x38. The start test clears them first and then expects all three
// to be set.
constexpr uint32_t MAP_RENDER_FLAGS = 0x8 | 0x10 | 0x20;

// A game over a scratch data root with video up, the viewports made and a map of the game.
class MapRunTest : public GameLoopTest {
protected:
    // The order matters: the configuration is filled in before the game is created, and the
    // viewports are made only once video is up. No map exists yet; each test makes its own with
    // NewMap.
    void SetUp() override {
        GameLoopTest::SetUp();
        // The list of probe runs is shared by all tests, so entries left by an earlier one would
        // upset the exact comparisons made here.
        ProbeRuns().clear();
        m_oldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        gcConfiguration::Create(cMemPool::GetGlobal());
        gcConfig& config = *gcConfig::Get();
        config.m_nGameVideoSize = 0x8000;
        config.m_nGameAudioSeconds = 1;
        config.m_nLoadingVideoSize = 0x8000;
        config.m_nLoadingAudioSeconds = 1;
        config.m_nDynamicInstancesSize = 0x8000;
        m_pGame = static_cast<gcGame*>(cNewObject<gcGame>(&m_pool, nullptr));
        StartVideo();
        gcViewport::CreateAll();
        gcViewport::ResetAll();
        // The render flags are global and starting a map sets some of them, so the value from
        // before is kept for TearDown to put back.
        m_nOldRenderFlags = eCameraBins::GetRenderFlags();
        Step(0.05);
    }
    // Takes things down in the reverse of their dependence: the map leaves the world, then it is
    // deleted, then the game that created it goes, and the configuration is unloaded last of
    // these. A test that has already removed its map skips the first step.
    void TearDown() override {
        if (gcMap* map = gcMap::Get(); map && map->IsAddedWorld()) {
            gcEventBlocker blocker;
            map->RemoveFromWorld();
        }
        gcMap::DeleteCurrent();
        gcViewport::ResetAll();
        delete m_pGame;
        // Some tests set the scale to 0.5, and it is static state that would carry over into the
        // next test.
        gcConfig::SetTimeScale(1.0f);
        gcConfig::Unload();
        eCameraBins::SetRenderFlags(m_nOldRenderFlags);
        // The hook is a static pointer that every tDoProbe shares. Left set, it would run for the
        // probes of later tests.
        tDoProbe::s_pOnRun = nullptr;
        cFileSystem::SetDataRoot(m_oldRoot.c_str());
        GameLoopTest::TearDown();
    }
    // Makes the game's current map. A test that wants a second one calls gcMap::DeleteCurrent
    // first. The name set here is the one that appears between brackets in the expected assertion
    // text.
    gcMap& NewMap(int preset = 0) {
        gcMap* map = m_pGame->CreateMap(RUN_MAP, preset);
        EXPECT_NE(map, nullptr);
        map->SetName("Map");
        return *map;
    }
    // Creates an object in the map's own group for its type, from the pool that the group itself
    // lives in, so the object belongs to the map and not to the test. The id becomes the second
    // half of the guid (9, id), so callers use a different id for each object of one type.
    template <class T>
    static T* AddTo(gcRegionBase& base, uint32_t id) {
        cGroup* group = base.FindOwnGroup(T::Type());
        return static_cast<T*>(
            group->CreateObject(T::Type(), cGUID(9, id), cMemPool::GetPool(group), false, false));
    }
    // A running timer of the map that takes the duration in ticks to complete.
    static gcTimer* AddTimer(gcMap& map, uint32_t id, int duration) {
        // Call this before Start: the autostart flag only marks the timer, and it begins to run
        // when the map starts.
        gcTimer* timer = AddTo<gcTimer>(map, id);
        timer->SetDuration(cTime(duration));
        timer->SetFlags(gcTimer::TMF_AUTOSTART);
        return timer;
    }
    template <class T>
    T* Probe(gcEvent& event, char tag = 'A') {
        // The probe comes from the fixture's pool and is appended to the event's list, so it runs
        // after whatever is already there. Only tDoProbe has a tag; for the other probe types the
        // argument is ignored.
        auto* probe = static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
        if constexpr (std::is_same_v<T, tDoProbe>) probe->m_nTag = tag;
        event.GetList().Append(probe);
        return probe;
    }
    static gcViewport& View(int i) { return *gcViewport::Get(i); }

    // Holds the game and the probes. As a member it is destroyed after TearDown has run, so it
    // outlives the objects that TearDown deletes.
    cStaticMemPool m_pool{"Game", cHostBudget(0x300000), 0};
    gcGame* m_pGame = nullptr;
    std::string m_oldRoot;
    uint32_t m_nOldRenderFlags = 0;
};

// -- Start ----------------------------------------------------------------------------------------

TEST_F(MapRunTest, StartSetsGravityAndRenderSwitchesThenRaisesTheStartEventsInOrder) {
    ASSERT_NE(ePhysics::Create(), nullptr);
    // With the three bits cleared beforehand, finding them set afterwards can only be the work of
    // Start.
    eCameraBins::SetRenderFlags(m_nOldRenderFlags & ~MAP_RENDER_FLAGS);
    gcMap& map = NewMap(gcConfig::MRP_WITHREGIONS);
    // The physics side reports gravity as a positive strength: the vector (0, 0, -4.9) is expected
    // to come back as 4.9.
    map.SetGravity(mVector3(0.0f, 0.0f, -4.9f));
    gcRegion* region = map.CreateRegion(cGUID(7, 1), 0, true);
    ASSERT_NE(region, nullptr);
    Probe<tDoParamProbe>(m_pGame->GetEvent(gcGame::EVENT_MAPSTARTED));
    Probe<tDoProbe>(map.GetEvent(gcMap::EVENT_MAPSTARTED), 'M');
    Probe<tDoProbe>(region->m_onRegionLoaded, 'R');
    map.Start();
    EXPECT_FLOAT_EQ(ePhysics::GetCurrentGravity(), 4.9f);
    EXPECT_EQ(eCameraBins::GetRenderFlags() & MAP_RENDER_FLAGS, MAP_RENDER_FLAGS);
    // The order is the point of this check: the game's start event first, then the map's own, then
    // the loaded event of the region.
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"P0", "M", "R"}));
    EXPECT_TRUE(map.IsAddedWorld());
    EXPECT_TRUE(region->IsAddedWorld());
    EXPECT_EQ(View(0).GetCamera()->GetView().GetWorld(), map.GetWorld());
    // A second add finds the map in the world.
    EXPECT_FALSE(map.AddToWorld());
    // This test created the physics itself, and the fixture's TearDown does not destroy it.
    ePhysics::Destroy();
}

// The preset asks for regions but none is created. Start must report that through an assertion and
// then carry on, so the start event still runs and the map still enters the world.
TEST_F(MapRunTest, ARegionsMapWithoutRegionsReportsAndStartsAnyway) {
    gcMap& map = NewMap(gcConfig::MRP_WITHREGIONS);
    Probe<tDoProbe>(map.GetEvent(gcMap::EVENT_MAPSTARTED), 'M');
    EXPECT_ASSERTS(map.Start(), "Map [Map] has no initial regions!");
    EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"M"});
    EXPECT_TRUE(map.IsAddedWorld());
}

TEST_F(MapRunTest, AnEndRequestBeforeTheStartEventsSkipsThem) {
    gcMap& map = NewMap();
    Probe<tDoProbe>(map.GetEvent(gcMap::EVENT_MAPSTARTED), 'M');
    // This probe stays on the game's event when the first map is deleted. It is the one that gives
    // "G" for the second map below.
    Probe<tDoProbe>(m_pGame->GetEvent(gcGame::EVENT_MAPSTARTED), 'G');
    // The flag is set before Start, so the run is already marked as ending when the start events
    // would be raised, and neither the map's nor the game's event may run.
    map.SetStateFlag2();
    map.Start();
    EXPECT_TRUE(ProbeRuns().empty());
    // The map is taken out of the world and the viewports are reset before it is deleted, the same
    // order as in TearDown.
    map.RemoveFromWorld();
    gcViewport::ResetAll();
    // Bit 0x800 keeps the map's own start event quiet, not the game's.
    gcMap::DeleteCurrent();
    gcMap& other = NewMap();
    Probe<tDoProbe>(other.GetEvent(gcMap::EVENT_MAPSTARTED), 'M');
    other.SetMapFlags(gcMap::MF_START_800, true);
    other.Start();
    EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"G"});
}

// -- Update ---------------------------------------------------------------------------------------

unsigned Calls(const char* name, uint64_t* inclusive = nullptr) {
    for (cProfileGroup* g = cProfileGroup::GetFirst(); g; g = g->GetNext())
        if (std::strcmp(g->GetName(), name) == 0) {
            cProfileBlock* block = g->FindBlock(nullptr);
            if (block && inclusive) *inclusive = block->GetRun().m_nInclusive;
            return block ? unsigned(block->GetRun().m_nCalls) : 0u;
        }
    return 0;
}

TEST_F(MapRunTest, OneUpdateRunsEachOfItsScopesOnceInsideUpdate) {
    gcMap& map = NewMap();
    map.Start();
    // Starting from an empty capture means the counts below come from the single update that
    // follows. It is reset again at the end so that nothing is left for other tests.
    cProfiler::ResetCapture();
    cProfiler::StartCapture(
        10, [](uint32_t) {}, 0);
    cProfiler::NextFrame();
    EXPECT_TRUE(map.Update(cTime(20)));
    uint64_t update = 0;
    EXPECT_EQ(Calls("Update", &update), 1u);
    uint64_t inner = 0;
    for (const char* name : {"Input_Game_Net", "Weather", "Decals", "Timers", "Cinematics", "Entities",
                             "Players", "Viewport", "EntityCleanup", "NetworkReplication", "Audio", "User"}) {
        uint64_t inclusive = 0;
        EXPECT_EQ(Calls(name, &inclusive), 1u) << name;
        inner += inclusive;
    }
    // The twelve scopes are expected to lie side by side within Update. If one were nested in
    // another its time would be added twice, and the sum could exceed the time of Update itself.
    EXPECT_LE(inner, update);
    cProfiler::ResetCapture();
}

TEST_F(MapRunTest, APausingDialogHoldsTheWorldWhileTheRestRuns) {
    gcMap& map = NewMap();
    // 6000 ticks are far more than this test hands out, so the timer cannot complete and its
    // elapsed time simply counts world time.
    gcTimer* timer = AddTimer(map, 1, 6000);
    map.Start();
    ASSERT_TRUE(timer->IsRunning());
    EXPECT_TRUE(map.Update(cTime(30)));
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 30);
    gcUIDialog dialog;
    dialog.SetDialogFlags(gcUIDialog::DLGF_PAUSEGAME);
    ASSERT_EQ(gcUI::GetGlobal().OpenDialog(&dialog, nullptr), &dialog);
    // The clocks are read after the dialog has opened and just before the paused update, so each
    // difference below belongs to that one update.
    const cTime input = eInput::GetTime();
    const cTime game = eVideoPlatform::GetGameClock(), real = eVideoPlatform::GetRealClock();
    EXPECT_TRUE(map.Update(cTime(30)));
    EXPECT_TRUE(map.IsPaused());
    EXPECT_FALSE(eInputJoystick::IsRumbleOn());
    // Still 30 from the update before the dialog opened. In the paused update the game clock
    // stands still too, while the real clock and the input time both move on by the full 30 ticks.
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 30);
    EXPECT_EQ(eVideoPlatform::GetGameClock().GetTicks(), game.GetTicks());
    EXPECT_EQ(eVideoPlatform::GetRealClock().GetTicks() - real.GetTicks(), 30);
    EXPECT_EQ(eInput::GetTime().GetTicks() - input.GetTicks(), 30);
    EXPECT_EQ(dialog.GetUpdateCount(), 1);
    // An end request made now waits for the first update that runs unpaused.
    map.SetStateFlag2();
    EXPECT_TRUE(map.Update(cTime(30)));
    gcUI::GetGlobal().CloseDialog(&dialog);
    // The held request now takes effect and Update returns false, but that same update still moves
    // the world on: the timer goes from 30 to 60, with nothing added for the two paused updates.
    EXPECT_FALSE(map.Update(cTime(30)));
    EXPECT_FALSE(map.IsPaused());
    EXPECT_TRUE(eInputJoystick::IsRumbleOn());
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 60);
}

// A paused map holds each camera's states (a blend under way stays where it is), while the camera
// still eases its lens and updates its interface layer; unpaused, the blend goes on from there.
TEST_F(MapRunTest, APausedMapHoldsTheCameraStatesButNotItsLensOrInterface) {
    gcMap& map = NewMap();
    map.Start();
    gcCamera& camera = *View(0).GetCamera();
    // A push with no duration puts the camera at the origin, which gives the blend below a known
    // start.
    camera.LookFromPoint(cTime(0), mVector3::Zero(), mVector3::Zero());
    // Long enough that the next push does not wait for this one.
    EXPECT_TRUE(map.Update(cTime(400)));
    // The blend to x = 10 and the lens change both take 600 ticks. After the next 60 ticks the
    // camera must be strictly between 0 and 10; the exact place depends on the easing, so only the
    // bounds are checked.
    camera.LookFromPoint(cTime(600), mVector3(10.0f, 0.0f, 0.0f), mVector3::Zero());
    camera.SetOrtho(true);
    camera.SetOrthoSize(4.0f, cTime(600));
    gcUIDialog layerDialog;
    layerDialog.SetDialogFlags(0);  // a dialog pauses the game by default
    ASSERT_EQ(camera.GetUI().OpenDialog(&layerDialog, nullptr), &layerDialog);
    EXPECT_TRUE(map.Update(cTime(60)));
    const float moving = camera.GetPosition().x;
    ASSERT_GT(moving, 0.0f);
    ASSERT_LT(moving, 10.0f);

    gcUIDialog pause;
    pause.SetDialogFlags(gcUIDialog::DLGF_PAUSEGAME);
    ASSERT_EQ(gcUI::GetGlobal().OpenDialog(&pause, nullptr), &pause);
    // These are taken once the pausing dialog is open but before any paused update, so the loop
    // compares against the held values.
    const int states = camera.GetNumStates();
    const int32_t elapsed = camera.GetCurrentState().m_elapsed.GetTicks();
    const int updates = layerDialog.GetUpdateCount();
    float size = camera.GetView().GetOrthoSize();
    // Five paused updates of 60 ticks make 300. With the 60 already spent, the lens is 360 ticks
    // into its 600, so it is still easing and its size must differ at every pass.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(map.Update(cTime(60)));
        EXPECT_TRUE(map.IsPaused());
        // Compared exactly: a held state must give the very same position, not merely a close one.
        EXPECT_EQ(camera.GetPosition().x, moving);
        EXPECT_EQ(camera.GetNumStates(), states);
        EXPECT_EQ(camera.GetCurrentState().m_elapsed.GetTicks(), elapsed);
        EXPECT_NE(camera.GetView().GetOrthoSize(), size) << "the lens eases on";
        size = camera.GetView().GetOrthoSize();
        EXPECT_EQ(layerDialog.GetUpdateCount(), updates + i + 1);
    }
    gcUI::GetGlobal().CloseDialog(&pause);
    EXPECT_TRUE(map.Update(cTime(60)));
    EXPECT_GT(camera.GetPosition().x, moving);
    // Only the one unpaused update counts. The 300 paused ticks are not made up afterwards, which
    // would have given elapsed + 360.
    EXPECT_EQ(camera.GetCurrentState().m_elapsed.GetTicks(), elapsed + 60);
    // The dialog is a local object, so it is closed before it goes out of scope. The camera
    // belongs to the viewport and outlasts the map, so its projection is put back too.
    camera.GetUI().CloseDialog(&layerDialog);
    camera.SetOrtho(false);
}

TEST_F(MapRunTest, TheTimeScaleSlowsTheWorldAndNotInputOrTheCameras) {
    gcMap& map = NewMap();
    gcTimer* timer = AddTimer(map, 1, 6000);
    map.Start();
    // A long blend under way, so that the camera's state counts the time it is given.
    gcCamera& camera = *View(0).GetCamera();
    camera.LookFromPoint(cTime(6000), mVector3(10.0f, 0.0f, 0.0f), mVector3::Zero());
    EXPECT_TRUE(map.Update(cTime(20)));
    // The baselines come from after the first update at full speed, so the differences below show
    // the half-speed update alone.
    const int32_t ticks = timer->GetElapsed().GetTicks();
    const int32_t blended = camera.GetCurrentState().m_elapsed.GetTicks();
    gcConfig::SetTimeScale(0.5f);
    const cTime input = eInput::GetTime();
    EXPECT_TRUE(map.Update(cTime(20)));
    // At a scale of 0.5 an update of 20 ticks gives the timer 10, while input and the camera's
    // blend still get all 20.
    EXPECT_EQ(timer->GetElapsed().GetTicks() - ticks, 10);
    EXPECT_EQ(eInput::GetTime().GetTicks() - input.GetTicks(), 20);
    EXPECT_EQ(camera.GetCurrentState().m_elapsed.GetTicks() - blended, 20);
}

// The map's decals: in its world while the map is, aged by the world's step with its scaled time.
TEST_F(MapRunTest, TheDecalsAreInTheWorldWithTheMapAndAgeWithItsWorld) {
    gcMap& map = NewMap();
    eDecalSystem* decals = map.GetDecalSystem();
    ASSERT_NE(decals, nullptr);
    EXPECT_EQ(decals->GetOwner(), &map);
    EXPECT_EQ(cMemPool::GetPool(decals), cMemPool::GetPool(&map));
    // The map makes its decal system before it starts, but the system enters the world only with
    // the map.
    EXPECT_EQ(decals->GetWorld(), nullptr);
    map.Start();
    EXPECT_EQ(decals->GetWorld(), map.GetWorld());
    cGroup* materials = map.FindGroup(eStandardParticleSystemMtl::Type());
    auto* material = static_cast<eMaterial*>(materials->CreateObject(
        eStandardParticleSystemMtl::Type(), cGUID(9, 1), cMemPool::GetPool(materials), false, false));
    decals->SpawnDecal(mMatrix4::Identity(), 1.0f, false, 0.0f, cHandleT<eMaterial>(material));
    ASSERT_EQ(decals->GetLiveCount(), 1);
    gcConfig::SetTimeScale(0.5f);
    EXPECT_TRUE(map.Update(cTime(20)));
    // One update of 20 ticks at half speed takes 10 ticks off the life of the new decal. A loss of
    // 20 would mean that it aged by unscaled time.
    EXPECT_EQ(decals->GetDecal(0).m_nLife, eDecalSystem::LIFE_TICKS - 10);
    {
        gcEventBlocker blocker;
        map.RemoveFromWorld();
    }
    EXPECT_EQ(decals->GetWorld(), nullptr);
}

// -- Draw -----------------------------------------------------------------------------------------

class MapDrawTest : public MapRunTest {
protected:
    // Adds one visible object that counts its own culls. It sits 10 units along +y, straight ahead
    // of the cameras that Activate sets up, and is given the map's world only after Start.
    void SetUp() override {
        MapRunTest::SetUp();
        m_geom.Initialize(nullptr, true);
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos = mVector3(0.0f, 10.0f, 0.0f);
        m_geom.SetLocalToWorld(at);
        m_geom.SetGeomFlags(eGeom::GF_VISIBLE, 0);
        m_pMap = &NewMap();
        m_pMap->Start();
        m_geom.SetWorld(m_pMap->GetWorld());
        eGeom::UpdateAll();
    }
    void TearDown() override {
        // Out of the world's ring first: detaching alone leaves it linked.
        m_geom.SetGeomFlags(0, eGeom::GF_VISIBLE);
        m_geom.ClearWorld();
        {
            gcEventBlocker blocker;
            // The object has already left the world at this point. The base TearDown then finds
            // the map outside the world and goes straight on to deleting it.
            m_pMap->RemoveFromWorld();
        }
        eGeom::UpdateAll();
        MapRunTest::TearDown();
    }
    // The first n viewports active, each looking along +y from the origin.
    static void Activate(int n) {
        // Goes over all viewports and not just the first n, so those beyond n are switched off
        // even if an earlier call had them on. This is what lets a test change the number of views
        // between draws.
        for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i) {
            View(i).SetActive(i < n);
            eCamera& view = View(i).GetCamera()->GetView();
            // The depth range of 0.1 to 100 includes the test object at distance 10.
            view.SetPerspective(70.0f, 0.1f, 100.0f);
            view.SetCameraToWorld(mMatrix4::Identity(), true);
        }
    }

    TestDynamicGeom m_geom;
    gcMap* m_pMap = nullptr;
};

TEST_F(MapDrawTest, EveryActiveViewCullsTheWorldOnceAndOneSceneIsCleared) {
    for (int views : {1, 4, 5}) {
        SCOPED_TRACE(views);
        Activate(views);
        m_geom.m_nCulls = 0;
        // The device counters keep running across draws, so each pass compares against the values
        // from just before it.
        const UINT scenes = DeviceCalls("BeginScene"), clears = DeviceCalls("Clear");
        m_pMap->Draw();
        // Culling is done per view, so five active views give five culls, yet the whole frame
        // opens one scene and clears once however many views there are.
        EXPECT_EQ(m_geom.m_nCulls, views);
        EXPECT_EQ(DeviceCalls("BeginScene") - scenes, 1u);
        EXPECT_EQ(DeviceCalls("Clear") - clears, 1u);
    }
}

TEST_F(MapDrawTest, AViewWithoutTheWorldIsNotCulledButStillDrawsItsLayer) {
    // Side by side, so that each view's pass sets a rectangle of its own.
    gcViewport::SetLayout(2);
    Activate(2);
    // View 1 with the world, without it, and inactive.
    const struct { bool active, world; } states[] = {{true, true}, {true, false}, {false, true}};
    int culls[3] = {};
    UINT viewports[3] = {};
    for (int i = 0; i < 3; ++i) {
        View(1).SetActive(states[i].active);
        View(1).SetWorldVisible(states[i].world);
        m_geom.m_nCulls = 0;
        const UINT before = DeviceCalls("SetViewport");
        m_pMap->Draw();
        culls[i] = m_geom.m_nCulls;
        viewports[i] = DeviceCalls("SetViewport") - before;
    }
    // The setting belongs to the viewport and not to the map, so it is put back here.
    View(1).SetWorldVisible(true);
    // With both views showing the world the object is culled twice. In the other two cases only
    // view 0 culls it.
    EXPECT_EQ(culls[0], 2);
    EXPECT_EQ(culls[1], 1);
    EXPECT_EQ(culls[2], 1);
    // Without the world the view still sets its rectangle for its interface layer.
    EXPECT_GT(viewports[1], viewports[2]);
    // The world pass sets rectangles as well, so a view without it sets fewer than a full view but
    // more than an inactive one.
    EXPECT_LT(viewports[1], viewports[0]);
}

// The flag works once: the first Draw clears it and returns without opening a scene or culling,
// and the second Draw is a normal frame.
TEST_F(MapDrawTest, TheFrameAfterASkipIsNotDrawn) {
    Activate(1);
    m_pMap->SetMapFlags(gcMap::MF_SKIPDRAW, true);
    const UINT scenes = DeviceCalls("BeginScene");
    m_pMap->Draw();
    EXPECT_EQ(DeviceCalls("BeginScene"), scenes);
    EXPECT_EQ(m_geom.m_nCulls, 0);
    EXPECT_FALSE(m_pMap->HasMapFlags(gcMap::MF_SKIPDRAW));
    m_pMap->Draw();
    EXPECT_EQ(DeviceCalls("BeginScene"), scenes + 1);
    EXPECT_EQ(m_geom.m_nCulls, 1);
}

// -- The run --------------------------------------------------------------------------------------

// A quit from a timer's completion ends the loop; the end events follow and the map leaves the world.
TEST_F(MapRunTest, AQuitDuringTheRunEndsItWithTheEndEventsAndOutOfTheWorld) {
    gcMap& map = NewMap();
    gcTimer* timer = AddTimer(map, 1, 300);
    Probe<tDoProbe>(timer->OnCompleted, 'Q');
    // The hook below captures nothing, so the count it notes has to be static. It is set to -1
    // before each run because a static keeps its old value.
    static int s_nQuitAt;
    s_nQuitAt = -1;
    tDoProbe::s_pOnRun = [] {
        // The hook runs after every tDoProbe, including those for the start and end events. The
        // last entry is the tag just recorded, so only the timer's probe asks to quit.
        if (ProbeRuns().back() != "Q") return;
        s_nQuitAt = eVideoPlatform::GetPresentCount();
        gcConsoleOp(0, 0.0f);
    };
    Probe<tDoProbe>(map.GetEvent(gcMap::EVENT_MAPSTARTED), 'S');
    Probe<tDoProbe>(map.GetEvent(gcMap::EVENT_MAPENDED), 'E');
    Probe<tDoProbe>(m_pGame->GetEvent(gcGame::EVENT_MAPENDED), 'O');
    // Switched on so that the check after the run can show that ending it switches the view off
    // again.
    View(1).SetActive(true);
    const int presents = eVideoPlatform::GetPresentCount();
    map.Run();
    // The pass of the quit still draws and presents its frame; the next one ends the loop, which
    // clears both buffers.
    EXPECT_GT(s_nQuitAt, presents);
    // The noted count is from before the quitting pass presents. If it was 5, that pass makes it 6
    // and clearing the two buffers makes it 8.
    EXPECT_EQ(eVideoPlatform::GetPresentCount(), s_nQuitAt + 1 + 2);
    // The map's end event comes before the game's, and the timer's completion lies between the
    // start and the end.
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"S", "Q", "E", "O"}));
    EXPECT_FALSE(map.IsAddedWorld());
    EXPECT_FALSE(map.IsStarted());
    EXPECT_FALSE(timer->IsRunning());
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i)
        EXPECT_EQ(View(i).GetCamera()->GetView().GetWorld(), nullptr) << i;
    EXPECT_FALSE(View(1).IsActive());
    EXPECT_TRUE(eInputJoystick::IsRumbleOn());
}

// 300 frames of a map with two timers and four pushed cameras, hashed over the timers' elapsed
// times, the cameras' poses and the players' play times.
class MapDeterminismTest : public MapRunTest {
protected:
    // One FNV-1a step for each byte: exclusive or, then multiply by the 64-bit prime. Bytes are
    // taken from the low end by shifting, so the result does not depend on the byte order of the
    // machine.
    static void Mix(uint64_t& hash, uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (word >> (8 * i)) & 0xFFu;
            hash *= 0x100000001B3ull;
        }
    }
    static void Mix(uint64_t& hash, const mVector3& v) {
        // Hashes the bits of the floats, not rounded values, so a change in the last bit of a pose
        // shows up. It also tells 0.0 from -0.0.
        for (float f : {v.x, v.y, v.z}) Mix(hash, std::bit_cast<uint32_t>(f));
    }
    // Builds the map afresh, runs it for 300 frames and hashes the outcome. The order of the Mix
    // calls is part of the result: moving one changes the stored figure even if the frame itself
    // behaves the same.
    uint64_t RunOnce() {
        gcMap& map = NewMap();
        gcTimer* tick = AddTimer(map, 1, 600);
        tick->SetFlags(gcTimer::TMF_AUTOSTART | gcTimer::TMF_REPEAT);
        gcTimer* minute = AddTimer(map, 2, 36000);
        // The four cameras get different blends: 300, 600, 900 and 1200 ticks, with start points
        // one unit apart and angles of 0, 15, 30 and 45.
        for (int i = 0; i < 4; ++i) {
            View(i).SetActive(true);
            View(i).GetCamera()->LookFromPoint(cTime(300 * (i + 1)), mVector3(float(i), -10.0f, 2.0f),
                                               mVector3(15.0f * float(i), 0.0f, 0.0f));
        }
        // The limit is an absolute present count, so it is worked out from the current one. A
        // plain 300 would be wrong for the second run, as the first has already presented frames.
        eVideoPlatform::SetFrameLimit(eVideoPlatform::GetPresentCount() + 300);
        map.Run();
        eVideoPlatform::SetFrameLimit(-1);
        // The frame limit and the quit state are global and outlast the map. Both are cleared so
        // that the second run can go its full length.
        cCore::ResetQuit();
        uint64_t hash = 0xCBF29CE484222325ull;
        for (const gcTimer* timer : {tick, minute})
            Mix(hash, static_cast<uint32_t>(timer->GetElapsed().GetTicks()));
        for (int i = 0; i < 4; ++i) {
            const mMatrix4& pose = View(i).GetCamera()->GetView().GetCameraToWorld();
            for (int row = 0; row < 4; ++row) Mix(hash, pose[row]);
        }
        // The play times must start over with each run. If they carried on from the first, the
        // second hash would differ.
        for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i)
            Mix(hash, static_cast<uint32_t>(gcPlayer::Get(i)->GetPlayTime().GetTicks()));
        // The timers belong to the map, so their times are hashed before this call destroys them.
        gcMap::DeleteCurrent();
        return hash;
    }
};

TEST_F(MapDeterminismTest, ThreeHundredFramesGiveTheStoredHashEveryTime) {
    const uint64_t first = RunOnce();
    const uint64_t second = RunOnce();
    // This comparison catches state that leaks from one run into the next or a result that varies.
    // The stored figure below catches a change that is the same in both runs.
    EXPECT_EQ(first, second);
    // The stored figure moves whenever a step of the frame changes what it hashes.
    EXPECT_EQ(first, 0xFA4537FA7180EBF8ull) << std::hex << first;
}

// -- Replication ----------------------------------------------------------------------------------

class MapStateTest : public MapRunTest {
protected:
    // The map's save-game state written into m_buffer; its size in bytes.
    int Capture(gcMap& map) {
        cBitStreamWriter out(m_buffer, sizeof(m_buffer));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        // Set before Replicate, which has nowhere to write otherwise. Each call starts at the
        // beginning of m_buffer and so overwrites the previous capture.
        write.SetOutStream(&out);
        map.Replicate(write);
        EXPECT_FALSE(out.IsOverflow());
        return out.GetNumBytes();
    }
    void Restore(gcMap& map, int size) {
        // The reader is limited to the bytes actually written, not to the whole buffer, so reading
        // past the end of the save does not pick up old contents.
        cBitStreamReader in(m_buffer, size);
        gcReplication read(gcReplication::RVOP_MEMCARD_READ);
        read.SetInStream(&in);
        map.Replicate(read);
    }
    uint8_t m_buffer[4096] = {};
};

TEST_F(MapStateTest, TheVariablesAndTheStateStoreGoThroughASaveAndBack) {
    gcMap& map = NewMap();
    gcVariable* a = AddTo<gcVariable>(map, 1);
    gcVariable* b = AddTo<gcVariable>(map, 2);
    a->SetValue(1.5f);
    b->SetValue(-7.25f);
    const int size = Capture(map);
    // Both variables are cleared so that the saved values can only come back through Restore. 1.5
    // and -7.25 have exact binary forms, which allows the comparison without a tolerance.
    a->SetValue(0.0f);
    b->SetValue(0.0f);
    Restore(map, size);
    EXPECT_EQ(a->GetValue(), 1.5f);
    EXPECT_EQ(b->GetValue(), -7.25f);
    // This map has no regions, so its state store is saved and restored empty.
    EXPECT_EQ(map.GetRegionStateUsed(), 0);
}

// A stored size or offset outside the store would be used as stored: such a save is refused and
// the store left empty, and the variables that follow still read.
TEST_F(MapStateTest, ADamagedStateStoreIsRefusedAndLeftEmpty) {
    constexpr int BEYOND = -2;  // one byte more than the store holds
    // Offsets are stored plus 1, so 0 means that the region has no state. With 8 bytes used, a
    // stored 1 is offset 0 and fits; a stored 9 is offset 8, just past the last byte, and a stored
    // -1 is offset -2. Both of these are refused.
    const struct {
        const char* what;
        int used;
        int offset;  // as stored: the offset plus 1
        bool ok;
    } cases[] = {
        {"fits", 8, 1, true},
        {"empty store", 0, 0, true},
        {"more bytes than the store holds", BEYOND, 0, false},
        {"negative size", -1, 0, false},
        {"offset at the end", 8, 9, false},
        {"offset below -1", 8, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A map with one region in its index: one stored offset.
        gcMap::DeleteCurrent();
        gcMap& m = NewMap();
        // The group and its set are attached before Initialize, which builds the region index from
        // them. The one region id in the set gives the one index entry that the hand-written save
        // needs.
        auto* group = static_cast<gcRegionSetGroup*>(cNewObject<gcRegionSetGroup>(cMemPool::GetPool(&m), &m));
        m.m_regionSetGroups.Add(group);
        auto* set = static_cast<gcRegionSet*>(cNewObject<gcRegionSet>(cMemPool::GetPool(&m), group));
        set->m_aRegions[0] = cGUID(7, 1);
        group->m_sets.Add(set);
        m.Initialize(cMemPool::GetPool(&m), false);
        ASSERT_EQ(m.GetRegionCount(), 1);
        // The capacity is known only once the map exists, so the table holds a marker that is
        // turned into a real size here.
        const int used = c.used == BEYOND ? m.GetRegionStateCapacity() + 1 : c.used;
        gcVariable* v = AddTo<gcVariable>(m, 1);
        cBitStreamWriter out(m_buffer, sizeof(m_buffer));
        out.TransferBool(false);  // the base part's three groups: absent
        out.TransferBool(false);
        out.TransferBool(false);
        out.TransferBool(true);
        // Written by hand in the order the map reads it: the size used, one offset for each
        // region, then the bytes. Both numbers are signed, so that -1 arrives as -1.
        out.TransferS(used, 32, true);
        out.TransferS(c.offset, 32, true);
        const uint8_t bytes[8] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
        // Only eight bytes are at hand, so an oversized store claims more than it brings, and a
        // negative or zero size brings none.
        if (used > 0) out.WriteBytes(std::min(used, 8), bytes);
        // The record of the map's one variable follows the store: a flag, then its value.
        out.TransferBool(true);
        out.TransferFloat(3.0f);
        cLogCapture log;
        Restore(m, out.GetNumBytes());
        EXPECT_EQ(log.Contains("the saved region states are damaged"), !c.ok);
        EXPECT_EQ(m.GetRegionStateUsed(), c.ok ? c.used : 0);
        // The size of a region's state runs from its offset to the end of the used part: 8 - (1 -
        // 1) = 8 for the save that fits. With no stored state, or after a refusal, it is -1.
        EXPECT_EQ(m.GetRegionStateSize(0), c.ok && c.offset > 0 ? c.used - (c.offset - 1) : -1);
        if (c.ok) {
            EXPECT_EQ(v->GetValue(), 3.0f);
        }
    }
}

// -- Messages -------------------------------------------------------------------------------------

TEST(MapMessages, RegisterUnderTheirClassNames) {
    for (auto [id, name] : {std::pair{15, "gcMsgUpdateMapState"}, std::pair{31, "gcMsgRequestLoadedState"}}) {
        const nwMsgType* type = nwMsg::FindType(id);
        ASSERT_NE(type, nullptr) << id;
        EXPECT_STREQ(type->GetName(), name);
        EXPECT_EQ(type->GetFlags(), 0);
        nwMsgBuffer buffer;
        // The message is built inside the local buffer, so it is not deleted; its destructor is
        // called by hand at the end of the pass.
        nwMsg* message = type->Create(buffer);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetType(), type);
        if (id == 15) {
            auto* update = static_cast<gcMsgUpdateMapState*>(message);
            EXPECT_FALSE(update->GetMap().IsValid());
            EXPECT_FALSE(update->IsFull());
        }
        message->~nwMsg();
    }
}

TEST_F(MapRunTest, AMapStateMessageNamesItsMapAndOnlyTheCurrentMapTakesIt) {
    gcMap& map = NewMap();
    // A message counts for the current map only if it arrives whole and its id matches. The cases
    // break one condition at a time: another map's id, the right id cut short by a byte, and an
    // empty id.
    const struct {
        cGUID guid;
        bool truncated;  // the reader gets one byte less than was written
        bool current;
    } cases[] = {
        {RUN_MAP, false, true}, {cGUID(2, 9), false, false}, {RUN_MAP, true, false}, {cGUID(), false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guid.GetSecond());
        uint8_t body[16] = {};
        cBitStreamWriter out(body, sizeof(body));
        gcMsgUpdateMapState sent(1, c.guid);
        sent.Write(out, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        cBitStreamReader in(body, out.GetNumBytes() - (c.truncated ? 1 : 0));
        gcMsgUpdateMapState received;
        received.Read(in, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        EXPECT_EQ(received.WasForCurrentMap(), c.current);
        // A body cut short may not yield a whole id, so the received contents are compared only
        // for complete messages.
        if (!c.truncated) {
            EXPECT_EQ(received.GetMap(), c.guid);
            EXPECT_TRUE(received.IsFull());
        }
    }
    (void)map;
}

}  // namespace
