/*
 * Checks how script nodes are stored, described, copied and given operands, using five small node
 * classes. Each class lists its stored fields in Record and, where it has operands, its slots in
 * Params; gcExpressionT builds reading, writing, copying and slot access from these lists, so
 * their order is the file format. The record tests set hand-written cWriteBlock files against what
 * the classes write or read. Others follow an operand through SetParam, CopyFrom and deletion to
 * fix who owns it. The fixture asks for each class's Type() first, since an operand is found in a
 * file by its type ID.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"

namespace {

// A leaf value that describes itself by its letter.
class tValLeaf : public gcExpressionT<tValLeaf, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "tValLeaf";
    static constexpr const char* DISPLAY_NAME = "Leaf";
    // The ID is written before an operand's block in a file and selects the class to create on
    // reading, so the five classes take separate offsets, 0 to 4, from the shared first value.
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTNODES_FIRST;

    // The default letter lets cNewObject create a leaf from an owner alone; such a leaf is an 'A'.
    explicit tValLeaf(cBase* owner = nullptr, int32_t letter = 'A')
        : gcExpressionT(owner), m_nLetter(letter) {}
    // The letter's code doubles as the value, so a test can tell which leaf it holds: 'A' executes
    // to 65.
    float Execute() override { return static_cast<float>(m_nLetter); }
    void Describe(cTextWriter& text) const override { text.Append(static_cast<char>(m_nLetter)); }

    // Stored as a 32-bit integer although it holds a character, so the expected file has
    // WriteInt('Q').
    int32_t m_nLetter;
    struct Record;
};
struct tValLeaf::Record : cRecord<tValLeaf, gcValue, 1, 1, cField<&tValLeaf::m_nLetter>> {};

// An action of version 2 with one 32-bit field and no operands.
class tDoTally : public gcExpressionT<tDoTally, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoTally";
    static constexpr const char* DISPLAY_NAME = "Tally";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTNODES_FIRST + 1;

    explicit tDoTally(cBase* owner = nullptr) : gcExpressionT(owner) {}

    int32_t m_nCount = 0;
    struct Record;
};
// The first number is the version written for the class's own block. It is 2 here and 1 in the
// other records, so the hand-written tally blocks open with cWriteBlock own(file, 2).
struct tDoTally::Record : cRecord<tDoTally, gcAction, 2, 1, cField<&tDoTally::m_nCount>> {};

// An action with a fixed array of two operand slots.
class tDoProbe : public gcExpressionT<tDoProbe, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoProbe";
    static constexpr const char* DISPLAY_NAME = "Probe";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTNODES_FIRST + 2;
    static constexpr int MAX_PARAMS = 2;

    // Both slots exist from construction and are empty, so SetParam can fill slot 1 while slot 0
    // is still null.
    explicit tDoProbe(cBase* owner = nullptr) : gcExpressionT(owner) { m_params.SetSize(MAX_PARAMS); }
    // Runs on reading, straight after the array. Whatever operand count the file held, the node
    // has its two slots again before anything uses them.
    void FixSlots() { m_params.SetSize(MAX_PARAMS); }

    cBaseArray<gcValue> m_params{this};
    // Stored behind the operands, so its value shows whether the reader stood at the right place
    // after them.
    int32_t m_nAfter = 0;
    struct Record;
    using Params = gcParams<&tDoProbe::m_params>;
};
// The order matters: the operands, then the slot repair, then m_nAfter. Moving a field changes the
// bytes in the file.
struct tDoProbe::Record : cRecord<tDoProbe, gcAction, 1, 1, cField<&tDoProbe::m_params>,
                                  cOnRead<&tDoProbe::FixSlots>, cField<&tDoProbe::m_nAfter>> {};

// An infix value with two single operands.
class tValPlus : public gcExpressionT<tValPlus, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "tValPlus";
    static constexpr const char* DISPLAY_NAME = "Plus";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTNODES_FIRST + 3;

    explicit tValPlus(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override { return 0.0f; }
    // With these flags the node describes itself around its name, as "( A Plus B )", and not as a
    // call like "Probe( A, B )".
    int GetFlags() const override { return DF_OPEN | DF_CLOSE; }

    cBasePtr<gcValue> m_pA{this};
    // A plain pointer beside the cBasePtr, so Params and Record are tried with both kinds. It does
    // not delete its node; a test that fills it must do so.
    gcValue* m_pB = nullptr;
    struct Record;
    using Params = gcParams<&tValPlus::m_pA, &tValPlus::m_pB>;
};
struct tValPlus::Record : cRecord<tValPlus, gcValue, 1, 1, cField<&tValPlus::m_pA>, cField<&tValPlus::m_pB>> {
};

// An l-value with one operand and one field.
class tLValSlot : public gcExpressionT<tLValSlot, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "tLValSlot";
    static constexpr const char* DISPLAY_NAME = "Slot";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTNODES_FIRST + 4;

    explicit tLValSlot(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override { return m_fValue; }
    void SetValue(float value) override { m_fValue = value; }

    cBasePtr<gcValue> m_pIndex{this};
    float m_fValue = 0.0f;
    struct Record;
    using Params = gcParams<&tLValSlot::m_pIndex>;
};
// The operand comes before the value; an empty operand is written as -1 and takes no block.
struct tLValSlot::Record
    : cRecord<tLValSlot, gcLValue, 1, 1, cField<&tLValSlot::m_pIndex>, cField<&tLValSlot::m_fValue>> {};

// Binary mode keeps line-end translation from changing the bytes. A file that cannot be opened
// gives an empty string, so two missing files would compare equal; the tests assert each Create
// first.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScriptNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (cType* type :
             {tValLeaf::Type(), tDoTally::Type(), tDoProbe::Type(), tValPlus::Type(), tLValSlot::Type()})
            ASSERT_NE(type, nullptr);
    }
    std::string Path(const char* name) const { return m_dir / name; }
    template <class T>
    T* Make(cMemPool* pool, cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(pool, owner));
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"ScriptNodes", 0x10000, 0};
    // A second pool, so the copy test can see whether a cloned operand was allocated with the copy
    // or with its source.
    cStaticMemPool m_copyPool{"ScriptNodeCopies", 0x10000, 0};
};

// The bases' records nest: an action of version 2 holds the gcAction block (version 3) with the
// empty gcExpression block and a 0 byte, then its field; an l-value holds three version-1 blocks
// before its fields and a value two.
TEST_F(ScriptNodeTest, RecordsNestTheBaseBlocks) {
    tDoTally tally;
    tally.m_nCount = 0x12345678;
    tLValSlot slot;
    slot.m_fValue = 2.5f;
    tValLeaf leaf(nullptr, 'Q');
    {
        // The inner scope ends the cFile before Slurp opens the same path.
        cFile file;
        ASSERT_TRUE(file.Create(Path("ours").c_str()));
        tally.Write(file);
        slot.Write(file);
        leaf.Write(file);
    }
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("wanted").c_str()));
        {
            // Blocks nest in the order they are opened and write to one file, so an inner block
            // must End before the outer one writes its next field. The base block comes first,
            // then the class's own fields.
            cWriteBlock own(file, 2);
            {
                cWriteBlock action(file, 3);
                cWriteBlock(file, 1).End();
                action.WriteBool(false);
                action.End();
            }
            own.WriteInt(0x12345678);
            own.End();
        }
        {
            cWriteBlock own(file, 1);
            {
                // From the outside in, these are the gcLValue, gcValue and gcExpression blocks;
                // the last has no content of its own.
                cWriteBlock lvalue(file, 1);
                {
                    cWriteBlock value(file, 1);
                    cWriteBlock(file, 1).End();
                    value.End();
                }
                lvalue.End();
            }
            own.WriteInt(-1);  // the empty operand
            own.WriteFloat(2.5f);
            own.End();
        }
        {
            cWriteBlock own(file, 1);
            {
                cWriteBlock value(file, 1);
                cWriteBlock(file, 1).End();
                value.End();
            }
            own.WriteInt('Q');
            own.End();
        }
    }
    // Comparing with hand-written bytes catches a change made to reading and writing alike, which
    // a round trip would pass.
    EXPECT_EQ(Slurp(Path("ours")), Slurp(Path("wanted")));
}

// A stored disabled byte of 1 reads like any other and is written back as 0.
TEST_F(ScriptNodeTest, TheDisabledByteIsDropped) {
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("disabled").c_str()));
        cWriteBlock own(file, 2);
        {
            cWriteBlock action(file, 3);
            cWriteBlock(file, 1).End();
            // The one byte in which this file differs from what a tally with count 7 writes.
            action.WriteBool(true);
            action.End();
        }
        own.WriteInt(7);
        own.End();
    }
    tDoTally tally;
    {
        cFile file;
        ASSERT_TRUE(file.Open(Path("disabled").c_str()));
        ASSERT_TRUE(tally.Read(file, &m_pool));
    }
    EXPECT_EQ(tally.m_nCount, 7);
    EXPECT_FALSE(tally.IsDisabled());
    EXPECT_EQ(tally.Execute(), 1.0f);
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("back").c_str()));
        tally.Write(file);
    }
    std::string disabled = Slurp(Path("disabled")), back = Slurp(Path("back"));
    // The sizes must match before the loop below indexes both strings with one counter.
    ASSERT_EQ(disabled.size(), back.size());
    EXPECT_NE(disabled, back);
    tDoTally again;
    cFile file;
    ASSERT_TRUE(file.Open(Path("back").c_str()));
    ASSERT_TRUE(again.Read(file, &m_pool));
    EXPECT_EQ(again.m_nCount, 7);
    // Exactly one byte differs: the disabled flag.
    int differing = 0;
    // Each comparison adds 0 or 1, so the sum is the number of positions that differ.
    for (size_t i = 0; i < back.size(); ++i) differing += disabled[i] != back[i];
    EXPECT_EQ(differing, 1);
}

// A gcAction block of another version is refused with its own line and the class's line for the
// same block; the next record of the file reads.
TEST_F(ScriptNodeTest, ARefusedActionBlockSkipsToTheNextRecord) {
    // One version below and one above the current 3: an older block is refused just as a newer one
    // is.
    for (uint32_t version : {2u, 4u}) {
        SCOPED_TRACE(version);
        {
            cFile file;
            ASSERT_TRUE(file.Create(Path("refused").c_str()));
            {
                cWriteBlock own(file, 2);
                {
                    cWriteBlock action(file, version);
                    cWriteBlock(file, 1).End();
                    action.WriteBool(false);
                    action.End();
                }
                own.WriteInt(5);
                own.End();
            }
            tDoTally next;
            next.m_nCount = 9;
            // A valid record right behind the refused one. It can be read only if the failed Read
            // moves past the whole outer block, including the 5 that was never taken.
            next.Write(file);
        }
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(Path("refused").c_str()));
        tDoTally first, second;
        EXPECT_FALSE(first.Read(file, &m_pool));
        // The field after the refused block is not read, so the count keeps its initial 0 and does
        // not become 5.
        EXPECT_EQ(first.m_nCount, 0);
        ASSERT_TRUE(second.Read(file, &m_pool));
        EXPECT_EQ(second.m_nCount, 9);
        const std::string base =
            "Read failed for object of type: [gcAction]. FileVersion: [" + std::to_string(version) + "/3]";
        // The class's own block has the accepted version 2. This line appears because the base
        // block inside it failed.
        const std::string own = "Read failed for object of type: [tDoTally]. FileVersion: [2/1]";
        // -1 stands for a line not found. The base's line must come first, as the inner block
        // fails before the outer one can report; the count of 2 below rules out repeats.
        int baseAt = -1, ownAt = -1;
        for (int i = 0; i < static_cast<int>(log.Lines().size()); ++i) {
            if (log.Lines()[i].text.find(base) != std::string::npos) baseAt = i;
            if (log.Lines()[i].text.find(own) != std::string::npos) ownAt = i;
        }
        EXPECT_GE(baseAt, 0);
        EXPECT_GT(ownAt, baseAt);
        EXPECT_EQ(log.Count("Read failed"), 2);
    }
}

// What the bases answer before a class says otherwise.
TEST_F(ScriptNodeTest, BaseDefaults) {
    tDoTally action;
    tValLeaf value;
    char buffer[64];
    struct Case {
        const gcExpression* node;
        int flags;
        const char* separator1;
    } cases[] = {{&action, 11, ", "}, {&value, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(c.node->GetFlags(), c.flags);
        // The index is that of the operand the separator stands before, so nothing precedes
        // operand 0 and ", " precedes operand 1 of an action.
        EXPECT_STREQ(c.node->GetParamSeparator(0), "");
        EXPECT_STREQ(c.node->GetParamSeparator(1), c.separator1);
        EXPECT_EQ(c.node->GetColor(), 0xff000000u);
        EXPECT_EQ(c.node->GetNumParams(), 0);
        EXPECT_EQ(c.node->GetParam(0), nullptr);
        EXPECT_EQ(c.node->GetNumActionLists(), 0);
        EXPECT_EQ(c.node->GetActionList(0), nullptr);
    }
    EXPECT_EQ(action.Execute(), 1.0f);
    EXPECT_EQ(value.GetNext(), nullptr);
    value.SetNext(&action);
    // A value has no next link: SetNext on it is accepted and has no effect. Actions are the nodes
    // that form a chain.
    EXPECT_EQ(value.GetNext(), nullptr);
    action.SetNext(&value);
    EXPECT_EQ(action.GetNext(), &value);
    cTextWriter text(buffer, sizeof(buffer));
    gcExpression& node = action;
    node.Describe(text);
    // The default Describe writes DISPLAY_NAME, not the type name "tDoTally".
    EXPECT_STREQ(buffer, "Tally");
    // Being a child type of gcValue, an l-value can also stand where a value operand is wanted.
    EXPECT_EQ(gcLValue::Type()->GetParent(), gcValue::Type());
    EXPECT_FALSE(gcAction::Type()->CanCreate());
}

// Copies the text into a std::string before the local buffer goes out of scope, so callers can
// compare the result directly.
std::string Line(const gcExpression& node) {
    char buffer[128];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

// Function style, infix style, empty slots and no slots.
TEST_F(ScriptNodeTest, DescribeLine) {
    tDoProbe* probe = Make<tDoProbe>(&m_pool);
    // Empty slots leave out their separator as well, so there is no stray comma between the
    // brackets.
    EXPECT_EQ(Line(*probe), "Probe( )");
    probe->SetParam(0, Make<tValLeaf>(&m_pool, probe));
    tValLeaf* b = Make<tValLeaf>(&m_pool, probe);
    b->m_nLetter = 'B';
    probe->SetParam(1, b);
    EXPECT_EQ(Line(*probe), "Probe( A, B )");
    // A node without slots gets no brackets, although it has the same action flags as the probe.
    EXPECT_EQ(Line(tDoTally()), "Tally");

    delete probe;

    tValPlus plus;
    tValLeaf* right = new tValLeaf(&plus, 'B');
    plus.SetParam(1, right);
    // The spaces around a missing left operand stay, hence two of them before the name.
    EXPECT_EQ(Line(plus), "(  Plus B )");
    plus.SetParam(0, new tValLeaf(&plus, 'A'));
    EXPECT_EQ(Line(plus), "( A Plus B )");
    // m_pB does not own its node, so it is cleared before the delete and plus never holds a
    // dangling pointer. The left leaf needs no delete, as m_pA owns it.
    plus.m_pB = nullptr;
    delete right;
}

// SetParam keeps the node it replaces; bad indices assert, a single operand is addressed anyway.
TEST_F(ScriptNodeTest, SetParamReleasesAndChecksTheIndex) {
    tLValSlot slot;
    tValLeaf* first = new tValLeaf(&slot, 'X');
    // Lives on the stack, so the slot must give it up before the test ends.
    tValLeaf second(&slot, 'Y');
    slot.SetParam(0, first);
    slot.SetParam(0, &second);
    EXPECT_EQ(slot.GetParam(0), &second);
    delete first;  // released, not deleted, by the second SetParam
    {
        cLogCapture log;
        EXPECT_EQ(slot.GetParam(3), &second);
        EXPECT_TRUE(log.Asserted("nIndex == 0"));
    }
    // Without this the slot's cBasePtr would still point at the stack leaf when slot is destroyed.
    slot.SetParam(0, nullptr);
    EXPECT_EQ(slot.GetParam(0), nullptr);

    tDoProbe* probe = Make<tDoProbe>(&m_pool);
    tValLeaf* leaf = Make<tValLeaf>(&m_pool, probe);
    {
        cLogCapture log;
        // Index 2 is the first past the end. For an array the call asserts and changes nothing, so
        // the leaf stays with the test and can be set again below, unlike the single operand,
        // where a wrong index still reaches the node.
        probe->SetParam(2, leaf);
        EXPECT_EQ(probe->GetParam(-1), nullptr);
        EXPECT_TRUE(log.Asserted("( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )"));
    }
    EXPECT_EQ(probe->GetNumParams(), 2);
    EXPECT_EQ(probe->GetParam(0), nullptr);
    EXPECT_EQ(probe->GetParam(1), nullptr);
    probe->SetParam(1, leaf);
    EXPECT_EQ(probe->GetParam(1), leaf);
    // Setting null releases the leaf without deleting it, so the test deletes it itself.
    probe->SetParam(1, nullptr);
    EXPECT_EQ(probe->GetParam(1), nullptr);
    delete leaf;
    delete probe;
}

// A copy clones the operands into the copy's pool, keeps its own next link, and outlives the source.
TEST_F(ScriptNodeTest, CopyIsDeepAndKeepsTheNextLink) {
    tDoProbe* source = Make<tDoProbe>(&m_pool);
    source->SetParam(0, Make<tValLeaf>(&m_pool, source));
    source->m_nAfter = 4;
    // The next link does not own its target: these nodes are on the stack and must survive the
    // delete of source.
    tDoTally sourceNext, copyNext;
    source->SetNext(&sourceNext);
    tDoProbe* copy = Make<tDoProbe>(&m_copyPool);
    // Set before CopyFrom, so a copied link would show up as &sourceNext.
    copy->SetNext(&copyNext);
    copy->CopyFrom(source);
    // The source goes before the checks, so an operand shared with it instead of cloned could not
    // pass them.
    delete source;
    EXPECT_EQ(copy->GetNext(), &copyNext);
    EXPECT_EQ(copy->m_nAfter, 4);
    gcExpression* operand = copy->GetParam(0);
    ASSERT_NE(operand, nullptr);
    EXPECT_EQ(cMemPool::GetPool(operand), &m_copyPool);
    // The clone belongs to the copy, not to the deleted source, which is why deleting the copy is
    // enough at the end.
    EXPECT_EQ(operand->GetOwner(), copy);
    EXPECT_EQ(operand->Execute(), static_cast<float>('A'));
    EXPECT_EQ(copy->GetParam(1), nullptr);
    delete copy;
}

// An operand of a type the program does not know leaves its slot empty; the rest of the record reads.
TEST_F(ScriptNodeTest, AnUnknownOperandTypeLeavesTheSlotEmpty) {
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("unknown").c_str()));
        cWriteBlock own(file, 1);
        {
            cWriteBlock action(file, 3);
            cWriteBlock(file, 1).End();
            action.WriteBool(false);
            action.End();
        }
        // The operand count. Each operand that follows is a type ID and then the object's own
        // block.
        own.WriteInt(2);
        // No class is registered under this ID, so the reader cannot interpret the block behind it
        // and has to step over it as a whole, including the 99.
        own.WriteInt(TESTTYPE_UNREGISTERED);
        {
            cWriteBlock stranger(file, 1);
            stranger.WriteInt(99);
            stranger.End();
        }
        tValLeaf leaf(nullptr, 'Z');
        own.WriteInt(tValLeaf::TYPE_ID);
        leaf.Write(file);
        // Comes out as 31 only if the reader ended exactly behind the second operand.
        own.WriteInt(31);
        own.End();
    }
    tDoProbe* probe = Make<tDoProbe>(&m_pool);
    {
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(Path("unknown").c_str()));
        probe->Read(file, &m_pool);
    }
    EXPECT_EQ(probe->GetParam(0), nullptr);
    // The known operand stays in slot 1; it does not move up into the empty slot 0.
    ASSERT_NE(probe->GetParam(1), nullptr);
    EXPECT_EQ(probe->GetParam(1)->Execute(), static_cast<float>('Z'));
    EXPECT_EQ(probe->m_nAfter, 31);
    delete probe;
}

}  // namespace
