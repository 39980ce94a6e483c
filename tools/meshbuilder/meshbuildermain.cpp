// kg_meshbuilder: imports glTF and OBJ files into mesh and animation object files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/ccore.h"
#include "ccore/clog.h"
#include "ccore/cstartup.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/evideo_pc.h"
#include "emeshimporter.h"
#include "win32/windows.h"

namespace {
constexpr char USAGE[] =
    "usage: kg_meshbuilder import [--guid HEX] [--scale S] <file.glb|file.gltf|file.obj> <folder>\n"
    "Imports a glTF 2.0 file (a skinned mesh, its nodes and its animations at 30 frames a\n"
    "second) or an OBJ file (a static mesh) into Meshes/<GUID>.msh and Animations/<GUID>.anm under\n"
    "the folder, for the pack writer. The objects' GUIDs begin with HEX (default 4D534831).\n"
    "--scale S grows the model by S about its origin first (default 1): the packed positions hold\n"
    "32 units each way for a glTF model, 256 for an OBJ one, and a model beyond that is refused\n"
    "with the scale that would fit.\n";

// Lets warnings and worse through to stderr, which leaves stdout to the help text and the final
// summary.
void Quiet(uint32_t, int level, const char* text) {
    if (level >= LOG_WARNING) std::fputs(text, stderr);
}

// The drawing data is read in as loading reads it: the video layer on the null device.
bool StartVideo() {
    // Static, so the text stays valid after this function returns.
    static char line[] = "/windowed /width 64 /height 48";
    PlatD3D9SetBackend("null");
    cCore::SetCommandLine(line);
    return eVideoPlatform::Init(nullptr, DefWindowProcA);
}
}  // namespace

// Returns 0 on success or for the help text, 2 for a wrong command line, and 1 when the video
// layer does not start or the import fails.
int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "import") != 0) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    uint32_t first = 0x4D534831u;
    float scale = 1.0f;
    std::string input, folder;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--scale")) {
            char* end = nullptr;
            // The increment is tested first, so argv is not read past its end. After strtof, end
            // must be at the terminator: "2x" stops at the x and is refused. "inf" and "nan" do
            // parse, hence isfinite, and an empty value gives 0, which the last test refuses.
            if (++i == argc || (scale = std::strtof(argv[i], &end), *end != '\0') || !std::isfinite(scale) ||
                scale <= 0.0f) {
                std::fputs("meshbuilder: --scale needs a value (a positive number)\n", stderr);
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--guid")) {
            char* end = nullptr;
            // Parsed in the same way in base 16, where a 0x prefix is accepted too. An empty value
            // reads as 0 and is refused.
            if (++i == argc || (first = uint32_t(std::strtoul(argv[i], &end, 16)), *end != '\0') ||
                first == 0) {
                std::fputs("meshbuilder: --guid needs a value (non-zero hexadecimal)\n", stderr);
                return 2;
            }
        } else if (input.empty()) {
            input = argv[i];
        } else {
            // The first plain argument is the input; each later one replaces the folder, so the
            // last one counts.
            folder = argv[i];
        }
    }
    if (input.empty() || folder.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // The importer needs both start-up lists run and the video layer up, so this order comes
    // before Import.
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    cLogSetOutput(&Quiet);
    if (!StartVideo()) {
        std::fputs("meshbuilder: cannot start the video layer\n", stderr);
        return 1;
    }
    eMeshImporter::Result result;
    std::string error;
    const bool ok = eMeshImporter::Import(input, folder, first, &result, &error, scale);
    // Shut down before ok is looked at, so a failed import takes the same path. The result holds
    // only GUIDs and counts, which are still printed afterwards.
    eVideoPlatform::Shutdown();
    if (!ok) {
        std::fprintf(stderr, "meshbuilder: cannot import %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    std::printf(
        "meshbuilder: wrote %s mesh %08X%08X (%i nodes, %i vertices, %i triangles) and %zu animations\n",
        result.bDynamic ? "a dynamic" : "a static", result.mesh.GetFirst(), result.mesh.GetSecond(),
        result.nNodes, result.nVerts, result.nTriangles, result.animations.size());
    return 0;
}
