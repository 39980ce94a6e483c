// One frame of a running map on the null backend, present left out (its pacing is the video
// layer's): the fixture's map (an empty room set, a repeating timer and a player trigger) started
// in a game, four viewports in layout 3, then gcMap::Update with the frame step and gcMap::Draw.
//
// Beside it (floor), a flat function making the same subsystem calls in the same order over the
// same four cameras and world: input, game, network, timers, entities, players, the four cameras,
// audio, users, then the four culls into one list and its draw between the same begin, clear and
// end, each view made current as the viewports' pass does. It has none of the map's flags, pause
// checks, profile scopes, region and object-load steps, viewport table or interface layers.
#include <benchmark/benchmark.h>

#include "benchgameconfig.h"
#include "benchvideo.h"
#include "ccore/cgroup.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/euser.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eworld.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "mmath/mmatrix4.h"

namespace {

constexpr int VIEWS = 4;
constexpr uint32_t DRAW_BINS = 129;

template <class T>
T* AddTo(gcMap& map, uint32_t serial, const char* name) {
    cGroup* group = map.FindOwnGroup(T::Type());
    auto* object = static_cast<T*>(
        group->CreateObject(T::Type(), cGUID(0x100, serial), cMemPool::GetPool(group), false, false));
    object->SetName(name);
    return object;
}

// The game, its map started and four viewports, made once per process.
struct MapScene {
    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
    gcMap* map = nullptr;

    MapScene() {
        StartBenchVideo("/windowed /width 640 /height 480");
        cStartup::Run(gcStartup::GetGameCoreList());
        CreateBenchGameConfig();
        ePhysics::Create();
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        gcViewport::CreateAll();
        gcViewport::ResetAll();
        map = game->CreateMap(cGUID(2, 1), 0);
        map->SetName("Map1");
        map->m_hRoomSet = AddTo<eRoomSet>(*map, 1, "Rooms");
        gcTimer* timer = AddTo<gcTimer>(*map, 2, "Clock");
        timer->SetFlags(gcTimer::TMF_AUTOSTART | gcTimer::TMF_REPEAT);
        timer->SetDuration(cTime(600));
        gcTrigger* trigger = AddTo<gcTrigger>(*map, 3, "Entrance");
        trigger->GetVolume().SetShape(eVolume::VOLUME_BOX, 2.0f, mVector3(1, 1, 1));
        trigger->GetVolume().SetTransform(mMatrix4::Identity());
        map->Start();
        gcViewport::SetLayout(3);
    }
    // The map leaves the world and goes before the game and its pool.
    ~MapScene() {
        {
            gcEventBlocker blocker;
            map->RemoveFromWorld();
        }
        gcMap::DeleteCurrent();
        gcViewport::ResetAll();
        delete game;
        gcConfig::Unload();
    }
};

MapScene& GetScene() {
    static MapScene s_scene;
    return s_scene;
}

void BM_MapFrame(benchmark::State& state) {
    gcMap& map = *GetScene().map;
    const cTime step = cTime::GetFrameStep();
    for (auto _ : state) {
        map.Update(step);
        map.Draw();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFrame);

// The same calls, flat.
void FlatFrame(gcGame& game, eWorld& world, gcCamera* const* cameras, cTime dt) {
    gcEntity::DispatchPostedMessages();
    eInput::Update(dt, true, true);
    game.Update(dt);
    gcNetGame::Update(dt);
    gcTimer::UpdateActive(dt);
    gcEntity::UpdateAll(dt);
    gcPlayer::UpdateAll(dt);
    mMatrix4 listeners[VIEWS];
    for (int i = 0; i < VIEWS; ++i) {
        cameras[i]->Update(dt);
        listeners[i] = cameras[i]->GetView().GetCameraToWorld();
    }
    gcEntity::CompactActiveList();
    game.UpdateNetworkReplication(false);
    eAudio::Update(dt, VIEWS, listeners, &world);
    eUser::Update();

    eCameraBins bins(DRAW_BINS, &world);
    for (int i = 0; i < VIEWS; ++i) {
        eCamera& view = cameras[i]->GetView();
        bins.AddCamera(&view, i);
        world.Cull(&view, &view.GetWorldFrustum(), view.GetCameraToWorld().m_pos, &bins, 0, nullptr, 1.0f);
    }
    eVideoPlatform::BeginScene();
    eVideoPlatform::SetViewport(nullptr);
    eVideoPlatform::Clear(true, true, 0, 1.0f, nullptr);
    eCameraBinsDraw::Draw(bins, true);
    eVideoPlatform::SetFog(nullptr);
    for (int i = 0; i < VIEWS; ++i) {
        eCamera& view = cameras[i]->GetView();
        eVideoPlatform::SetViewport(&view.GetViewport());
        eVideoPlatform::SetTransforms(&view);
    }
    eVideoPlatform::EndScene();
}

void BM_MapFrameFlat(benchmark::State& state) {
    MapScene& scene = GetScene();
    gcCamera* cameras[VIEWS];
    for (int i = 0; i < VIEWS; ++i) cameras[i] = gcViewport::Get(i)->GetCamera();
    const cTime step = cTime::GetFrameStep();
    for (auto _ : state) FlatFrame(*scene.game, *scene.map->GetWorld(), cameras, step);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFrameFlat);

}  // namespace
