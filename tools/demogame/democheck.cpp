// The content check: the game of a pack or folder read as the program reads it, each map loaded
// with everything it references, and every warning, error or placeholder one problem line.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfilesystem.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "d3d9/d3d9plat.h"
#include "demogamewriter.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/epath.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcgame/gcmap.h"

namespace {

std::vector<std::string>* s_pProblems = nullptr;

// The video layer on the device's null backend, so that textures take their texels as they do in
// the program; its settings go to a scratch registry unless one is named.
class cNullVideo {
public:
    explicit cNullVideo(const std::filesystem::path& scratch) {
        if (!std::getenv("KG_REGISTRY_FILE")) {
            m_registry = scratch / "registry.txt";
            setenv("KG_REGISTRY_FILE", m_registry.c_str(), 1);
        }
        PlatD3D9SetBackend("null");
        cCore::SetCommandLine("/width 64 /height 48");
        m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA);
    }
    ~cNullVideo() {
        if (m_bStarted) {
            eVideoPlatform::Shutdown();
            DestroyWindow(eVideoPlatform::GetWindow());
            eVideoPlatform::ResetState();
            const std::string caption =
                std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
            UnregisterClassA(caption.c_str(), nullptr);
            cCore::SetWindow(nullptr);
        }
        cCore::SetCommandLine(nullptr);
        if (!m_registry.empty()) unsetenv("KG_REGISTRY_FILE");
    }
    cNullVideo(const cNullVideo&) = delete;
    cNullVideo& operator=(const cNullVideo&) = delete;
    bool IsStarted() const { return m_bStarted; }

private:
    std::filesystem::path m_registry;
    bool m_bStarted = false;
};

void Collect(uint32_t, int level, const char* text) {
    if (level != LOG_WARNING && level != LOG_ERROR) return;
    std::string line(text);
    // A content folder is read from disk by design.
    if (line.rfind("No data.pak found", 0) == 0) return;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (s_pProblems) s_pProblems->push_back(line);
}

// Every object of the factory's groups that stands in empty: its reference did not resolve.
void FindPlaceholders(const cFactory& factory, const char* where, std::vector<std::string>& problems) {
    int count = 0;
    cGroup** groups = factory.GetGroups(count);
    for (int i = 0; groups && i < count; ++i)
        for (cObject* object = groups[i] ? groups[i]->GetFirst() : nullptr; object;
             object = groups[i]->GetNext(object))
            if (object->IsPlaceholder())
                problems.push_back(std::string(where) + ": " + object->GetType()->GetDisplayName() + " [" +
                                   object->GetName() + "] does not resolve");
}

// Every point of the map's paths over a triangle of one of its navigation meshes, so that a walker
// sent along a path stays on ground it can walk.
void CheckPaths(const gcMap& map, std::vector<std::string>& problems) {
    cGroup* paths = map.FindGroup(ePath::Type());
    cGroup* meshes = map.FindGroup(eNavMesh::Type());
    for (cObject* object = paths ? paths->GetFirst() : nullptr; object; object = paths->GetNext(object)) {
        const auto* path = static_cast<const ePath*>(object);
        for (int i = 0; i < path->GetNumPoints(); ++i) {
            // Lifted a little: a point on the floor is not below its triangle.
            mVector3 point = path->GetPoint(i).m_position;
            point.z += 0.1f;
            bool found = false;
            for (cObject* mesh = meshes ? meshes->GetFirst() : nullptr; mesh && !found;
                 mesh = meshes->GetNext(mesh))
                found = static_cast<const eNavMesh*>(mesh)->FindTriangleBelow(point, nullptr, nullptr, false);
            if (!found)
                problems.push_back(std::string(map.GetName()) + ": path [" + path->GetName() + "] point " +
                                   std::to_string(i) + " lies on no navigation mesh");
        }
    }
}

void CheckMaps(gcGame& game, std::vector<std::string>& problems,
               const std::function<void(cFactory& loaded)>& inspect) {
    for (int i = 0; i < game.m_maps.GetSize(); ++i) {
        int preset = 0;
        if (!gcMap::MapFileExists(game.m_maps[i], &preset)) {
            problems.push_back("map " + std::to_string(i + 1) + " has no file");
            continue;
        }
        gcMap* map = game.CreateMap(game.m_maps[i], preset);
        if (!map || !map->cFactory::Load()) {
            problems.push_back("map " + std::to_string(i + 1) + " does not read");
        } else {
            map->ForEach(map->GetMark(), nullptr, nullptr, 0, 1);
            FindPlaceholders(*map, map->GetName(), problems);
            CheckPaths(*map, problems);
            if (inspect) inspect(*map);
        }
        gcMap::Destroy(map);
    }
}

void CheckGame(std::vector<std::string>& problems, const std::function<void(cFactory& loaded)>& inspect) {
    cStaticMemPool pool("Game", cHostBudget(static_cast<uint32_t>(gcConfig::Get()->m_nGamePoolSize)), 0);
    auto* game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
    if (!game || !game->Load()) {
        problems.push_back("the game does not read");
        delete game;
        return;
    }
    FindPlaceholders(*game, "game", problems);
    if (inspect) inspect(*game);
    auto* screen =
        static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&game->GetLoadingPool(), nullptr));
    screen->SetGUID(game->m_defaultLoadingScreenGUID);
    if (game->m_defaultLoadingScreenGUID.IsValid() && !screen->Load())
        problems.push_back("the loading screen does not read");
    delete screen;
    CheckMaps(*game, problems, inspect);
    delete game;
}

}  // namespace

bool kgDemoGame::Check(const std::string& path, std::vector<std::string>* problems,
                       const std::function<void(cFactory& loaded)>& inspect) {
    std::vector<std::string> found;
    std::error_code code;
    std::filesystem::path root(path);
    // Nothing is made for a path that names nothing.
    if (!std::filesystem::exists(root, code)) {
        if (problems) problems->push_back("cannot open " + path);
        return false;
    }
    const std::filesystem::path scratch(path + ".check");
    std::filesystem::create_directories(scratch, code);
    if (!std::filesystem::is_directory(root, code)) {
        // The file system opens "data.pak" in the data root: a pack of another name is copied.
        if (root.filename() != "data.pak") {
            std::filesystem::copy_file(root, scratch / "data.pak",
                                       std::filesystem::copy_options::overwrite_existing, code);
            root = scratch;
        } else {
            root = root.parent_path().empty() ? std::filesystem::path(".") : root.parent_path();
        }
    }
    const std::string oldRoot = cFileSystem::GetDataRoot();
    cFileSystem::SetDataRoot(root.string().c_str());
    s_pProblems = &found;
    const cLogOutputFunc old = cLogSetOutput(&Collect);
    cFileSystem::Init();
    {
        const cNullVideo video(scratch);
        if (!video.IsStarted())
            found.push_back("the video layer does not start");
        else if (!gcConfig::Load())
            found.push_back("the configuration does not read");
        else
            CheckGame(found, inspect);
        gcConfig::Unload();
    }
    cFileSystem::Shutdown();
    cLogSetOutput(old);
    s_pProblems = nullptr;
    cFileSystem::SetDataRoot(oldRoot.c_str());
    std::filesystem::remove_all(scratch, code);
    if (problems) problems->insert(problems->end(), found.begin(), found.end());
    return found.empty();
}
