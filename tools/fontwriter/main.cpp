// kg_fontwriter --ttf FILE --size PX --first C --last C --out DIR [--name NAME]: rasterises the
// codes first..last of a TrueType font at the pixel size and writes its pages into DIR/Textures
// and its eFont record into DIR/Fonts (name "Font" unless given). The page materials are not
// written here: the record's page handles stay empty.
// kg_fontwriter --ttf FILE --demo DIR: the demo content's font (16 px, codes 32-126) and sprite in
// their pack form, each object in a file named for its GUID under DIR.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "efontwriter.h"
#include "espritewriter.h"

namespace {

// The usage on the stream; the exit code that goes with it.
int Usage(std::FILE* stream, int code) {
    std::fputs(
        "usage: kg_fontwriter --ttf FILE --size PX --first C --last C --out DIR [--name NAME]\n"
        "       kg_fontwriter --ttf FILE --demo DIR\n"
        "Rasterises the codes first..last of a TrueType font at the pixel size into DIR's textures and\n"
        "font record, or writes the demo content's font and sprite into DIR.\n",
        stream);
    return code;
}

int Usage(const char*) { return Usage(stderr, 2); }

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return Usage(stdout, 0);
    std::string ttf, out, demo, name = "Font";
    long size = 0, first = -1, last = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* key = argv[i];
        const char* value = argv[i + 1];
        char* end = nullptr;
        if (!std::strcmp(key, "--ttf"))
            ttf = value;
        else if (!std::strcmp(key, "--out"))
            out = value;
        else if (!std::strcmp(key, "--demo"))
            demo = value;
        else if (!std::strcmp(key, "--name"))
            name = value;
        else if (!std::strcmp(key, "--size"))
            size = std::strtol(value, &end, 10);
        else if (!std::strcmp(key, "--first"))
            first = std::strtol(value, &end, 10);
        else if (!std::strcmp(key, "--last"))
            last = std::strtol(value, &end, 10);
        else
            return Usage(argv[0]);
        if (end && *end) return Usage(argv[0]);
    }
    const bool demoOnly = !demo.empty() && out.empty() && size == 0 && first < 0 && last < 0;
    if (argc % 2 == 0 || ttf.empty() ||
        (!demoOnly && (!demo.empty() || out.empty() || size <= 0 || first < 0 || last < first)))
        return Usage(argv[0]);
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
#if defined(KG_FINAL)
    std::printf("fontwriter: the Final build writes no records\n");
    return 0;
#else
    std::string error;
    if (demoOnly) {
        if (!eWriteDemoFontAndSprite(demo, ttf.c_str(), &error)) {
            std::fprintf(stderr, "fontwriter: %s\n", error.c_str());
            return 1;
        }
        std::printf("fontwriter: the demo font and sprite into %s\n", demo.c_str());
        return 0;
    }
    eBakedFont baked;
    if (!eBakeFont(ttf.c_str(), static_cast<int>(size), static_cast<int>(first), static_cast<int>(last),
                   &baked, &error) ||
        !eWriteFontFiles(out, baked, name, {}, &error)) {
        std::fprintf(stderr, "fontwriter: %s\n", error.c_str());
        return 1;
    }
    std::printf("fontwriter: %zu glyphs on %zu pages into %s\n", baked.glyphs.size(), baked.pages.size(),
                out.c_str());
    return 0;
#endif
}
