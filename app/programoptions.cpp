/*
 * Keeps one constant table of option names, value placeholders and descriptions, and hands it out
 * with its length. WinMain checks the command line against the same table that PrintProgramHelp
 * lists, so a new row is accepted and documented together. The help goes to standard output in
 * three parts: the usage, a line per row, and the environment variables with the exit codes.
 */
#include "programoptions.h"

#include <cstdio>

#include "ccore/coption.h"

namespace {

// Every option that some part of the program looks up.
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
    {"fpx", nullptr, "trap floating-point exceptions in the game's code (not while the device draws)"},
    {"demo", nullptr, "demo mode: shown in the window title and told to the game's scripts"},
    {"language", "NAME", "the language of text and speech (English, French, German, ...)"},
    {"map", "N", "start on the game's map N, counted from 0 (/map 1 is the second; another is reported)"},
    {"region0", "GUID", "the first region to load on the starting map, as sixteen hexadecimal digits"},
    {"region1", "GUID", "the second region to load on the starting map, as sixteen hexadecimal digits"},
    {"regionSetGroup", "N", "the group that /regionSet counts in"},
    {"regionSet", "N", "the region set to start in, in place of /region0 and /region1"},
    {"cinematic", "GUID", "a streamed cinematic to play once the map runs, as sixteen hexadecimal digits"},
    {"connect", "ADDRESS", "join the network game hosted at ADDRESS (a name or a.b.c.d) and run its maps"},
    {"server", nullptr, "host a network game on the configured port"},
    {"max_connections", "N", "the machines a hosted game takes besides its own (0 to 3; 3 otherwise)"},
    {"net_mode", "MODE", "the network mode: lan (the default), adhoc or internet"},
    {"net_droprate", "N", "drop N percent of the messages of the network sockets the run opens, for testing"},
    {"europe", nullptr, "the European release's settings: told to the game's scripts"},
};

}  // namespace

const cCore::cOptionInfo* GetProgramOptions(int& count) {
    // The length comes from the array itself, so adding a row needs no other change. The table has
    // static storage: the returned pointer stays valid for the whole run and the caller must not
    // free it.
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
        // The longest entry now is "/max_connections N", 18 characters; snprintf would cut a
        // longer one at 47 rather than overrun the buffer.
        char name[48];
        // A null sValue marks a plain switch: "fullscreen" becomes "/fullscreen", while "frames"
        // becomes "/frames N". The null is swapped for an empty string because %s must not be
        // given one.
        std::snprintf(name, sizeof(name), "/%s%s%s", options[i].sName, options[i].sValue ? " " : "",
                      options[i].sValue ? options[i].sValue : "");
        // Names are padded to 24 columns so that the descriptions line up; a longer name would
        // push its description right, not lose characters.
        std::printf("  %-24s %s\n", name, options[i].sText);
    }
    std::printf(
        "\nEnvironment: KG_FRAMEDUMP=FOLDER dumps frames as /framedump does; KG_D3D9_BACKEND=null\n"
        "draws nothing but clears. Exit code 0 on success, 1 after a failed start-up or run.\n");
}
