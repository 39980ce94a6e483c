// The string values: the format string's scan, the other members' texts and the table cells.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cstrutil.h"
#include "common/logcapture.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctablecolumnstringbuffer.h"
#include "gcgamecore/gcscript/gctablecolumnstringtable.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcvalue/gceventstring.h"
#include "gcgamecore/gcvalue/gcformatstring.h"
#include "gcgamecore/gcvalue/gcgamestrings.h"
#include "gcgamecore/gcvalue/gclanguagestrings.h"
#include "gcgamecore/gcvalue/gcnetworkconfigstrings.h"
#include "gcgamecore/gcvalue/gcplayerstrings.h"
#include "gcgamecore/gcvalue/gcstringtablevalue.h"
#include "gcgamecore/gcvalue/gctablestring.h"
#include "gcgamecore/gcvalue/gcuicontrolstring.h"
#include "gcgamecore/gcvalue/gcuserstrings.h"
#include "gcgamecore/gcvalue/gcvalcinematicinfo.h"
#include "gcgamecore/gcvalue/gcvalgamesetting.h"
#include "gcgamecore/gcvalue/gcvalmaploading.h"
#include "gcgamecore/gcvalue/gcvalsavegame.h"
#include "gcgamecore/gcvalue/gcvalstatstracking.h"
#include "gcgamecore/gcvalue/gcvalstringcompare.h"
#include "gcgamecore/gcvalue/gcvaltableentry.h"
#include "gcgamecore/gcvalue/gcvaltableinfo.h"
#include "nwnetwork/nwnetwork.h"
#include "valuefamily.h"

namespace {

// A string value that gives a fixed text.
class tStringText : public gcStringValueT<tStringText, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "tStringText";
    static constexpr const char* DISPLAY_NAME = "Text";
    static constexpr int TYPE_ID = TESTTYPE_STRINGTEXT;

    explicit tStringText(cBase* owner = nullptr) : gcStringValueT(owner) {}
    // m_pText starts out null, so Source sets it before a value is used. The size passed on counts
    // the terminator, which the capacity tests depend on.
    void GetText(char16_t* out, int size) const override { cStrCopyNW(out, m_pText, size); }

    // The test keeps the text.
    const char16_t* m_pText = nullptr;
    struct Record;
};

}  // namespace

// Defined after the class body, so tStringText is a complete type when cRecord is instantiated
// with it.
struct tStringText::Record : cRecord<tStringText, gcStringValue, 1, 1> {};

namespace {

// Keeps ASCII and turns each other UTF-16 unit into one '?', so a surrogate pair gives two. It
// serves failure messages and comparisons with narrow text.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

class StringValuesTest : public ValueFamilyTest {
protected:
    // The value's text into a buffer of size characters that holds "#" before.
    static std::u16string Text(const gcStringValue& value, int size = 256) {
        // Eight guard characters follow the capacity the value is told of. The first,
        // buffer[size], must still be '#' after the call; the last is a terminator, so the
        // returned string ends inside the vector even if GetText wrote none. A value that writes
        // nothing returns a run of '#', which cannot pass for the empty text.
        std::vector<char16_t> buffer(size + 8, u'#');
        buffer[size + 7] = 0;
        value.GetText(buffer.data(), size);
        EXPECT_EQ(buffer[size], u'#') << "written past the capacity";
        return buffer.data();
    }
    tStringText* Source(const std::u16string& text, cBase* owner = nullptr) {
        tStringText* value = Make<tStringText>(owner);
        // The fixture takes its own copy, so a temporary passed by the caller may end while the
        // value still points at the text.
        value->m_pText = m_texts.emplace_back(text).c_str();
        return value;
    }
    // A format string over the text (a string of the table "Formats"), with number values and
    // string sources.
    gcFormatString* Format(const std::u16string& text, std::vector<float> values = {},
                           std::vector<std::u16string> strings = {}) {
        auto* format = Make<gcFormatString>();
        format->m_Format = String("Formats", text.c_str());
        // A placeholder's index is a position in the array its code selects: {1:i} reads the
        // second number, {1:s} the second string. The two arrays count separately, so both may
        // have an index 0.
        for (float x : values) format->m_Values.Add(Number(x, format));
        for (const std::u16string& s : strings) format->m_Strings.Add(Source(s, format));
        return format;
    }

    // A deque, because emplace_back leaves references to its existing elements valid. A growing
    // vector would move the strings, and a short text stored inside the string object would change
    // its address under m_pText.
    std::deque<std::u16string> m_texts;
};

// The scan is lenient. Blanks and tabs inside the braces are skipped, "int" works as "i", and a
// placeholder left open at the end of the text is still filled. An index with a letter in it,
// "1a", reads as 0 and gives 7, not 8. U+017B has the low byte 0x7B, the code of '{', so that case
// fails if characters are compared by their low byte.
TEST_F(StringValuesTest, FormatFillsValueAndStringPlaceholders) {
    struct Case {
        const char16_t* format;
        std::vector<float> values;
        const char16_t* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Numbers are cut toward zero: 12.7 gives 12, -3.2 gives -3 and -0.5 gives 0 without a sign.
    // Values beyond a 32-bit int stop at its ends, so 1e10 gives 2147483647, while 1e9 still fits
    // and prints in full. NaN gives 0.
    const Case cases[] = {
        {u"Score {0:i} of {1:i}", {12.7f, -3.2f}, u"Score 12 of -3"},
        {u"Score { 0 : i } of {\t1\t:\ti }", {12.7f, -3.2f}, u"Score 12 of -3"},
        {u"{0:int}!", {5.0f}, u"5!"},
        {u"{0:i}", {-0.5f}, u"0"},
        {u"{0:i}", {1e9f}, u"1000000000"},
        {u"{0:i}", {1e10f}, u"2147483647"},
        {u"{0:i}", {-1e10f}, u"-2147483648"},
        {u"{0:i}", {nan}, u"0"},
        {u"{1a:i}", {7.0f, 8.0f}, u"7"},
        {u"{-0:i}", {4.0f}, u"4"},
        {u"no placeholders", {}, u"no placeholders"},
        {u"{0:i", {3.0f}, u"3"},
        {u"\u017B0:i}\u00E9", {3.0f}, u"\u017B0:i}\u00E9"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case. All these forms, odd as some are, must fill in without a
        // report.
        cLogCapture log;
        EXPECT_EQ(Text(*Format(c.format, c.values)), std::u16string(c.expected)) << Narrow(c.format);
        EXPECT_TRUE(log.Lines().empty()) << Narrow(c.format);
    }
    gcFormatString* strings = Format(u"by {0:s} in {1:s}.", {}, {u"Ann", u"Rome"});
    EXPECT_EQ(Text(*strings), u"by Ann in Rome.");
}

// A placeholder that cannot be filled adds nothing, and the scan goes on behind its closing brace,
// so "a{1:i}b" becomes "ab". The report quotes the whole format string, which lets a reader find
// the text at fault.
TEST_F(StringValuesTest, FormatReportsBadPlaceholdersAndGoesOn) {
    struct Case {
        const char16_t* format;
        std::vector<float> values;
        const char16_t* expected;
        std::string report;
    };
    // With one value, index 0 is the last valid one, so 1 is just past the end and -1 just before
    // the start. In the {0:x} case the index is good, which leaves the code as the one thing to
    // report.
    const Case cases[] = {
        {u"a{1:i}b", {1.0f}, u"ab", "FormatString: Value index [1] out of range or invalid [a{1:i}b]"},
        {u"a{0:s}b", {}, u"ab", "FormatString: String index [0] out of range or invalid [a{0:s}b]"},
        {u"a{0:x}b", {1.0f}, u"ab", "FormatString: Invalid code in format string [a{0:x}b]"},
        {u"a{-1:i}b", {1.0f}, u"ab", "FormatString: Value index [-1] out of range or invalid [a{-1:i}b]"},
    };
    for (const Case& c : cases) {
        cLogCapture log;
        EXPECT_EQ(Text(*Format(c.format, c.values)), std::u16string(c.expected)) << c.report;
        EXPECT_TRUE(log.Contains(c.report)) << c.report;
    }
    // An empty value slot counts as invalid.
    gcFormatString* empty = Format(u"{0:i}");
    // The array now has one slot, so index 0 passes a bounds check; the null in the slot has to be
    // caught separately.
    empty->m_Values.Add(nullptr);
    cLogCapture log;
    EXPECT_EQ(Text(*empty), u"");
    EXPECT_TRUE(log.Contains("FormatString: Value index [0] out of range or invalid [{0:i}]"));
}

TEST_F(StringValuesTest, FormatCutsALongIndexText) {
    std::vector<float> values(3, 1.0f);
    // The index text keeps seven characters: 12345678 is cut to 1234567. That is still far outside
    // the three values, so two messages follow, the parser's assert about the cut and the usual
    // index report with the shortened number.
    gcFormatString* format = Format(u"{12345678:i}", values);
    cLogCapture log;
    EXPECT_EQ(Text(*format), u"");
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "cParser::Value buffer size too small.  Value truncated."));
    EXPECT_TRUE(log.Contains("FormatString: Value index [1234567] out of range or invalid [{12345678:i}]"));
}

TEST_F(StringValuesTest, FormatKeepsToTheCapacity) {
    // The size counts the terminator, so 10 places hold nine letters, a to i.
    EXPECT_EQ(Text(*Format(u"abcdefghijklmnopqrst"), 10), u"abcdefghi");
    // The string placeholder at position 7 of 10 places gets the 2 before the terminator.
    EXPECT_EQ(Text(*Format(u"1234567{0:s}", {}, {u"abcdef"}), 10), u"1234567ab");
    // Digits are cut like any other text: 4 places hold 123 of 123456.
    EXPECT_EQ(Text(*Format(u"{0:i}", {123456.0f}), 4), u"123");
    // One place has room for the terminator alone.
    EXPECT_EQ(Text(*Format(u"abc"), 1), u"");
    // A reference that names nothing gives the empty text.
    auto* unresolved = Make<gcFormatString>();
    EXPECT_EQ(Text(*unresolved), u"");
}

TEST_F(StringValuesTest, FormatTextBeyondTheWorkingBufferIsCut) {
    std::u16string text(300, u'x');
    // The two marked characters stand on either side of the cut. 255 characters are kept, indexes
    // 0 to 254, so y must be the last one out and z must be gone. A cut that is off by one shows
    // up at once.
    text[254] = u'y';
    text[255] = u'z';
    gcFormatString* format = Format(text);
    cLogCapture log;
    std::vector<char16_t> out(1024, u'#');
    out[1023] = 0;
    // The caller offers 1000 places, far more than the 300 characters need, so the cut at 255
    // comes from the format's own working buffer and not from this size.
    format->GetText(out.data(), 1000);
    EXPECT_EQ(std::u16string(out.data()), text.substr(0, 255));
    EXPECT_EQ(log.Count("FormatString: Format text longer than [255] characters is cut [xxxx"), 1);
}

TEST_F(StringValuesTest, MembersGiveTheirTexts) {
    auto* game = Make<gcGameStrings>();
    // No text belongs to option 2, and the value then leaves the caller's buffer as it was. Text()
    // would show that as a run of '#', so the test passes a buffer with known contents instead.
    game->m_nOption = 2;
    std::u16string keep = u"keep";
    // Pads with zeros to 16 characters, so the size given to GetText is really there. Reading back
    // through c_str() stops at the first zero, which gives "keep" if nothing was written.
    keep.resize(16);
    game->GetText(keep.data(), 16);
    EXPECT_EQ(std::u16string(keep.c_str()), u"keep");
    game->m_nOption = gcGameStrings::OPTION_BUILD_DATE;
    EXPECT_EQ(Narrow(Text(*game)), cCore::GetBuildDate());

    auto* language = Make<gcLanguageStrings>();
    // With no number set the value answers English. The numbers 11 and NaN select no language and
    // give the question marks, without touching anything out of range.
    EXPECT_EQ(Text(*language), u"English");
    language->m_pLanguage.Set(Number(11.0f, language));
    EXPECT_EQ(Text(*language), u"???");
    language->m_pLanguage.Set(Number(std::numeric_limits<float>::quiet_NaN(), language));
    EXPECT_EQ(Text(*language), u"???");

    auto* network = Make<gcNetworkConfigStrings>();
    network->m_nOption = gcNetworkConfigStrings::OPTION_SIGN_IN;
    // The sign-in state lives outside the fixture, so it is put into a known state before the text
    // is read.
    nwNetwork::SignOut();
    EXPECT_EQ(Text(*network), u"Disconnected");
    // These options write an empty text, unlike the game strings' option 2, which leaves the
    // buffer alone. Text() tells the two apart by its '#' filling.
    for (uint32_t option : {2u, 3u}) {
        network->m_nOption = option;
        EXPECT_EQ(Text(*network), u"");
    }
    network->m_nOption = gcNetworkConfigStrings::OPTION_ADDRESS;
    // The address count is itself one past the last index: with two addresses, 0 and 1 are valid
    // and 2 is not.
    network->m_pIndex.Set(Number(float(nwNetwork::GetAddressCount()), network));
    EXPECT_EQ(Text(*network), u"");

    auto* user = Make<gcUserStrings>();
    // 65536 is the first number that does not fit in 16 bits; cut to that width it would turn into
    // 0. NaN has no integer value at all.
    for (float number : {0.0f, 65536.0f, std::numeric_limits<float>::quiet_NaN()}) {
        user->m_pUser.Set(Number(number, user));
        EXPECT_EQ(Text(*user, 50), u"") << number;
    }
}

TEST_F(StringValuesTest, EventStringReadsTheRunningScript) {
    auto* event = Make<gcEventString>();
    EXPECT_EQ(Text(*event), u"");
    char16_t eventText[] = u"Hello there";
    gcEventParams params;
    gcScriptFrame frame;
    {
        // The event value has no input of its own and finds the text through the running script
        // context. The inner block sets how long that context lives.
        gcScriptContext context(&params, &frame, nullptr);
        // A script is running, but its event carries no string yet.
        EXPECT_EQ(Text(*event), u"");
        params.pString = eventText;
        EXPECT_EQ(Text(*event), u"Hello there");
        EXPECT_EQ(Text(*event, 6), u"Hello");
    }
    // params still points at the text here. The answer is empty because the context has ended, so
    // the value must not hold on to what it read earlier.
    EXPECT_EQ(Text(*event), u"");
}

TEST_F(StringValuesTest, PlayerStringsNameAPlayerByNumber) {
    auto* player = Make<gcPlayerStrings>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Player numbers count from 1, so 0 is already invalid. -3e9 lies below the range of a 32-bit
    // int and NaN has no order, so both test the conversion as well as the bounds check.
    for (float number : {0.0f, -1.0f, 9.0f, nan, -3e9f}) {
        player->m_pNumber.Set(Number(number, player));
        std::u16string keep = u"keep";
        keep.resize(16);
        cLogCapture log;
        player->GetText(keep.data(), 16);
        EXPECT_EQ(std::u16string(keep.c_str()), u"keep") << number;
        // The report shows the number after conversion, so the expected text goes through the same
        // ToIndex.
        const int shown = gcValue::ToIndex(number);
        EXPECT_TRUE(log.Contains("Invalid Player Index [" + std::to_string(shown) + "] for PlayerString."))
            << number;
    }
    // Number 2 is the player at index 1, as the checks below show.
    player->m_pNumber.Set(Number(2.0f, player));
    // A name keeps 19 characters, so the text ends after the "t" of "than".
    player->SetText(u"A name far longer than nineteen");
    EXPECT_STREQ(gcPlayer::Get(1)->GetPlayerName(), "A name far longer t");
    EXPECT_EQ(Text(*player), u"A name far longer t");
    // U+0100 does not fit in a narrow character and becomes '?'. Keeping its low byte, 0, would
    // end the name before "bc".
    player->SetText(u"\u0100bc");
    EXPECT_STREQ(gcPlayer::Get(1)->GetPlayerName(), "?bc");
    // This player is not made by the fixture and outlasts the test, so the name is cleared for the
    // tests that follow.
    gcPlayer::Get(1)->SetName("");
}

TEST_F(StringValuesTest, StringTableValueGivesTheSelectedString) {
    // Selectors resolve inside a running script.
    gcEventParams params;
    gcScriptFrame frame;
    gcScriptContext context(&params, &frame, nullptr);
    auto* value = Make<gcStringTableValue>();
    value->m_String.m_Helper.m_String = String("Texts", u"First");
    // Needed for its place in the table: it comes right after "First", so offset 1 reaches it.
    String("Texts", u"Second");
    EXPECT_EQ(Text(*value), u"First");
    value->m_String.m_pOffset.Set(Number(1.0f, &value->m_String));
    EXPECT_EQ(Text(*value), u"Second");
    // Offset 5 runs past the two strings. The value then writes an empty text and leaves something
    // in the log; the wording is not fixed here.
    value->m_String.m_pOffset.Set(Number(5.0f, &value->m_String));
    cLogCapture log;
    EXPECT_EQ(Text(*value), u"");
    EXPECT_FALSE(log.Lines().empty());
}

// A text control as the running script's initiator: a 12-character main text and two string
// parameters of 6.
class ControlStringTest : public StringValuesTest {
protected:
    void SetUp() override {
        StringValuesTest::SetUp();
        m_pControl = Make<gcUITextControl>();
        // Both sizes count the terminator: 12 holds the 11 characters of "Hello there", and 6
        // holds the five of "Param".
        ASSERT_TRUE(m_pControl->SetCapacity(12));
        ASSERT_TRUE(m_pControl->SetStringParamCount(2, 6));
        // The context is given a pointer to m_params, so a test may swap participants later and
        // the running script sees the change.
        m_params.pParticipants[gcEventParams::INITIATOR] = m_pControl;
        m_context.emplace(&m_params, &m_frame, nullptr);
    }
    gcUIControlString* Value(uint32_t target, uint32_t param) {
        auto* value = Make<gcUIControlString>();
        value->m_nTarget = target;
        value->m_nParam = param;
        return value;
    }

    gcUITextControl* m_pControl = nullptr;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    // Optional, so that SetUp can start the script once the participants are in place and a test
    // can end it with reset(). Declared last, it is also destroyed before the params and the frame
    // it points to.
    std::optional<gcScriptContext> m_context;
};

TEST_F(ControlStringTest, TextsGoToTheMainTextOrTheParameter) {
    // Both values carry parameter number 1, but with the main text as target that number has no
    // effect.
    gcUIControlString* main = Value(gcUIControlString::TARGET_TEXT, 1);
    gcUIControlString* param = Value(gcUIControlString::TARGET_PARAM, 1);
    cLogCapture log;
    main->SetText(u"Hello there, world");
    param->SetText(u"Parameter");
    EXPECT_EQ(std::u16string(m_pControl->GetText()), u"Hello there");
    EXPECT_EQ(std::u16string(m_pControl->GetStringParam(1)), u"Param");
    // Parameter 0 stays empty, so the write to parameter 1 kept to its own slot.
    EXPECT_EQ(std::u16string(m_pControl->GetStringParam(0)), u"");
    EXPECT_EQ(Text(*main), u"Hello there");
    EXPECT_EQ(Text(*param), u"Param");
    EXPECT_EQ(Text(*main, 4), u"Hel");
    // Assign takes the text from another string value and is cut like SetText: "Source text" ends
    // as "Sourc" in the parameter.
    main->Assign(*Source(u"Assigned"));
    param->Assign(*Source(u"Source text"));
    EXPECT_EQ(Text(*main), u"Assigned");
    EXPECT_EQ(Text(*param), u"Sourc");
    // A target other than 1 is the main text.
    EXPECT_EQ(Text(*Value(7, 1)), u"Assigned");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ControlStringTest, ParametersOutsideTheControlTouchNothing) {
    m_pControl->SetText(u"Kept");
    // The control has parameters 0 and 1, so 2 is the first index past the end. The last two
    // numbers turn negative when read as a signed int and would pass a check against the upper
    // bound alone.
    for (uint32_t index : {2u, 100u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        gcUIControlString* value = Value(gcUIControlString::TARGET_PARAM, index);
        cLogCapture log;
        EXPECT_EQ(Text(*value), u"") << index;
        value->SetText(u"Lost");
        value->Assign(*Source(u"Lost"));
        // The read gives an empty text without this report; SetText and Assign add one each, which
        // makes two.
        EXPECT_EQ(log.Count("Cannot change UI control text param ["), 2) << index;
        EXPECT_EQ(std::u16string(m_pControl->GetText()), u"Kept") << index;
    }
}

// An un-buffered control takes a table string as its reference (here from another control that
// shows it, participant 1), and the value answers with it.
TEST_F(ControlStringTest, AnUnbufferedControlTakesTheTableString) {
    // Capacity 0 takes the buffer away, so the control can show a table string by reference but
    // has no place for a copied text.
    ASSERT_TRUE(m_pControl->SetCapacity(0));
    const gcStringRef first = String("Texts", u"First");
    auto* shown = Make<gcUITextControl>();
    ASSERT_TRUE(shown->SetTextString(first));
    m_params.pParticipants[1] = shown;
    gcUIControlString* source = Value(gcUIControlString::TARGET_TEXT, 0);
    // The kind after KIND_INITIATOR selects participant 1, so this value reads the other control
    // while value below stays on the initiator.
    source->m_Widget.m_nKind = gcDesiredUIWidgetHelper::KIND_INITIATOR + 1;
    gcUIControlString* value = Value(gcUIControlString::TARGET_TEXT, 0);
    value->Assign(*source);
    // The reference itself was handed over, not a copy of the characters.
    EXPECT_EQ(m_pControl->GetStringRef(), first);
    gcStringRef ref;
    value->GetStringRef(ref);
    EXPECT_EQ(ref, first);
    EXPECT_EQ(Text(*value), u"First");
    // Its text cannot be set: there is no buffer.
    cLogCapture log;
    value->SetText(u"x");
    EXPECT_TRUE(log.Contains("Cannot change UI control text on an un-buffered control"));
    EXPECT_EQ(Text(*value), u"First");
}

// Without a text control (no widget, the initiator not a text control, no running script) the
// value gives the empty text and sets nothing.
TEST_F(ControlStringTest, WithoutAControlNothingIsSet) {
    m_pControl->SetText(u"Kept");
    // The second argument is the parameter index. Both texts are set up front so that the checks
    // at the end can show that neither was changed.
    m_pControl->SetText(u"Param", 0);
    struct Case {
        int32_t kind;
        cBase* initiator;
        bool script;
        int reports;
    };
    // A real object, but not a text control, so the selection has to check the type and not just
    // for null.
    cBase* other = Make<gcValNumber>();
    // Four calls below need the widget: Text, SetText, Assign and GetStringRef. Each reports a
    // failed selection once, hence 4. KIND_NONE asks for no widget, so it stays silent.
    const Case cases[] = {
        {gcDesiredUIWidgetHelper::KIND_NONE, m_pControl, true, 0},
        {gcDesiredUIWidgetHelper::KIND_INITIATOR, other, true, 4},
        {gcDesiredUIWidgetHelper::KIND_INITIATOR, nullptr, true, 4},
        {gcDesiredUIWidgetHelper::KIND_INITIATOR, m_pControl, false, 4},
    };
    for (const Case& c : cases) {
        m_params.pParticipants[gcEventParams::INITIATOR] = c.initiator;
        // The context is not started again, so the case without a script has to stay last in the
        // table.
        if (!c.script) m_context.reset();
        for (uint32_t target : {0u, 1u}) {
            gcUIControlString* value = Value(target, 0);
            value->m_Widget.m_nKind = c.kind;
            cLogCapture log;
            EXPECT_EQ(Text(*value), u"");
            value->SetText(u"x");
            value->Assign(*Source(u"y"));
            // Starts as a real reference, so the check proves that GetStringRef clears it and does
            // not merely leave it alone.
            gcStringRef ref = String("Texts", u"First");
            value->GetStringRef(ref);
            EXPECT_EQ(ref, gcStringRef());
            EXPECT_EQ(log.Count("Action/Evaluation: Selects invalid UI Widget."), c.reports) << c.kind;
        }
    }
    EXPECT_EQ(std::u16string(m_pControl->GetText()), u"Kept");
    EXPECT_EQ(std::u16string(m_pControl->GetStringParam(0)), u"Param");
}

// A table "Cells" of 3 rows: a float column, a string-buffer column of 4100 bytes, a string-table
// column over "Column", an empty slot; the cells are used inside a running script, where
// selectors resolve.
class TableCellsTest : public StringValuesTest {
protected:
    void SetUp() override {
        StringValuesTest::SetUp();
        m_context.emplace(&m_params, &m_frame, nullptr);
        m_pTable = Table("Cells", 0);
        // Four names for three columns: slot 3 is inside the table but stays empty, while 4 is
        // past the end. The cell tests tell these two cases apart. The names are set before
        // Initialize runs.
        m_pTable->m_hColumnNames = AddEnumeration(cGUID(0xE, 9), 4, "CellColumns");
        m_pTable->Initialize(&m_gamePool, false);
        auto* floats = Make<gcTableColumnFloat>(m_pTable);
        m_pBuffer = Make<gcTableColumnStringBuffer>(m_pTable);
        // More than 4096, so that in the test of long texts the cut comes from Assign and not from
        // the column.
        m_pBuffer->m_nMaxLength = 4100;
        auto* strings = Make<gcTableColumnStringTable>(m_pTable);
        m_rowText = String("Column", u"Row zero");
        strings->m_hStringTable = m_rowText.GetOwner();
        m_pTable->SetColumn(0, floats);
        m_pTable->SetColumn(1, m_pBuffer);
        m_pTable->SetColumn(2, strings);
        {
            // Whatever is logged while the rows are set is caught here and goes away with the
            // block.
            cLogCapture quiet;
            m_pTable->SetNumRows(3);
        }
        m_rowText.GetOwner()->GetString(0)->SetText(u"Row zero");
        // Cells can be written once their rows exist, so these lines come after SetNumRows.
        floats->SetFloat(1, 2.5f);
        m_pBuffer->SetText(1, u"buffer", false);
    }
    // Serves both gcTableString and gcValTableEntry, which name their table, row and column
    // members alike. Row and column are floats because they reach the cell as number values.
    template <class T>
    T* Cell(float row, float column) {
        T* value = Make<T>();
        value->m_Table.m_Helper.m_hObject = m_pTable;
        value->m_pRow.Set(Number(row, value));
        value->m_pColumn.Set(Number(column, value));
        return value;
    }

    void TearDown() override {
        // The script ends before the base class tears down, while the objects it refers to still
        // exist.
        m_context.reset();
        StringValuesTest::TearDown();
    }

    gcEventParams m_params;
    gcScriptFrame m_frame;
    std::optional<gcScriptContext> m_context;
    gcTableTemplate* m_pTable = nullptr;
    gcTableColumnStringBuffer* m_pBuffer = nullptr;
    gcStringRef m_rowText;
};

TEST_F(TableCellsTest, CellsOutsideTheTableAreReportedAndLeaveTheBuffer) {
    struct Case {
        float row, column;
        std::string report;
    };
    // With three rows the valid ones are 0 to 2. Column 3 passes the range check and fails because
    // its slot holds no column, which is why its report differs from that for column 4.
    const Case cases[] = {
        {3.0f, 0.0f, "Selects invalid row!"},     {-1.0f, 0.0f, "Selects invalid row!"},
        {0.0f, -1.0f, "Selects invalid column!"}, {0.0f, 4.0f, "Selects invalid column!"},
        {0.0f, 3.0f, "Column [3] is invalid"},
    };
    for (const Case& c : cases) {
        gcTableString* string = Cell<gcTableString>(c.row, c.column);
        std::u16string keep = u"keep";
        keep.resize(16);
        cLogCapture log;
        string->GetText(keep.data(), 16);
        EXPECT_EQ(std::u16string(keep.c_str()), u"keep") << c.report;
        EXPECT_TRUE(log.Contains("TableString: " + c.report)) << c.report;
        // Begins with a valid reference to show that a bad cell resets it, even though the text
        // buffer above is left alone.
        gcStringRef ref = m_rowText;
        string->GetStringRef(ref);
        EXPECT_EQ(ref, gcStringRef());

        gcValTableEntry* entry = Cell<gcValTableEntry>(c.row, c.column);
        cLogCapture entryLog;
        // A number read from a bad cell is 0, and the write after it is dropped.
        EXPECT_EQ(entry->Execute(), 0.0f);
        entry->SetValue(1.0f);
        EXPECT_TRUE(entryLog.Contains("ValTableEntry: " + c.report)) << c.report;
    }
}

TEST_F(TableCellsTest, CellsReadAndWriteThroughTheirColumns) {
    EXPECT_EQ(Text(*Cell<gcTableString>(1.0f, 1.0f)), u"buffer");
    EXPECT_EQ(Text(*Cell<gcTableString>(0.0f, 2.0f)), u"Row zero");
    // The row is cut, not rounded: 1.9 selects row 1, which holds 2.5. Rounding would read row 2.
    EXPECT_EQ(Cell<gcValTableEntry>(1.9f, 0.0f)->Execute(), 2.5f);
    Cell<gcValTableEntry>(2.0f, 0.0f)->SetValue(-4.0f);
    // Read straight from the column, so the check does not depend on the value class that made the
    // write.
    EXPECT_EQ(m_pTable->GetColumn(0)->GetFloat(2), -4.0f);
    Cell<gcTableString>(2.0f, 1.0f)->SetText(u"new text");
    EXPECT_EQ(Text(*Cell<gcTableString>(2.0f, 1.0f)), u"new text");

    // The string-table column names its string and refuses script writes.
    gcStringRef ref;
    Cell<gcTableString>(0.0f, 2.0f)->GetStringRef(ref);
    EXPECT_EQ(ref, m_rowText);
    cLogCapture log;
    Cell<gcTableString>(0.0f, 2.0f)->SetText(u"changed");
    Cell<gcTableString>(0.0f, 2.0f)->Assign(*Source(u"changed"));
    // One report for SetText and one for Assign.
    EXPECT_EQ(log.Count("String table entries cannot be modified. Use a StringBuffer instead."), 2);
    EXPECT_EQ(Text(*Cell<gcTableString>(0.0f, 2.0f)), u"Row zero");
}

TEST_F(TableCellsTest, AssignCarriesAtMost4095Characters) {
    const std::u16string long5000(5000, u'w');
    // 5000 characters exceed the column's 4100 as well, so a result of 4095 shows that the limit
    // of Assign applies first. The read below asks for 5000 places so as not to shorten the text
    // itself.
    Cell<gcTableString>(1.0f, 1.0f)->Assign(*Source(long5000));
    EXPECT_EQ(Text(*Cell<gcTableString>(1.0f, 1.0f), 5000), long5000.substr(0, 4095));
}

// The editor texts of the string values and of the values that own them, one case a line.
TEST_F(StringValuesTest, EditorTexts) {
    struct Case {
        // Held as cBase because the table mixes string values with number expressions; the loop at
        // the end sorts them out.
        cBase* value;
        std::string expected;
    };
    auto number = [this](cBase* owner, float x) { return Number(x, owner); };
    std::vector<Case> cases;
    auto add = [&cases](cBase* value, const std::string& expected) { cases.push_back({value, expected}); };

    add(Make<gcEventString>(), "EventString");
    add(Make<gcGameStrings>(), "Game.???");
    auto* language = Make<gcLanguageStrings>();
    language->m_pLanguage.Set(number(language, 3.0f));
    add(language, "LanguageName( 3.000 )");
    auto* network = Make<gcNetworkConfigStrings>();
    add(network, "NetworkConfig[0].???");
    auto* user = Make<gcUserStrings>();
    user->m_pUser.Set(number(user, 1.0f));
    add(user, "User[1.000].???");
    auto* player = Make<gcPlayerStrings>();
    player->m_pNumber.Set(number(player, 1.0f));
    add(player, "Player[1.000].???");
    auto* profile = Make<gcProfileString>();
    profile->m_nOption = gcProfileString::OPTION_SETTING;
    profile->m_Entry.m_Selection.m_Fixed = Message(4);
    add(profile, "Profile[0].???.String[Messages.E4]");
    auto* table = Make<gcTableString>();
    table->m_Table.m_Helper.m_hObject = Table("Scores", 2);
    table->m_pRow.Set(number(table, 1.0f));
    table->m_pColumn.Set(number(table, 2.0f));
    add(table, "Scores[1.000, 2.000]");
    auto* control = Make<gcUIControlString>();
    add(control, "<Initiator>.Text");
    auto* param = Make<gcUIControlString>();
    param->m_nTarget = gcUIControlString::TARGET_PARAM;
    param->m_nParam = 2;
    add(param, "<Initiator>.Text[2]");
    auto* equal = Make<gcValStringCompare>();
    equal->m_pFirst.Set(Make<gcGameStrings>(equal));
    add(equal, "Game.??? == <none>");
    auto* compare = Make<gcValStringCompare>();
    // The flag decides the form of the editor text: "a == b" while equality is tested, a call with
    // two arguments otherwise.
    compare->m_bTestEquality = false;
    compare->m_pFirst.Set(Make<gcGameStrings>(compare));
    add(compare, "StringCompare( Game.???, <none> )");
    auto* setting = Make<gcValGameSetting>();
    setting->m_nSetting = gcValGameSetting::SETTING_VOLUME_GROUP0;
    add(setting, "GameSetting( 0, ???[???] )");
    auto* value = Make<gcValGameSetting>();
    value->m_Entry.m_Selection.m_Fixed = Message(4);
    add(value, "GameSetting( 0, ???, Messages.E4 )");
    auto* save = Make<gcValSaveGame>();
    save->m_nQuery = gcValSaveGame::QUERY_PROFILE_VALUE;
    save->m_pIndex.Set(number(save, 1.0f));
    save->m_pSecondIndex.Set(number(save, 0.0f));
    add(save, "SaveGame( 1.000, 0.000, ??? )");
    auto* named = Make<gcValSaveGame>();
    named->m_nQuery = gcValSaveGame::QUERY_PROFILE_EXISTS;
    add(named, "SaveGame( <none>, ??? )");
    add(Make<gcValSaveGame>(), "SaveGame( 0, ??? )");
    auto* loading = Make<gcValMapLoading>();
    loading->m_bInitial = true;
    add(loading, "???Initial");
    add(Make<gcValMapLoading>(), "???");
    auto* cinematic = Make<gcValCinematicInfo>();
    cinematic->m_nQuery = gcValCinematicInfo::QUERY_HAS_CINEMATIC;
    cinematic->m_pFirst.Set(number(cinematic, 1.0f));
    cinematic->m_pSecond.Set(number(cinematic, 2.0f));
    add(cinematic,
        "??"
        "?( 1.000, 2.000 )");
    add(Make<gcValCinematicInfo>(),
        "??"
        "?( )");
    auto* info = Make<gcValTableInfo>();
    info->m_Table.m_Helper.m_hObject = Table("Scores", 2);
    info->m_pIndex.Set(number(info, 1.0f));
    add(info, "Scores.???[ 1.000 ]");
    auto* stats = Make<gcValStatsTracking>();
    add(stats, "StatsTracking.???");

    for (const Case& c : cases) {
        char text[256];
        cTextWriter writer(text, sizeof(text));
        // A string value and an expression are described through different base classes. The
        // static_cast in the other branch is not checked, so a case added to the table must be one
        // or the other.
        if (const gcStringValue* string = DynamicCast<gcStringValue>(c.value))
            string->Describe(writer);
        else
            static_cast<const gcExpression*>(c.value)->Describe(writer);
        EXPECT_EQ(std::string(text), c.expected);
    }
    // GetName gives the editor text.
    char name[64];
    language->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "LanguageName( 3.000 )");
}

}  // namespace
