#include "programoptions.h"

#include <cstdio>

#include "ccore/coption.h"

namespace {

// Options that the game, the network and the maps will read are listed too, so that they are
// taken without a warning; they do nothing until those parts exist.
const cCore::cOptionInfo s_options[] = {
    {"frames", "N", "present N frames, then end (0 to 2147483647; without it the run ends with its window)"},
    {"framedump", "FOLDER", "write every presented frame as FOLDER/frame-NNNNNN.png (the folder is made)"},
    {"width", "N", "back-buffer width in pixels (4 up to the device's texture limit; 640 otherwise)"},
    {"height", "N", "back-buffer height in pixels (4 up to the device's texture limit; 480 otherwise)"},
    {"gamma", "G", "display gamma, brought into 0 to 1 (0.5 when neither this nor the registry sets it)"},
    {"fullscreen", nullptr, "run full screen"},
    {"windowed", nullptr, "run in a window (fullscreen wins when both are given)"},
    {"adapter", "N", "the display adapter, counted from 1"},
    {"z16", nullptr, "a 16-bit depth buffer instead of 24-bit with stencil"},
    {"ffp", nullptr, "draw with the fixed-function stages, not the shaders"},
    {"fpx", nullptr, "trap floating-point exceptions after every scene"},
    {"demo", nullptr, "demo mode (shown in the window title)"},
    {"language", "NAME", "the language of text and speech"},
    {"map", "NAME", "the map to start on (read by the game, not built yet)"},
    {"region0", "NAME", "the first region to load (read by the game, not built yet)"},
    {"region1", "NAME", "the second region to load (read by the game, not built yet)"},
    {"regionSetGroup", "NAME", "the region set group to start in (read by the game, not built yet)"},
    {"regionSet", "NAME", "the region set to start in (read by the game, not built yet)"},
    {"cinematic", "NAME", "a cinematic to play at the start (read by the game, not built yet)"},
    {"connect", "ADDRESS", "join the network game at ADDRESS (not built yet)"},
    {"server", nullptr, "host a network game (not built yet)"},
    {"max_connections", "N", "most players a hosted game takes (not built yet)"},
    {"net_mode", "MODE", "the network mode (not built yet)"},
    {"net_droprate", "N", "drop N percent of network messages, for testing (not built yet)"},
    {"europe", nullptr, "the European release's settings (a game value)"},
};

}  // namespace

const cCore::cOptionInfo* GetProgramOptions(int& count) {
    count = static_cast<int>(sizeof(s_options) / sizeof(s_options[0]));
    return s_options;
}

void PrintProgramHelp() {
    std::printf(
        "usage: kelgrin [/option [value]]...\n"
        "Runs the game in data.pak beside the program (or the files beside it). An option is\n"
        "a slash and its name, in any case; its value follows after a blank or '='. Quote a\n"
        "value with blanks. --help, -h or /? prints this and ends.\n\n");
    int count = 0;
    const cCore::cOptionInfo* options = GetProgramOptions(count);
    for (int i = 0; i < count; ++i) {
        char name[48];
        std::snprintf(name, sizeof(name), "/%s%s%s", options[i].sName, options[i].sValue ? " " : "",
                      options[i].sValue ? options[i].sValue : "");
        std::printf("  %-24s %s\n", name, options[i].sText);
    }
    std::printf(
        "\nEnvironment: KG_FRAMEDUMP=FOLDER dumps frames as /framedump does; KG_D3D9_BACKEND=null\n"
        "draws nothing but clears. Exit code 0 on success, 1 after a failed start-up or run.\n");
}
