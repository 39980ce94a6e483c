// The device and network-state values: keyboard and mouse records, the mouse in window pixels, the
// headset, the save storage and drive status, the network state outside a network game, and the
// editor texts of the family's queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ccore/cfilesystem.h"
#include "common/logcapture.h"
#include "common/ownprocess.h"
#include "devicelobbyrows.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/esave/ememcardplatform.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/recordingserver.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwvoice.h"
#include "support/testasserts.h"
#include "valuefamily.h"

namespace {

// Plants input records and engine state, then checks the number that each query makes of them.
// Read creates a value, sets its query, executes and deletes it, so a test can change a record and
// simply read again. Pressed and Held build button records through eInputButton::Update, with Held
// taking the record of the frame before. The keyboard and mouse states are global, so TearDown
// clears them before the base fixture goes down; the voice settings are restored by the test that
// changes them, and the lasting read error is confined to a process of its own.
class DeviceValuesTest : public ValueFamilyTest {
protected:
    void TearDown() override {
        eInputKeyboard::ClearState();
        eInputMouse::ClearState();
        ValueFamilyTest::TearDown();
    }
    template <class T>
    float Read(uint32_t query) {
        // Only the query is set, so the key, button or expected status is whatever a newly made
        // value holds.
        auto* value = Make<T>();
        value->m_nQuery = query;
        const float result = value->Execute();
        delete value;
        return result;
    }
    // A record that went down this frame after rest, and the one of the frame after it.
    static eInputButton Pressed() {
        eInputButton rest, pressed;
        pressed.m_nRaw = 255;
        // The raw reading has to be set first: Update compares it with the previous record, and
        // going from rest to down is what makes a press.
        pressed.Update(rest, false, false, 0);
        return pressed;
    }
    static eInputButton Held(const eInputButton& previous) {
        eInputButton held;
        held.m_nRaw = 255;
        // The previous record was already down, so this one counts as down but not as newly
        // pressed.
        held.Update(previous, false, false, 0);
        return held;
    }
};

TEST_F(DeviceValuesTest, KeysAndButtonsReadTheirInputRecords) {
    const eInputButton pressed = Pressed();
    // Key 72 and button 1 are the ones a newly made value names, which is why Read can find them
    // without setting either.
    eInputKeyboard::GetState().m_keys[72] = pressed;
    eInputMouse::GetState().m_buttons[1] = pressed;
    EXPECT_EQ(Read<gcValKeyboardState>(0), 1.0f);
    EXPECT_EQ(Read<gcValMouseState>(0), 1.0f);
    EXPECT_EQ(Read<gcValKeyboardState>(1), 1.0f);
    EXPECT_EQ(Read<gcValKeyboardState>(4), 1.0f);
    // Query 2 asks for a release, and a button that has just gone down has none.
    EXPECT_EQ(Read<gcValKeyboardState>(2), 0.0f);
    // The frame after: still down, no longer pressed.
    eInputKeyboard::GetState().m_keys[72] = Held(pressed);
    EXPECT_EQ(Read<gcValKeyboardState>(0), 0.0f);
    EXPECT_EQ(Read<gcValKeyboardState>(1), 1.0f);
    // Times count 600 units to the second, so 300 reads as 0.5.
    eInputKeyboard::GetState().m_keys[72].m_heldTime = cTime(300);
    EXPECT_FLOAT_EQ(Read<gcValKeyboardState>(5), 0.5f);
    // The flag is written straight into a record that is still down; the query repeats the
    // record's flag without weighing it against the rest.
    eInputKeyboard::GetState().m_keys[72].m_bReleased = true;
    EXPECT_EQ(Read<gcValKeyboardState>(2), 1.0f);
    eInputKeyboard::GetState().m_keys[72].m_bDouble = true;
    EXPECT_EQ(Read<gcValKeyboardState>(3), 1.0f);
    // A query number outside the known ones reads 0.
    EXPECT_EQ(Read<gcValKeyboardState>(99), 0.0f);
}

TEST_F(DeviceValuesTest, KeysAndButtonsOutsideTheDevicesAssertAndReadZero) {
    // Key 0 is down, so an index out of range that fell back to the first key would read 1 and
    // fail the check.
    eInputKeyboard::GetState().m_keys[0] = Pressed();
    auto* key = Make<gcValKeyboardState>();
    key->m_nKey = 107;
    // Both halves matter: the assertion fires, and the call still returns 0 instead of reading
    // past the array.
    EXPECT_ASSERTS(EXPECT_EQ(key->Execute(), 0.0f), "( key >= 0 ) && ( key < MAX_KEYS )");
    auto* button = Make<gcValMouseState>();
    button->m_nButton = 5;
    EXPECT_ASSERTS(EXPECT_EQ(button->Execute(), 0.0f), "( button >= 0 ) && ( button < MAX_BTN )");
    // The device's own queries never ask for the record.
    key->m_nQuery = gcValKeyboardState::QUERY_AVAILABLE;
    button->m_nQuery = gcValMouseState::QUERY_MOVED;
    key->Execute();
    button->Execute();
    delete button;
    delete key;
}

TEST_F(DeviceValuesTest, KeyboardAndMouseStates) {
    eInputKeyboardState& keyboard = eInputKeyboard::GetState();
    // 1200 units at 600 to the second give the 2.0 expected from query 6.
    keyboard.m_idleTime = cTime(1200);
    keyboard.m_bPresent = true;
    keyboard.m_bPresentChanged = true;
    EXPECT_FLOAT_EQ(Read<gcValKeyboardState>(6), 2.0f);
    EXPECT_EQ(Read<gcValKeyboardState>(7), 1.0f);
    EXPECT_EQ(Read<gcValKeyboardState>(8), 1.0f);
    EXPECT_EQ(Read<gcValKeyboardState>(9), 0.0f);

    eInputMouseState& mouse = eInputMouse::GetState();
    mouse.m_idleTime = cTime(600);
    mouse.m_bInWindow = true;
    mouse.m_bInWindowChanged = true;
    mouse.m_bDragging = true;
    mouse.m_bMoved = true;
    mouse.m_nHideCount = 1;
    EXPECT_FLOAT_EQ(Read<gcValMouseState>(6), 1.0f);
    // Query 12 does not come from a planted flag: the position test below shows that it follows
    // where the pointer is.
    for (uint32_t query : {7u, 8u, 11u, 12u, 13u, 16u})
        EXPECT_EQ(Read<gcValMouseState>(query), 1.0f) << query;
    EXPECT_EQ(Read<gcValMouseState>(17), 0.0f);
}

TEST_F(DeviceValuesTest, MousePositionsAreWindowPixelsWithinHalfTheWindow) {
    int width = 0, height = 0, backWidth = 0, backHeight = 0;
    // Mouse records are kept in virtual screen units and the values answer in back buffer pixels,
    // so both sizes are needed.
    eInput::GetVirtualScreenSize(&width, &height);
    eInput::GetBackBufferSize(&backWidth, &backHeight);
    // The sizes are divisors below, so a zero has to stop the test here.
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    eInputMouseState& mouse = eInputMouse::GetState();
    // Positions count from the centre of the window, so a quarter of the width lies halfway to the
    // right edge.
    mouse.m_nX = width / 4;
    mouse.m_nY = -height / 4;
    mouse.m_nMoveX = 8;
    mouse.m_nMoveY = -4;
    // With a virtual width of 640 and a back buffer of 1280, x = 160 would read 160 * 1280 / 640 =
    // 320.
    EXPECT_FLOAT_EQ(Read<gcValMouseState>(9), float(width / 4) * float(backWidth) / float(width));
    EXPECT_FLOAT_EQ(Read<gcValMouseState>(10), float(-height / 4) * float(backHeight) / float(height));
    // Movement is scaled by the same ratio as position.
    EXPECT_FLOAT_EQ(Read<gcValMouseState>(14), 8.0f * float(backWidth) / float(width));
    EXPECT_FLOAT_EQ(Read<gcValMouseState>(15), -4.0f * float(backHeight) / float(height));
    EXPECT_EQ(Read<gcValMouseState>(12), 1.0f);
    // Three widths from the centre is far outside. The answer stops at half the back buffer, 640
    // for a width of 1280, instead of 3840.
    mouse.m_nX = 3 * width;
    mouse.m_nY = -3 * height;
    EXPECT_FLOAT_EQ(Read<gcValMouseState>(9), float(backWidth) / 2.0f);
    EXPECT_FLOAT_EQ(Read<gcValMouseState>(10), -float(backHeight) / 2.0f);
    // The pointer's position alone has changed since this query read 1.
    EXPECT_EQ(Read<gcValMouseState>(12), 0.0f);
}

TEST_F(DeviceValuesTest, TheHeadsetReadsAndSetsTheLocalVoice) {
    // The voice settings belong to the network layer, not to the fixture, so they are saved here
    // and restored at the end.
    const int channel = nwNetwork::GetLocalChannel();
    const bool flag = nwNetwork::GetVoiceFlag();
    EXPECT_EQ(Read<gcValHeadset>(0), 0.0f);
    auto* value = Make<gcValHeadset>();
    value->m_nQuery = gcValHeadset::QUERY_CHANNEL;
    // The fraction is cut off, not rounded: 2.7 selects channel 2, where rounding would give 3.
    value->SetValue(2.7f);
    EXPECT_EQ(nwNetwork::GetLocalChannel(), 2);
    EXPECT_EQ(value->Execute(), 2.0f);
    value->m_nQuery = gcValHeadset::QUERY_VOICE_FLAG;
    // Anything but zero turns the flag on, and it then reads as 1 instead of the 0.25 assigned.
    value->SetValue(0.25f);
    EXPECT_TRUE(nwNetwork::GetVoiceFlag());
    EXPECT_EQ(value->Execute(), 1.0f);
    value->SetValue(0.0f);
    EXPECT_FALSE(nwNetwork::GetVoiceFlag());
    value->m_nQuery = gcValHeadset::QUERY_PRESENT;
    // Nothing is checked after assigning to the presence query; the call only has to return.
    value->SetValue(1.0f);
    nwNetwork::SetLocalChannel(channel);
    nwNetwork::SetVoiceFlag(flag);
    delete value;
}

TEST_F(DeviceValuesTest, MemoryCardAnswers) {
    EXPECT_EQ(Read<gcValMemCardStatus>(gcValMemCardStatus::QUERY_BLOCK_SIZE), 1024.0f);
    EXPECT_EQ(Read<gcValMemCardStatus>(gcValMemCardStatus::QUERY_REMOVED), 0.0f);
    EXPECT_EQ(Read<gcValMemCardStatus>(gcValMemCardStatus::QUERY_CHANGED), 0.0f);
    auto* status = Make<gcValMemCardStatus>();
    // The default query compares the current status with m_nExpected. Asking the platform for it
    // keeps the test independent of the machine it runs on.
    status->m_nExpected = uint32_t(eMemCardPlatform::GetStatus());
    EXPECT_EQ(status->Execute(), 1.0f);
    // One off the real status no longer matches, so the answer changes from 1 to 0.
    status->m_nExpected += 1;
    EXPECT_EQ(status->Execute(), 0.0f);
    delete status;
    EXPECT_EQ(Read<gcValMemCardStatus>(6), 0.0f);
}

// The read error stays for the process: its own process.
TEST_F(DeviceValuesTest, DriveStatusFollowsTheFileSystemsReadError) {
    cRunInOwnProcess([&] {
        auto* drive = Make<gcValDriveStatus>();
        // A new value expects the status of a drive without a read error, so it matches at first.
        EXPECT_EQ(drive->Execute(), 1.0f);
        drive->m_nExpected = 4;
        EXPECT_EQ(drive->Execute(), 0.0f);
        // From here on status 4 matches, although the value itself has not changed; 5 and 6 still
        // do not.
        cFileSystem::SetReadError();
        EXPECT_EQ(drive->Execute(), 1.0f);
        drive->m_nExpected = 5;
        EXPECT_EQ(drive->Execute(), 0.0f);
        drive->m_nExpected = 6;
        EXPECT_EQ(drive->Execute(), 0.0f);
        delete drive;
    });
}

TEST_F(DeviceValuesTest, NetworkStateOutsideANetworkGame) {
    const struct {
        uint32_t query;
        float expected;
    } cases[] = {{0, 0.0f},  {1, 0.0f},  {2, 1.0f},  {3, 0.0f},  {4, 0.0f},
                 {5, 0.0f},  {13, 0.0f}, {19, 1.0f}, {21, 0.0f}, {22, 0.0f},
                 {23, 0.0f}, {24, 1.0f}, {25, 0.0f}, {26, 1.0f}, {27, 0.0f}};
    // The query number is streamed so that a failure names its row.
    for (const auto& c : cases) EXPECT_EQ(Read<gcValNetworkState>(c.query), c.expected) << c.query;
    // These limits and counts are asked of the network game rather than written down, so a change
    // of configuration does not break the test.
    EXPECT_EQ(Read<gcValNetworkState>(11), float(gcNetGame::GetMaxConnections()));
    EXPECT_EQ(Read<gcValNetworkState>(9), float(gcNetGame::GetNumConnections()));
    // Query 8 against the address count.
    auto* valid = Make<gcValNetworkState>();
    valid->m_nQuery = gcValNetworkState::QUERY_ADDRESS_VALID;
    // The argument is an address index, and -1 lies just below the range.
    valid->m_pArgument.Set(Number(-1.0f, valid));
    EXPECT_EQ(valid->Execute(), 0.0f);
    // The count itself is one past the last index: with two addresses, 2 is already refused.
    valid->m_pArgument.Set(Number(float(nwNetwork::GetAddressCount()), valid));
    EXPECT_EQ(valid->Execute(), 0.0f);
    delete valid;
}

// A connected server connection: its state, its smoothed round-trip time and the quality of it.
TEST_F(DeviceValuesTest, NetworkStateReadsTheServerConnection) {
    // The connection belongs to this object, so it has to live until the last read.
    const cRecordingServer server;
    const nwConnection* connection = nwConnection::FromHandle(gcNetGame::GetServerConnection());
    // The checks below dereference the pointer, so a missing connection must end the test here.
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(Read<gcValNetworkState>(gcValNetworkState::QUERY_CONNECTED), 1.0f);
    EXPECT_EQ(Read<gcValNetworkState>(gcValNetworkState::QUERY_CONNECTING), 0.0f);
    // The expected time comes from the same connection, so no fixed round-trip figure is needed.
    EXPECT_EQ(Read<gcValNetworkState>(gcValNetworkState::QUERY_RTT), connection->GetRtt());
    EXPECT_EQ(Read<gcValNetworkState>(gcValNetworkState::QUERY_QUALITY),
              nwConnection::QualityOf(connection->GetRtt()));
    EXPECT_EQ(Read<gcValNetworkState>(gcValNetworkState::QUERY_CONNECTIONS), 1.0f);
}

// The editor texts of queries the family's rows do not show.
TEST_F(DeviceValuesTest, EditorTextsOfTheQueries) {
    // Takes ownership: the object is deleted once its text is written, so a caller must not use
    // the pointer again and makes a new value for the next text.
    auto describe = [&](cBase* object) {
        char text[256];
        cTextWriter writer(text, sizeof(text));
        // String values and expressions each have their own Describe, so the string type is tried
        // first. The cast in the other branch relies on whatever is left being a gcExpression.
        if (auto* string = DynamicCast<gcStringValue>(object))
            string->Describe(writer);
        else
            static_cast<gcExpression*>(object)->Describe(writer);
        delete object;
        // The buffer ends with the call, so the text is copied out.
        return std::string(text);
    };
    auto keyboard = [&](uint32_t q) {
        auto* v = Make<gcValKeyboardState>();
        v->m_nQuery = q;
        return describe(v);
    };
    auto mouse = [&](uint32_t q) {
        auto* v = Make<gcValMouseState>();
        v->m_nQuery = q;
        return describe(v);
    };
    EXPECT_EQ(keyboard(4), "Keyboard.???");
    EXPECT_EQ(keyboard(7), "Keyboard.???");
    EXPECT_EQ(keyboard(9), "Keyboard.???.???");
    EXPECT_EQ(mouse(5), "Mouse.???.???");
    EXPECT_EQ(mouse(16), "Mouse.???");
    EXPECT_EQ(mouse(17), "Mouse.???.???");
    auto* memcard = Make<gcValMemCardStatus>();
    memcard->m_nQuery = 3;
    EXPECT_EQ(describe(memcard), "???");
    auto* network = Make<gcValNetworkState>();
    network->m_nQuery = gcValNetworkState::QUERY_ADDRESS_VALID;
    EXPECT_EQ(describe(network),
              "NetworkState.???"
              "( 0 )");
    // The previous object was deleted by describe, so the variable is given a new one.
    network = Make<gcValNetworkState>();
    network->m_pArgument.Set(Number(3.0f, network));
    EXPECT_EQ(describe(network),
              "NetworkState.???"
              "(  )");
    auto* board = Make<gcLobbyScoreboardStrings>();
    board->m_nByName = 1;
    EXPECT_EQ(describe(board), "LobbyScoreboard[<none>][0].???");
    auto* status = Make<gcValLobbyStatus>();
    status->m_nQuery = 4;
    EXPECT_EQ(describe(status), "LobbyStatus[???][");
    auto* friendInfo = Make<gcValLobbyFriendInfo>();
    friendInfo->m_nOption = gcValLobbyFriendInfo::OPTION_COUNT;
    EXPECT_EQ(describe(friendInfo), "FriendInfo.???");
    auto* game = Make<gcLobbyGameStrings>();
    game->m_nMode = gcLobbyGameStrings::MODE_CURRENT;
    EXPECT_EQ(describe(game), "LobbyGame[Current].???");
    auto* info = Make<gcValLobbyScoreboardInfo>();
    info->m_nOption = gcValLobbyScoreboardInfo::OPTION_QUERY;
    // The argument is printed with three decimals, hence 2.000 in the text.
    info->m_pSecond.Set(Number(2.0f, info));
    EXPECT_EQ(describe(info), "ScoreboardInfo[0].???[2.000]");
}

}  // namespace
