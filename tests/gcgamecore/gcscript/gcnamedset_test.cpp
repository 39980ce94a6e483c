/*
 * Tests sets of floats, strings and booleans whose number of values comes from an enumeration. A
 * test assigns the enumeration, calls Initialize to size the values, fills them, and then passes
 * the set through Save and Load or CopyFrom. The order matters, since Initialize takes the size
 * from the enumeration assigned before it.
 */
#include "ccore/cwriteblock.h"
#include "gamedatafixture.h"
#include "gcgamecore/gcscript/gcboolset.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstringset.h"

namespace {

using NamedSetTest = GameDataTest;

// A float set saved with 3 values is fitted on loading to what its enumeration holds now; an
// enumeration that failed to load (a placeholder) keeps the stored values.
TEST_F(NamedSetTest, LoadingFitsTheSetToItsEnumeration) {
    gcEnumeration* names = MakeEnumeration(3, 1);
    gcFloatSet* set = Make<gcFloatSet>();
    set->m_hNames = names;
    set->Initialize(&m_pool, true);
    ASSERT_EQ(set->GetSize(), 3);
    // Gives 1.5, 2.5 and 3.5, which a float holds exactly, so the loaded values can be compared
    // with EXPECT_EQ.
    for (int i = 0; i < 3; ++i) set->m_Values[i] = 1.5f + i;

    const struct {
        int entries;
        bool placeholder;
        std::vector<float> loaded;
    } cases[] = {
        {5, false, {1.5f, 2.5f, 3.5f, 0.0f, 0.0f}},
        {2, false, {1.5f, 2.5f}},
        {5, true, {1.5f, 2.5f, 3.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // The set as saved, its enumeration changed since.
        gcEnumeration* now = MakeEnumeration(c.entries, 10 + c.entries + 100 * c.placeholder);
        if (c.placeholder) now->AddFlags(cObject::OF_PLACEHOLDER);
        // The set still holds three values while its enumeration now has 5, 2 or 5 entries, so the
        // mismatch is first met when the file is loaded.
        set->m_hNames = now;
        gcFloatSet* loaded = Make<gcFloatSet>();
        ASSERT_TRUE(Load(*loaded, Save(*set)));
        EXPECT_EQ(loaded->m_hNames.Get(), now);
        ASSERT_EQ(loaded->GetSize(), static_cast<int>(c.loaded.size()));
        for (int i = 0; i < loaded->GetSize(); ++i) EXPECT_EQ(loaded->m_Values[i], c.loaded[i]);
        delete loaded;
    }
    delete set;
}

TEST_F(NamedSetTest, NamesDefaultsAndCopies) {
    gcEnumeration* names = MakeEnumeration(2, 2, "Options");
    gcStringSet* strings = Make<gcStringSet>();
    char name[64];
    strings->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "<none>");
    strings->m_hNames = names;
    strings->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "Options");
    strings->Initialize(&m_pool, false);
    ASSERT_EQ(strings->GetSize(), 2);
    EXPECT_EQ(strings->m_Values[1].GetItem(), nullptr);  // a new value names no text

    gcStringTable* table = MakeTable(1);
    table->SetNumStrings(1);
    table->SetString(0, u"Easy");
    // The reference names the string by its table and handle, so the loaded set can find the very
    // same string object again.
    strings->m_Values[0] = gcStringRef(table, table->GetString(0)->m_Handle);
    gcStringSet* loaded = Make<gcStringSet>();
    ASSERT_TRUE(Load(*loaded, Save(*strings)));
    EXPECT_EQ(loaded->m_Values[0].GetItem(), table->GetString(0));
    EXPECT_EQ(loaded->m_Values[1].GetItem(), nullptr);

    gcBoolSet* flags = Make<gcBoolSet>();
    flags->m_hNames = names;
    flags->Initialize(&m_pool, false);
    flags->m_Values[1] = true;
    gcBoolSet* copy = Make<gcBoolSet>();
    copy->CopyFrom(flags);
    ASSERT_EQ(copy->GetSize(), 2);
    EXPECT_FALSE(copy->m_Values[0]);
    EXPECT_TRUE(copy->m_Values[1]);
    EXPECT_EQ(copy->m_hNames.Get(), names);
    copy->CopyFrom(strings);  // another class copies nothing
    EXPECT_EQ(copy->GetSize(), 2);

    cLogCapture log;
    // An empty block is enough, because version 2 is refused. The report gives the version found,
    // then the one the class reads.
    std::string path = SaveRaw([](cFile& file) { cWriteBlock(file, 2).End(); });
    EXPECT_FALSE(Load(*copy, path));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcBoolSet]. FileVersion: [2/1]"));
    // The casts give the list one element type, so that sets of different classes can be deleted
    // in one loop.
    for (cBase* object : {static_cast<cBase*>(strings), static_cast<cBase*>(loaded),
                          static_cast<cBase*>(flags), static_cast<cBase*>(copy)})
        delete object;
}

}  // namespace
