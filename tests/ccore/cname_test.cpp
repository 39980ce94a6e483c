/*
 * Tests the fixed-size name record and the named object built on it. A name keeps at most 19
 * characters together with a length and a 16-bit hash, and these three must agree whichever way
 * the text arrives: constructor, formatting or bit stream. The named object passes its text to
 * such a record, reports changes through OnNameChanged, and is also created by type id inside a
 * pool. Log capture separates the paths that warn about truncation from those that shorten
 * silently.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cname.h"
#include "ccore/cnamed.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "common/logcapture.h"
#include "testobjects.h"

namespace {

std::string Truncation(const std::string& text) {
    return "'" + text + "' exceeds maximum name length.  Name will be truncated!";
}

// Checks that the buffer holds zeros from the end of the text to MAX_LENGTH, so no remains of a
// longer text are left behind.
bool ZeroFilledFromLength(const cName& name) {
    for (int i = name.GetLength(); i < cName::MAX_LENGTH; ++i)
        if (name.c_str()[i] != 0) return false;
    return true;
}

TEST(Name, FormatKeepsNineteenCharacters) {
    {
        cLogCapture log;
        cName name;
        name.Format("%s", "abcdefghijklmnopqrs");
        EXPECT_STREQ(name.c_str(), "abcdefghijklmnopqrs");
        EXPECT_EQ(name.GetLength(), 19);
        EXPECT_TRUE(log.Lines().empty());
    }
    cLogCapture log;
    cName name;
    // The formatted text has 20 characters, one too many, so the 7 is cut from the name but still
    // appears in the warning.
    name.Format("%s%i", "abcdefghijklmnopqrs", 7);
    EXPECT_STREQ(name.c_str(), "abcdefghijklmnopqrs");
    EXPECT_EQ(name.GetLength(), 19);
    // The hash is taken over the kept text, so a truncated name equals one made directly from its
    // 19 characters.
    EXPECT_EQ(name.GetHash(), cName::Hash("abcdefghijklmnopqrs", 19));
    EXPECT_TRUE(ZeroFilledFromLength(name));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LOG_WARNING);
    EXPECT_EQ(log.Lines()[0].text, Truncation("abcdefghijklmnopqrs7"));

    // The warning shows what the 40-character format buffer kept.
    log.Clear();
    // Two limits apply in turn: the format buffer keeps 39 of the 60 characters plus the
    // terminator, then the name keeps 19 of those.
    name.Format("%s", std::string(60, 'x').c_str());
    EXPECT_TRUE(log.Contains(Truncation(std::string(39, 'x'))));
    EXPECT_EQ(name.GetLength(), 19);
}

TEST(Name, TextIsTakenAsItStands) {
    cLogCapture log;
    // The constructor does not treat its text as a format, so a percent sign is harmless there;
    // only Format expands it.
    EXPECT_STREQ(cName("50%s").c_str(), "50%s");
    EXPECT_TRUE(cName(nullptr).IsEmpty());
    cName formatted;
    formatted.Format("Door%02i", 7);
    EXPECT_STREQ(formatted.c_str(), "Door07");
    formatted.Format(nullptr);
    EXPECT_TRUE(formatted.IsEmpty());
    EXPECT_EQ(formatted.GetHash(), 0);
}

TEST(Name, Hash) {
    // The first character weighs 7 and the second 3: 97 * 7 + 98 * 3 = 679 + 294 = 973.
    EXPECT_EQ(cName("ab").GetHash(), 973);
    EXPECT_EQ(cName().GetHash(), 0);
    EXPECT_EQ(cName("").GetHash(), 0);
    // Bytes above 127 count as negative: 200 is -56.
    EXPECT_EQ(cName("\xC8").GetHash(), static_cast<uint16_t>(-56 * 7));
    EXPECT_EQ(cName("a\xC8").GetHash(), static_cast<uint16_t>(97 * 7 - 56 * 3));
}

TEST(Name, Equality) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // "da" and "ah" have equal length and hash (991) but other characters.
    const Case cases[] = {{"Door", "Door", true},
                          {"", "", true},
                          {"da", "ah", false},
                          {"Door", "Doors", false},
                          {"Door", "door", false},
                          {"", "a", false},
                          {"abcdefghijklmnopqrs", "abcdefghijklmnopqrs", true},
                          {"abcdefghijklmnopqrs", "abcdefghijklmnopqrt", false}};
    // Guards the case table: if the hash changed and these two no longer collided, the "da" case
    // would stop testing the comparison of characters.
    ASSERT_EQ(cName("da").GetHash(), cName("ah").GetHash());
    for (const Case& c : cases) {
        EXPECT_EQ(cName(c.a) == cName(c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(cName(c.b) == cName(c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(Name, BitStreamForm) {
    uint8_t buffer[128] = {};
    const std::string longName(30, 'n');
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        EXPECT_TRUE(cName("Door12").Transfer(w));
        // Writes 30 characters as a plain string, more than a name can hold, to see how ReadBits
        // copes with them.
        EXPECT_TRUE(w.WriteString(longName.c_str()));
        EXPECT_TRUE(w.TransferU(0xABCD, 16));
    }
    cLogCapture log;
    cBitStreamReader r(buffer, sizeof(buffer));
    cName name;
    name.ReadBits(r);
    EXPECT_STREQ(name.c_str(), "Door12");
    EXPECT_EQ(name.GetHash(), cName("Door12").GetHash());
    int before = r.GetOffset();
    name.ReadBits(r);
    // The reader keeps 19 characters but must consume all 30, or the next field would be read from
    // the wrong place. The offset moves by 1 + 16 + 240 = 257 bits, and the marker 0xABCD confirms
    // the position.
    EXPECT_EQ(name.c_str(), std::string(19, 'n'));
    EXPECT_EQ(name.GetLength(), 19);
    EXPECT_EQ(name.GetHash(), cName::Hash(name.c_str(), 19));
    EXPECT_EQ(r.GetOffset() - before, 1 + 16 + 30 * 8);  // short-form length, then the characters
    EXPECT_EQ(r.ReadU(16), 0xABCDu);
    // Unlike Format, reading an overlong name from a stream logs no warning.
    EXPECT_TRUE(log.Lines().empty());
}

// Counts the name changes it hears of.
class cTestNamed : public cNamed {
public:
    explicit cTestNamed(cBase* owner = nullptr) : cNamed(owner) {}
    void OnNameChanged() override { ++m_nChanges; }
    int m_nChanges = 0;
};

TEST(Named, SetNameAndCopies) {
    cLogCapture log;
    cTestRoot owner, otherOwner;
    cTestNamed named(&owner);
    EXPECT_TRUE(named.GetNameRecord().IsEmpty());
    named.SetName("Lever%d");
    EXPECT_STREQ(named.GetName(), "Lever%d");
    EXPECT_EQ(named.m_nChanges, 1);

    char out[5];
    // The size counts the terminator, so five bytes hold four characters.
    named.GetName(out, sizeof(out));
    EXPECT_STREQ(out, "Leve");
    cBase* asBase = &named;
    char full[cName::MAX_LENGTH];
    asBase->GetName(full, sizeof(full));
    EXPECT_STREQ(full, "Lever%d");

    cNamed copy(&otherOwner);
    // Assignment takes over the name but leaves the owner given at construction.
    copy = named;
    EXPECT_TRUE(copy.GetNameRecord() == named.GetNameRecord());
    EXPECT_EQ(copy.GetOwner(), &otherOwner);

    cNamed target;
    target.SetName("Kept");
    cTestRoot notNamed;
    // A source that is not a cNamed, or is null, leaves the target's name as it was.
    target.CopyFrom(&notNamed);
    target.CopyFrom(nullptr);
    EXPECT_STREQ(target.GetName(), "Kept");
    target.CopyFrom(&named);
    EXPECT_STREQ(target.GetName(), "Lever%d");
}

TEST(Named, UniqueNames) {
    cLogCapture log;
    struct Case {
        const char* base;
        std::string stem;
    };
    // Digits at the end of the base are dropped and two new ones added, so Door12 gives Door plus
    // two digits, while the 7 in Gate7x stays because it is not at the end. The 25-letter base is
    // cut to 17 characters so that 17 + 2 = 19 still fits.
    const Case cases[] = {{"Door12", "Door"},
                          {"123", ""},
                          {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQ"},
                          {"Gate7x", "Gate7x"},
                          {nullptr, ""}};
    for (const Case& c : cases) {
        cTestNamed named;
        named.SetUniqueName(c.base);
        std::string name = named.GetName();
        // Stops the case on a wrong length, since the checks below index the two digits after the
        // stem.
        ASSERT_EQ(name.size(), c.stem.size() + 2) << name;
        EXPECT_EQ(name.substr(0, c.stem.size()), c.stem);
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(name[c.stem.size()])));
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(name[c.stem.size() + 1])));
        // However the name is put together, listeners must hear of one change only.
        EXPECT_EQ(named.m_nChanges, 1);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Named, MadeByIdInAPoolAndFreedToIt) {
    ASSERT_TRUE(cCoreRegisterTypes());  // id 2 is known only once the core's list ran
    cStaticMemPool pool("NamedTest", 0x10000, 0);
    cTestRoot owner;
    uint32_t before = pool.GetAllocator()->GetUsedSize();
    cBase* made = cType::Get(2)->New(&pool, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsType(cNamed::Type()));
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(cMemPool::GetPool(made), &pool);
    EXPECT_TRUE(static_cast<cNamed*>(made)->GetNameRecord().IsEmpty());
    // Deleting through the base pointer must return the whole block to the pool it came from,
    // which the used size confirms.
    delete made;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), before);
    cNamed* none = nullptr;
    delete none;

    // A plain new takes the C heap, and delete gives it back there.
    cNamed* heap = new cNamed(nullptr);
    ASSERT_NE(heap, nullptr);
    heap->SetName("Heap");
    delete heap;
}

}  // namespace
