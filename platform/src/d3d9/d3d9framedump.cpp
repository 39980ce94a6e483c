// Frames written as 8-bit RGB PNG files.

#include <png.h>

#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "d3d9calllog.h"
#include "d3d9device.h"
#include "d3d9surface.h"

namespace {

// What made a write fail: the library's message and the system's error at that moment.
struct WriteFailure {
    int nError = 0;
    const char* sMessage = nullptr;
};

void PngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<WriteFailure*>(png_get_error_ptr(png));
    failure->nError = errno;
    failure->sMessage = message;  // libpng's own texts are static
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Plain C state only between setjmp and the writes: libpng reports errors by a long jump. The
// rows are the surface's own B, G, R, A pixels: libpng swaps them to R, G, B and drops the fourth
// byte as it writes each row, so no copy of the frame is made.
bool WriteRows(FILE* file, UINT width, UINT height, const BYTE* pixels, size_t pitch, WriteFailure* failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, PngError, PngWarning);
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
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (UINT y = 0; y < height; ++y) png_write_row(png, pixels + y * pitch);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string Reason(const WriteFailure& failure) {
    if (failure.nError) return std::strerror(failure.nError);
    return failure.sMessage ? failure.sMessage : "unknown error";
}

}  // namespace

bool PlatD3D9WritePng(const std::string& path, PlatD3D9Surface* surface, std::string* reason) {
    UINT width = surface->Width(), height = surface->Height();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return *reason = std::string("cannot open: ") + std::strerror(errno), false;
    WriteFailure failure;
    errno = 0;
    bool ok = WriteRows(file, width, height, surface->Bytes(), surface->Pitch(), &failure);
    // What stdio still holds reaches the disk here, and a full disk shows only then.
    if (ok && std::fflush(file) != 0) ok = false, failure.nError = errno;
    if (std::fclose(file) != 0 && ok) ok = false, failure.nError = errno;
    if (ok) return true;
    std::remove(path.c_str());  // a cut PNG would pass for a frame
    *reason = Reason(failure);
    return false;
}

bool PlatD3D9MakeFolders(const std::string& folder, std::string* reason) {
    // Each parent in turn, then the folder: only what the path given names is made.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        struct stat info;
        if (!part.empty() && stat(part.c_str(), &info) != 0 && mkdir(part.c_str(), 0777) != 0 &&
            errno != EEXIST)
            return *reason = "cannot make \"" + part + "\": " + std::strerror(errno), false;
        if (at == std::string::npos) break;
    }
    return true;
}
