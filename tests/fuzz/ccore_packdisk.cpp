// Fuzz target: the pack as the file system loads it from disk. The input is a whole data.pak
// followed by lookup paths (NUL-separated, as the pack-file target takes them; its seeds fit), written
// into a scratch data root; the file system starts over it, opens every path below the root and
// reads each file whole in small steps, then shuts down again, so that nothing carries over to the
// next input. Invariants: a pack loads only with a header that parses, a file in the pack lies
// inside data.pak, every file reads exactly its size, and every file given back can be had again.
// Runs in CI: 1000
// Assertions are findings

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cfilesystem.h"
#include "ccore/cfilesystemfile.h"
#include "ccore/clog.h"
#include "ccore/cpackfile.h"
#include "fuzzscratch.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

// The paths behind the directory, as the pack-file target splits them; none without a header.
std::vector<std::string> Paths(const uint8_t* data, size_t size, bool parsed,
                               const cPackFile::cHeader& header) {
    std::vector<std::string> paths = {"data.pak"};
    if (!parsed) return paths;
    const uint64_t end = uint64_t{header.m_nDirectoryBlock} * header.m_nBlockSize + header.m_nDirectorySize;
    if (end >= size) return paths;
    const char* tail = reinterpret_cast<const char*>(data + end);
    size_t left = size - static_cast<size_t>(end);
    for (int n = 0; n < 8 && left > 0; ++n) {
        size_t length = strnlen(tail, left);
        // Only paths below the root: the rest of the disk is no business of this target.
        std::string path(tail, length);
        if (path.find("..") == std::string::npos) paths.push_back(path);
        while (length < left && tail[length] == 0) ++length;
        tail += length;
        left -= length;
    }
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string s_root = [] {
        cLogSetOutput(Quiet);
        const std::string root = FuzzScratchDir("packdisk");
        cFileSystem::SetDataRoot(root.c_str());
        return root;
    }();
    if (size > 0x40000) return 0;
    {
        FILE* f = std::fopen((s_root + "/data.pak").c_str(), "wb");
        if (!f) return 0;
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    cPackFile::cHeader header;
    const char* reason = nullptr;
    const bool parsed = cPackFile::ParseHeader(data, static_cast<uint32_t>(size), size, &header, &reason);
    Check(cFileSystem::Init());
    const cPackFile& pack = cFileSystem::GetPackFile();
    Check(!pack.IsLoaded() || parsed);

    uint8_t chunk[97];
    for (const std::string& path : Paths(data, size, parsed, header)) {
        cFileSystemFile* file = cFileSystem::Open((s_root + "/" + path).c_str());
        if (!file) continue;
        Check(!file->m_bInPack || uint64_t{file->m_nStart} + file->m_nSize <= size);
        const uint32_t expected = cFileSystem::GetSize(file);
        uint32_t total = 0;
        for (uint32_t got; (got = cFileSystem::Read(file, chunk, sizeof(chunk))) > 0;) {
            total += got;
            Check(total <= expected);
        }
        Check(total == expected);
        cFileSystem::Close(file);
    }
    // Every file was given back: all but the pack's own can be had again.
    std::vector<cFileSystemFile*> files(cFileSystem::NUM_FILES - (pack.IsLoaded() ? 1 : 0));
    for (cFileSystemFile*& file : files)
        Check((file = cFileSystem::Open((s_root + "/data.pak").c_str())) != nullptr);
    for (cFileSystemFile* file : files) cFileSystem::Close(file);
    cFileSystem::Shutdown();
    return 0;
}
