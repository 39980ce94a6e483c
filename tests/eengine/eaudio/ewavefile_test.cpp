/*
 * Checks eWaveFile against RIFF files that are put together byte by byte in memory. The small Put
 * functions append to a byte vector, Format and Riff build on them, and the fixture writes the
 * result into a temporary directory for the reader to open. Because sizes, tags and ids are
 * parameters, the same helpers produce both valid files and damaged ones. The writer is tested the
 * other way round: its finished file is loaded raw and compared with an image built by these
 * helpers.
 */
#include "eengine/eaudio/ewavefile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/logcapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// RIFF numbers are little-endian: 44100, which is 0xAC44, becomes 44 AC 00 00.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters without the terminator, so the id must have at least four; "fmt "
// needs its trailing space.
void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
// The size is separate from the body so that a test can announce a wrong one. An odd body gets a
// pad byte that the size leaves out: 5 bytes are announced as 5 but take up 6.
void PutChunk(Bytes& b, const char* id, const Bytes& body, uint32_t size) {
    PutId(b, id);
    Put32(b, size);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}
void PutChunk(Bytes& b, const char* id, const Bytes& body) {
    PutChunk(b, id, body, static_cast<uint32_t>(body.size()));
}

// A 'fmt ' body of the given size (14, 16 or 18) for a stereo 44,100 Hz 16-bit format.
Bytes Format(size_t size, uint16_t tag = 1) {
    Bytes f;
    Put16(f, tag);
    Put16(f, 2);
    Put32(f, 44100);
    Put32(f, 176400);
    Put16(f, 4);
    Put16(f, 16);
    Put16(f, 0x7777);  // an extra size the reader must not keep
    // Cutting from the end removes whole fields: 16 bytes lose the extra size, 14 also lose the
    // bits per sample.
    f.resize(size);
    return f;
}

// The RIFF size counts the form id and the chunks but not the first 8 bytes. A 16-byte format with
// the 12 sample bytes gives 24 + 20 + 4 = 48 in a file of 56 bytes.
Bytes Riff(const Bytes& chunks, const char* form = "WAVE", const char* id = "RIFF") {
    Bytes b;
    PutId(b, id);
    Put32(b, static_cast<uint32_t>(chunks.size() + 4));
    PutId(b, form);
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// Twelve bytes are three stereo 16-bit frames, and each byte is its offset plus one, so a value
// tells where it was read.
const Bytes SAMPLES = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

Bytes Wave(size_t formatSize, bool list = false) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", Format(formatSize));
    // The 5-byte body makes the reader step over a pad byte to find the data chunk.
    if (list) PutChunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});
    PutChunk(chunks, "data", SAMPLES);
    return Riff(chunks);
}

class WaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/kg_wave_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
    std::string Write(const Bytes& bytes, const char* name = "a.wav") {
        std::string path = m_dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    Bytes Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string m_dir;
};

TEST_F(WaveFileTest, OpensShortAndFullFormatsAndSkipsChunksBeforeTheData) {
    for (auto [formatSize, list] : {std::pair{16, false}, {18, false}, {18, true}, {16, true}}) {
        SCOPED_TRACE(formatSize);
        eWaveFile wave;
        ASSERT_TRUE(wave.OpenRead(Write(Wave(formatSize, list)).c_str()));
        EXPECT_EQ(wave.GetChannelCount(), 2u);
        EXPECT_EQ(wave.GetFormat().nSamplesPerSec, 44100u);
        EXPECT_EQ(wave.GetFormat().nBlockAlign, 4);
        EXPECT_EQ(wave.GetFormat().cbSize, 0);
        EXPECT_EQ(wave.GetDataSize(), SAMPLES.size());
        Bytes got(32, 0xEE);
        // Asking for more than is left returns what there is, 12 bytes, and the next read returns
        // 0 for the end.
        EXPECT_EQ(wave.Read(got.data(), 32), 12);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 12), SAMPLES);
        EXPECT_EQ(wave.Read(got.data(), 32), 0);
    }
}

TEST_F(WaveFileTest, RefusesBadFilesWithTheirTexts) {
    Bytes noFormat, noData, shortFormat, floatFormat;
    PutChunk(noFormat, "data", SAMPLES);
    PutChunk(noData, "fmt ", Format(16));
    PutChunk(shortFormat, "fmt ", Format(14));
    PutChunk(shortFormat, "data", SAMPLES);
    PutChunk(floatFormat, "fmt ", Format(18, 3));
    PutChunk(floatFormat, "data", SAMPLES);
    // The rows with a wrong form or id reuse the file without a data chunk, yet expect the
    // header's message: the header is checked before the chunks are searched.
    const struct {
        Bytes file;
        const char* text;
    } cases[] = {
        {Riff(shortFormat), "Expected the 'fmt' chunk to be at least as large as <PCMWAVEFORMAT> failed.! ["},
        {Riff(floatFormat), "Only PCM sounds are currently supported! ["},
        {Riff(noFormat), "Searching the input file for for the 'fmt ' chunk failed.! ["},
        {Riff(noData), "Search of the input file for the 'data' chunk failed.! ["},
        {Riff(noData, "AVI "), "Check to make sure this is a valid wave file failed.! ["},
        {Riff(noData, "WAVE", "RIFX"), "Read the MMIO failed.! ["},
        {Bytes{'R', 'I', 'F'}, "Read the MMIO failed.! ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cLogCapture log;
        eWaveFile wave;
        const std::string path = Write(c.file);
        EXPECT_FALSE(wave.OpenRead(path.c_str()));
        // The message ends with the file's path in brackets, so the open bracket in the table is
        // completed here.
        EXPECT_TRUE(log.Contains(std::string(c.text) + path + "]", LOG_WARNING));
        EXPECT_FALSE(wave.IsOpen());
    }
    cLogCapture log;
    eWaveFile wave;
    EXPECT_FALSE(wave.OpenRead(""));
    EXPECT_TRUE(log.Contains("name must be set first.! []", LOG_WARNING));
    EXPECT_FALSE(wave.OpenRead((m_dir + "/missing.wav").c_str()));
    EXPECT_TRUE(log.Contains("NULL == m_hmmio.! [" + m_dir + "/missing.wav]", LOG_WARNING));
}

TEST_F(WaveFileTest, ReadsAndSeeksOnlyInsideTheData) {
    eWaveFile wave;
    char byte = 0;
    EXPECT_EQ(wave.Read(&byte, 1), 0);  // closed
    ASSERT_TRUE(wave.OpenRead(Write(Wave(18)).c_str()));
    EXPECT_EQ(wave.Read(&byte, 0), 0);
    EXPECT_EQ(wave.Read(nullptr, 4), 0);
    // Offsets count from the start of the samples, not of the file: 10 leaves 2 of the 12 bytes,
    // the first with value 11.
    ASSERT_TRUE(wave.Seek(10));
    uint8_t two[4] = {};
    EXPECT_EQ(wave.Read(two, 4), 2);
    EXPECT_EQ(two[0], 11);
    // 13 lies past the 12 data bytes and is refused, as is a negative offset.
    EXPECT_FALSE(wave.Seek(13));
    EXPECT_FALSE(wave.Seek(-1));
    ASSERT_TRUE(wave.Seek(0));
    EXPECT_EQ(wave.Read(two, 1), 1);
    EXPECT_EQ(two[0], 1);
}

// The chunk announces far more than the 12 bytes that follow; the reported size and the reads stop
// at what the file holds.
TEST_F(WaveFileTest, DataSizePastTheFileEndEndsTheDataThere) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", Format(16));
    PutChunk(chunks, "data", SAMPLES, 0x7FFFFF00u);
    eWaveFile wave;
    ASSERT_TRUE(wave.OpenRead(Write(Riff(chunks)).c_str()));
    EXPECT_EQ(wave.GetDataSize(), SAMPLES.size());
    Bytes got(64);
    EXPECT_EQ(wave.Read(got.data(), 64), 12);
}

TEST_F(WaveFileTest, WriterLaysTheHeaderAndFixesTheSizesOnClose) {
    const std::string path = m_dir + "/out.wav";
    eWaveFile wave;
    EXPECT_FALSE(wave.OpenWrite(""));
    ASSERT_TRUE(wave.OpenWrite(path.c_str()));
    EXPECT_EQ(wave.Write(SAMPLES.data(), 8), 8);
    EXPECT_EQ(wave.Write(SAMPLES.data() + 8, 4), 4);
    // The sizes are settled by Close, so the file may only be compared after it.
    wave.Close();

    Bytes format;
    Put16(format, 1);
    Put16(format, 1);
    Put32(format, 44100);
    Put32(format, 88200);
    Put16(format, 2);
    Put16(format, 16);
    Put16(format, 0);
    Bytes chunks;
    PutChunk(chunks, "fmt ", format);
    PutChunk(chunks, "data", SAMPLES);
    const Bytes expected = Riff(chunks);
    // 46 header bytes: 12 for RIFF, size and form, 8 + 18 for the format chunk and 8 for the data
    // chunk's id and size.
    ASSERT_EQ(expected.size(), 46 + SAMPLES.size());
    EXPECT_EQ(Load(path), expected);

    // The object that wrote the file is used again for reading, which must work after Close.
    ASSERT_TRUE(wave.OpenRead(path.c_str()));
    EXPECT_EQ(wave.GetChannelCount(), 1u);
    EXPECT_EQ(wave.GetDataSize(), SAMPLES.size());
}

}  // namespace
