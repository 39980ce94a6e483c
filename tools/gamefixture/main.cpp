// Writes the fixture game's content: a game whose first map is the fixture map, with its
// configuration and loading screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ccore/clog.h"
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "gamefixturewriter.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "nwnetwork/nwnetwork.h"

namespace {
constexpr char USAGE[] =
    "usage: kg_gamefixture [--pack] [--no-configuration] [--maps N] [--profile] [--cinematics]\n"
    "                      [--extra FOLDER] <output>\n"
    "Writes a game whose first map holds an empty room set, a timer and a trigger, its configuration\n"
    "and its loading screen into the output folder, or with --pack into the data.pak named by output\n"
    "(with every file under FOLDER beside them). --maps gives the game N such maps (1 to 9, default\n"
    "1); --profile stores the profile \"Profile1\" in the save root of a program run from the\n"
    "output's folder (the folder itself, or the pack's). --cinematics adds the map's and the game's\n"
    "cinematics and two streamed cinematics that the map may play.\n";

// Log hook that drops messages below LOG_WARNING and sends the rest to stderr, so standard output
// carries just the tool's own lines.
void Quiet(uint32_t, int level, const char* text) {
    if (level >= LOG_WARNING) std::fputs(text, stderr);
}
}  // namespace

// Returns 0 on success or after --help, 1 when the content cannot be written and 2 for bad
// arguments. Options are gathered first and the startup lists run afterwards, so a bad command
// line ends before any of them has started.
int main(int argc, char** argv) {
    bool pack = false;
    bool profile = false;
    cGameFixture fixture;
    fixture.nMaps = 1;
    fixture.bNoFirstMap = false;
    fixture.bWriteMaps = true;
    std::string extra, output;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--pack")) {
            pack = true;
        } else if (!std::strcmp(argv[i], "--no-configuration")) {
            fixture.bConfiguration = false;
        } else if (!std::strcmp(argv[i], "--profile")) {
            profile = true;
        } else if (!std::strcmp(argv[i], "--maps")) {
            // Steps onto the value inside the condition. A missing value becomes 0 here and atoi
            // gives 0 for text that is not a number, so both fail the range check below.
            const int maps = ++i < argc ? std::atoi(argv[i]) : 0;
            if (maps < 1 || maps > 9) {
                std::fputs("gamefixture: --maps needs a count from 1 to 9\n", stderr);
                return 2;
            }
            fixture.nMaps = maps;
        } else if (!std::strcmp(argv[i], "--cinematics")) {
            fixture.bCinematics = true;
        } else if (!std::strcmp(argv[i], "--extra")) {
            if (++i == argc) {
                std::fputs("gamefixture: --extra needs a value\n", stderr);
                return 2;
            }
            extra = argv[i];
        } else {
            // Whatever is not a known option is taken as the output path, and the last one given
            // wins.
            output = argv[i];
        }
    }
    if (output.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Worked out after the loop because it needs both the output and --pack, which may come in
    // either order. The path is made absolute first: the parent of a bare "data.pak" would be
    // empty, while the parent of its absolute form is the current folder.
    if (profile) {
        const std::filesystem::path out = std::filesystem::absolute(output);
        fixture.profileDataRoot = (pack ? out.parent_path() : out).string();
    }
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    cStartup::Run(gcStartup::GetGameCoreList());
    cStartup::Run(nwNetwork::GetNetworkList());
    // Set after the four startup lists, so this filter applies to the writing below and not to
    // what the lists log as they run.
    cLogSetOutput(&Quiet);
#if defined(KG_FINAL)
    // With KG_FINAL defined the program ends here with code 0, before anything is written.
    std::printf("gamefixture: the Final build writes no records\n");
    return 0;
#endif
    std::string error;
    // The extra folder goes to WritePack alone, so --extra changes nothing when the output is a
    // folder.
    const bool ok = pack ? kgGameFixture::WritePack(output, fixture, &error, extra)
                         : kgGameFixture::WriteFolder(output, fixture, &error);
    if (!ok) {
        std::fprintf(stderr, "gamefixture: cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    std::printf("gamefixture: wrote %s\n", output.c_str());
    return 0;
}
