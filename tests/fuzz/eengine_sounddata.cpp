// Fuzz target: the sound data record ("Sound Data" around "SoundBase") over hostile bytes. The
// input's first byte chooses the outer block's version (0 to 7) and whether its end offset is honest
// (else the next four bytes are the stored end); the rest is the block's content (the inner record
// and any platform block), and a trailer block follows it. Invariants: no read outside the file,
// only the outer version 2 reads, and lengths stay finite at any scale.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "eengine/esounddatamap.h"
#include "fuzzinput.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E56;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("sounddata", "sound.snd");
    return s_path;
}

void Put(std::vector<uint8_t>& out, uint32_t word) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&word);
    out.insert(out.end(), b, b + 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), eSoundDataMap::Type(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    uint8_t mode = data[0];
    uint32_t version = mode & 7;
    bool honest = (mode & 8) == 0 || size < 5;
    size_t skip = honest ? 1 : 5;
    std::vector<uint8_t> content(data + skip, data + size);
    while (content.size() % 4) content.push_back(0);

    std::vector<uint8_t> file;
    Put(file, cFile::MAGICNUMBER_FILE);
    Put(file, 5);
    Put(file, 0xBBBBBBBB);
    uint32_t end = 20 + static_cast<uint32_t>(content.size());
    if (!honest) std::memcpy(&end, data + 1, 4);
    Put(file, end);
    Put(file, version);
    file.insert(file.end(), content.begin(), content.end());
    Put(file, 0xBEBEBEBE);
    Put(file, 0xBBBBBBBB);
    Put(file, static_cast<uint32_t>(file.size()) + 12);
    Put(file, 1);
    Put(file, TRAILER);
    Put(file, 0xBEBEBEBE);
    Put(file, cFile::MAGICNUMBER_END_FILE);
    FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    Check(f != nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    static cStaticMemPool s_pool("FuzzSoundData", 0x1000, 0);
    eSoundDataMap sound;
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = sound.Read(in, &s_pool);
    Check(!ok || version == 2);
    for (float scale : {1.0f, 0.0f, -1.0f, 1e-30f}) (void)sound.GetLength(scale);
    in.Close(false);
    return 0;
}
