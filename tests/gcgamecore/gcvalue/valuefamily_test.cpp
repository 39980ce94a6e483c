// The value family's table: one row per class registered under gcValue or gcStringValue, each
// checked by the same tests.

#include "valuefamily.h"

#include "devicelobbyrows.h"
#include "entityvaluerows.h"
#include "interfacevaluerows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ccore/cobject.h"
#include "common/logcapture.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcvalue/gceventstring.h"
#include "gcgamecore/gcvalue/gcformatstring.h"
#include "gcgamecore/gcvalue/gcgamestrings.h"
#include "gcgamecore/gcvalue/gclanguagestrings.h"
#include "gcgamecore/gcvalue/gcnetworkconfigstrings.h"
#include "gcgamecore/gcvalue/gcplayerstrings.h"
#include "gcgamecore/gcvalue/gcprofilestring.h"
#include "gcgamecore/gcvalue/gcstatstrackingstrings.h"
#include "gcgamecore/gcvalue/gcstringtablevalue.h"
#include "gcgamecore/gcvalue/gctablestring.h"
#include "gcgamecore/gcvalue/gcuicontrolstring.h"
#include "gcgamecore/gcvalue/gcuserstrings.h"
#include "gcgamecore/gcvalue/gcvalbinaryop.h"
#include "gcgamecore/gcvalue/gcvalcinematicinfo.h"
#include "gcgamecore/gcvalue/gcvalconstant.h"
#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"
#include "gcgamecore/gcvalue/gcvalenumerationentry.h"
#include "gcgamecore/gcvalue/gcvaleventvar.h"
#include "gcgamecore/gcvalue/gcvalexternalvariable.h"
#include "gcgamecore/gcvalue/gcvalgamesetting.h"
#include "gcgamecore/gcvalue/gcvalmaploading.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvalrandomnumber.h"
#include "gcgamecore/gcvalue/gcvalsavegame.h"
#include "gcgamecore/gcvalue/gcvalstatetimer.h"
#include "gcgamecore/gcvalue/gcvalstatstracking.h"
#include "gcgamecore/gcvalue/gcvalstringcompare.h"
#include "gcgamecore/gcvalue/gcvalstringindex.h"
#include "gcgamecore/gcvalue/gcvaltableentry.h"
#include "gcgamecore/gcvalue/gcvaltableinfo.h"
#include "gcgamecore/gcvalue/gcvaltrinaryop.h"
#include "gcgamecore/gcvalue/gcvalunaryop.h"
#include "gcgamecore/gcvalue/gcvalvariable.h"
#include "support/typetablecheck.h"

namespace {

using Children = std::vector<cBase*>;

// The operators' records of version 1 hold what version 2 does.
void LayUnary1(ValueFamilyTest&, cRecordBytes& bytes) {
    // The number behind the operation is a complete nested record, not a bare float. The row has
    // no expectation of its own for version 1, so OP_ABS and -2 must stay equal to what the
    // ValUnaryOp row's fill sets: OlderRecordsRead compares the object read from here with a
    // freshly filled one.
    bytes.Block(1);
    ValueFamilyTest::ValueBase(bytes, false);
    bytes.U32(gcValUnaryOp::OP_ABS);
    ValueFamilyTest::NumberRecord(bytes, -2.0f);
    bytes.End();
}
// Lays the operation first and then both operands in slot order. The values 1 and 2 differ on
// purpose for the check: a reader that swapped the slots would write back another record than the
// filled object does.
void LayBinary1(ValueFamilyTest&, cRecordBytes& bytes) {
    bytes.Block(1);
    ValueFamilyTest::ValueBase(bytes, false);
    bytes.U32(gcValBinaryOp::OP_ADD);
    ValueFamilyTest::NumberRecord(bytes, 1.0f);
    ValueFamilyTest::NumberRecord(bytes, 2.0f);
    bytes.End();
}
// The bound flags come before the operation here, as a signed word with the value 3, and the three
// operands follow in slot order. All five values repeat the ValTrinaryOp row's fill, which is what
// the read object is compared with.
void LayTrinary1(ValueFamilyTest&, cRecordBytes& bytes) {
    bytes.Block(1);
    ValueFamilyTest::ValueBase(bytes, false);
    bytes.Int(3).U32(gcValTrinaryOp::OP_INRANGE);
    ValueFamilyTest::NumberRecord(bytes, 1.0f);
    ValueFamilyTest::NumberRecord(bytes, 2.0f);
    ValueFamilyTest::NumberRecord(bytes, 3.0f);
    bytes.End();
}
// Version 1 with an empty operand slot between two filled ones.
void LayBinary1Empty(ValueFamilyTest&, cRecordBytes& bytes) {
    bytes.Block(1);
    ValueFamilyTest::ValueBase(bytes, false);
    // NoObject takes the place of operand 0, and the number 2 behind it belongs to operand 1. The
    // reader has to consume the empty slot, or the number would land in the wrong operand.
    bytes.U32(gcValBinaryOp::OP_MOD).NoObject();
    ValueFamilyTest::NumberRecord(bytes, 2.0f);
    bytes.End();
}
// Builds the object that LayBinary1Empty should read as. Only operand 1 is set and operand 0 stays
// as the constructor left it, so the comparison fails if the reader moves the number 2 into the
// first slot. The row's normal fill can't serve here because it sets OP_ADD and both operands.
void ExpectBinary1Empty(ValueFamilyTest& test, cBase& object) {
    auto& op = static_cast<gcValBinaryOp&>(object);
    op.m_nOperation = gcValBinaryOp::OP_MOD;
    op.m_pOperand1.Set(test.Number(2.0f, &op));
}

// Fills for the string values and the values over tables, strings and settings.
template <class T>
T& As(cBase& object) {
    // The cast is unchecked. It holds because each fill is paired in its row with the Type
    // function of the same class, and the tests create the object from that type.
    return static_cast<T&>(object);
}
// A string value of the class, owned by the owner.
template <class T>
T* StringOf(ValueFamilyTest& test, cBase* owner) {
    return test.Make<T>(owner);
}
// The table template "Scores" as the selector's fixed object, row 1 and column 2.
template <class T>
Children FillCell(ValueFamilyTest& test, cBase& object) {
    auto& value = As<T>(object);
    // The handle is set directly in the selector's helper, while the row and column are new
    // numbers owned by the value itself.
    value.m_Table.m_Helper.m_hObject = test.Table("Scores", 3);
    value.m_pRow.Set(test.Number(1.0f, &value));
    value.m_pColumn.Set(test.Number(2.0f, &value));
    // The order must be the order in which the class visits its parts, since the visit test walks
    // this list to build its expectation. The selector is a member inside the value, so its
    // address is listed; the table it refers to is reached through it and is not listed.
    return Children{&value.m_Table, value.m_pRow.Get(), value.m_pColumn.Get()};
}
// Version 1 of a record over a table: the base blocks, the table reference, the row and column.
template <class T, bool LVALUE>
void LayCell1(ValueFamilyTest& test, cRecordBytes& bytes) {
    // A filled local object supplies the table handle, so the bytes laid below refer to the same
    // table "Scores" that the fill uses. Only that handle's field bytes are taken from it; the
    // numbers are laid anew.
    T filled;
    FillCell<T>(test, filled);
    bytes.Block(1);
    // A string l-value has two base blocks, which are laid by hand: one opens inside the other and
    // both close before the fields. Other classes get theirs from ValueBase, where LVALUE selects
    // the l-value form. Both branches are compiled for each T, as this is a plain if.
    if (LVALUE && std::is_base_of_v<gcStringValue, T>)
        bytes.Block(1).Block(1).End().End();
    else
        ValueFamilyTest::ValueBase(bytes, LVALUE);
    // Version 1 has the bare table handle at this place, without the rest of the selector around
    // it. The row and column numbers follow directly, with the same 1 and 2 that FillCell sets.
    bytes.Bytes(test.FieldBytes(filled.m_Table.m_Helper.m_hObject));
    ValueFamilyTest::NumberRecord(bytes, 1.0f);
    ValueFamilyTest::NumberRecord(bytes, 2.0f);
    bytes.End();
}
// Shared by the row and by LayTableInfo1, so the version 1 record and the expected object can't
// drift apart in their table or query. The index number is owned by the value and is listed after
// the selector, in visit order.
Children FillTableInfo(ValueFamilyTest& test, cBase& object) {
    auto& value = As<gcValTableInfo>(object);
    value.m_Table.m_Helper.m_hObject = test.Table("Scores", 3);
    value.m_nQuery = gcValTableInfo::QUERY_ROWS;
    value.m_pIndex.Set(test.Number(1.0f, &value));
    return Children{&value.m_Table, value.m_pIndex.Get()};
}
void LayTableInfo1(ValueFamilyTest& test, cRecordBytes& bytes) {
    gcValTableInfo filled;
    FillTableInfo(test, filled);
    bytes.Block(1);
    ValueFamilyTest::ValueBase(bytes, false);
    // The handle comes first, then the query, then the index. The handle's bytes are taken from
    // the filled object because the test can't spell a reference as a constant, while the query is
    // written out and must equal the one in FillTableInfo.
    bytes.Bytes(test.FieldBytes(filled.m_Table.m_Helper.m_hObject)).U32(gcValTableInfo::QUERY_ROWS);
    ValueFamilyTest::NumberRecord(bytes, 1.0f);
    bytes.End();
}
// The offset belongs to the embedded string selector and not to the value, which is why the
// number's owner is &value.m_String. For the same reason the list holds only the selector: the
// number is visited below it, with the selector as its parent.
Children FillStringTableValue(ValueFamilyTest& test, cBase& object) {
    auto& value = As<gcStringTableValue>(object);
    value.m_String.m_Helper.m_String = test.String("Texts", u"Hello");
    value.m_String.m_pOffset.Set(test.Number(1.0f, &value.m_String));
    return Children{&value.m_String};
}
// Version 2: a string reference and the offset in a block of its own.
void LayStringTableValue2(ValueFamilyTest& test, cRecordBytes& bytes) {
    gcStringTableValue filled;
    FillStringTableValue(test, filled);
    // Two headers open here: the class's own with version 2, and the single base block of a string
    // value, which closes at once because it holds nothing.
    bytes.Block(2).Block(1).End();
    // The offset sits in a block of its own behind the string reference. The first End below
    // closes that block and the second closes the class's record.
    bytes.Bytes(test.FieldBytes(filled.m_String.m_Helper.m_String)).Block(1);
    ValueFamilyTest::NumberRecord(bytes, 1.0f);
    bytes.End().End();
}
// The two operands are of different string classes, so a reader that mixes up their order is
// noticed. Test equality is set to false, away from its default, so that the current version's
// record has to carry it to survive the round trip.
Children FillStringCompare(ValueFamilyTest& test, cBase& object) {
    auto& value = As<gcValStringCompare>(object);
    value.m_pFirst.Set(StringOf<gcGameStrings>(test, &value));
    value.m_pSecond.Set(StringOf<gcEventString>(test, &value));
    value.m_bIgnoreCase = false;
    value.m_bTestEquality = false;
    return Children{value.m_pFirst.Get(), value.m_pSecond.Get()};
}
void LayStringCompare1(ValueFamilyTest&, cRecordBytes& bytes) {
    bytes.Block(1);
    ValueFamilyTest::ValueBase(bytes, false);
    // Each operand is laid as its type id and then its own block with one empty base block inside.
    // The game strings have one field, the option, and its 0 must be what a new gcGameStrings
    // holds, since FillStringCompare doesn't set it.
    bytes.Object(gcGameStrings::TYPE_ID).Block(1).Block(1).End().U32(0).End();
    // The event string has no fields, so its block closes right after the base block.
    bytes.Object(gcEventString::TYPE_ID).Block(1).Block(1).End().End();
    // Version 1 ends with a single flag, the one for ignoring case. The flag for test equality has
    // no place in this record, which is why the row needs ExpectStringCompare1.
    bytes.Bool(false).End();
}
// Version 1 keeps test equality at its default.
void ExpectStringCompare1(ValueFamilyTest& test, cBase& object) {
    // The normal fill sets the flag to false, so it is put back to true afterwards; all other
    // fields of the two versions agree.
    FillStringCompare(test, object);
    As<gcValStringCompare>(object).m_bTestEquality = true;
}
// The entry is a selection embedded in the value, so it is listed by address after the player.
// LayGameSetting3 uses this fill too and copies the fields out of its written record.
Children FillGameSetting(ValueFamilyTest& test, cBase& object) {
    auto& value = As<gcValGameSetting>(object);
    value.m_nSetting = gcValGameSetting::SETTING_VOLUME_GROUP0;
    value.m_pPlayer.Set(test.Number(2.0f, &value));
    value.m_Entry.m_Selection.m_Fixed = ValueFamilyTest::Message(7);
    value.m_nFader = 1;
    return Children{value.m_pPlayer.Get(), &value.m_Entry};
}
// Version 3 lays what version 4 does: the player, the setting, the entry's own record, the fader.
void LayGameSetting3(ValueFamilyTest& test, cRecordBytes& bytes) {
    gcValGameSetting filled;
    FillGameSetting(test, filled);
    // The record is written in the current version and cut up below, so the entry's nested record
    // need not be laid by hand. This works only while versions 3 and 4 have the same fields in the
    // same order; a later version that changes them needs a record laid out field by field.
    std::vector<uint8_t> written = test.Written(filled);
    // Behind the class's header and the base blocks (three blocks of 12 bytes and their ends).
    const size_t fields = 12 + 3 * 12 + 3 * 4;
    // The fields start at byte 12 + 36 + 12 = 60: the class's own header of three words, three
    // base headers of the same size and their three end markers of one word each.
    bytes.Block(3);
    ValueFamilyTest::ValueBase(bytes, true);
    // The last 4 bytes of the written record are the class's end marker. They are left out because
    // End() closes the block opened above with a marker of its own.
    bytes.Bytes(std::vector<uint8_t>(written.begin() + long(fields), written.end() - 4)).End();
}
Children FillCinematicInfo(ValueFamilyTest& test, cBase& object) {
    auto& value = As<gcValCinematicInfo>(object);
    value.m_nQuery = gcValCinematicInfo::QUERY_HAS_CINEMATIC;
    value.m_pFirst.Set(test.Number(1.0f, &value));
    value.m_pSecond.Set(test.Number(2.0f, &value));
    return Children{value.m_pFirst.Get(), value.m_pSecond.Get()};
}
// Version 1 consists of the base blocks alone, with neither query nor operands, so there is
// nothing to take from FillCinematicInfo.
void LayCinematicInfo1(ValueFamilyTest&, cRecordBytes& bytes) {
    bytes.Block(1);
    ValueFamilyTest::ValueBase(bytes, false);
    bytes.End();
}
// Leaves the object as constructed. It is passed as an expectation because a null one would make
// OlderRecordsRead fall back on the row's fill, which sets fields that the version 1 record
// doesn't have.
void ExpectDefaults(ValueFamilyTest&, cBase&) {}

const std::vector<ValueFamilyRow>& Rows() {
    static const std::vector<ValueFamilyRow> s_rows = {
        {"ValNumber",
         &gcValNumber::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase& object) {
             static_cast<gcValNumber&>(object).m_fValue = 1.5f;
             return Children{};
         },
         "1.500",
         {}},
        {"ValUnaryOp",
         &gcValUnaryOp::Type,
         2,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& op = static_cast<gcValUnaryOp&>(object);
             op.m_nOperation = gcValUnaryOp::OP_ABS;
             op.m_pOperand.Set(test.Number(-2.0f, &op));
             return Children{op.m_pOperand.Get()};
         },
         "???",
         {{1, &LayUnary1}}},
        {"ValBinaryOp",
         &gcValBinaryOp::Type,
         2,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& op = static_cast<gcValBinaryOp&>(object);
             op.m_nOperation = gcValBinaryOp::OP_ADD;
             op.m_pOperand0.Set(test.Number(1.0f, &op));
             op.m_pOperand1.Set(test.Number(2.0f, &op));
             return Children{op.m_pOperand0.Get(), op.m_pOperand1.Get()};
         },
         "???",
         {{1, &LayBinary1}, {1, &LayBinary1Empty, &ExpectBinary1Empty}}},
        {"ValTrinaryOp",
         &gcValTrinaryOp::Type,
         2,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& op = static_cast<gcValTrinaryOp&>(object);
             op.m_nBoundFlags = 3;
             op.m_nOperation = gcValTrinaryOp::OP_INRANGE;
             op.m_pOperand0.Set(test.Number(1.0f, &op));
             op.m_pOperand1.Set(test.Number(2.0f, &op));
             op.m_pOperand2.Set(test.Number(3.0f, &op));
             return Children{op.m_pOperand0.Get(), op.m_pOperand1.Get(), op.m_pOperand2.Get()};
         },
         "???",
         {{1, &LayTrinary1}}},
        {"ValConstant",
         &gcValConstant::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = static_cast<gcValConstant&>(object);
             // The child is the constant that the handle points to. The text shows its name only,
             // so the 9.5 doesn't appear in it.
             value.m_hConstant = test.Constant("Gravity", 9.5f);
             return Children{value.m_hConstant.Get()};
         },
         "Gravity",
         {}},
        {"ValVariable",
         &gcValVariable::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = static_cast<gcValVariable&>(object);
             value.m_hVariable = test.Variable("Score", 4.0f);
             return Children{value.m_hVariable.Get()};
         },
         "Score",
         {}},
        {"ValExternalVariable",
         &gcValExternalVariable::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = static_cast<gcValExternalVariable&>(object);
             value.m_hVariable = test.ExternalVariable("Lives", 3.0f);
             return Children{value.m_hVariable.Get()};
         },
         "Lives",
         {}},
        {"ValEventVar",
         &gcValEventVar::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase& object) {
             auto& value = static_cast<gcValEventVar&>(object);
             value.m_nKind = gcValEventVar::KIND_PARAM;
             // The index counts from zero but the text counts from one: index 2 is described as
             // [Param3].
             value.m_nIndex = 2;
             return Children{};
         },
         "[Param3]",
         {}},
        {"ValEnumerationEntry",
         &gcValEnumerationEntry::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = static_cast<gcValEnumerationEntry&>(object);
             value.m_Entry.m_Selection.m_Fixed = ValueFamilyTest::Message(7);
             // The offset is owned by the embedded entry, so only the entry is listed as a child.
             // The text joins both: message 7 gives Messages.E7 and the offset adds " + 1.000".
             value.m_Entry.m_pOffset.Set(test.Number(1.0f, &value.m_Entry));
             return Children{&value.m_Entry};
         },
         "Messages.E7 + 1.000",
         {}},
        {"ValRandomNumber",
         &gcValRandomNumber::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = static_cast<gcValRandomNumber&>(object);
             value.m_nMode = gcValRandomNumber::MODE_TOLERANCE;
             // The integer flag has no trace in the described text. Only the tests that compare
             // written records would notice if it were lost.
             value.m_bInteger = true;
             value.m_pFirst.Set(test.Number(10.0f, &value));
             value.m_pSecond.Set(test.Number(2.0f, &value));
             return Children{value.m_pFirst.Get(), value.m_pSecond.Get()};
         },
         "RandomNumber Tol( 10.000, 2.000 )",
         {}},
        {"ValStateTimer",
         &gcValStateTimer::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase&) { return Children{}; },
         "[StateTimer]",
         {}},
        {"ValControllerState",
         &gcValControllerState::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase&) { return Children{}; },
         "Controller State",
         {}},
        {"EventString",
         &gcEventString::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase&) { return Children{}; },
         "EventString",
         {}},
        {"FormatString",
         &gcFormatString::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcFormatString>(object);
             value.m_Format = test.String("Texts", u"Score {0:i}");
             value.m_Values.Add(test.Number(1.0f, &value));
             // An empty slot among the values. It belongs to the record and must survive reading
             // and copying, but there is no object in it to visit, so the list below goes from
             // m_Values[0] straight to the string.
             value.m_Values.Add(nullptr);
             value.m_Strings.Add(StringOf<gcEventString>(test, &value));
             // The format is a string reference, and what is visited for it is the owner of that
             // string, here the table "Texts". It comes before the values and strings.
             return Children{value.m_Format.GetOwner(), value.m_Values[0], value.m_Strings[0]};
         },
         "Texts.Score {0:i}",
         {}},
        {"GameStrings",
         &gcGameStrings::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase& object) {
             As<gcGameStrings>(object).m_nOption = gcGameStrings::OPTION_BUILD_INFO;
             return Children{};
         },
         "Game.???",
         {}},
        {"LanguageStrings",
         &gcLanguageStrings::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcLanguageStrings>(object);
             value.m_pLanguage.Set(test.Number(3.0f, &value));
             return Children{value.m_pLanguage.Get()};
         },
         "LanguageName( 3.000 )",
         {}},
        {"NetworkConfigStrings",
         &gcNetworkConfigStrings::Type,
         10,
         10,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcNetworkConfigStrings>(object);
             value.m_nOption = gcNetworkConfigStrings::OPTION_SIGN_IN;
             value.m_pIndex.Set(test.Number(0.0f, &value));
             return Children{value.m_pIndex.Get()};
         },
         "???",
         {}},
        {"ProfileString",
         &gcProfileString::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcProfileString>(object);
             value.m_pProfile.Set(test.Number(1.0f, &value));
             value.m_nOption = gcProfileString::OPTION_SETTING;
             // Message 7 is what the text shows as Messages.E7 in the last brackets; the profile
             // number 1 is shown in the first.
             value.m_Entry.m_Selection.m_Fixed = ValueFamilyTest::Message(7);
             return Children{value.m_pProfile.Get(), &value.m_Entry};
         },
         "Profile[1.000].???.String[Messages.E7]",
         {}},
        {"StatsTrackingStrings",
         &gcStatsTrackingStrings::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcStatsTrackingStrings>(object);
             value.m_nSide = 1;
             // The request id 2 is not part of the described text, so it is covered by the record
             // and visit tests alone.
             value.m_pRequestId.Set(test.Number(2.0f, &value));
             value.m_pPath.Set(StringOf<gcEventString>(test, &value));
             return Children{value.m_pRequestId.Get(), value.m_pPath.Get()};
         },
         "StatsTracking.???[EventString]",
         {}},
        {"StringTableValue",
         &gcStringTableValue::Type,
         3,
         2,
         &FillStringTableValue,
         "Texts.Hello + 1.000",
         {{2, &LayStringTableValue2}}},
        {"TableString",
         &gcTableString::Type,
         2,
         1,
         &FillCell<gcTableString>,
         "Scores[1.000, 2.000]",
         {{1, &LayCell1<gcTableString, true>}}},
        {"UIControlString",
         &gcUIControlString::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& object) {
             auto& value = As<gcUIControlString>(object);
             value.m_Widget.m_nKind = gcDesiredUIWidgetHelper::KIND_FOCUSED;
             value.m_nTarget = gcUIControlString::TARGET_PARAM;
             // Unlike the parameter of an event variable, this index is described as it is stored:
             // 2 gives .Text[2].
             value.m_nParam = 2;
             return Children{};
         },
         "<FocusedControl>.Text[2]",
         {}},
        {"UserStrings",
         &gcUserStrings::Type,
         2,
         2,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcUserStrings>(object);
             value.m_pUser.Set(test.Number(1.0f, &value));
             value.m_nOption = 1;
             return Children{value.m_pUser.Get()};
         },
         "User[1.000].???",
         {}},
        {"PlayerStrings",
         &gcPlayerStrings::Type,
         2,
         2,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcPlayerStrings>(object);
             value.m_pNumber.Set(test.Number(1.0f, &value));
             value.m_nOption = 1;
             return Children{value.m_pNumber.Get()};
         },
         "Player[1.000].???",
         {}},
        {"ValTableEntry",
         &gcValTableEntry::Type,
         2,
         1,
         &FillCell<gcValTableEntry>,
         "Scores[1.000, 2.000]",
         {{1, &LayCell1<gcValTableEntry, true>}}},
        {"ValTableInfo", &gcValTableInfo::Type, 2, 1, &FillTableInfo, "Scores.???", {{1, &LayTableInfo1}}},
        {"ValStringCompare",
         &gcValStringCompare::Type,
         2,
         1,
         &FillStringCompare,
         "StringCompare( Game.???, EventString )",
         {{1, &LayStringCompare1, &ExpectStringCompare1}}},
        {"ValStringIndex",
         &gcValStringIndex::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcValStringIndex>(object);
             value.m_String = test.String("Texts", u"Hello");
             // As with the format string, the visited child is the owner of the referenced string,
             // not the string itself.
             return Children{value.m_String.GetOwner()};
         },
         "[Texts.Hello]",
         {}},
        {"ValStatsTracking",
         &gcValStatsTracking::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcValStatsTracking>(object);
             value.m_nQuery = 7;
             value.m_pRequestId.Set(test.Number(1.0f, &value));
             value.m_pField.Set(StringOf<gcEventString>(test, &value));
             return Children{value.m_pRequestId.Get(), value.m_pField.Get()};
         },
         "StatsTracking.???[EventString]",
         {}},
        {"ValGameSetting",
         &gcValGameSetting::Type,
         4,
         3,
         &FillGameSetting,
         "GameSetting( 2.000, ???[???] )",
         {{3, &LayGameSetting3}}},
        {"ValSaveGame",
         &gcValSaveGame::Type,
         3,
         3,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = As<gcValSaveGame>(object);
             value.m_nQuery = gcValSaveGame::QUERY_PROFILE_VALUE;
             value.m_pIndex.Set(test.Number(1.0f, &value));
             value.m_pSecondIndex.Set(test.Number(2.0f, &value));
             value.m_pName.Set(StringOf<gcEventString>(test, &value));
             return Children{value.m_pIndex.Get(), value.m_pSecondIndex.Get(), value.m_pName.Get()};
         },
         "SaveGame( 1.000, 2.000, ??? )",
         {}},
        {"ValMapLoading",
         &gcValMapLoading::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& object) {
             auto& value = As<gcValMapLoading>(object);
             value.m_nQuery = gcValMapLoading::QUERY_LOADING_REGIONS;
             // This flag is what adds "Initial" to the end of the described text.
             value.m_bInitial = true;
             return Children{};
         },
         "???Initial",
         {}},
        {"ValCinematicInfo",
         &gcValCinematicInfo::Type,
         2,
         1,
         &FillCinematicInfo,
         "??"
         "?( 1.000, 2.000 )",
         {{1, &LayCinematicInfo1, &ExpectDefaults}}},
    };
    // The rows kept in the other headers are appended once, on the first call, and the combined
    // table is then handed out by reference. It is a function-local static, so it is built when
    // first asked for and doesn't depend on the order in which globals are initialised.
    static const std::vector<ValueFamilyRow> s_all = [] {
        std::vector<ValueFamilyRow> all = s_rows;
        for (const auto& group :
             {tDeviceLobbyRows::Rows(), tInterfaceValueRows::Rows(), tEntityValueRows::Rows()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return s_all;
}

// True when type is base or derives from it.
bool Derives(const cType* type, const cType* base) {
    // Walks up the parent chain, starting with the type itself, until the chain ends. A null type
    // therefore derives from nothing.
    for (; type; type = type->GetParent())
        if (type == base) return true;
    return false;
}

// The base blocks around a class's fields: the gcLValue, gcValue and gcExpression blocks, or the
// last two; one for a string value and two for a string l-value.
int BaseBlocks(const cType* type) {
    // The order matters: an l-value also derives from gcValue, so testing gcValue first would give
    // 2 where 3 blocks are written. What is left after all three tests is a plain string value
    // with one block.
    if (Derives(type, gcLValue::Type())) return 3;
    if (Derives(type, gcValue::Type())) return 2;
    if (Derives(type, gcStringLValue::Type())) return 2;
    return 1;
}

// Reads the 32-bit word at a word index, not a byte offset: index 2 is bytes 8 to 11, the version
// in a record's header. Too short a record gives 0, so a truncated one makes the caller's
// expectation fail and is not read past its end.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t index) {
    uint32_t word = 0;
    if (bytes.size() >= (index + 1) * 4) std::memcpy(&word, bytes.data() + index * 4, 4);
    return word;
}

// Runs each test below once per row. Objects are made from the row's type alone, so the tests know
// no concrete class, and each test deletes what it creates.
class ValueFamily : public ValueFamilyTest, public ::testing::WithParamInterface<ValueFamilyRow> {
protected:
    const ValueFamilyRow& Row() const { return GetParam(); }
    const cType* Type() const { return Row().m_pType(); }
    // A new object of the row's class, filled; the children it names or owns.
    cBase* Filled(Children* children = nullptr) {
        cBase* object = NewOf(Type());
        // The fill always runs, and its list is handed on only if the caller asks for it; most
        // tests need just the filled object.
        Children named = Row().m_pFill(*this, *object);
        if (children) *children = named;
        return object;
    }
};

TEST_P(ValueFamily, TypeRecordIsItsRow) {
    const cTypeTableRow* row = cFindTypeRow(Type()->GetTypeId());
    // This must be an assertion that ends the test, because the row is dereferenced on the next
    // line.
    ASSERT_NE(row, nullptr) << Type()->GetTypeName();
    // The comparison answers with text that names the difference, and an empty text means that the
    // record and the row agree.
    EXPECT_EQ(cCompareTypeRecord(*row, Type()), "");
}

TEST_P(ValueFamily, RecordRoundTripsWithItsVersion) {
    cBase* filled = Filled();
    const std::vector<uint8_t> bytes = Written(*filled);
    EXPECT_EQ(Word(bytes, 0), cWriteBlock::MAGICNUMBER_BEGIN);
    EXPECT_EQ(Word(bytes, 2), Row().m_nVersion);
    cBase* read = NewOf(Type());
    // The capture starts after both objects exist, so that only messages from reading count. A
    // correct record has to be read without a single line in the log.
    cLogCapture log;
    EXPECT_TRUE(ReadRecord(bytes, *read));
    // Fields are compared by writing the read object again, which needs no knowledge of the class.
    // A field that the class fails to write at all goes unnoticed here.
    EXPECT_EQ(Written(*read), bytes);
    EXPECT_TRUE(log.Lines().empty());
    delete read;
    delete filled;
}

TEST_P(ValueFamily, BaseBlocksNestBeforeTheFields) {
    cBase* filled = Filled();
    const std::vector<uint8_t> bytes = Written(*filled);
    const int depth = BaseBlocks(Type());
    // Behind the class's own header, each base block opens with version 1 inside the one before,
    // and they close one after another before the class's fields.
    for (int i = 0; i < depth; ++i) {
        // A header is three words: the begin marker, the end offset and the version. The class's
        // own takes words 0 to 2, so base block i begins at word 3 + 3i and has its version at
        // word 5 + 3i.
        EXPECT_EQ(Word(bytes, 3 + 3 * i), cWriteBlock::MAGICNUMBER_BEGIN) << "base block " << i;
        EXPECT_EQ(Word(bytes, 5 + 3 * i), 1u) << "base block " << i;
    }
    for (int i = 0; i < depth; ++i) {
        // The end markers follow the last base header, one word each. With a depth of 2 the
        // headers fill words 3 to 8, and the ends are words 9 and 10.
        const size_t end = 3 + 3 * depth + i;
        EXPECT_EQ(Word(bytes, end), cWriteBlock::MAGICNUMBER_END) << "base block end " << i;
        // Blocks close from the inside out, so the first end belongs to the last header. With a
        // depth of 2, end 0 is word 9 and its offset stands in word 7 as 8 + 36 = 44; end 1 is
        // word 10 and its offset stands in word 4 as 48.
        EXPECT_EQ(Word(bytes, 4 + 3 * (depth - 1 - i)), 8 + end * 4) << "base block end offset " << i;
    }
    delete filled;
}

TEST_P(ValueFamily, VersionsOutsideTheRangeFailAndAreSkipped) {
    cBase* filled = Filled();
    std::vector<uint8_t> bytes = Written(*filled);
    // Tries the nearest version on each side of the range. For a row with version 3 and oldest 2
    // these are 1 and 4.
    for (uint32_t version : {Row().m_nOldest - 1, Row().m_nVersion + 1}) {
        // Overwrites the version word of the class's own header at byte 8. The same buffer serves
        // both passes, since the second simply replaces the first one's value, and the rest of the
        // record stays valid.
        std::memcpy(bytes.data() + 8, &version, 4);
        cBase* read = NewOf(Type());
        cLogCapture log;
        EXPECT_FALSE(ReadRecord(bytes, *read)) << "version " << version;
        // The log line names the version found and then the oldest accepted one, even if the
        // version is too new: version 4 against a range of 2 to 3 is reported as [4/2].
        const std::string line = std::string("Read failed for object of type: [") + Type()->GetTypeName() +
                                 "]. FileVersion: [" + std::to_string(version) + "/" +
                                 std::to_string(Row().m_nOldest) + "]";
        EXPECT_TRUE(log.Contains(line)) << line;
        delete read;
    }
    delete filled;
}

TEST_P(ValueFamily, OlderRecordsRead) {
    // A row without older records passes without checking anything.
    for (const ValueOldRecord& old : Row().m_old) {
        cRecordBytes laid;
        old.m_pLay(*this, laid);
        const std::vector<uint8_t> bytes = Laid(laid);
        EXPECT_EQ(Word(bytes, 2), old.m_nVersion);
        cBase* read = NewOf(Type());
        cLogCapture log;
        EXPECT_TRUE(ReadRecord(bytes, *read)) << "version " << old.m_nVersion;
        // The first line is fetched only when the expectation fails, which means there is at least
        // one, so front() is never called on an empty list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        cBase* expected = NewOf(Type());
        if (old.m_pExpect)
            old.m_pExpect(*this, *expected);
        else
            Row().m_pFill(*this, *expected);
        // Both objects are written in the current version, so the comparison covers the defaults
        // that the reader gave to fields the old record lacks.
        EXPECT_EQ(Written(*read), Written(*expected)) << "version " << old.m_nVersion;
        delete expected;
        delete read;
    }
}

TEST_P(ValueFamily, CopiesAreDeepAndOwnTheirChildren) {
    cBase* filled = Filled();
    const std::vector<uint8_t> bytes = Written(*filled);
    cBase* copy = NewOf(Type());
    copy->CopyFrom(filled);
    // The source goes before the copy is examined. A copy that shared a child with it would now
    // refer to a deleted object instead of passing by accident.
    delete filled;
    EXPECT_EQ(Written(*copy), bytes);
    for (const ValueVisit& visit : Visits(*copy, 0, nullptr)) {
        // Only direct children are checked, and objects under cObject are left out: they are
        // things the value refers to, such as tables or variables, and have owners of their own.
        if (visit.m_pParent == copy && !cObject::Cast(visit.m_pObject)) {
            EXPECT_EQ(visit.m_pObject->GetOwner(), copy) << visit.m_pObject->GetType()->GetTypeName();
        }
    }

    // A source of another class changes nothing.
    cBase* stranger = NewOf(Type() == gcValNumber::Type() ? gcValStateTimer::Type() : gcValNumber::Type());
    copy->CopyFrom(stranger);
    EXPECT_EQ(Written(*copy), bytes);
    delete stranger;
    delete copy;
}

// Entering an object with a mark leaves the mark on it; the visits are compared from unmarked objects.
void ClearMarks(const std::vector<ValueVisit>& visits, uint32_t mark) {
    for (const ValueVisit& visit : visits)
        if (cObject* object = cObject::Cast(visit.m_pObject)) object->RemoveFlags(uint16_t(mark));
}

// Marks only those listed children that are a cObject; the others carry no flags and are passed
// over. With a mark of 0 no flag is added.
void MarkObjects(const Children& children, uint32_t mark) {
    for (cBase* child : children)
        if (cObject* object = cObject::Cast(child)) object->AddFlags(uint16_t(mark));
}

TEST_P(ValueFamily, VisitsTheObjectThenWhatItHoldsInRecordOrder) {
    Children children;
    cBase* filled = Filled(&children);
    // Without a mark every child is entered; with one, the objects that carry it are only handed
    // to the visitor.
    for (uint32_t mark : {0u, uint32_t(0x8000)}) {
        MarkObjects(children, mark);
        const std::vector<ValueVisit> visits = Visits(*filled, mark, &Game());
        // The first walk leaves its mark on objects it entered below the children as well. Without
        // clearing them, the walks that build the expectation would find them marked and not enter
        // them.
        ClearMarks(visits, mark);
        // Clearing also took the mark from the listed children, so they are marked again to be in
        // the same state as before the first walk.
        MarkObjects(children, mark);
        std::vector<ValueVisit> expected = {{&Game(), filled}};
        for (cBase* child : children) {
            const cObject* object = cObject::Cast(child);
            if (object && object->HasFlags(mark)) {
                // A marked object is reported once with the filled value as its parent, and
                // nothing below it is expected.
                expected.push_back({filled, child});
                continue;
            }
            // An entered child contributes its whole walk, with the filled value as the parent of
            // its first visit. The expected list is thus the object itself followed by the walks
            // of its children in the order the fill returned them.
            for (const ValueVisit& visit : Visits(*child, mark, filled)) expected.push_back(visit);
        }
        // Leaves no marks behind for the next pass or for objects that outlive this test.
        ClearMarks(expected, mark);
        EXPECT_EQ(visits, expected) << "mark " << mark;
    }
    delete filled;
}

TEST_P(ValueFamily, DescribesItsFields) {
    cBase* filled = Filled();
    char text[256];
    cTextWriter writer(text, sizeof(text));
    // String values and expressions each have their own Describe and are reached through different
    // casts. The static cast in the other branch relies on the table holding only classes under
    // gcValue besides the string values.
    if (const gcStringValue* string = DynamicCast<gcStringValue>(filled))
        string->Describe(writer);
    else
        static_cast<const gcExpression*>(filled)->Describe(writer);
    EXPECT_STREQ(text, Row().m_sDescribe);
    delete filled;
}

INSTANTIATE_TEST_SUITE_P(Rows, ValueFamily, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<ValueFamilyRow>& info) {
                             // The row's name becomes the last part of the test's name. GoogleTest
                             // accepts only letters, digits and underscores there and wants each
                             // name once, which applies across all the tables that Rows() joins.
                             return info.param.m_sName;
                         });

// Every class of the family that the program registers (test classes aside) has its row.
TEST(ValueFamilyTable, EveryRegisteredClassHasARow) {
    std::vector<const cType*> covered;
    for (const ValueFamilyRow& row : Rows()) covered.push_back(row.m_pType());
    for (const cType* type : cScanTypes().m_registered) {
        const bool family = Derives(type, gcValue::Type()) || Derives(type, gcStringValue::Type());
        // Abstract classes can't be created and so can't be tested by a row, and types without a
        // row in the program's type table are the test classes. Both are passed over.
        if (!family || !type->CanCreate() || !cFindTypeRow(type->GetTypeId())) continue;
        EXPECT_NE(std::find(covered.begin(), covered.end(), type), covered.end())
            << type->GetTypeName() << " has no row in the value family's table";
    }
}

}  // namespace
