// kg_demotextures <folder>: writes the demo content's texture maps into <folder>/Textures, for the
// demo pack: a 64 x 64 DXT1 checker with its mips and a 16 x 16 A8R8G8B8 gradient without. The
// Final build writes no records, so there it writes nothing and the demo pack goes without them.
#include <cstdio>
#include <cstring>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/etexturemap.h"
#include "etexturewriter.h"

namespace {

#if !defined(KG_FINAL)
eImageRGBA Checker() {
    eImageRGBA image(64, 64);
    for (int y = 0; y < image.nHeight; ++y)
        for (int x = 0; x < image.nWidth; ++x) {
            const bool on = ((x / 8) + (y / 8)) & 1;
            uint8_t* t = image.At(x, y);
            t[0] = on ? 240 : 24, t[1] = on ? 240 : 24, t[2] = on ? 240 : 24, t[3] = 255;
        }
    return image;
}

// Red across, green down, blue and alpha full.
eImageRGBA Gradient() {
    eImageRGBA image(16, 16);
    for (int y = 0; y < image.nHeight; ++y)
        for (int x = 0; x < image.nWidth; ++x) {
            uint8_t* t = image.At(x, y);
            t[0] = static_cast<uint8_t>(x * 17), t[1] = static_cast<uint8_t>(y * 17), t[2] = 255, t[3] = 255;
        }
    return image;
}

bool WriteMap(const std::string& folder, const char* name, int8_t format, bool mips,
              const eImageRGBA& image) {
    eTextureMap map;
    map.SetName(name);
    map.m_nFormat = format;
    map.m_bMipMapped = mips;
    const std::string path =
        folder + "/" + eTexture::TYPE_DIRECTORY + "/" + name + "." + eTexture::TYPE_EXTENSION;
    cFile file;
    if (!file.Create(path.c_str())) {
        std::fprintf(stderr, "demotextures: cannot write %s\n", path.c_str());
        return false;
    }
    eWriteTextureMap(file, map, image);
    file.Close();
    std::printf("demotextures: %s\n", path.c_str());
    return true;
}
#endif

}  // namespace

constexpr char USAGE[] =
    "usage: kg_demotextures <folder>\n"
    "Writes the demo texture maps into <folder>/Textures (the folders are made).\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(USAGE, stderr);
        return 2;
    }
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
#if defined(KG_FINAL)
    std::printf("demotextures: the Final build writes no texture maps\n");
    return 0;
#else
    const bool ok = WriteMap(argv[1], "DemoChecker", eTexture::FORMAT_DXT1, true, Checker()) &&
                    WriteMap(argv[1], "DemoGradient", eTexture::FORMAT_A8R8G8B8, false, Gradient());
    return ok ? 0 : 1;
#endif
}
