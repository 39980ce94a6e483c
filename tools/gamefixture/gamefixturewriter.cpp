#include "gamefixturewriter.h"

#include <filesystem>
#include <system_error>

#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cgroup.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "cpackwriter.h"
#include "eengine/eroomset.h"
#include "gcgamecore/gcconfig.h"
#include "gcgamecore/gcconfiguration.h"
#include "gcgamecore/gcgame.h"
#include "gcgamecore/gcloadingscreen.h"
#include "gcgamecore/gcmap.h"

namespace {

#if !defined(KG_FINAL)
bool SaveObject(cObject& object, const char* what, std::string* error) {
    object.SetDirty();
    if (object.Save()) return true;
    if (error) *error = std::string("cannot write the ") + what;
    return false;
}

void FillLists(gcGame& game, const cGameFixture& fixture) {
    for (int i = 0; i < fixture.nMaps; ++i)
        game.m_maps.Add(cGUID(kgGameFixture::MAP_GUID_FIRST, static_cast<uint32_t>(i + 1)));
    for (int i = 0; i < fixture.nLoadingScreens; ++i)
        game.m_loadingScreens.Add(
            cGUID(kgGameFixture::LOADING_SCREEN_GUID_FIRST, static_cast<uint32_t>(i + 1)));
    if (fixture.nMaps > 0 && !fixture.bNoFirstMap) game.m_firstMapGUID = game.m_maps[0];
    // The game's own loading screen serves every map without one of its own.
    if (fixture.bLoadingScreen) game.m_defaultLoadingScreenGUID = game.GetGUID();
}

// A new object of the class in the map's own group for it.
template <class T>
T* AddToMap(gcMap& map, int index, uint32_t serial, const char* name) {
    cGroup* group = map.FindOwnGroup(T::Type());
    const cGUID guid(kgGameFixture::MAP_CONTENT_GUID_FIRST + static_cast<uint32_t>(index), serial);
    auto* object =
        static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group), false, false));
    if (object) object->SetName(name);
    return object;
}

// TODO(game and maps): timers and triggers have no file of their own, and a map's file keeps only
// references to its objects, so the fixture map holds its room set alone until maps store them.
bool FillMap(gcMap& map, int index) {
    // A room set the caller's content gave the map stays its own.
    if (map.m_hRoomSet.Get()) return true;
    auto* rooms = AddToMap<eRoomSet>(map, index, 1, "Rooms");
    if (!rooms) return false;
    map.m_hRoomSet = rooms;
    return SaveObject(*rooms, "map's room set", nullptr);
}

bool WriteMaps(gcGame& game, const cGameFixture& fixture, std::string* error) {
    for (int i = 0; fixture.bWriteMaps && i < game.m_maps.GetSize(); ++i) {
        gcMap* map = game.CreateMap(game.m_maps[i], 0);
        cFixedString name;
        name.Format("Map%i", i + 1);
        if (map) map->SetName(name.c_str());
        if (map && fixture.fillMap) fixture.fillMap(*map, *cMemPool::GetPool(map));
        const bool ok = map && FillMap(*map, i) && SaveObject(*map, "map", error);
        if (!ok && error && error->empty()) *error = "cannot make the map";
        gcMap::Destroy(map);
        if (!ok) return false;
    }
    return true;
}

bool WriteGameAndScreen(const cGameFixture& fixture, std::string* error) {
    cStaticMemPool pool("Game", cHostBudget(static_cast<uint32_t>(gcConfig::Get()->m_nGamePoolSize)), 0);
    auto* game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
    if (!game) {
        if (error) *error = "cannot make the game";
        return false;
    }
    FillLists(*game, fixture);
    if (fixture.fillGame) fixture.fillGame(*game, pool);
    bool ok = SaveObject(*game, "game", error) && WriteMaps(*game, fixture, error);
    if (ok && fixture.bLoadingScreen) {
        auto* screen =
            static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&game->GetLoadingPool(), nullptr));
        screen->SetGUID(game->GetGUID());
        screen->SetName("Game");
        ok = SaveObject(*screen, "loading screen", error);
        delete screen;
    }
    delete game;
    return ok;
}
#endif

}  // namespace

bool kgGameFixture::WriteFolder(const std::string& folder, const cGameFixture& fixture, std::string* error) {
#if defined(KG_FINAL)
    (void)folder;
    (void)fixture;
    if (error) *error = "the Final build writes no records";
    return false;
#else
    std::error_code code;
    for (const char* sub : {gcConfiguration::TYPE_DIRECTORY, gcGame::TYPE_DIRECTORY,
                            gcLoadingScreen::TYPE_DIRECTORY, gcMap::TYPE_DIRECTORY, eRoomSet::TYPE_DIRECTORY})
        std::filesystem::create_directories(std::filesystem::path(folder) / sub, code);
    const std::string oldRoot = cFileSystem::GetDataRoot();
    cFileSystem::SetDataRoot(folder.c_str());
    gcConfiguration* configuration = gcConfiguration::Create(cMemPool::GetGlobal());
    bool ok = configuration != nullptr;
    if (!ok && error) *error = "cannot make the configuration";
    if (ok && fixture.bConfiguration) ok = SaveObject(*configuration, "configuration", error);
    if (ok) ok = WriteGameAndScreen(fixture, error);
    gcConfig::Unload();
    cFileSystem::SetDataRoot(oldRoot.c_str());
    return ok;
#endif
}

bool kgGameFixture::WritePack(const std::string& pakPath, const cGameFixture& fixture, std::string* error,
                              const std::string& extraFolder) {
    const std::string content = pakPath + ".content";
    std::error_code code;
    std::filesystem::remove_all(content, code);
    if (!WriteFolder(content, fixture, error)) return false;
    cPackWriter writer;
    bool ok = writer.AddFolder(content) && (extraFolder.empty() || writer.AddFolder(extraFolder)) &&
              writer.WriteFile(pakPath);
    if (!ok && error) *error = writer.Error();
    std::filesystem::remove_all(content, code);
    return ok;
}
