// Event parameter blocks: what a set entry overrides and what stays, the string buffer's bounds,
// the record's versions and bounded counts, and the listing text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/cwriteblock.h"
#include "desiredtestkit.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "mmath/mmatrix4.h"

namespace {

// Covers a block of optional overrides for a script event: participants, enumeration entries, one
// string and four float parameters. The helpers build a value object owned by the block and put it
// in a slot. The tests then apply the block to a gcEventParams and a gcScriptFrame, list it as
// text, copy it, or write and read its record. A slot that was not set must leave its target as it
// was. Where a selection depends on the running script, a tScript is set up before Apply. Older
// and oversized records are written field by field, since the class itself writes only its current
// layout.
class DesiredEventParamsTest : public DesiredTest {
protected:
    // The participant is made with the block as owner, and the tests delete only the block. Just
    // the kind is set here; callers that need more of the helper can use the returned pointer.
    gcDesiredEntity* SetParticipant(gcDesiredEventParams& block, int slot, int8_t kind) {
        auto* participant = Make<gcDesiredEntity>(&block);
        participant->m_Helper.m_nKind = kind;
        block.m_apParticipants[slot].Set(participant);
        return participant;
    }
    // The index counts from zero, while the listing counts from one: SetParam(block, 1, 3.0f) is
    // described as "Param2=3".
    void SetParam(gcDesiredEventParams& block, int param, float value) {
        auto* constant = Make<tValConst>(&block);
        constant->m_fValue = value;
        block.m_apParams[param].Set(constant);
    }
    void SetString(gcDesiredEventParams& block, const char16_t* text) {
        auto* string = Make<tStringConst>(&block);
        string->m_text = text;
        block.m_pString.Set(string);
    }
    // The entry becomes the fixed selection. An empty reference gives a slot that is set but
    // selects nothing, which is a different case from a slot that was never set.
    gcDesiredEnumerationEntry* SetEntry(gcDesiredEventParams& block, int slot,
                                        const gcEnumerationEntryRef& entry) {
        auto* desired = Make<gcDesiredEnumerationEntry>(&block);
        desired->m_Selection.m_Fixed = entry;
        block.m_apEntries[slot].Set(desired);
        return desired;
    }
    // Returns the text and, through any, the result of the block's Describe. The buffer starts
    // zeroed, so a block that writes nothing yields an empty text instead of stray bytes. With
    // leading set, the list opens with a separator for appending to earlier text.
    static std::string Describe(const gcDesiredEventParams& block, bool leading, bool* any = nullptr) {
        char buffer[512] = "";
        cTextWriter text(buffer, sizeof(buffer));
        const bool result = block.Describe(text, leading);
        if (any) *any = result;
        return buffer;
    }
};

TEST_F(DesiredEventParamsTest, AnEmptyBlockChangesNothing) {
    auto* block = Make<gcDesiredEventParams>();
    mMatrix4 where;
    char16_t text[] = u"keep";
    tScript script;
    gcEventParams params(MakeEntity(), MakeEntity(), &where);
    params.pString = text;
    params.bHandled = false;
    gcScriptFrame frame(1.0f, 2.0f, 3.0f, 4.0f);
    // A non-default entry, so that a block clearing the slots it does not set would show up in the
    // comparison.
    frame.EnumEntries[1] = MakeEntry();
    // The snapshots are compared byte by byte, so they must be taken after the last change to
    // params and frame and before Apply.
    unsigned char paramsBefore[sizeof(params)];
    unsigned char frameBefore[sizeof(frame)];
    std::memcpy(paramsBefore, &params, sizeof(params));
    std::memcpy(frameBefore, &frame, sizeof(frame));
    char16_t buffer[8];
    // A usable buffer is passed although no string is set: pString must still point at text and
    // not be turned to the buffer.
    block->Apply(params, frame, buffer, 8);
    EXPECT_EQ(std::memcmp(paramsBefore, &params, sizeof(params)), 0);
    EXPECT_EQ(std::memcmp(frameBefore, &frame, sizeof(frame)), 0);
    // Starts as true so that the false below can only have come from Describe.
    bool any = true;
    EXPECT_EQ(Describe(*block, true, &any), "");
    EXPECT_FALSE(any);
    delete block;
}

TEST_F(DesiredEventParamsTest, SetEntriesOverrideAndTheRestStays) {
    auto* block = Make<gcDesiredEventParams>();
    gcEntity* hero = MakeEntity("Hero");
    gcEntity* other = MakeEntity("Other");
    tScript script;
    // The selections resolve against this running script, not against the params being changed.
    // The initiator is therefore hero, although params itself starts with other in slot 0.
    script.params.pParticipants[0] = hero;
    script.frame.fTemps[0] = 5.0f;
    SetParticipant(*block, 1, gcDesiredEntityHelper::KIND_INITIATOR);
    SetParticipant(*block, 2, gcDesiredEntityHelper::KIND_TEMPOBJECT1);  // empty: overrides with null
    const gcEnumerationEntryRef entry = MakeEntry();
    SetEntry(*block, 1, entry);
    SetParam(*block, 2, 7.0f);

    mMatrix4 where;
    gcEventParams params(other, nullptr, &where);
    // Slots 2 and 3 start with the same entity. Slot 2 has a selection that finds nothing and must
    // become null; slot 3 has no selection and must keep its entity.
    params.pParticipants[2] = other;
    params.pParticipants[3] = other;
    params.bHandled = false;
    gcScriptFrame frame(1.0f, 2.0f, 3.0f, 4.0f);
    cLogCapture log;
    // No buffer is needed here because the block's string slot is empty.
    block->Apply(params, frame, nullptr, 0);
    EXPECT_EQ(params.pParticipants[0], other);
    EXPECT_EQ(params.pParticipants[1], hero);
    EXPECT_EQ(params.pParticipants[2], nullptr);
    EXPECT_EQ(params.pParticipants[3], other);
    EXPECT_EQ(params.pTransform, &where);
    EXPECT_FALSE(params.bHandled);
    EXPECT_EQ(frame.EnumEntries[0], gcEnumerationEntryRef());
    EXPECT_EQ(frame.EnumEntries[1], entry);
    // The frame was built with 1, 2, 3, 4 as its parameters; only index 2 is overridden, so index
    // 1 still holds 2.
    EXPECT_EQ(frame.fParams[1], 2.0f);
    EXPECT_EQ(frame.fParams[2], 7.0f);
    EXPECT_EQ(log.Count("Selects invalid"), 0);  // participants resolve silently
    // Parameters are evaluated at the call.
    static_cast<tValConst*>(block->m_apParams[2].Get())->m_fValue = 9.0f;
    block->Apply(params, frame, nullptr, 0);
    EXPECT_EQ(frame.fParams[2], 9.0f);
    delete block;
}

TEST_F(DesiredEventParamsTest, TheStringGoesIntoTheBufferWithinItsCapacity) {
    auto* block = Make<gcDesiredEventParams>();
    SetString(*block, u"abcdefghijklmnopqrst");
    char16_t kept[] = u"kept";
    // The capacity includes the terminator: 8 keeps seven of the twenty characters, 32 holds them
    // all, and 1 has room for the terminator alone. Without a buffer, or with a capacity of zero
    // or less, pString keeps pointing at the caller's own text.
    const struct {
        int capacity;
        bool buffer;
        std::u16string expected;
    } cases[] = {{8, true, u"abcdefg"}, {32, true, u"abcdefghijklmnopqrst"},
                 {1, true, u""},        {8, false, u"kept"},
                 {0, true, u"kept"},    {-3, true, u"kept"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        // The usable part starts at index 4, which leaves marks on both sides. The largest
        // capacity, 32, ends at index 35, inside the 40 units.
        char16_t buffer[40];
        for (char16_t& ch : buffer) ch = u'#';
        gcEventParams params;
        params.pString = kept;
        gcScriptFrame frame;
        block->Apply(params, frame, c.buffer ? buffer + 4 : nullptr, c.capacity);
        EXPECT_EQ(std::u16string(params.pString), c.expected);
        EXPECT_EQ(buffer[3], u'#');  // nothing before the buffer
        // The first unit past the end is index 12 for capacity 8 and index 5 for capacity 1. A
        // mark overwritten there means the terminator was not counted in the capacity.
        if (c.capacity > 0 && c.capacity < 32) {
            EXPECT_EQ(buffer[4 + c.capacity], u'#');
        }
    }
    delete block;
}

TEST_F(DesiredEventParamsTest, DescribeListsTheSetEntries) {
    auto* block = Make<gcDesiredEventParams>();
    SetParam(*block, 1, 3.0f);
    bool any = false;
    EXPECT_EQ(Describe(*block, false, &any), "Param2=3");
    EXPECT_TRUE(any);
    EXPECT_EQ(Describe(*block, true), ", Param2=3");
    SetParticipant(*block, 0, gcDesiredEntityHelper::KIND_INITIATOR);
    SetString(*block, u"Hello");
    SetEntry(*block, 0, MakeEntry("Moods"));
    SetEntry(*block, 1, gcEnumerationEntryRef());  // selects nothing: not listed
    SetParam(*block, 3, 1.0f);
    EXPECT_EQ(Describe(*block, false),
              "??"
              "?=<Initiator>, Enum=Moods.E1, String=Hello, Param2=3, Param4=1");
    // 17 characters cover the two of the separator, the four up to the equals sign and the eleven
    // of "<Initiator>".
    EXPECT_EQ(Describe(*block, true).substr(0, 17),
              ", ??"
              "?=<Initiator>");
    delete block;
}

TEST_F(DesiredEventParamsTest, CopiesAreDeep) {
    auto* block = Make<gcDesiredEventParams>();
    SetParticipant(*block, 3, gcDesiredEntityHelper::KIND_PLAYER1);
    SetEntry(*block, 0, MakeEntry());
    SetString(*block, u"Hi");
    SetParam(*block, 0, 2.0f);
    auto* copy = Make<gcDesiredEventParams>();
    copy->CopyFrom(block);
    ASSERT_NE(copy->m_apParticipants[3].Get(), nullptr);
    // Both blocks are deleted separately at the end, so the copy needs objects of its own.
    EXPECT_NE(copy->m_apParticipants[3].Get(), block->m_apParticipants[3].Get());
    EXPECT_EQ(copy->m_apParticipants[3].Get()->m_Helper.m_nKind, gcDesiredEntityHelper::KIND_PLAYER1);
    ASSERT_NE(copy->m_apEntries[0].Get(), nullptr);
    EXPECT_EQ(copy->m_apEntries[0].Get()->m_Selection.m_Fixed,
              block->m_apEntries[0].Get()->m_Selection.m_Fixed);
    ASSERT_NE(copy->m_pString.Get(), nullptr);
    EXPECT_NE(copy->m_pString.Get(), block->m_pString.Get());
    EXPECT_EQ(copy->m_apParams[0].GetFloat(), 2.0f);
    EXPECT_EQ(copy->m_apParams[1].Get(), nullptr);
    delete copy;
    delete block;
}

// Each version holds what it held when it was written; later fields stay empty.
TEST_F(DesiredEventParamsTest, OlderVersionsReadWhatTheyHold) {
    const gcEnumerationEntryRef entry = MakeEntry("Old");
    auto* sample = Make<gcDesiredEventParams>();
    SetParticipant(*sample, 0, gcDesiredEntityHelper::KIND_PLAYER1);
    gcDesiredEnumerationEntry* single = SetEntry(*sample, 0, entry);
    SetEntry(*sample, 1, entry);
    SetString(*sample, u"Hi");
    for (int i = 0; i < 4; ++i) SetParam(*sample, i, static_cast<float>(i + 1));
    for (uint32_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        // Version 1 holds the counted participants and one bare entry; 2 adds the string; 3 turns
        // the entry into a counted list; 4 adds three parameters and 5 the fourth.
        const std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, version);
            block << uint32_t(4);
            for (const auto& participant : sample->m_apParticipants) block << participant;
            if (version >= 3) {
                block << uint32_t(2);
                for (const auto& slot : sample->m_apEntries) block << slot;
            } else {
                // Versions 1 and 2 store the entry object directly, with neither a count nor the
                // slot's own form around it.
                single->Write(file);
            }
            if (version >= 2) block << sample->m_pString;
            for (int i = 0; i < (version >= 5 ? 4 : version >= 4 ? 3 : 0); ++i) {
                // Each parameter sits in a nested block with its own version, so End must be
                // called before the next one starts.
                cWriteBlock param(file, 1);
                param << sample->m_apParams[i];
                param.End();
            }
            block.End();
        });
        auto* read = Make<gcDesiredEventParams>();
        SetParam(*read, 3, 99.0f);  // an older block empties nothing it does not hold
        ASSERT_TRUE(Load(*read, path));
        ASSERT_NE(read->m_apParticipants[0].Get(), nullptr);
        EXPECT_EQ(read->m_apParticipants[0].Get()->m_Helper.m_nKind, gcDesiredEntityHelper::KIND_PLAYER1);
        EXPECT_EQ(read->m_apParticipants[1].Get(), nullptr);
        ASSERT_NE(read->m_apEntries[0].Get(), nullptr);
        EXPECT_EQ(read->m_apEntries[0].Get()->m_Selection.m_Fixed, entry);
        // Only one entry exists in versions 1 and 2, and it lands in slot 0.
        EXPECT_EQ(read->m_apEntries[1].Get() != nullptr, version >= 3);
        EXPECT_EQ(read->m_pString.Get() != nullptr, version >= 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read->m_apParams[i].GetFloat(), version >= 4 ? i + 1.0f : 0.0f) << i;
        // Version 4 stops after three parameters, so the 99 set before the load survives; version
        // 5 replaces it with 4.
        EXPECT_EQ(read->m_apParams[3].GetFloat(), version >= 5 ? 4.0f : 99.0f);
        delete read;
    }
    // The class's own record reads back whole.
    auto* read = Make<gcDesiredEventParams>();
    ASSERT_TRUE(Load(*read, Save(*sample)));
    EXPECT_EQ(read->m_apParams[3].GetFloat(), 4.0f);
    EXPECT_NE(read->m_apEntries[1].Get(), nullptr);
    delete read;
    delete sample;
}

// More participants or entries than the block has slots would be made only to be dropped.
TEST_F(DesiredEventParamsTest, CountsBeyondTheSlotsFailTheRead) {
    // The block has four participant slots and two entry slots. The cases exceed the first, then
    // the second, and then give a huge count with almost no data behind it.
    for (const auto& [participants, entries] :
         {std::pair{5u, 2u}, std::pair{4u, 3u}, std::pair{0x7FFFFFFFu, 0u}}) {
        SCOPED_TRACE(participants);
        const std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, 5);
            block << participants;
            // At most five empty slots are written, so a reader that believed the huge count would
            // run past the end of the block.
            for (uint32_t i = 0; i < std::min(participants, 5u); ++i) block << int32_t(-1);
            block << entries;
            for (uint32_t i = 0; i < entries; ++i) block << int32_t(-1);
            block.End();
            cWriteBlock next(file, 1);
            next << uint32_t(42);
            next.End();
        });
        auto* read = Make<gcDesiredEventParams>();
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        cLogCapture log;
        EXPECT_FALSE(read->Read(file, &m_pool));
        // The report gives the file's version and then 1, the oldest readable version, because it
        // is the count that fails here and not the version.
        EXPECT_TRUE(
            log.Contains("Read failed for object of type: [gcDesiredEventParams]. FileVersion: [5/1]"));
        // Reading goes on from the same file: 42 comes out only if the failed read moved past the
        // rest of its block.
        cReadBlock next(file, 1, true);
        EXPECT_EQ(next.ReadU32(), 42u);
        next.End();
        delete read;
    }
    // A smaller count leaves the rest empty.
    const std::string path = SaveRaw([](cFile& file) {
        cWriteBlock block(file, 5);
        block << uint32_t(0) << uint32_t(0) << int32_t(-1);
        for (int i = 0; i < 4; ++i) {
            cWriteBlock param(file, 1);
            param << int32_t(-1);
            param.End();
        }
        block.End();
    });
    auto* read = Make<gcDesiredEventParams>();
    // Slot 0 is filled before the load. A count of zero in the record must empty it, unlike a
    // field that the record's version does not have.
    SetParticipant(*read, 0, 1);
    ASSERT_TRUE(Load(*read, path));
    EXPECT_EQ(read->m_apParticipants[0].Get(), nullptr);
    delete read;
}

}  // namespace
