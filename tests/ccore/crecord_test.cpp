#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clanguagesubscriber.h"
#include "ccore/cnamed.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"

namespace {

class RecordFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cCoreRegisterTypes()); }

    std::string PathOf(const char* name) const { return m_dir / name; }
    // The words of a file written by the function.
    template <class F>
    std::vector<uint32_t> Written(F&& content) {
        cFile file;
        EXPECT_TRUE(file.Create(PathOf("written.obj").c_str()));
        content(file);
        file.Close();
        std::ifstream in(PathOf("written.obj"), std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        EXPECT_EQ(bytes.size() % 4, 0u);
        return words;
    }
    // Opens a file holding the words and reads the object from it; checks that the file ends
    // right behind the record.
    bool ReadWords(const std::vector<uint32_t>& words, cBase& object) {
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        m_dir.Write("read.obj", bytes);
        cFile file;
        EXPECT_TRUE(file.Open(PathOf("read.obj").c_str()));
        bool ok = object.Read(file, &m_pool);
        EXPECT_EQ(file.GetCurrentPos() + 4, bytes.size());
        file.Close();
        return ok;
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"RecordTest", 0x20000, 0};
};

constexpr uint32_t FILE_MAGIC = 0xFBBFFBBF, PLATFORM = 5, BEGIN = 0xBBBBBBBB, END = 0xBEBEBEBE,
                   FILE_END = 0xFEEFFEEF;

// A cNamed "Door": its version-1 block around the 28-byte name record ("Door", length 4, hash
// 7 * 'D' + 3 * 'o' + 7 * 'o' + 3 * 'r' = 0x0788).
const std::vector<uint32_t> NAMED_DOOR = {
    FILE_MAGIC, PLATFORM, BEGIN, 48, 1, 20, 0x726F6F44, 0, 0, 0, 0, 0x07880004, END, FILE_END,
};

// A cLanguageSubscriber: its version-1 block around the cListSubscriber's empty version-1 block.
const std::vector<uint32_t> LANGUAGE_SUBSCRIBER = {
    FILE_MAGIC, PLATFORM, BEGIN, 36, 1, BEGIN, 32, 1, END, END, FILE_END,
};

TEST_F(RecordFile, NamedRecordBytesStayAsTheyWere) {
    cNamed door;
    door.SetName("Door");
    EXPECT_EQ(Written([&](cFile& file) { door.Write(file); }), NAMED_DOOR);

    struct cCounting : cNamed {
        void OnNameChanged() override { ++m_nChanges; }
        int m_nChanges = 0;
    } read;
    cLogCapture log;
    EXPECT_TRUE(ReadWords(NAMED_DOOR, read));
    EXPECT_STREQ(read.GetName(), "Door");
    EXPECT_EQ(read.GetNameRecord().GetHash(), 0x0788);
    EXPECT_EQ(read.m_nChanges, 1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(RecordFile, SubscriberRecordBytesStayAsTheyWere) {
    cLanguageSubscriber written;
    EXPECT_EQ(Written([&](cFile& file) { written.Write(file); }), LANGUAGE_SUBSCRIBER);
    cLanguageSubscriber read;
    cLogCapture log;
    EXPECT_TRUE(ReadWords(LANGUAGE_SUBSCRIBER, read));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
}

}  // namespace
