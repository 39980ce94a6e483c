// The music streamer over the loopback device: what it streams is what the file holds, refills
// come at the half boundaries, short and ending pieces, start bytes and a second piece.
#include "eengine/eaudio/eaudiostreamer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "audiotestworld.h"
#include "ccore/cfilesystem.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/eaudio/eaudiochannel.h"

namespace {

const cTime STREAM_FRAME(10);
constexpr UINT FRAME_SAMPLES = 735;  // 10 ticks at 44,100 Hz

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Sample i of channel c of a test piece.
int16_t SampleOf(uint32_t i, int c) { return static_cast<int16_t>((i * 13 + c * 5000) % 24000 - 12000); }

class StreamerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        mkdir((m_dir / "Sounds").c_str(), 0755);
    }
    void TearDown() override { cFileSystem::SetDataRoot(m_oldRoot.c_str()); }

    // Streamed data whose ".mus" holds frames of the channels at 44,100 Hz.
    eSoundDataMap* Music(const char* name, int channels, uint32_t frames, bool loop) {
        eSoundDataMap* data = m_world.Data(name, static_cast<int32_t>(uint64_t(frames) * 600 / 44100), loop);
        data->m_bStreamed = true;
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
        const uint32_t bytes = frames * channels * 2;
        Put32(b, 36 + bytes);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        Put32(b, 16);
        Put16(b, 1);
        Put16(b, channels);
        Put32(b, 44100);
        Put32(b, 44100 * channels * 2);
        Put16(b, channels * 2);
        Put16(b, 16);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        Put32(b, bytes);
        for (uint32_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) Put16(b, static_cast<uint16_t>(SampleOf(i, c)));
        char guid[CGUID_TEXT_SIZE];
        std::ofstream(m_dir / ("Sounds/" + std::string(data->GetGUID().Format(guid)) + ".mus"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return data;
    }
    // Frames of the game, each mixed after the streamer's run is done.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            eAudio::Update(STREAM_FRAME, 0, nullptr, nullptr);
            eAudioStreamer::Get()->WaitForFinish();
            PlatRenderSound(FRAME_SAMPLES);
        }
    }
    static std::vector<int16_t> Capture() {
        UINT frames = 0;
        const int16_t* p = PlatGetSoundCapture(&frames);
        return std::vector<int16_t>(p, p + frames * 2);
    }
    // The capture from its first streamed frame (one game frame in) against the file's frames.
    static void ExpectFile(const std::vector<int16_t>& capture, int channels, uint32_t fileFrames,
                           uint32_t first, uint32_t count, uint32_t offset = 0) {
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t i = (first + k + offset) % fileFrames;
            const size_t at = 2 * (FRAME_SAMPLES + first + k);
            ASSERT_LT(at + 1, capture.size());
            ASSERT_NEAR(capture[at], SampleOf(i, 0), 2) << "frame " << first + k;
            ASSERT_NEAR(capture[at + 1], SampleOf(i, channels == 2 ? 1 : 0), 2) << "frame " << first + k;
        }
    }

    cScratchDir m_dir;
    std::string m_oldRoot;
    cAudioTestWorld m_world;
};

// At volume 0 and pan 0 the mix is the file; a stereo half lasts 2 seconds, so 5 seconds take four
// fills (two at the start, then one at each boundary).
TEST_F(StreamerTest, StereoStreamsTheFileAndRefillsEveryTwoSeconds) {
    eSoundDataMap* music = Music("stereo", 2, 3 * 44100, true);
    ASSERT_EQ(PlayData(music), 0);
    Frames(300);
    const std::vector<int16_t> capture = Capture();
    ExpectFile(capture, 2, 3 * 44100, 0, 4 * 44100);
    EXPECT_EQ(eAudioStreamer::Get()->GetFillCount(), 4);
}

// Mono halves last 4 seconds; a one-second looping file fills them with whole repetitions.
TEST_F(StreamerTest, ShortLoopingMonoFillsHalvesWithWholeRepetitions) {
    eSoundDataMap* music = Music("mono", 1, 44100, true);
    ASSERT_EQ(PlayData(music), 0);
    Frames(330);
    ExpectFile(Capture(), 1, 44100, 0, 5 * 44100);
    EXPECT_EQ(eAudioStreamer::Get()->GetFillCount(), 3);
}

TEST_F(StreamerTest, AnEndingPieceEndsInZerosAndIsClosed) {
    eSoundDataMap* music = Music("once", 1, 44100 / 2, false);
    const int channel = PlayData(music);
    Frames(60);
    EXPECT_EQ(eAudioStreamer::Get()->GetFillCount(), 1);  // no second fill: the file ended
    const std::vector<int16_t> capture = Capture();
    ExpectFile(capture, 1, 44100 / 2, 0, 44100 / 2);
    for (size_t i = 2 * (FRAME_SAMPLES + 44100 / 2); i < capture.size(); ++i) ASSERT_NEAR(capture[i], 0, 2);
    EXPECT_FALSE(eAudio::IsChannelInUse(channel));  // ended by its play time
}

// The start byte rounds up to the file's frames: byte 3 of a stereo piece starts at frame 1.
TEST_F(StreamerTest, AStartInsideAFrameRoundsUpToTheNext) {
    eSoundDataMap* music = Music("late", 2, 44100, true);
    music->m_nSampleRate = 900;  // 2 bytes x 900 per second: one tick is byte 3
    ASSERT_EQ(PlayData(music, false, 1.0f, cTime(1)), 0);
    Frames(10);
    ExpectFile(Capture(), 2, 44100, 0, 4000, 1);
}

// A second piece streams on the other buffer; the first is no longer filled.
TEST_F(StreamerTest, ASecondPieceTakesTheOtherBuffer) {
    eSoundDataMap* first = Music("first", 2, 44100, true);
    eSoundDataMap* second = Music("second", 1, 44100, true);
    PlayData(first);
    Frames(10);
    IDirectSoundBuffer* before = eAudioStreamer::Get()->GetCurrentBuffer();
    EXPECT_EQ(PlayData(second), 1);
    Frames(10);
    EXPECT_NE(eAudioStreamer::Get()->GetCurrentBuffer(), before);
    EXPECT_EQ(eAudioStreamer::Get()->GetFillCount(), 2);
    EXPECT_TRUE(eAudio::IsChannelInUse(0));  // still fading out on its last bytes
    Frames(200);
    EXPECT_FALSE(eAudio::IsChannelInUse(0));
}

TEST_F(StreamerTest, MusicThatIsNot16BitOfOneOrTwoChannelsIsRefused) {
    cLogCapture log;
    eSoundDataMap* music = Music("bad", 2, 1000, true);
    char guid[CGUID_TEXT_SIZE];
    const std::string path = m_dir / ("Sounds/" + std::string(music->GetGUID().Format(guid)) + ".mus");
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(34);
        f.put(8);  // 8 bits per sample
    }
    const int channel = PlayData(music);
    Frames(2);
    EXPECT_TRUE(log.Contains("eAudioStreamer: Only 16-bit music of 1 or 2 channels can stream!"));
    EXPECT_TRUE(eAudio::IsChannelInUse(channel));
    EXPECT_EQ(eAudio::GetChannel(channel)->m_pPlatformData, nullptr);
}

}  // namespace
