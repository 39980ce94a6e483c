// Fuzz target: the command line. The input, split at its NUL bytes into arguments, is joined as
// the program's entry joins them (PlatJoinCommandLine) and becomes the command line. It is then
// read as the start-up and the game read it: the options by name (cCore::GetOption, with and
// without a value, as typed, as numbers in a range), the help request, the check for unknown
// names, the language choice (cLanguage::Init), and, on the game the fixture writer made (two
// maps, the first of them the first map, and cinematics) loaded from a scratch data root, the
// start from the command line (the map, the newest profile, the start regions or region set
// through gcMap::SetCommandLineRegions, a pending cinematic), then the command-line cinematic on
// the fixture's first map. Invariants: no read outside the line, no crash or hang; the next map
// asked for is the first map or one of the game's.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/clog.h"
#include "ccore/coption.h"
#include "ccore/cstaticmempool.h"
#include "fuzzgame.h"
#include "fuzzscratch.h"
#include "gamefixturewriter.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "win32/winentry.h"

namespace {

constexpr size_t MAX_LINE = 0x1000;
const char* const OPTIONS[] = {"map",       "connect",   "region0",  "region1", "regionSetGroup",
                               "regionSet", "cinematic", "language", "width",   "height",
                               "windowed",  "nosound",   "nomovies", "host",    ""};
// The map's flags of the streamed-cinematic request path, cleared before each input.
constexpr uint32_t CINEMATIC_FLAGS = gcMap::MF_CINEMATICLOADING | gcMap::MF_CINEMATIC_200 |
                                     gcMap::MF_CINEMATIC_400 | gcMap::MF_CINEMATIC_1000 |
                                     gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_4000 |
                                     gcMap::MF_CINEMATIC_8000 | gcMap::MF_CINEMATIC_200000;

void Quiet(uint32_t, int, const char*) {}

// The fixture's game in the scratch data root, and its first map, made once.
struct World {
    World() {
        RunFuzzGameStartup(Quiet);
        cGameFixture fixture;
        fixture.nMaps = 2;
        fixture.bNoFirstMap = false;
        fixture.bWriteMaps = true;
        fixture.bCinematics = true;
        const std::string root = FuzzScratchDir("commandline");
        std::string error;
        if (!kgGameFixture::WriteFolder(root, fixture, &error)) std::abort();
        cFileSystem::SetDataRoot(root.c_str());
        gcConfig::LoadOrCreate();
        game = MakeFuzzGame(pool);
        game->SetGUID(cGUID(1, 1));
        if (!game->Load() || game->m_maps.GetSize() != 2) std::abort();
        map = game->CreateMap(game->GetMapGUID(), 0);
        if (!map) std::abort();
        static_cast<cObject*>(map)->Load();
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
    gcMap* map = nullptr;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

// The arguments of the input (split at NUL bytes) behind a program name, joined into one line.
std::string JoinedLine(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments{"kelgrin"};
    arguments.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const int argc = static_cast<int>(argv.size());
    const size_t length = PlatJoinCommandLine(argc, argv.data(), nullptr, 0);
    std::string line(length + 1, '\0');
    if (PlatJoinCommandLine(argc, argv.data(), line.data(), line.size()) != length) std::abort();
    line.resize(length);
    return line;
}

void ReadOptions(const std::string& line) {
    static cCore::cOptionInfo s_table[std::size(OPTIONS)];
    for (size_t i = 0; i < std::size(OPTIONS); ++i) {
        const char* name = OPTIONS[i];
        s_table[i] = {name, i % 2 ? "VALUE" : nullptr, ""};
        cFixedString value;
        if (cCore::GetOption(name, &value) != cCore::GetOption(name)) std::abort();
        if (cCore::GetOptionAsTyped(name, &value) != cCore::GetOption(name)) std::abort();
        int whole = 0;
        float number = 0.0f;
        cCore::GetOptionInt(name, -5, 5000, &whole);
        cCore::GetOptionFloat(name, -1.0f, 1.0f, &number);
    }
    cCore::IsHelpRequested(line.c_str());
    cCore::WarnUnknownOptions(line.c_str(), s_table, static_cast<int>(std::size(s_table)));
    cLanguage::Init();
    cLanguage::Shutdown();
}

void StartGame(World& world) {
    world.map->SetMapFlags(CINEMATIC_FLAGS, false);
    world.map->m_pStreamedCinematicToLoad = nullptr;
    world.map->m_queuedStreamedCinematic = cGUID();
    world.game->StartFromCommandLine();
    const cGUID next = world.game->GetNextMapRequest().mapGUID;
    bool known = next == world.game->GetMapGUID();
    for (int i = 0; i < world.game->m_maps.GetSize(); ++i) known = known || next == world.game->m_maps[i];
    if (!known) std::abort();
    world.game->StartCommandLineCinematic();
    gcMap::SetCommandLineRegions(nullptr, -1, -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size > MAX_LINE) return 0;
    const std::string line = JoinedLine(data, size);
    cCore::SetCommandLine(line.c_str());
    ReadOptions(line);
    StartGame(world);
    cCore::SetCommandLine(nullptr);
    return 0;
}
