// Fuzzes the pack directory reader: the input is a whole pack file followed by lookup paths. A
// damaged directory must be refused; a linked one must index within its bound and answer every
// lookup as the plain scan does. The seeds (corpus/ccore_packfile, written by tools/fuzzseeds) are
// packs of the pack writer with paths behind them, so mutations start from directories that link.
// Assertions are findings
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cpackfile.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Lookup(const cPackFile& pack, const std::string& path) {
    uint32_t b1 = 0, s1 = 0, b2 = 0, s2 = 0;
    bool indexed = pack.Find(path.c_str(), &b1, &s1);
    bool scanned = pack.Find(pack.GetRoot(), path.c_str(), &b2, &s2);
    Check(indexed == scanned && b1 == b2 && s1 == s2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cPackFile::cHeader header;
    const char* reason = nullptr;
    if (!cPackFile::ParseHeader(data, static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size), size,
                                &header, &reason))
        return 0;
    uint64_t at = static_cast<uint64_t>(header.m_nDirectoryBlock) * header.m_nBlockSize;
    std::vector<uint32_t> directory((header.m_nDirectorySize + 3) / 4);
    std::memcpy(directory.data(), data + at, header.m_nDirectorySize);
    cPackFile pack;
    if (!pack.Link(reinterpret_cast<uint8_t*>(directory.data()), header, size, &reason)) {
        Check(reason != nullptr && !pack.IsLoaded());
        return 0;
    }
    Check(pack.GetIndexSize() <= cPackFile::GetIndexBound(header));
    std::vector<uint32_t> index(pack.GetIndexSize() / 4 + 1);
    pack.BuildIndex(index.data());

    // Paths: the bytes after the directory, split at their NULs (runs of NULs, the padding before
    // the first data block among them, give one empty path).
    const char* tail = reinterpret_cast<const char*>(data + at + header.m_nDirectorySize);
    size_t left = size - static_cast<size_t>(at + header.m_nDirectorySize);
    for (int n = 0; n < 8 && left > 0; ++n) {
        size_t length = strnlen(tail, left);
        Lookup(pack, std::string(tail, length));
        while (length < left && tail[length] == 0) ++length;
        tail += length;
        left -= length;
    }
    uint8_t* dropped;
    void* memory;
    pack.Unlink(&dropped, &memory);
    return 0;
}
