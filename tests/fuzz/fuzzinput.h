#pragma once
// What the object-file fuzz targets share: a scratch file per target and the input written behind
// an object-file header, so that every input opens and reaches the readers.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ccore/cfile.h"

// A file name in a scratch folder made once per process for the target.
inline std::string FuzzScratchPath(const char* target, const char* file = "input.obj") {
    std::string folder = std::string("/tmp/kg_fuzz_") + target + "_XXXXXX";
    std::string dir = mkdtemp(folder.data()) ? folder : "/tmp";
    return dir + "/" + file;
}

// The header (the stripped form on request) and the input; false when the file cannot be written.
inline bool WriteFuzzObjectFile(const std::string& path, const uint8_t* data, size_t size,
                                bool stripped = false) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t header[2] = {stripped ? cFile::MAGICNUMBER_FILE_ALTERNATE : cFile::MAGICNUMBER_FILE,
                                static_cast<uint32_t>(cFile::GetTargetPlatform())};
    std::fwrite(header, sizeof(header), 1, f);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}
