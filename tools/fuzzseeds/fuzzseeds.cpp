// kg_fuzzseeds <corpus folder> [target...]: writes the seeds of the fuzz targets (every registered
// one, or those named) into <corpus folder>/<target>, each seed an object written by its class's
// Write and cut into the form its target reads. Refresh the checked-in corpora with
//   build/fuzz/tools/kg_fuzzseeds tests/fuzz/corpus
// The Final build has no Write, so there the tool writes nothing.
#include "fuzzseeds.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ccore/cbase.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "nwnetwork/nwnetwork.h"

namespace {

// Runs the seed writers listed in SeedTargets and provides the helpers that turn a live object
// into bytes. main runs the startup lists, makes a scratch folder and hands each wanted target a
// cSeedFolder, whose Add stores one file per seed. WrittenFileOf lets an object write itself to a
// scratch file and reads that back, and ObjectBody and OuterBlock cut pieces out of such a result.
// ScratchFolder must be set before these helpers run, as main does ahead of its loop.
std::string& ScratchFolder() {
    static std::string s_folder;
    return s_folder;
}

// Gives 0 when fewer than four bytes remain at the offset, which OuterBlock then rejects as too
// small an end.
uint32_t Word(const cSeedBytes& bytes, size_t at) {
    uint32_t word = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

void Quiet(uint32_t, int, const char*) {}

}  // namespace

cStaticMemPool& SeedPool() {
    static cStaticMemPool s_pool("FuzzSeeds", 0x400000, 0);
    return s_pool;
}

// Built on the first call, so code running before main can add targets whatever order the files'
// statics are set up in.
std::vector<cSeedTarget>& SeedTargets() {
    static std::vector<cSeedTarget> s_targets;
    return s_targets;
}

void cSeedFolder::Add(const std::string& name, const cSeedBytes& bytes) {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    std::ofstream out(m_folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing first lets a failed flush show in the stream state. Empty bytes also count as a
    // failure, which is how a failed WrittenFileOf comes to light.
    if (!out || bytes.empty()) {
        std::fprintf(stderr, "fuzzseeds: cannot write [%s/%s]\n", m_folder.c_str(), name.c_str());
        m_bOk = false;
    }
    ++m_nCount;
}

cSeedBytes WrittenFileOf(void (*write)(cFile&, const void*), const void* user) {
    static int s_nFile = 0;
    const std::string path = ScratchFolder() + "/seed" + std::to_string(s_nFile++) + ".obj";
    {
        // The inner scope ends the cFile's life before the path is opened again for reading.
        cFile file;
        if (!file.Create(path.c_str())) return {};
        write(file, user);
        file.Close();
    }
    std::ifstream in(path, std::ios::binary);
    cSeedBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

cSeedBytes ObjectFile(const cBase& object) {
#if defined(KG_FINAL)
    (void)object;
    return {};
#else
    return WrittenFile([&object](cFile& file) { object.Write(file); });
#endif
}

cSeedBytes ObjectBody(const cBase& object) {
    cSeedBytes file = ObjectFile(object);
    return file.size() > 8 ? cSeedBytes(file.begin() + 8, file.end()) : cSeedBytes();
}

cSeedBlock OuterBlock(const cBase& object) {
    // Header (8), then 0xBBBBBBBB, the end magic's offset E and the version; the content runs to E.
    const cSeedBytes file = ObjectFile(object);
    cSeedBlock block;
    const uint32_t end = Word(file, 12);
    // The content starts at byte 20, so a smaller end, or one past the file's size, gives a
    // default block. An end of 52 gives 32 bytes of content, and 20 gives none.
    if (file.size() < 20 || end < 20 || end > file.size()) return block;
    block.version = Word(file, 16);
    block.content.assign(file.begin() + 20, file.begin() + end);
    return block;
}

cSeedBytes Join(std::initializer_list<uint8_t> head, const cSeedBytes& rest) {
    cSeedBytes out(head);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

cSeedBytes Join(const cSeedBytes& head, const cSeedBytes& rest) {
    cSeedBytes out(head);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

constexpr char USAGE[] =
    "usage: kg_fuzzseeds <corpus folder> [target...]\n"
    "Writes each fuzz target's seed inputs (every target, or those named) into <corpus folder>/<target>.\n";

int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    cStartup::Run(gcStartup::GetGameCoreList());
    cStartup::Run(nwNetwork::GetNetworkList());
    cLogSetOutput(&Quiet);
#if defined(KG_FINAL)
    std::printf("fuzzseeds: the Final build writes no records\n");
    return 0;
#else
    // mkdtemp replaces the X characters in place, so the path has to be a writable string.
    std::string scratch = (std::filesystem::temp_directory_path() / "kg_fuzzseeds_XXXXXX").string();
    if (!mkdtemp(scratch.data())) return 1;
    ScratchFolder() = scratch;
    bool ok = true;
    for (const cSeedTarget& target : SeedTargets()) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], target.name) == 0;
        if (!wanted) continue;
        cSeedFolder folder(std::string(argv[1]) + "/" + target.name);
        target.write(folder);
        std::printf("fuzzseeds: %s: %d seeds\n", target.name, folder.GetCount());
        // A target that adds no seeds fails the run too. The writer has already been called by
        // this point, so one failure doesn't keep later targets from being written.
        ok = ok && folder.IsOk() && folder.GetCount() > 0;
    }
    std::filesystem::remove_all(scratch);
    return ok ? 0 : 1;
#endif
}
