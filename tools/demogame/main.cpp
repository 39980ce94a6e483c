// kg_demogame: writes the demo game's content folder (or data.pak), or checks a pack.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/clog.h"
#include "ccore/cstartup.h"
#include "demogamewriter.h"
#include "eengine/ebase/estartup.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "nwnetwork/nwnetwork.h"

namespace {
constexpr char USAGE[] =
    "usage: kg_demogame [--pack] <output>\n"
    "       kg_demogame --check <data.pak or folder>\n"
    "Writes the demo game (its configuration, loading screen, title menu, two maps and map 1's rooms,\n"
    "models, materials and textures) into the output folder, or with --pack into the data.pak named by\n"
    "output. --check reads the game and its maps as the program does and names every object that\n"
    "fails to read and every reference that does not resolve (exit code 1 when there is one).\n";

void Quiet(uint32_t, int level, const char* text) {
    // Log lines below warning level are dropped, so that a normal run prints just its own results.
    if (level >= LOG_WARNING) std::fputs(text, stderr);
}

int Check(const std::string& path) {
    std::vector<std::string> problems;
    // The verdict rests on the returned flag, not on how many problems were listed, and becomes
    // the exit code.
    const bool ok = kgDemoGame::Check(path, &problems);
    for (const std::string& line : problems) std::printf("demogame: %s\n", line.c_str());
    std::printf("demogame: %s: %s\n", path.c_str(),
                ok ? "every object reads and every reference resolves" : "problems found");
    return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    bool pack = false, check = false;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--pack")) {
            pack = true;
        } else if (!std::strcmp(argv[i], "--check")) {
            // Only the presence of a following argument is tested here; the path itself is taken
            // by the next turn of the loop, as output.
            if (i + 1 == argc) {
                std::fputs("demogame: --check needs a value\n", stderr);
                return 2;
            }
            check = true;
        } else {
            // Whatever matches no option lands here, and a later one replaces an earlier one.
            output = argv[i];
        }
    }
    if (output.empty()) {
        std::fputs(USAGE, stderr);
        // 2 marks wrong usage, 1 a failed check or write.
        return 2;
    }
    // Core comes first, then the engine, the game core and the network, before the game is read or
    // written; help and usage errors have returned by now.
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    cStartup::Run(gcStartup::GetGameCoreList());
    cStartup::Run(nwNetwork::GetNetworkList());
    cLogSetOutput(&Quiet);
    // Checking comes before the build switch, so it runs in the Final build too, where nothing is
    // written.
    if (check) return Check(output);
#if defined(KG_FINAL)
    (void)pack;
    std::printf("demogame: the Final build writes no records\n");
    return 0;
#else
    std::string error;
    // Either writer reports through error, which is printed only on failure.
    const bool ok = pack ? kgDemoGame::WritePack(output, &error) : kgDemoGame::WriteFolder(output, &error);
    if (!ok) {
        std::fprintf(stderr, "demogame: cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    std::printf("demogame: wrote %s\n", output.c_str());
    return 0;
#endif
}
