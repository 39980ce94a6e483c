// kg_physics_scene --scene drop|stack|pyramid|swarm [--frames N] [--layers L] [--count N] [--seed S]
// [--reverse-storage] [--bodies] [--dump FILE]: steps a scene of unit boxes headless and prints its
// summary: a line for a person, then one "name value unit" line per figure, the state's hash last.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "physicsscene.h"

namespace {

constexpr long MAX_FRAMES = 1000000;
constexpr long MAX_LAYERS = 40;
constexpr long MAX_COUNT = 20000;

constexpr char USAGE[] =
    "usage: kg_physics_scene --scene drop|stack|pyramid|swarm [--frames N] [--layers L] [--count N] "
    "[--seed S] [--reverse-storage] [--bodies] [--dump FILE]\n"
    "Steps a scene of unit boxes headless, 30 frames a second (600 frames unless --frames says), and\n"
    "prints a summary line, then one \"name value unit\" line per figure with the state's hash last.\n"
    "--layers L: the pyramid's layers (15 unless given) or the stack's height in boxes (10 unless given).\n"
    "--count N, --seed S: the swarm's boxes (2000) and its random seed (1).\n"
    "--reverse-storage: the bodies laid out in memory in the opposite order, created in the same order.\n"
    "--bodies: one \"body i x y z vx vy vz\" line per body before the summary.\n"
    "--dump FILE: the broadphase's boxes and pairs written to FILE.\n";

int Usage(const char* why) {
    std::fprintf(stderr, "kg_physics_scene: %s\n%s", why, USAGE);
    return 2;
}

// The whole argument as a number in [lo, hi].
bool ParseNumber(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || end == text || *end || value < lo || value > hi) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PhysicsSceneOptions options;
    long frames = 600;  // long enough for every scene to settle
    bool bodies = false;
    const char* dump = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long value = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        const bool takesValue = arg == "--scene" || arg == "--frames" || arg == "--layers" ||
                                arg == "--count" || arg == "--seed" || arg == "--dump";
        if (takesValue && !hasValue) return Usage((arg + " needs a value").c_str());
        if (arg == "--scene" && hasValue) {
            options.scene = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            if (!ParseNumber(argv[++i], 0, MAX_FRAMES, frames)) return Usage("--frames takes 0 to 1000000");
        } else if (arg == "--layers" && hasValue) {
            if (!ParseNumber(argv[++i], 1, MAX_LAYERS, value)) return Usage("--layers takes 1 to 40");
            options.layers = int(value);
        } else if (arg == "--count" && hasValue) {
            if (!ParseNumber(argv[++i], 1, MAX_COUNT, value)) return Usage("--count takes 1 to 20000");
            options.count = int(value);
        } else if (arg == "--seed" && hasValue) {
            if (!ParseNumber(argv[++i], 0, 0xFFFFFFFFL, value)) return Usage("--seed takes 0 to 4294967295");
            options.seed = uint32_t(value);
        } else if (arg == "--reverse-storage") {
            options.reverseStorage = true;
        } else if (arg == "--bodies") {
            bodies = true;
        } else if (arg == "--dump" && hasValue) {
            dump = argv[++i];
        } else {
            return Usage(("unknown argument: " + arg).c_str());
        }
    }
    if (options.scene.empty()) return Usage("--scene is required");
    // The dump's file is opened first: a path that cannot be written ends the run before it starts.
    FILE* out = dump ? std::fopen(dump, "w") : nullptr;
    if (dump && !out) {
        std::fprintf(stderr, "kg_physics_scene: cannot write %s: %s\n", dump, std::strerror(errno));
        return 1;
    }
    cStartup::Run(cStartup::GetCoreList());
    // Physics and what it stands on: the program links no video, audio or models.
    for (const cStartupList* list : {&eStartup::BASE, &eStartup::WORLD, &eStartup::PHYSICS})
        cStartup::Run(*list);
    PhysicsScene scene(options);
    if (!scene.IsValid()) {
        if (out) std::fclose(out), std::remove(dump);
        return Usage(("unknown scene: " + options.scene).c_str());
    }
    for (long f = 0; f < frames; ++f) scene.Frame();
    if (bodies) scene.PrintBodies(stdout);
    if (out) {
        scene.Dump(out);
        const bool failed = std::ferror(out) != 0;
        if (std::fclose(out) != 0 || failed) {
            std::fprintf(stderr, "kg_physics_scene: cannot write %s: %s\n", dump, std::strerror(errno));
            std::remove(dump);
            return 1;
        }
    }
    scene.PrintSummary(stdout);
    return 0;
}
