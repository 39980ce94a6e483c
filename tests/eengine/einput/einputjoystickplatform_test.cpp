// The pad layer: DirectInput start-up, enumeration and re-enumeration, the default layouts, axis
// mapping, and the stored mappings that users may edit.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ccore/cregistrykey.h"
#include "common/logcapture.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "inputfixture.h"

namespace {

using Platform = eInputJoystickPlatform;
using Mapping = eInputJoystickMapping;

class PadLayer : public InputTest {
protected:
    static std::string ValueName(WORD vendor, WORD product) {
        // Data1 holds the product in the high word and the vendor in the low word: vendor 0x045E
        // and product 0x028E give 0x028E045E.
        GUID guid = {static_cast<DWORD>(product) << 16 | vendor, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
        char name[40];
        Platform::GetValueName(guid, name, sizeof(name));
        return name;
    }
    static std::vector<uint8_t> Bytes(const Mapping& m) {
        std::vector<uint8_t> bytes(Mapping::SIZE);
        m.Write(bytes.data());
        return bytes;
    }
    static Mapping Default(WORD vendor, WORD product) {
        GUID guid = {static_cast<DWORD>(product) << 16 | vendor, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
        Mapping m;
        Platform::ApplyDefaultLayout(guid, &m);
        return m;
    }
    static void Store(const std::string& name, const std::vector<uint8_t>& bytes) {
        cRegistryKey key("Gamepads");
        ASSERT_TRUE(key.WriteBinary(name.c_str(), bytes.data(), static_cast<int>(bytes.size())));
    }
};

class PadLayerStart : public PadLayer {
protected:
    // SetUp then leaves eInput::Init to the test, which can attach pads or inject a failure before
    // start-up.
    bool StartsInput() const override { return false; }
};

TEST_F(PadLayerStart, FailedCreateStopsTheInputSystem) {
    cLogCapture log;
    PlatFailNextInputCall("DirectInput8Create");
    EXPECT_FALSE(eInput::Init());
    EXPECT_TRUE(log.Contains("Failed to create DirectInput interface."));
    EXPECT_EQ(Platform::GetDirectInput(), nullptr);
}

TEST_F(PadLayerStart, LogsEachControllerAndItsRumbleAndOpensAtMostFour) {
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(PlatAttachJoystick(0x1000 + i, 0x2000, ("Pad " + std::to_string(i)).c_str(), i == 1));
    cLogCapture log;
    ASSERT_TRUE(eInput::Init());
    EXPECT_EQ(Platform::GetPadCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(log.Contains("eInputJoystick: Acquired joystick #" + std::to_string(i) + " [Pad " +
                                 std::to_string(i) + "]."));
    EXPECT_FALSE(log.Contains("[Pad 4]"));
    EXPECT_EQ(log.Count("supports rumble"), 1);
    EXPECT_TRUE(log.Contains("eInputJoystick: Joystick [1] supports rumble."));
    Frame();
    for (int pad = 0; pad < 4; ++pad) EXPECT_TRUE(eInputJoystick::IsConnected(pad));
}

TEST_F(PadLayerStart, ControllersThatCannotBeOpenedAreSkipped) {
    PlatAttachJoystick(0x1111, 1, "First", false);
    PlatAttachJoystick(0x2222, 2, "Second", false);
    // The injected failure covers a single call, which falls on the first pad. The second pad then
    // takes index 0 instead of leaving a gap, and its Data1 is 0x00022222: product 2 above vendor
    // 0x2222.
    PlatFailNextInputCall("Acquire");
    ASSERT_TRUE(eInput::Init());
    EXPECT_EQ(Platform::GetPadCount(), 1);
    GUID guid;
    ASSERT_TRUE(Platform::GetProductGuid(0, &guid));
    EXPECT_EQ(guid.Data1, 0x00022222u);
}

TEST_F(PadLayer, UnpluggingAPadReEnumeratesTheOthers) {
    int a = Attach(0x0001, 0x000A, "A");
    Attach(0x0002, 0x000B, "B");
    Attach(0x0003, 0x000C, "C");
    ASSERT_EQ(Platform::GetPadCount(), 3);
    Frame();
    PlatDetachJoystick(a);
    cCore::PumpMessages();  // the device change reaches the pad layer through the window
    ASSERT_EQ(Platform::GetPadCount(), 2);
    GUID first, second;
    ASSERT_TRUE(Platform::GetProductGuid(0, &first));
    ASSERT_TRUE(Platform::GetProductGuid(1, &second));
    // B and C keep their order and move down one index, so the slot left empty is 2, although A
    // had slot 0.
    EXPECT_EQ(first.Data1, 0x000B0002u);
    EXPECT_EQ(second.Data1, 0x000C0003u);
    Frame();
    EXPECT_TRUE(eInputJoystick::IsConnected(1));
    EXPECT_FALSE(eInputJoystick::IsConnected(2));
    EXPECT_TRUE(eInputJoystick::HasConnectionChanged(2));
}

TEST_F(PadLayer, MapAxisSpansBothHalves) {
    // End A, centre, end B, source. Values up to the centre map to 0..127 and values above it to
    // 128..255: 0x3FFF gives 16383 * 127 / 32767, about 63.5, cut to 63, while 0x8000, one past
    // the centre, already gives 128. Readings outside the ends are clamped.
    const Mapping::Axis axis = {0, 0x7FFF, 0xFFFF, 1};
    struct Case {
        LONG value;
        int raw;
    };
    for (Case c : {Case{0x7FFF, 127}, Case{0xFFFF, 255}, Case{0, 0}, Case{-50, 0}, Case{0x20000, 255},
                   Case{0x3FFF, 63}, Case{0x8000, 128}}) {
        DIJOYSTATE2 s = {};
        s.lX = c.value;
        EXPECT_EQ(Platform::MapAxis(s, axis), c.raw) << c.value;
    }
    DIJOYSTATE2 s = {};
    EXPECT_EQ(Platform::MapAxis(s, {0, 0x7FFF, 0xFFFF, 9}), 0);  // no source
    // Extremes do not overflow, and a centre at an end does not divide by zero.
    s.lX = INT32_MAX;
    // INT32_MAX times 127 does not fit in 32 bits, so the scaling needs a wider type.
    EXPECT_EQ(Platform::MapAxis(s, {INT32_MIN, 0, INT32_MAX, 1}), 255);
    s.lX = 5;
    // The upper half has no length here, yet the lower one still scales: 5 * 127 / 10 is 63.5, cut
    // to 63.
    EXPECT_EQ(Platform::MapAxis(s, {0, 10, 10, 1}), 63);
    s.lX = 10;
    EXPECT_EQ(Platform::MapAxis(s, {10, 10, 10, 1}), 127);
}

TEST_F(PadLayer, TriggerHalvesOfZAreButtonsElevenAndThirteen) {
    int id = Attach(0x045E, 0x028E, "Pad With Triggers");
    struct Case {
        LONG z;
        uint8_t eleven, thirteen;
    };
    // 0x7FFF is rest for both triggers. 0xFF7F and 0x7F stop about 128 counts short of the ends
    // and still give 245, the raw value a held pad button also has.
    for (Case c : {Case{0x7FFF, 0, 0}, Case{0xFF7F, 245, 0}, Case{0x7F, 0, 245}, Case{0xFFFF, 245, 0}}) {
        DIJOYSTATE2 s = Rest();
        s.lZ = c.z;
        PlatSetJoystickState(id, s);
        Frame();
        EXPECT_EQ(eInputJoystick::GetButton(0, 11).GetRaw(), c.eleven) << c.z;
        EXPECT_EQ(eInputJoystick::GetButton(0, 13).GetRaw(), c.thirteen) << c.z;
    }
    EXPECT_EQ(Platform::GetMappedButton(0, 11), -1);
    EXPECT_EQ(Platform::GetMappedButton(0, 4), 8);
}

TEST_F(PadLayer, MappedButtonsOfHatsAndMissingPadsAreNone) {
    Attach();
    EXPECT_EQ(Platform::GetMappedButton(0, JOYBTN_DPAD_UP), -1);
    EXPECT_EQ(Platform::GetMappedButton(0, 4), 10);
    EXPECT_EQ(Platform::GetMappedButton(0, 21), 9);
    // Index 1 is a valid slot without a pad; 4 is the first index past the four slots.
    for (int pad : {-1, 1, 4, 100}) EXPECT_EQ(Platform::GetMappedButton(pad, 4), -1);
}

TEST_F(PadLayer, StoredMappingCountsOnlyAtItsExactSize) {
    const std::string name = ValueName(0x045E, 0x028E);
    EXPECT_EQ(name, "{028E045E-0000-0000-0000-504944564944}");
    Mapping custom = Default(0x045E, 0x028E);
    custom.m_nButtons[0] = 42;
    std::vector<uint8_t> bytes = Bytes(custom);
    // One byte short, one byte long, then exact. Only the exact size yields the stored 42; the
    // other two leave button 4 at this product's default of 8.
    for (int delta : {-1, 1, 0}) {
        std::vector<uint8_t> stored = bytes;
        stored.resize(bytes.size() + delta);
        Store(name, stored);
        int id = Attach(0x045E, 0x028E, "Stored");
        EXPECT_EQ(Platform::GetMappedButton(0, 4), delta == 0 ? 42 : 8) << delta;
        // The mapping is read when a pad is opened, so this pad has to go before the next size is
        // tried.
        PlatDetachJoystick(id);
        cCore::PumpMessages();
    }
}

TEST_F(PadLayer, InvalidStoredMappingsAreIgnoredWithAWarning) {
    const std::string name = ValueName(0x1234, 0x5678);
    Mapping good = Default(0x1234, 0x5678);
    std::vector<Mapping> bad(5, good);
    // DIJOYSTATE2 has 128 buttons, so 127 is the highest index; -1 means none, which makes -2 the
    // first negative value refused. The other three entries have a centre equal to an end, which
    // leaves one half of the axis without length.
    bad[0].m_nButtons[3] = 128;
    bad[1].m_nButtons[3] = -2;
    bad[2].m_sticks[1].nCentre = bad[2].m_sticks[1].nEndA;
    bad[3].m_buttonAxes[5] = {10, 20, 20, 4};
    bad[4].m_sticks[0].nEndB = bad[4].m_sticks[0].nCentre;
    for (size_t i = 0; i < bad.size(); ++i) {
        Store(name, Bytes(bad[i]));
        cLogCapture log;
        int id = Attach();
        EXPECT_TRUE(log.Contains("Ignoring the invalid mapping [" + name + "]", LOG_WARNING)) << i;
        EXPECT_EQ(Bytes(*Platform::GetMapping(0)), Bytes(good)) << i;
        PlatDetachJoystick(id);
        cCore::PumpMessages();
    }
    // An axis entry without a source needs no ends.
    Mapping noAxis = good;
    noAxis.m_buttonAxes[5] = {7, 7, 7, 99};
    EXPECT_TRUE(noAxis.IsValid());
}

TEST_F(PadLayer, LearningWritesTheMappingUnderTheProduct) {
    int id = Attach();
    const std::string name = ValueName(0x1234, 0x5678);
    const std::vector<uint8_t> defaults = Bytes(Default(0x1234, 0x5678));
    std::vector<uint8_t> stored(Mapping::SIZE);

    Platform::CaptureRest(0);
    // The call writes the mapping even when it learns nothing, so the stored bytes equal the
    // defaults.
    Platform::LearnAxis(0, 0, 0, 2);  // nothing moved
    {
        cRegistryKey key("Gamepads");
        ASSERT_TRUE(key.ReadBinary(name.c_str(), stored.data(), Mapping::SIZE));
    }
    EXPECT_EQ(stored, defaults);

    DIJOYSTATE2 s = Rest();
    // The axis furthest from its captured rest wins: the slider is 60000 - 32768 = 27232 away, Z
    // only 7232. No Frame runs before LearnAxis, so it has to read the device itself.
    s.rglSlider[1] = 60000;
    s.lZ = 40000;
    PlatSetJoystickState(id, s);
    Platform::LearnAxis(0, 1, 1, 0);
    const Mapping::Axis& learnt = Platform::GetMapping(0)->m_sticks[3];
    EXPECT_EQ(learnt.nSource, 8);
    EXPECT_EQ(learnt.nCentre, CENTRE);
    EXPECT_EQ(learnt.nEndA, 60000);

    s = Rest();
    s.rgbButtons[77] = 0x80;
    PlatSetJoystickState(id, s);
    Platform::LearnButton(0, 20, false);
    EXPECT_EQ(Platform::GetMappedButton(0, 20), 77);
    // With true the assignment is cleared, although button 77 is still held down.
    Platform::LearnButton(0, 5, true);
    EXPECT_EQ(Platform::GetMappedButton(0, 5), -1);
    {
        cRegistryKey key("Gamepads");
        ASSERT_TRUE(key.ReadBinary(name.c_str(), stored.data(), Mapping::SIZE));
    }
    Mapping read;
    ASSERT_TRUE(read.Read(stored.data(), Mapping::SIZE));
    EXPECT_EQ(read.m_nButtons[12], 77);
    EXPECT_EQ(read.m_sticks[3].nSource, 8);

    Platform::ResetMapping(-1);
    EXPECT_EQ(Bytes(*Platform::GetMapping(0)), defaults);
}

TEST_F(PadLayer, MappingBytesAreLittleEndianFieldByField) {
    Mapping m;
    m.m_sticks[0] = {1, 0x7FFF, -2, 3};
    m.m_nButtons[13] = 0x01020304;
    m.m_buttonAxes[13].nSource = 8;
    std::vector<uint8_t> b = Bytes(m);
    // The layout is four stick axes of 16 bytes, 14 button numbers of 4 from offset 64, and 14
    // button axes of 16 from offset 120. The last button number is at 64 + 13 * 4 = 116 and the
    // last nSource at 120 + 13 * 16 + 12 = 340.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 16),
              (std::vector<uint8_t>{1, 0, 0, 0, 0xFF, 0x7F, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 64 + 52, b.begin() + 120), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(b[340], 8);
    Mapping back;
    EXPECT_FALSE(back.Read(b.data(), 343));
    ASSERT_TRUE(back.Read(b.data(), Mapping::SIZE));
    EXPECT_EQ(Bytes(back), b);
}

TEST_F(PadLayer, ALostControllerReadsAtRestAndIsTakenBackOnceAFrame) {
    int id = Attach();
    DIJOYSTATE2 s = Rest();
    s.rgbButtons[10] = 0x80;
    PlatSetJoystickState(id, s);
    Frame();
    EXPECT_EQ(eInputJoystick::GetButton(0, 4).GetRaw(), 245);
    // A count of 1000 outlasts the frames of this test; setting it to 0 further down ends the
    // failures.
    PlatFailNextInputCall("GetDeviceState", 1000);
    PlatFailNextInputCall("Acquire", 1000);
    const int acquires = PlatInputCallCount("Acquire");
    Frame();
    EXPECT_EQ(eInputJoystick::GetButton(0, 4).GetRaw(), 0);
    EXPECT_TRUE(eInputJoystick::GetButton(0, 4).IsReleased());
    EXPECT_EQ(eInputJoystick::GetButton(0, JOYBTN_LSTICK_X).GetRaw(), 128);
    // Keyboard, mouse and pad stay lost: one attempt each, and the frame goes on.
    EXPECT_EQ(PlatInputCallCount("Acquire") - acquires, 3);
    PlatFailNextInputCall("GetDeviceState", 0);
    PlatFailNextInputCall("Acquire", 0);
    Frame();
    EXPECT_EQ(eInputJoystick::GetButton(0, 4).GetRaw(), 245);
}

}  // namespace
