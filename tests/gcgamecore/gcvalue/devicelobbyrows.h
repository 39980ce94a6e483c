/*
 * Lists one table row for each device, network, camera and lobby value class, for the shared
 * value-family test to run. A row pairs the class's type function and version numbers with a
 * function that fills a fresh object and the text expected of the filled object. The fill function
 * also returns the object's children, whether or not the text shows them. Codes and Indexed cover
 * the common shapes, and the other rows set their fields in place. In every row here the two
 * version numbers are equal and the list of older layouts is empty.
 */
#pragma once
// The value family's rows of the device, network-state, camera and lobby values.

#include <vector>

#include "gcgamecore/gcvalue/gceventstring.h"
#include "gcgamecore/gcvalue/gclobbyaccountstrings.h"
#include "gcgamecore/gcvalue/gclobbyconfigstrings.h"
#include "gcgamecore/gcvalue/gclobbyfriendstrings.h"
#include "gcgamecore/gcvalue/gclobbygamestrings.h"
#include "gcgamecore/gcvalue/gclobbymailstrings.h"
#include "gcgamecore/gcvalue/gclobbyscoreboardrowstrings.h"
#include "gcgamecore/gcvalue/gclobbyscoreboardstrings.h"
#include "gcgamecore/gcvalue/gclobbyuserstrings.h"
#include "gcgamecore/gcvalue/gcvalcamerafollowentity3rdvariable.h"
#include "gcgamecore/gcvalue/gcvalcameraisvalid.h"
#include "gcgamecore/gcvalue/gcvalcameravalue.h"
#include "gcgamecore/gcvalue/gcvalcameravariable.h"
#include "gcgamecore/gcvalue/gcvaldrivestatus.h"
#include "gcgamecore/gcvalue/gcvalheadset.h"
#include "gcgamecore/gcvalue/gcvalkeyboardstate.h"
#include "gcgamecore/gcvalue/gcvallobbyconnectionstatus.h"
#include "gcgamecore/gcvalue/gcvallobbyfriendinfo.h"
#include "gcgamecore/gcvalue/gcvallobbygameinfo.h"
#include "gcgamecore/gcvalue/gcvallobbyinfo.h"
#include "gcgamecore/gcvalue/gcvallobbymailinfo.h"
#include "gcgamecore/gcvalue/gcvallobbyoptions.h"
#include "gcgamecore/gcvalue/gcvallobbyscoreboardinfo.h"
#include "gcgamecore/gcvalue/gcvallobbyscoreboardrowinfo.h"
#include "gcgamecore/gcvalue/gcvallobbysessionstatus.h"
#include "gcgamecore/gcvalue/gcvallobbystatus.h"
#include "gcgamecore/gcvalue/gcvallobbyuserinfo.h"
#include "gcgamecore/gcvalue/gcvalmemcardstatus.h"
#include "gcgamecore/gcvalue/gcvalmousestate.h"
#include "gcgamecore/gcvalue/gcvalnetworkstate.h"
#include "valuefamily.h"

namespace tDeviceLobbyRows {

using Children = std::vector<cBase*>;

// Casts without a run-time check, so T must be the class whose Type stands in the same row; a
// mismatch would write through the wrong layout.
template <class T>
T& Of(cBase& object) {
    return static_cast<T&>(object);
}
// Fields u32 a and b set, no children.
template <class T, uint32_t T::*A, uint32_t T::*B = nullptr>
Children Codes(ValueFamilyTest&, cBase& object, uint32_t a, uint32_t b = 0) {
    Of<T>(object).*A = a;
    // With B left null this statement is discarded at compile time, since there is no member to
    // write, and b is ignored. The headset row uses that form: it sets m_nQuery to 2 and nothing
    // else.
    if constexpr (B != nullptr) Of<T>(object).*B = b;
    return {};
}
// Serves classes that have both m_nOption and m_pIndex. A class with a mode as well needs it set
// by the row before the call, because this helper leaves other fields alone.
template <class T>
Children Indexed(ValueFamilyTest& test, cBase& object, uint32_t option, float index) {
    auto& value = Of<T>(object);
    value.m_nOption = option;
    // The number is made with the value as its owner. It is also the only child returned: index 4
    // in the friend row is that child and prints as "[4.000]".
    value.m_pIndex.Set(test.Number(index, &value));
    return {value.m_pIndex.Get()};
}

inline std::vector<ValueFamilyRow> Rows() {
    return {
        {"ValKeyboardState",
         &gcValKeyboardState::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             return Codes<gcValKeyboardState, &gcValKeyboardState::m_nQuery, &gcValKeyboardState::m_nKey>(
                 t, o, 0, 3);
         },
         "Keyboard.???.???",
         {}},
        {"ValMouseState",
         &gcValMouseState::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             return Codes<gcValMouseState, &gcValMouseState::m_nQuery, &gcValMouseState::m_nButton>(t, o, 12,
                                                                                                    2);
         },
         "Mouse.???",
         {}},
        {"ValHeadset",
         &gcValHeadset::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) { return Codes<gcValHeadset, &gcValHeadset::m_nQuery>(t, o, 2); },
         "Headset[???]",
         {}},
        {"ValMemCardStatus",
         &gcValMemCardStatus::Type,
         2,
         2,
         [](ValueFamilyTest& t, cBase& o) {
             // Query 0 is the one printed as "Status", while the expected code 13 fills the
             // brackets.
             return Codes<gcValMemCardStatus, &gcValMemCardStatus::m_nQuery,
                          &gcValMemCardStatus::m_nExpected>(t, o, 0, 13);
         },
         "MemCard.Status == [???]",
         {}},
        {"ValDriveStatus",
         &gcValDriveStatus::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             return Codes<gcValDriveStatus, &gcValDriveStatus::m_nExpected>(t, o, 4);
         },
         "DriveStatus( ) == [???]",
         {}},
        {"ValNetworkState",
         &gcValNetworkState::Type,
         2,
         2,
         [](ValueFamilyTest& test, cBase& object) {
             // This query prints its argument, so the number 3 appears as "( 3.000 )" and is also
             // the one child.
             auto& value = Of<gcValNetworkState>(object);
             value.m_nQuery = gcValNetworkState::QUERY_ADDRESS_VALID;
             value.m_pArgument.Set(test.Number(3.0f, &value));
             return Children{value.m_pArgument.Get()};
         },
         "NetworkState.???"
         "( 3.000 )",
         {}},
        {"ValCameraVariable",
         &gcValCameraVariable::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase& object) {
             // The camera selection is a member of the value and not a separate object, so its
             // address is returned as the child. The lock flag is set although the text does not
             // show it.
             auto& value = Of<gcValCameraVariable>(object);
             value.m_Camera.m_nCamera = 1;
             value.m_bLocked = true;
             value.m_nVariable = 12;
             return Children{&value.m_Camera};
         },
         "???.Camera.???",
         {}},
        {"ValCameraIsValid",
         &gcValCameraIsValid::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase& object) {
             auto& value = Of<gcValCameraIsValid>(object);
             value.m_Camera.m_nCamera = 3;
             return Children{&value.m_Camera};
         },
         "???.Camera.IsValid( )",
         {}},
        {"ValCameraValue",
         &gcValCameraValue::Type,
         3,
         3,
         [](ValueFamilyTest&, cBase&) { return Children{}; },
         "CameraValue(Old)",
         {}},
        {"ValCameraFollowEntity3rdVariable",
         &gcValCameraFollowEntity3rdVariable::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase&) { return Children{}; },
         "FollowEntity3rd(Old)",
         {}},
        {"LobbyAccountStrings",
         &gcLobbyAccountStrings::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& object) {
             Of<gcLobbyAccountStrings>(object).m_nMode = gcLobbyAccountStrings::MODE_CURRENT;
             Of<gcLobbyAccountStrings>(object).m_nOption = 1;
             return Children{};
         },
         "LobbyAccount[Current].???",
         {}},
        {"LobbyConfigStrings",
         &gcLobbyConfigStrings::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             return Codes<gcLobbyConfigStrings, &gcLobbyConfigStrings::m_nOption>(t, o, 1);
         },
         "Lobby[ ??? ]",
         {}},
        {"LobbyFriendStrings",
         &gcLobbyFriendStrings::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) { return Indexed<gcLobbyFriendStrings>(t, o, 1, 4.0f); },
         "LobbyFriend[4.000].???",
         {}},
        {"LobbyGameStrings",
         &gcLobbyGameStrings::Type,
         3,
         3,
         [](ValueFamilyTest& t, cBase& o) {
             // In hosted mode the brackets hold "Hosted" in place of the index. Indexed still sets
             // the number 2, and it must still be returned as a child even though it is missing
             // from the text.
             Of<gcLobbyGameStrings>(o).m_nMode = gcLobbyGameStrings::MODE_HOSTED;
             return Indexed<gcLobbyGameStrings>(t, o, 1, 2.0f);
         },
         "LobbyGame[Hosted].???",
         {}},
        {"LobbyMailStrings",
         &gcLobbyMailStrings::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) { return Indexed<gcLobbyMailStrings>(t, o, 1, 5.0f); },
         "LobbyMail[5.000].???",
         {}},
        {"LobbyScoreboardStrings",
         &gcLobbyScoreboardStrings::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             // Scoreboard number and name are both filled so that the switch between them can be
             // seen. With m_nByName at 1 the text takes the name, "[EventString]", and the 7 is
             // not printed, but all three objects count as children.
             auto& value = Of<gcLobbyScoreboardStrings>(object);
             value.m_pScoreboard.Set(test.Number(7.0f, &value));
             value.m_pRow.Set(test.Number(2.0f, &value));
             value.m_nOption = 1;
             value.m_pName.Set(test.Make<gcEventString>(&value));
             value.m_nByName = 1;
             return Children{value.m_pScoreboard.Get(), value.m_pRow.Get(), value.m_pName.Get()};
         },
         "LobbyScoreboard[EventString][2.000].???",
         {}},
        {"LobbyScoreboardRowStrings",
         &gcLobbyScoreboardRowStrings::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             // The row number is the only child; it prints as "[6.000]" ahead of the option.
             auto& value = Of<gcLobbyScoreboardRowStrings>(object);
             value.m_nOption = 1;
             value.m_pRow.Set(test.Number(6.0f, &value));
             return Children{value.m_pRow.Get()};
         },
         "LobbyScoreboardRow[6.000].???",
         {}},
        {"LobbyUserStrings",
         &gcLobbyUserStrings::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) { return Indexed<gcLobbyUserStrings>(t, o, 1, 8.0f); },
         "LobbyUser[8.000].???",
         {}},
        {"ValLobbyConnectionStatus",
         &gcValLobbyConnectionStatus::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             // The status code completes the word after "Is", and the literal is split before the
             // parenthesis for the trigraph reason given at the top of the table.
             return Codes<gcValLobbyConnectionStatus, &gcValLobbyConnectionStatus::m_nStatus>(t, o, 2);
         },
         "LobbyConnection.Is???"
         "( )",
         {}},
        {"ValLobbyFriendInfo",
         &gcValLobbyFriendInfo::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             // The mode is set first and Indexed then adds option 3 and index 1; the text shows
             // the index but nothing of the mode.
             Of<gcValLobbyFriendInfo>(o).m_nMode = 1;
             return Indexed<gcValLobbyFriendInfo>(t, o, 3, 1.0f);
         },
         "FriendInfo[1.000].???",
         {}},
        {"ValLobbyGameInfo",
         &gcValLobbyGameInfo::Type,
         2,
         2,
         [](ValueFamilyTest& t, cBase& o) {
             // In listed mode the index is printed, "[3.000]", unlike the hosted mode of the game
             // strings row, where the mode's name takes its place.
             Of<gcValLobbyGameInfo>(o).m_nMode = gcValLobbyGameInfo::MODE_LISTED;
             return Indexed<gcValLobbyGameInfo>(t, o, 2, 3.0f);
         },
         "LobbyGameInfo[3.000].???",
         {}},
        {"ValLobbyInfo",
         &gcValLobbyInfo::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             return Codes<gcValLobbyInfo, &gcValLobbyInfo::m_nOption>(t, o, 6);
         },
         "LobbyInfo[???]",
         {}},
        {"ValLobbyMailInfo",
         &gcValLobbyMailInfo::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) { return Indexed<gcValLobbyMailInfo>(t, o, 4, 9.0f); },
         "LobbyMailInfo[9.000].???",
         {}},
        {"ValLobbyOptions",
         &gcValLobbyOptions::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             return Codes<gcValLobbyOptions, &gcValLobbyOptions::m_nOption>(t, o, 1);
         },
         "LobbyOptions[???]",
         {}},
        {"ValLobbyScoreboardInfo",
         &gcValLobbyScoreboardInfo::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             // Fills every child slot, including those the text leaves out. m_nByName is not set
             // here, so the numbers are printed: scoreboard 7, row 2 and column 3. The second row
             // number 4 and both names do not appear, yet they belong in the returned list.
             auto& value = Of<gcValLobbyScoreboardInfo>(object);
             value.m_nOption = gcValLobbyScoreboardInfo::OPTION_COLUMN;
             value.m_pScoreboard.Set(test.Number(7.0f, &value));
             value.m_pRow.Set(test.Number(2.0f, &value));
             value.m_pSecond.Set(test.Number(4.0f, &value));
             value.m_pColumn.Set(test.Number(3.0f, &value));
             value.m_pName.Set(test.Make<gcEventString>(&value));
             value.m_pColumnName.Set(test.Make<gcEventString>(&value));
             // Six children in a fixed order; when a child slot is added to the class, this list
             // has to grow with it.
             return Children{value.m_pScoreboard.Get(), value.m_pRow.Get(),  value.m_pSecond.Get(),
                             value.m_pColumn.Get(),     value.m_pName.Get(), value.m_pColumnName.Get()};
         },
         "ScoreboardInfo[7.000].???[2.000][3.000]",
         {}},
        {"ValLobbyScoreboardRowInfo",
         &gcValLobbyScoreboardRowInfo::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             // The opposite case to the row above: with m_nByName at 1 the column prints as
             // "[EventString]" and its number 3 is hidden. Row 2 is printed either way, and all
             // three objects are returned.
             auto& value = Of<gcValLobbyScoreboardRowInfo>(object);
             value.m_nOption = gcValLobbyScoreboardRowInfo::OPTION_COLUMN;
             value.m_nByName = 1;
             value.m_pRow.Set(test.Number(2.0f, &value));
             value.m_pColumn.Set(test.Number(3.0f, &value));
             value.m_pColumnName.Set(test.Make<gcEventString>(&value));
             return Children{value.m_pRow.Get(), value.m_pColumn.Get(), value.m_pColumnName.Get()};
         },
         "ScoreboardRowInfo.???[2.000][EventString]",
         {}},
        {"ValLobbySessionStatus",
         &gcValLobbySessionStatus::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             // Status 1 is the only field set, and its text follows "Is" as in the connection row.
             return Codes<gcValLobbySessionStatus, &gcValLobbySessionStatus::m_nStatus>(t, o, 1);
         },
         "LobbyHostGame.Is???"
         "( )",
         {}},
        {"ValLobbyStatus",
         &gcValLobbyStatus::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             // Both codes are printed here, query 2 in the first brackets and expected status 5 in
             // the second.
             return Codes<gcValLobbyStatus, &gcValLobbyStatus::m_nQuery, &gcValLobbyStatus::m_nExpected>(
                 t, o, 2, 5);
         },
         "LobbyStatus[???][???]",
         {}},
        {"ValLobbyUserInfo",
         &gcValLobbyUserInfo::Type,
         1,
         1,
         [](ValueFamilyTest& t, cBase& o) {
             // Follows the friend info row: a mode of 1 that does not show in the text, then
             // option 5 and index 2.
             Of<gcValLobbyUserInfo>(o).m_nMode = 1;
             return Indexed<gcValLobbyUserInfo>(t, o, 5, 2.0f);
         },
         "UserInfo[2.000].???",
         {}},
    };
}

}  // namespace tDeviceLobbyRows
