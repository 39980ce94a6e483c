// Desired objects: the selection kinds inside and outside a running script, the type test, the
// relationship that overrides the helper, texts, records and copies.
#include <gtest/gtest.h>

#include <string>

#include "ccore/cwriteblock.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/gcdesiredcustomanimation.h"
#include "gcgamecore/gcentity/gcdesiredcustomattack.h"
#include "gcgamecore/gcgame/gcdesiredpath.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcgame/gcdesiredskin.h"
#include "gcgamecore/gcgame/gcdesiredsounddata.h"
#include "gcgamecore/gcgame/gcdesiredsprite.h"
#include "gcgamecore/gcgame/gcdesiredtimer.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/gcdesiredenumeration.h"
#include "gcgamecore/gcscript/gcdesiredstringtable.h"
#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "gcgamecore/gcui/gcdesireduidialog.h"
#include "support/typetablecheck.h"

namespace {

// A string value with a fixed text and the assignable one that keeps what it is given.
class tText : public gcStringLValue {
public:
    // Does nothing, since these tests move text between values through Assign and not by copying
    // the object.
    void CopyFrom(const cBase*) override {}
    // Writes at most size - 1 characters and then the terminator: "Lantern" with size 4 gives
    // "Lan". A size of zero or less writes nothing. Reading m_text at its own length is allowed
    // and yields zero, which ends the loop for a shorter text.
    void GetText(char16_t* out, int size) const override {
        int i = 0;
        for (; i + 1 < size && m_text[i]; ++i) out[i] = m_text[i];
        if (size > 0) out[i] = 0;
    }
    // The string takes its own copy, so the caller's buffer may go away afterwards. The pointer
    // must not be null.
    void SetText(const char16_t* text) override { m_text = text; }
    std::u16string m_text;
};

using DesiredObjectTest = GameDataTest;

// With withType the text is wrapped in the class's short name, as in "StringTable( Lines )";
// without it only the selection is given. The result is copied into a std::string before the local
// buffer ends.
std::string Text(const gcDesiredObject& desired, bool withType) {
    char buffer[128];
    cTextWriter text(buffer, sizeof(buffer));
    desired.DescribeAs(text, withType);
    return buffer;
}

TEST(DesiredObjectTypes, StartupRegistersTheRows) {
    for (int id : {235, 300, 303, 305, 319, 333, 365, 366, 368, 369, 463, 464, 508, 511, 530, 705}) {
        SCOPED_TRACE(id);
        // The assertion ends the test at an id that has no type, before the comparison is reached.
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

TEST_F(DesiredObjectTest, ANewSelectionIsAnEmptyFixedObject) {
    auto* desired = Make<gcDesiredPoint>();
    EXPECT_EQ(desired->Resolve(false), nullptr);
    // Resolve would give null here for lack of a running script too, so it is this text that shows
    // the handle is empty.
    EXPECT_EQ(Text(*desired, false), "<none>");
    char name[64];
    desired->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "Point( <none> )");
    // Kind 3 does select a slot, the third participant, when resolved in a script; the description
    // has no name for it and falls back to question marks.
    desired->m_Helper.m_nKind = 3;
    EXPECT_EQ(Text(*desired, false), "???");
    delete desired;
}

// Every kind inside a running script, and that kind 7 never reads the frame.
TEST_F(DesiredObjectTest, KindsSelectTheirSlots) {
    // Each slot gets an object of its own, so reading a neighbouring slot gives a wrong pointer
    // and not a lucky match.
    ePoint* points[12];
    for (ePoint*& point : points) point = Make<ePoint>();
    gcEventParams params(points[0], points[1]);
    params.pParticipants[2] = points[2];
    params.pParticipants[3] = points[3];
    gcScriptFrame frame;
    frame.pIterator = points[4];
    // The twelve points leave seven for this loop, from index 5 on. If MAX_TEMP_OBJECTS grows past
    // seven, the array must grow with it.
    for (int i = 0; i < gcScriptFrame::MAX_TEMP_OBJECTS; ++i) frame.pTempObjects[i] = points[5 + i];
    // Resolve takes no script argument and finds params and frame through this context. Both are
    // declared before it, so they outlive it.
    const gcScriptContext context(&params, &frame, nullptr);
    auto* desired = Make<gcDesiredPoint>();
    // The index is the kind: 1 to 4 are the participants, 5 the iterator, 6 the first temp object
    // and 8 to 12 the next five. Kind 7 is the fixed object, whose handle is empty here.
    const cBase* expected[] = {nullptr,    points[0], points[1], points[2],
                               points[3],  points[4], points[5], nullptr /* the empty handle */,
                               points[6],  points[7], points[8], points[9],
                               points[10], nullptr,   nullptr};
    for (int kind = 0; kind <= 14; ++kind) {
        // The last round tries -1 in place of 14. Like 13, it lies outside the known kinds and
        // selects nothing.
        desired->m_Helper.m_nKind = kind == 14 ? -1 : kind;
        EXPECT_EQ(desired->Resolve(false), expected[kind]) << kind;
    }
    delete desired;
    for (ePoint* point : points) delete point;
}

TEST_F(DesiredObjectTest, OnlyARunningScriptAndTheRightClassSelect) {
    gcStringTable* table = MakeTable(7, "Lines");
    auto* desired = Make<gcDesiredStringTable>();
    desired->m_Helper.m_hObject = table;
    EXPECT_EQ(Text(*desired, true), "StringTable( Lines )");
    {
        cLogCapture log;
        // The handle holds a valid table, yet even a fixed object resolves to nothing until a
        // context exists. The same call gives the table further down.
        EXPECT_EQ(desired->Resolve(true), nullptr);  // no script runs
        EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid [StringTable]."));
    }
    gcEventParams params;
    gcScriptFrame frame;
    const gcScriptContext context(&params, &frame, nullptr);
    EXPECT_EQ(desired->Resolve(false), table);
    // An object of another class in a slot is no object.
    ePoint* point = Make<ePoint>();
    // The slot is filled, but with an ePoint, so a null result can come only from the class test
    // and not from an empty slot.
    frame.pTempObjects[0] = point;
    desired->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_TEMPOBJECT1;
    cLogCapture log;
    EXPECT_EQ(desired->Resolve(true), nullptr);
    EXPECT_TRUE(log.Contains("Selects invalid [StringTable]"));
    EXPECT_EQ(desired->Resolve(false), nullptr);
    // The count stays at one after two failed calls: Resolve(false) fails without a report.
    EXPECT_EQ(log.Count("Selects invalid"), 1);
    delete point;
    delete desired;
}

// A relationship overrides the helper for resolving and describing; both are still stored.
TEST_F(DesiredObjectTest, ARelationshipOverridesTheHelperAndBothAreStored) {
    tRelationship::Type();
    gcStringTable* table = MakeTable(8, "Held");
    gcStringTable* fixed = MakeTable(9, "Fixed");
    auto* desired = Make<gcDesiredStringTable>();
    desired->m_Helper.m_hObject = fixed;
    auto* relationship = Make<tRelationship>(desired);
    // The relationship yields table while the helper holds fixed, so each result shows which of
    // the two was used.
    relationship->SetObject(table);
    desired->m_pRelationship.Set(relationship);
    gcEventParams params;
    gcScriptFrame frame;
    const gcScriptContext context(&params, &frame, nullptr);
    EXPECT_EQ(desired->Resolve(false), table);
    EXPECT_EQ(Text(*desired, false), "Rel");

    auto* read = Make<gcDesiredStringTable>();
    ASSERT_TRUE(Load(*read, Save(*desired)));
    ASSERT_NE(read->m_pRelationship.Get(), nullptr);
    EXPECT_EQ(read->m_pRelationship.Get()->GetType(), tRelationship::Type());
    // The helper has no effect while the relationship is there, but it must survive the save, or
    // removing the relationship later would leave nothing selected.
    EXPECT_EQ(read->m_Helper.m_hObject.Get(), fixed);
    EXPECT_EQ(read->m_Helper.m_nKind, gcDesiredObjectHelper::KIND_FIXED);

    auto* copy = Make<gcDesiredStringTable>();
    copy->CopyFrom(desired);
    ASSERT_NE(copy->m_pRelationship.Get(), nullptr);
    EXPECT_NE(copy->m_pRelationship.Get(), desired->m_pRelationship.Get());  // deep
    EXPECT_EQ(copy->Resolve(false), table);
    // Without its relationship the copy falls back to the helper, which shows that CopyFrom took
    // both.
    copy->m_pRelationship.Clear();
    EXPECT_EQ(copy->Resolve(false), fixed);
    for (cBase* object : {static_cast<cBase*>(desired), static_cast<cBase*>(read), static_cast<cBase*>(copy)})
        delete object;
}

// Each class writes its own version and refuses any other; the file goes on after a refused block.
TEST_F(DesiredObjectTest, RecordsHoldTheirClassVersion) {
    const struct {
        cType* type;
        uint32_t version;
    } cases[] = {
        {gcDesiredCustomAnimation::Type(), 2},
        {gcDesiredCustomAttack::Type(), 2},
        {gcDesiredPath::Type(), 1},
        {gcDesiredPoint::Type(), 1},
        {gcDesiredSoundData::Type(), 1},
        {gcDesiredSprite::Type(), 1},
        {gcDesiredStringTable::Type(), 1},
        {gcDesiredTableTemplate::Type(), 1},
        {gcDesiredTimer::Type(), 2},
        {gcDesiredUIDialog::Type(), 1},
        {gcDesiredSkin::Type(), 2},
        {gcDesiredEnumeration::Type(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type->GetTypeName());
        // Objects are made through their type, so one loop serves every class; New gives a general
        // pointer that has to be cast.
        auto* desired = static_cast<gcDesiredObject*>(c.type->New(&m_pool, nullptr));
        ASSERT_NE(desired, nullptr);
        const std::string path = Save(*desired);
        {
            cFile file;
            ASSERT_TRUE(file.Open(path.c_str()));
            // Only the version is wanted here. Skip passes over the body before End closes the
            // block.
            cReadBlock block(file, 99, false);
            EXPECT_EQ(block.GetVersion(), c.version);
            block.Skip();
            block.End();
        }
        auto* read = static_cast<gcDesiredObject*>(c.type->New(&m_pool, nullptr));
        EXPECT_TRUE(Load(*read, path));
        delete read;
        delete desired;
    }
    // Version 2 of a version-1 class: refused, and the next block still reads.
    const std::string path = SaveRaw([](cFile& file) {
        // gcDesiredPoint writes version 1, so 2 is one too new. The body is a filler value that a
        // refusing reader must step over.
        cWriteBlock block(file, 2);
        block << uint32_t(0xDEAD);
        block.End();
        cWriteBlock next(file, 1);
        next << uint32_t(42);
        next.End();
    });
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    auto* desired = Make<gcDesiredPoint>();
    cLogCapture log;
    EXPECT_FALSE(desired->Read(file, &m_pool));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcDesiredPoint]. FileVersion: [2/1]"));
    cReadBlock next(file, 1, true);
    // The second block is read from the same file position that the refused Read left behind.
    EXPECT_EQ(next.ReadU32(), 42u);
    next.End();
    delete desired;
}

TEST_F(DesiredObjectTest, DesiredEnumerationsSelectEnumerationsAndReset) {
    gcEnumeration* names = MakeEnumeration(2, 3, "Colours");
    auto* desired = Make<gcDesiredEnumeration>();
    desired->m_Helper.m_hObject = names;
    desired->m_pRelationship.Set(Make<tRelationship>(desired));
    // The relationship wins over the "Colours" enumeration in the description too.
    EXPECT_EQ(Text(*desired, true), "Enumeration( Rel )");
    desired->Reset();
    EXPECT_EQ(desired->m_pRelationship.Get(), nullptr);
    EXPECT_EQ(desired->m_Helper.m_nKind, gcDesiredObjectHelper::KIND_FIXED);
    // Reset must clear the handle as well as the relationship; with the handle left in place this
    // would read "Colours".
    EXPECT_EQ(Text(*desired, false), "<none>");
    delete desired;
}

TEST(StringValues, AssignCarriesTheOtherValuesText) {
    tText from, to;
    from.m_text = u"Lantern";
    to.Assign(from);
    EXPECT_EQ(to.m_text, u"Lantern");
    // Longer than Assign can carry: the text is cut to ASSIGN_CAPACITY - 1 characters, with one
    // place kept for the terminator.
    from.m_text = std::u16string(5000, u'x');
    to.Assign(from);
    EXPECT_EQ(to.m_text.size(), size_t(gcStringLValue::ASSIGN_CAPACITY - 1));
    gcStringRef ref;
    from.GetStringRef(ref);
    // The text does not come from a string table, so the reference names no owner.
    EXPECT_EQ(ref.GetOwner(), nullptr);
}

}  // namespace
