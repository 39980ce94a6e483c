/*
 * Checks the text classes of the game data: strings stored in tables, references that name them by
 * table and handle, and voice-overs that carry such a reference. A test usually builds objects
 * with the fixture's Make or MakeTable, passes them through Save and Load, and compares the copy
 * with its source. Older or refused record versions are written by hand through SaveRaw and
 * cWriteBlock. A reference finds its string through the table's slot, so the handle in that slot
 * decides whether it still resolves.
 */
#include <string>

#include "ccore/cwriteblock.h"
#include "gcgamecore/gcgame/gcvoiceover.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "support/typetablecheck.h"

namespace {

// Building a std::u16string makes EXPECT_EQ compare the characters rather than where they are
// stored.
std::u16string Text(const gcString& string) { return string.GetText(); }

std::string Describe(const gcStringRef& ref, bool any = false) {
    char buffer[128];
    return ref.Describe(buffer, sizeof(buffer), any);
}

using StringTest = GameDataTest;

// The game data's start-up registered its classes, each as its row of the type table.
TEST(GameDataTypes, StartupRegistersTheRows) {
    for (int id : {38,  135, 136, 173, 174, 175, 181, 182, 183, 200, 209, 217, 218,
                   284, 354, 493, 534, 535, 577, 578, 579, 580, 581, 582, 583}) {
        SCOPED_TRACE(id);
        // ASSERT_NE leaves the whole test at the first unregistered id, so the ids after it go
        // unchecked in that run.
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// Stored texts of both versions, with and without their terminator, load terminated; the handle
// follows the text.
TEST_F(StringTest, StoredTextsLoadTerminated) {
    // The explicit length of 3 keeps the trailing zero in the stored text; built from the bare
    // literal, the string would stop at "Hi".
    const struct {
        uint32_t version;
        std::u16string stored;
        std::u16string loaded;
    } cases[] = {
        {3, std::u16string(u"Hi\0", 3), u"Hi"},
        {3, u"Hi", u"Hi"},
        {4, std::u16string(u"Ok\0", 3), u"Ok"},
        {4, u"Ok", u"Ok"},
        {4, u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, c.version);
            // The count is in characters and includes a stored terminator: 3 for "Hi" with its
            // zero, 2 without.
            block.WriteU32(static_cast<uint32_t>(c.stored.size()));
            for (char16_t ch : c.stored) {
                // Version 3 stores one byte per character, version 4 two.
                if (c.version == 3)
                    block.WriteU8(static_cast<uint8_t>(ch));
                else
                    block.WriteU16(ch);
            }
            // Written straight after the text, the handle also shows that the reader consumed the
            // right number of bytes; a wrong character width or count would shift it.
            block.WriteInt(0x00050002);
            block.End();
        });
        gcString* string = Make<gcString>();
        ASSERT_TRUE(Load(*string, path));
        EXPECT_EQ(Text(*string), c.loaded);
        EXPECT_EQ(string->HasText(), !c.loaded.empty());
        EXPECT_EQ(string->m_Handle.GetValue(), 0x00050002u);
        delete string;
    }
}

TEST_F(StringTest, NamesAndRecords) {
    gcString* string = Make<gcString>();
    string->SetText(std::u16string(100, u'x').c_str());
    char name[128];
    // The buffer has room for all 100 characters, so the 79 comes from a limit in GetName itself.
    // With a size of 4 the buffer decides: three characters and the terminator.
    string->GetName(name, sizeof(name));
    EXPECT_EQ(std::string(name), std::string(79, 'x'));
    string->GetName(name, 4);
    EXPECT_STREQ(name, "xxx");

    string->SetText(u"\u0141odz");  // the low byte of each character
    string->m_Handle.Set(3);
    gcString* copy = Make<gcString>();
    ASSERT_TRUE(Load(*copy, Save(*string)));
    EXPECT_EQ(Text(*copy), u"\u0141odz");
    EXPECT_EQ(copy->m_Handle, string->m_Handle);
    // The saved text keeps its full characters; only the name narrows them. U+0141 has the low
    // byte 0x41, which is "A".
    copy->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "Aodz");

    string->SetText(u"");
    EXPECT_FALSE(string->HasText());
    EXPECT_EQ(Text(*string), u"");
    string->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "");

    cLogCapture log;
    std::string path = SaveRaw([](cFile& file) { cWriteBlock(file, 5).End(); });
    EXPECT_FALSE(Load(*copy, path));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcString]. FileVersion: [5/3]"));
    delete string;
    delete copy;
}

// Strings are set, replaced and removed by slot; references resolve only while the string they
// name holds its slot.
TEST_F(StringTest, TableCellsAndReferences) {
    gcStringTable* table = MakeTable(1, "Menu");
    // Slot 2 stays empty, so the lookups below cover an empty slot, one past the end (3) and a
    // negative index, which all give null.
    table->SetNumStrings(3);
    table->SetString(0, u"Start");
    table->SetString(1, u"Quit");
    ASSERT_NE(table->GetString(0), nullptr);
    EXPECT_EQ(table->GetString(2), nullptr);
    EXPECT_EQ(table->GetString(3), nullptr);
    EXPECT_EQ(table->GetString(-1), nullptr);

    gcStringRef start = table->OffsetString(table->GetString(0)->m_Handle, 0);
    gcStringRef quit = start.GetRelative(1);
    EXPECT_EQ(quit.GetItem(), table->GetString(1));
    EXPECT_EQ(Describe(start), "Menu.Start");
    EXPECT_EQ(Describe(gcStringRef(table, {})), "Menu.<none>");
    EXPECT_EQ(Describe(gcStringRef(table, {}), true), "Menu.<any>");
    EXPECT_EQ(Describe(gcStringRef()), "<none>");

    // Offsets outside the table, or onto an empty slot, name nothing.
    for (int offset : {-1, 2, 5}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(start.GetItem(offset), nullptr);
        EXPECT_FALSE(start.HasItem(offset));
        // GetRelative still returns a reference here, but its handle pair is zero.
        EXPECT_EQ(start.GetRelative(offset).GetItemPair().GetValue(), 0u);
    }

    // An empty text removes the string; a new one in the slot has another serial.
    table->SetString(1, u"");
    EXPECT_EQ(table->GetString(1), nullptr);
    EXPECT_EQ(quit.GetItem(), nullptr);
    EXPECT_EQ(Describe(quit), "Menu.???");
    table->SetString(1, u"Exit");
    // The old reference can stay dead only if the new string's handle differs from the one it
    // holds, so the check depends on that.
    if (table->GetString(1)->m_Handle != quit.GetItemPair()) {
        EXPECT_EQ(quit.GetItem(), nullptr);
    }

    // Outside the array: the report, and nothing written.
    cLogCapture log;
    table->SetString(3, u"Lost");
    EXPECT_TRUE(log.Asserted("( nIndex >= 0 ) && ( nIndex < strings.GetSize( ) )"));
    EXPECT_EQ(table->GetNumStrings(), 3);
}

TEST_F(StringTest, TableRecordsAndEditing) {
    gcStringTable* table = MakeTable(2);
    gcStringRef ref;
    gcString* added = Make<gcString>(table);
    added->SetText(u"One");
    table->AddString(added, ref);
    table->SetNumStrings(3);
    table->SetString(2, u"Three");
    gcString* loose = table->GetString(2);
    // With its handle cleared, the string can get index 2 back only from AssignStringHandles,
    // which takes it from the slot.
    loose->m_Handle = cHandlePair<gcString>();
    table->AssignStringHandles();
    EXPECT_EQ(loose->m_Handle.GetIndex(), 2);
    // The array is constructed in memory from the pool's allocator, so it must be destroyed and
    // freed explicitly through that allocator, not with delete.
    cArray<gcStringRef>* refs =
        new (m_pool.GetAllocator()->Alloc(sizeof(cArray<gcStringRef>), 8, cSOURCE_FILE, __LINE__))
            cArray<gcStringRef>();
    // Slot 1 is empty and gets no reference, so entry 1 of the result is the string in slot 2.
    EXPECT_EQ(table->GetStringRefs(*refs), 2);
    EXPECT_EQ((*refs)[1].GetItem(), loose);
    refs->~cArray();
    m_pool.GetAllocator()->Free(refs);

    // False is the telling value, since a record without the flag loads as true.
    table->m_bStoredFlag = false;
    gcStringTable* copy = Make<gcStringTable>();
    ASSERT_TRUE(Load(*copy, Save(*table)));
    ASSERT_EQ(copy->GetNumStrings(), 3);
    EXPECT_EQ(std::u16string(copy->GetString(0)->GetText()), u"One");
    EXPECT_EQ(copy->GetString(1), nullptr);
    EXPECT_EQ(copy->GetString(2)->GetOwner(), copy);
    EXPECT_FALSE(copy->m_bStoredFlag);

    // Version 1 has no stored flag.
    std::string v1 = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 1);
        // The qualified call writes only the base object's part; the zero after it is the string
        // count.
        table->cObject::Write(file);
        block.WriteU32(0);
        block.End();
    });
    gcStringTable* old = Make<gcStringTable>();
    ASSERT_TRUE(Load(*old, v1));
    EXPECT_TRUE(old->m_bStoredFlag);
    EXPECT_EQ(old->GetNumStrings(), 0);
    delete copy;
    delete old;
}

TEST_F(StringTest, VoiceOvers) {
    gcVoiceOver* voice = Make<gcVoiceOver>();
    voice->SetName("Line01");
    EXPECT_TRUE(voice->IsVoiceOver());
    EXPECT_EQ(voice->GetMaxDistance(), 40.0f);
    EXPECT_EQ(voice->GetMinDistance(), 10.0f);
    EXPECT_EQ(voice->GetType()->GetParent(), eSoundData::Type());

    gcStringTable* table = MakeTable(3, "Subtitles");
    table->SetNumStrings(1);
    table->SetString(0, u"Hello");
    voice->m_Text = gcStringRef(table, table->GetString(0)->m_Handle);
    gcVoiceOver* copy = Make<gcVoiceOver>();
    {
        cLogCapture log;
        ASSERT_TRUE(Load(*copy, Save(*voice)));
        EXPECT_FALSE(log.Contains("has no text assigned"));
    }
    EXPECT_EQ(copy->m_Text, voice->m_Text);
    EXPECT_EQ(std::string(copy->GetName()), "Line01");

    voice->m_Text.Clear();
    cLogCapture log;
    // A missing text is only reported: the load still succeeds and leaves the reference without a
    // table.
    ASSERT_TRUE(Load(*copy, Save(*voice)));
    EXPECT_TRUE(log.Contains("VoiceOver [Line01] has no text assigned"));
    EXPECT_EQ(copy->m_Text.GetOwner(), nullptr);
    delete voice;
    delete copy;
}

}  // namespace
