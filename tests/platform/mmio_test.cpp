/*
 * Writes a small RIFF file with the mmio functions, compares it byte by byte with the expected
 * layout, and then walks it again with descend, read, ascend and seek. A second test covers calls
 * that must be refused. Each test works in a temporary directory of its own, which SetUp makes and
 * TearDown deletes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mmio/mmsystem.h"

namespace {

class MmioTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kg_mmio_XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern is a writable array and the paths are
        // built after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_path = std::string(pattern) + "/f.riff";
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
    std::vector<uint8_t> Load() {
        std::ifstream in(m_path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::string m_dir, m_path;
};

// An odd chunk gets its pad byte, every size is fixed from the position, and a reader finds the
// second chunk only inside its parent.
TEST_F(MmioTest, CreatedChunksReadBackThroughDescendAndAscend) {
    HMMIO out = mmioOpenA(m_path.data(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(out, nullptr);
    MMCKINFO riff{0, 0, mmioFOURCC('T', 'E', 'S', 'T'), 0, 0};
    MMCKINFO a{mmioFOURCC('a', 'a', 'a', 'a'), 0, 0, 0, 0};
    MMCKINFO b{mmioFOURCC('b', 'b', 'b', 'b'), 0, 0, 0, 0};
    ASSERT_EQ(mmioCreateChunk(out, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioCreateChunk(out, &a, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioWrite(out, "xyz", 3), 3);
    // Ascending closes the chunk: it writes the pad byte and the final size. Inner chunks must
    // therefore be closed before the RIFF chunk around them.
    ASSERT_EQ(mmioAscend(out, &a, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioCreateChunk(out, &b, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioWrite(out, "pq", 2), 2);
    ASSERT_EQ(mmioAscend(out, &b, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(out, &riff, 0), MMSYSERR_NOERROR);
    mmioClose(out, 0);
    // 26 is 4 for the form type, 12 for the first chunk with its pad byte and 10 for the second.
    // The first chunk's own size stays 3, without the pad.
    const std::vector<uint8_t> expected = {'R', 'I', 'F', 'F', 26, 0, 0, 0, 'T', 'E', 'S', 'T',
                                           'a', 'a', 'a', 'a', 3,  0, 0, 0, 'x', 'y', 'z', 0,
                                           'b', 'b', 'b', 'b', 2,  0, 0, 0, 'p', 'q'};
    EXPECT_EQ(Load(), expected);

    HMMIO in = mmioOpenA(m_path.data(), nullptr, MMIO_READ);
    ASSERT_NE(in, nullptr);
    MMCKINFO parent{0, 0, mmioFOURCC('T', 'E', 'S', 'T'), 0, 0};
    ASSERT_EQ(mmioDescend(in, &parent, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(parent.cksize, 26u);
    MMCKINFO found{mmioFOURCC('b', 'b', 'b', 'b'), 0, 0, 0, 0};
    ASSERT_EQ(mmioDescend(in, &found, &parent, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(found.cksize, 2u);
    // 12 bytes of RIFF header, 12 of the first chunk and 8 of this chunk's header.
    EXPECT_EQ(found.dwDataOffset, 32u);
    char two[4] = {};
    // Four bytes are asked for, but the file ends after two. The zeroed array keeps the text
    // terminated.
    EXPECT_EQ(mmioRead(in, two, 4), 2);
    EXPECT_EQ(std::string(two), "pq");
    ASSERT_EQ(mmioAscend(in, &found, 0), MMSYSERR_NOERROR);
    // This chunk exists but lies behind the current position, and the search runs forward.
    MMCKINFO none{mmioFOURCC('a', 'a', 'a', 'a'), 0, 0, 0, 0};
    EXPECT_EQ(mmioDescend(in, &none, &parent, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioSeek(in, 0, SEEK_END), 34);
    // From 34, going back 40 would land before the start of the file.
    EXPECT_EQ(mmioSeek(in, -40, SEEK_CUR), -1);
    // A form type of 0 finds the RIFF chunk of any form; another form type finds nothing.
    EXPECT_EQ(mmioSeek(in, 0, SEEK_SET), 0);
    MMCKINFO any{};
    ASSERT_EQ(mmioDescend(in, &any, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(any.fccType, mmioFOURCC('T', 'E', 'S', 'T'));
    EXPECT_EQ(mmioSeek(in, 0, SEEK_SET), 0);
    MMCKINFO wave{0, 0, mmioFOURCC('W', 'A', 'V', 'E'), 0, 0};
    EXPECT_EQ(mmioDescend(in, &wave, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
    mmioClose(in, 0);
}

TEST_F(MmioTest, RefusesWhatItDoesNotSupport) {
    EXPECT_EQ(mmioOpenA(m_path.data(), nullptr, MMIO_READ), nullptr);   // missing
    EXPECT_EQ(mmioOpenA(m_path.data(), nullptr, MMIO_WRITE), nullptr);  // write without create
    HMMIO out = mmioOpenA(m_path.data(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(out, nullptr);
    char byte;
    EXPECT_EQ(mmioRead(out, &byte, 1), -1);
    MMCKINFO ck{};
    // The flag is not one of the search modes used above, and it is refused as a bad parameter.
    EXPECT_EQ(mmioDescend(out, &ck, nullptr, 0x8000), MMSYSERR_INVALPARAM);
    mmioClose(out, 0);
}

}  // namespace
