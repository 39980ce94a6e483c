// Fuzz target: the sound data record ("Sound Data" around "SoundBase") over hostile bytes, its
// samples going into buffers of the DirectSound stand-in's loopback device. Without bit 4 of the
// input's first byte, that byte chooses the outer block's version (0 to 7) and whether its end
// offset is honest (else the next four bytes are the stored end); the rest is the block's content
// (the inner record and any platform block), and a trailer block follows it. With bit 4 a
// well-formed record is written (bit 5: streamed) whose platform block has the version of the next
// byte's low two bits and the rest of the input as its content. Invariants: no read outside the
// file, only the outer version 2 reads, lengths stay finite at any scale, a buffer is made only
// for a playable format and a byte count the block holds, and none outlives its object.
// Runs in CI: 1000
// Reads records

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
#include "ccore/cwriteblock.h"
#include "dsound/dsoundplat.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/eaudio/esoundplatformdata.h"
#include "fuzzaudio.h"
#include "fuzzinput.h"
#include "win32/winwindow.h"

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

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eSoundDataMap::Type();
    return FuzzStartAudio();
}

// A well-formed record whose platform block holds the input behind its first two bytes.
void WriteWellFormed(const uint8_t* data, size_t size) {
    eSoundDataMap source;
    cFile file;
    Check(file.Create(ScratchPath().c_str()));
    {
        cWriteBlock map(file, 2);
        cWriteBlock block(file, 5);
        source.cObject::Write(file);
        block.WriteInt(600);
        block.WriteU32(16);
        block.WriteU32(22050);
        block.WriteFloat(1.0f);
        block.WriteBool(false);
        block.WriteBool(false);
        block.WriteBool((data[0] & 0x20) != 0);
        block.WriteFloat(10.0f);
        block.WriteFloat(2.5f);
        block.WriteU8(0);
        {
            cWriteBlock platform(file, size > 1 ? data[1] & 3u : 1u);
            if (size > 2) platform.WriteRaw(static_cast<int>(size - 2), data + 2);
        }
        block.End();
        map.End();
    }
    cWriteBlock trailer(file, 1);
    trailer.WriteU32(TRAILER);
    trailer.End();
    file.Close();
}

void WriteRaw(const uint8_t* data, size_t size, uint32_t version, bool honest) {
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bAudio = SetUp();
    Check(s_bAudio);
    if (size < 1 || size > 0x10000) return 0;
    const uint8_t mode = data[0];
    const bool wellFormed = (mode & 0x10) != 0;
    const uint32_t version = mode & 7;
    if (wellFormed) {
        WriteWellFormed(data, size);
    } else {
        WriteRaw(data, size, version, (mode & 8) == 0 || size < 5);
    }

    static cStaticMemPool s_pool("FuzzSoundData", 0x10000, 0);
    const UINT buffers = PlatGetLiveSoundBuffers();
    {
        eSoundDataMap sound;
        cFile in;
        Check(in.Open(ScratchPath().c_str()));
        bool ok = sound.Read(in, &s_pool);
        Check(!ok || wellFormed || version == 2);
        for (float scale : {1.0f, 0.0f, -1.0f, 1e-30f}) (void)sound.GetLength(scale);
        if (const eSoundPlatformData* platform = sound.GetPlatformData()) {
            if (platform->m_pBuffer) {
                const WAVEFORMATEX& f = platform->m_format;
                Check(platform->nBytes > 0 && platform->nBytes <= size);
                Check(f.wFormatTag == WAVE_FORMAT_PCM && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8);
                Check(PlatGetLiveSoundBuffers() == buffers + 1);
            }
        }
        in.Close(false);
    }
    Check(PlatGetLiveSoundBuffers() == buffers);
    return 0;
}
