// Frames written as 8-bit RGB PNG files.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "d3d9calllog.h"
#include "d3d9device.h"
#include "d3d9surface.h"

namespace {

void PngError(png_structp png, png_const_charp message) {
    PlatD3D9Log("Present", "frame dump: %s", message);
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Plain C state only between setjmp and the writes: libpng reports errors by a long jump.
bool WriteRows(FILE* file, UINT width, UINT height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool PlatD3D9WritePng(const std::string& path, PlatD3D9Surface* surface) {
    UINT width = surface->Width(), height = surface->Height();
    std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
    std::vector<png_bytep> rows(height);
    for (UINT y = 0; y < height; ++y) {
        const BYTE* in = surface->Bytes() + static_cast<size_t>(y) * surface->Pitch();
        png_bytep out = rgb.data() + static_cast<size_t>(y) * width * 3;
        rows[y] = out;
        for (UINT x = 0; x < width; ++x) {  // B, G, R, A in memory
            out[x * 3 + 0] = in[x * 4 + 2];
            out[x * 3 + 1] = in[x * 4 + 1];
            out[x * 3 + 2] = in[x * 4 + 0];
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return PlatD3D9Log("Present", "frame dump: cannot open \"%s\"", path.c_str()), false;
    bool ok = WriteRows(file, width, height, rows.data());
    ok = std::fclose(file) == 0 && ok;
    if (!ok) PlatD3D9Log("Present", "frame dump: cannot write \"%s\"", path.c_str());
    return ok;
}
