#pragma once
// What the object-file fuzz targets share: a scratch file per target and the input written behind
// an object-file header, so that every input opens and reaches the readers. The scratch folder
// (fuzzscratch.h) goes at exit.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstaticmempool.h"
#include "fuzzscratch.h"

// An object made in the pool (as objects with arrays must live), and its end.
template <class T>
T* FuzzMake(cStaticMemPool& pool) {
    return new (pool.GetAllocator()->Alloc(sizeof(T), alignof(T), "fuzz", __LINE__)) T();
}
template <class T>
void FuzzDestroy(cStaticMemPool& pool, T* object) {
    object->~T();
    pool.GetAllocator()->Free(object);
}

// Reads the object file at the path into a T made in the pool, hands it to check, copies it into
// a fresh T, and destroys both: the objects fuzz targets' reading, whatever the class.
template <class T, class F>
void FuzzReadAndCopy(cStaticMemPool& pool, const std::string& path, F&& check) {
    T* object = FuzzMake<T>(pool);
    {
        cFile file;
        if (!file.Open(path.c_str())) std::abort();
        object->Read(file, &pool);
        file.Close(false);
    }
    check(*object);
    T* copy = FuzzMake<T>(pool);
    copy->CopyFrom(object);
    FuzzDestroy(pool, copy);
    FuzzDestroy(pool, object);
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

// A record block made of a fuzz input, with a trailer block behind it, written as an object file.
// The input's first byte is the mode (the caller takes the version from it); with bit 3 set and at
// least five bytes, the next four bytes are the stored end in place of the honest one. The rest is
// the block's content, padded to whole words. Returns whether the end is honest; false too when the
// file cannot be written (then *written is false).
inline bool WriteFuzzRecordFile(const std::string& path, const uint8_t* data, size_t size, uint32_t version,
                                uint32_t trailer, bool* written) {
    auto put = [](std::vector<uint8_t>& out, uint32_t word) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&word);
        out.insert(out.end(), b, b + 4);
    };
    const bool honest = size < 5 || (data[0] & 8) == 0;
    const size_t skip = size == 0 ? 0 : honest ? 1 : 5;
    std::vector<uint8_t> content(data + skip, data + size);
    while (content.size() % 4) content.push_back(0);

    std::vector<uint8_t> file;
    put(file, cFile::MAGICNUMBER_FILE);
    put(file, static_cast<uint32_t>(cFile::GetTargetPlatform()));
    put(file, 0xBBBBBBBB);
    uint32_t end = 20 + static_cast<uint32_t>(content.size());
    if (!honest) std::memcpy(&end, data + 1, 4);
    put(file, end);
    put(file, version);
    file.insert(file.end(), content.begin(), content.end());
    put(file, 0xBEBEBEBE);
    put(file, 0xBBBBBBBB);
    put(file, static_cast<uint32_t>(file.size()) + 12);
    put(file, 1);
    put(file, trailer);
    put(file, 0xBEBEBEBE);
    put(file, cFile::MAGICNUMBER_END_FILE);
    FILE* f = std::fopen(path.c_str(), "wb");
    *written = f != nullptr;
    if (!f) return false;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return honest;
}
