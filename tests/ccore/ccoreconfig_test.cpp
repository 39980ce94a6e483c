/*
 * Tests the core's configuration record: two names plus, for 11 languages, an enabled flag and a
 * voice language. A test typically fills one cConfigBase or hand-writes a block, stores it through
 * cWriteBlock, reads it into a fresh record and compares the result with the defaults or the
 * edited values. The record is a singleton: its constructor sets the pointer that Get returns and
 * its destructor clears it, so tests end one record's life before making the next, except where
 * the clash itself is under test or a copy needs two.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/ccoreconfig.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cmempool.h"
#include "ccore/cnamed.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "common/scratchdir.h"

namespace {

// Records written to and read from object files in a scratch folder; a trailer after each block
// shows that the reader ends exactly behind it.
class CoreConfig : public cRecordFileTest {
protected:
    void SetUp() override { ASSERT_TRUE(cCoreRegisterTypes()); }
    // A hand-made record: version, company, product, the stored count, then the given flags and
    // voice languages.
    void WriteRecord(const char* name, uint32_t version, uint32_t count, const std::vector<uint8_t>& flags,
                     const std::vector<int32_t>& voices) {
        // The count is written as given, apart from the sizes of the two vectors, so a test can
        // store a count that disagrees with the data behind it.
        WriteFile(name, [&](cFile& file) {
            cWriteBlock block(file, version);
            cFixedString company, product;
            company.Format("Acme");
            product.Format("Rocket");
            company.Write(block);
            product.Write(block);
            block.WriteU32(count);
            block.WriteRaw(static_cast<int>(flags.size()), flags.data());
            block.WriteIntArray(static_cast<int>(voices.size()), voices.data());
            block.End();
        });
    }
    std::vector<uint8_t> Bytes(const char* name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void ExpectLanguages(const cConfigBase& config, const std::vector<bool>& enabled,
                                const std::vector<int>& voices) {
        for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) {
            EXPECT_EQ(config.IsLanguageEnabled(i), enabled[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(config.GetVoiceLanguage(i), voices[static_cast<size_t>(i)]) << i;
        }
    }
};

const std::vector<bool> ALL_ENABLED(cLanguage::MAX_LANGUAGES, true);
const std::vector<int> OWN_VOICES = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

TEST_F(CoreConfig, TypeRecordAndDefaults) {
    const cType* type = cType::Get(650);
    ASSERT_EQ(type, cConfigBase::Type());
    EXPECT_STREQ(type->GetTypeName(), "cConfigBase");
    EXPECT_STREQ(type->GetDisplayName(), "Core Config");
    EXPECT_EQ(type->GetParent(), cBase::Type());
    EXPECT_TRUE(type->CanCreate());
    EXPECT_EQ(type->GetDirectory(), nullptr);
    EXPECT_EQ(type->GetExtension(), nullptr);
    EXPECT_EQ(type->GetFlags(), 0u);

    EXPECT_EQ(cConfigBase::Get(), nullptr);
    {
        cConfigBase config;
        EXPECT_EQ(cConfigBase::Get(), &config);
        EXPECT_TRUE(config.IsType(cConfigBase::Type()));
        EXPECT_STREQ(config.GetCompany(), "Brackwater LLC");
        EXPECT_STREQ(config.GetProduct(), "Krellbane");
        ExpectLanguages(config, ALL_ENABLED, OWN_VOICES);
        // 11 is one past the last language: out of range at either end answers false, and a voice
        // query falls back to 0.
        EXPECT_FALSE(config.IsLanguageEnabled(11));
        EXPECT_FALSE(config.IsLanguageEnabled(-1));
        EXPECT_EQ(config.GetVoiceLanguage(11), 0);
    }
    EXPECT_EQ(cConfigBase::Get(), nullptr);
}

TEST_F(CoreConfig, MadeByIdInAPoolAndFreedToIt) {
    // Taken before the record is made, so that the comparison after the delete shows its whole
    // allocation returned to the pool.
    uint32_t before = m_pool.GetAllocator()->GetUsedSize();
    cNamed owner;
    cBase* made = cType::Get(650)->New(&m_pool, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cConfigBase::Get(), made);
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(cMemPool::GetPool(made), &m_pool);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % alignof(cConfigBase), 0u);
    delete made;
    EXPECT_EQ(cConfigBase::Get(), nullptr);
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), before);
    // Without a pool nothing is made; there is no fallback to the ordinary heap.
    EXPECT_EQ(cConfigBase::Create(nullptr, nullptr), nullptr);
}

TEST_F(CoreConfig, SecondRecordAssertsAndTakesOver) {
    cLogCapture log;
    cConfigBase first;
    EXPECT_TRUE(log.Assertions().empty());
    {
        cConfigBase second;
        EXPECT_TRUE(log.Asserted("s_pInstance == NULL"));
        EXPECT_EQ(cConfigBase::Get(), &second);
    }
    EXPECT_EQ(cConfigBase::Get(), nullptr);  // destroying either clears it
}

TEST_F(CoreConfig, FreshRecordWritesItsDefaultsAndReadsBackEqual) {
    {
        // The writer lives in its own scope, because a second record made while it lives would
        // assert.
        cConfigBase config;
        WriteFile("fresh.obj", [&](cFile& file) { config.Write(file); });
    }
    std::vector<uint8_t> b = Bytes("fresh.obj");
    // The voice languages begin at byte 547, which is not a multiple of 4, so words are copied out
    // instead of read through a cast pointer.
    auto word = [&](size_t at) {
        uint32_t w = 0;
        std::memcpy(&w, b.data() + at, 4);
        return w;
    };
    ASSERT_GE(b.size(), 600u);
    EXPECT_EQ(word(8), 0xBBBBBBBBu);
    EXPECT_EQ(word(16), 1u);  // version
    // Content follows the version: two names of 256 bytes, the count at 512, one byte per flag
    // from 516 and four bytes per voice from 527, which makes 512 + 4 + 11 + 44 = 571.
    const size_t content = 20;
    std::string company(reinterpret_cast<const char*>(&b[content]), 256);
    std::string product(reinterpret_cast<const char*>(&b[content + 256]), 256);
    EXPECT_EQ(company, std::string("Brackwater LLC") + std::string(256 - 14, '\0'));
    EXPECT_EQ(product, std::string("Krellbane") + std::string(256 - 9, '\0'));
    EXPECT_EQ(word(content + 512), 11u);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(b[content + 516 + i], 1) << i;
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(word(content + 527 + 4 * i), i) << i;
    // The block's header holds the file offset of its end marker: 20 bytes before the content plus
    // 571 rounded up to 572 gives 592.
    EXPECT_EQ(word(12), 20u + 572u);  // 571 content bytes, padded
    EXPECT_EQ(word(20 + 572), 0xBEBEBEBEu);

    cConfigBase config;
    // Moved away from the defaults first; otherwise a read that stored nothing would pass too.
    config.SetCompany("Other");
    config.SetLanguageEnabled(3, false);
    config.SetVoiceLanguage(3, 0);
    cLogCapture log;
    EXPECT_TRUE(ReadFile("fresh.obj", config));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_STREQ(config.GetCompany(), "Brackwater LLC");
    EXPECT_STREQ(config.GetProduct(), "Krellbane");
    ExpectLanguages(config, ALL_ENABLED, OWN_VOICES);
}

TEST_F(CoreConfig, EditedRecordRoundTrips) {
    {
        cConfigBase config;
        config.SetCompany("Acme Games");
        // An empty name has to replace the default in the reading record, not be taken as absent.
        config.SetProduct("");
        config.SetLanguageEnabled(cLanguage::GERMAN, false);
        config.SetVoiceLanguage(cLanguage::DUTCH, cLanguage::ENGLISH);
        WriteFile("edited.obj", [&](cFile& file) { config.Write(file); });
    }
    cConfigBase config;
    EXPECT_TRUE(ReadFile("edited.obj", config));
    EXPECT_STREQ(config.GetCompany(), "Acme Games");
    EXPECT_STREQ(config.GetProduct(), "");
    std::vector<bool> enabled = ALL_ENABLED;
    enabled[cLanguage::GERMAN] = false;
    std::vector<int> voices = OWN_VOICES;
    voices[cLanguage::DUTCH] = cLanguage::ENGLISH;
    ExpectLanguages(config, enabled, voices);
}

TEST_F(CoreConfig, StoredCountsDecideHowManyLanguagesAreRead) {
    struct Case {
        const char* name;
        uint32_t count;
        size_t written;  // flags and voices in the block
        bool asserts;
        std::vector<bool> enabled;
        std::vector<int> voices;
        const char* error;
    } cases[] = {
        {"five",
         5,
         5,
         false,
         {false, false, false, false, false, true, true, true, true, true, true},
         {9, 9, 9, 9, 9, 5, 6, 7, 8, 9, 10},
         nullptr},
        {"none", 0, 0, false, ALL_ENABLED, OWN_VOICES, nullptr},
        {"thirteen", 13, 13, true, std::vector<bool>(11, false), std::vector<int>(11, 9), nullptr},
        {"more than the block holds", 12, 11, true, ALL_ENABLED, OWN_VOICES,
         "Core Config: [12] languages do not fit the block of ["},
        {"huge", 0xFFFFFFFFu, 11, true, ALL_ENABLED, OWN_VOICES,
         "Core Config: [4294967295] languages do not fit the block of ["},
    };
    // The reader needs five bytes a language. Twelve need 60 but 55 were written, so the languages
    // stay at their defaults; for 0xFFFFFFFF a signed 32-bit product would come out as -5 and seem
    // to fit. With 13 the two surplus flags have to be passed over before the voices, or these
    // would be read two bytes early.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecord("count.obj", 1, c.count, std::vector<uint8_t>(c.written, 0),
                    std::vector<int32_t>(c.written, 9));
        cConfigBase config;
        cLogCapture log;
        EXPECT_TRUE(ReadFile("count.obj", config));
        EXPECT_STREQ(config.GetCompany(), "Acme");
        EXPECT_STREQ(config.GetProduct(), "Rocket");
        ExpectLanguages(config, c.enabled, c.voices);
        EXPECT_EQ(log.Asserted("nMaxLanguages <= cLanguage::MAX_LANGUAGES"), c.asserts);
        EXPECT_EQ(log.Assertions().size(), c.asserts ? 1u : 0u);  // the block's end checks hold
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error, LOG_ERROR));
        }
    }
}

TEST_F(CoreConfig, OtherVersionsAreReportedAndSkipped) {
    for (uint32_t version : {0u, 2u}) {
        SCOPED_TRACE(version);
        // The content is otherwise valid and differs from the defaults, so unchanged languages
        // show that the version alone stopped the read.
        WriteRecord("version.obj", version, 11, std::vector<uint8_t>(11, 0), std::vector<int32_t>(11, 9));
        cConfigBase config;
        cLogCapture log;
        EXPECT_FALSE(ReadFile("version.obj", config));
        std::string message =
            "Read failed for object of type: [cConfigBase]. FileVersion: [" + std::to_string(version) + "/1]";
        EXPECT_TRUE(log.Contains(message)) << message;
        EXPECT_STREQ(config.GetCompany(), "Brackwater LLC");
        ExpectLanguages(config, ALL_ENABLED, OWN_VOICES);
    }
}

TEST_F(CoreConfig, CopyFromCopiesEveryFieldOfARecordOnly) {
    cNamed owner;
    cConfigBase target(&owner);
    // Opened between the two records so that it is in place when the second one asserts.
    cLogCapture log;
    cConfigBase source;  // asserts: two live records
    source.SetCompany("Acme");
    source.SetProduct("Rocket");
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) {
        source.SetLanguageEnabled(i, i % 2 == 0);
        // Voices run backwards, 10 for language 0 down to 0 for language 10, so a copy that stops
        // early shows up; language 5 alone keeps its default.
        source.SetVoiceLanguage(i, 10 - i);
    }
    target.CopyFrom(&source);
    EXPECT_STREQ(target.GetCompany(), "Acme");
    EXPECT_STREQ(target.GetProduct(), "Rocket");
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) {
        EXPECT_EQ(target.IsLanguageEnabled(i), i % 2 == 0);
        EXPECT_EQ(target.GetVoiceLanguage(i), 10 - i);
    }
    // The source has no owner; the copy must leave the target's place in the ownership tree alone.
    EXPECT_EQ(target.GetOwner(), &owner);

    cNamed other;
    // An object of another class and a null source are both ignored, leaving the earlier copy in
    // place.
    target.CopyFrom(&other);
    target.CopyFrom(nullptr);
    EXPECT_STREQ(target.GetCompany(), "Acme");
}

}  // namespace
