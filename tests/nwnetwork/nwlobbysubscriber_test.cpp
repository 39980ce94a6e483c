/*
 * Checks the subscribers that show the network's addresses and the lobby's lists as rows of float
 * items. The type and record tests build each class from its id through the runtime type system,
 * while the later tests construct the classes directly. The lobby tests fill the fixture's lobby,
 * subscribe, and compare what the rows give back. Lobby ids travel inside the floats as raw bits,
 * so those checks go through bit_cast.
 */
#include "nwnetwork/nwlobbysubscriber.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "lobbyfixture.h"
#include "nwnetwork/nwnetworksubscriber.h"
#include "support/typetablecheck.h"

namespace {

// Every subscriber class by its id.
const int SUBSCRIBER_IDS[] = {247, 392, 395, 206, 426, 501, 7, 6};

// The cast is unchecked, so the id must name a class derived from cListSubscriber. The object
// comes from New on the global pool, and the caller deletes it.
cListSubscriber* Make(int id) {
    cBase* made = cType::Get(id)->New(cMemPool::GetGlobal(), nullptr);
    return static_cast<cListSubscriber*>(made);
}

TEST(NetworkSubscriberTypes, MatchTheirTypeTableRows) {
    for (int id : SUBSCRIBER_IDS) {
        const cTypeTableRow* row = cFindTypeRow(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->m_nParent, 391);
        EXPECT_EQ(cCompareTypeRecord(*row, cType::Get(id)), "") << row->m_sClass;
    }
    EXPECT_EQ(nwLobbyGameSubscriber::Type(), cType::Get(392));
    EXPECT_EQ(nwNetworkSubscriber::Type(), cType::Get(247));
    nwLobbyScoreboardRowSubscriber rows;
    EXPECT_EQ(rows.GetType(), cType::Get(6));
    EXPECT_FALSE(rows.IsGeneric());
}

class SubscriberRecords : public cRecordFileTest {
protected:
    // Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
    // gives an empty vector.
    std::vector<char> Bytes(const char* name) {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
};

// Writes a fresh object, reads it into a second one and writes that again, so a value misread on
// the way in can show as a difference between the two files.
TEST_F(SubscriberRecords, VersionOneRoundTripsByteForByte) {
    for (int id : SUBSCRIBER_IDS) {
        SCOPED_TRACE(id);
        cListSubscriber* written = Make(id);
        WriteFile("first.obj", [&](cFile& file) { written->Write(file); });
        cListSubscriber* read = Make(id);
        cLogCapture log;
        EXPECT_TRUE(ReadFile("first.obj", *read));
        EXPECT_TRUE(log.Lines().empty());
        WriteFile("second.obj", [&](cFile& file) { read->Write(file); });
        EXPECT_EQ(Bytes("first.obj"), Bytes("second.obj"));
        delete written;
        delete read;
    }
}

TEST_F(SubscriberRecords, OtherVersionsAreReportedAndSkipped) {
    for (int id : SUBSCRIBER_IDS) {
        // 0 and 2 lie on either side of the accepted version 1, so for 2 the message ends in
        // "FileVersion: [2/1]".
        for (uint32_t version : {0u, 2u}) {
            WriteFile("version.obj", [&](cFile& file) {
                cWriteBlock outer(file, version);
                cWriteBlock inner(file, 1);
                inner.End();
                outer.End();
            });
            cListSubscriber* s = Make(id);
            cLogCapture log;
            EXPECT_FALSE(ReadFile("version.obj", *s));  // the trailer after it still reads
            const std::string expected = std::string("Read failed for object of type: [") +
                                         cType::Get(id)->GetDisplayName() + "]. FileVersion: [" +
                                         std::to_string(version) + "/1]";
            EXPECT_TRUE(log.Contains(expected)) << expected;
            delete s;
        }
    }
}

TEST(NetworkSubscriberCopy, OnlyFromTheSameClass) {
    nwLobbyGameSubscriber source;
    // Two items with row 1 selected differ from the fresh state of 0 items and selection -1, so a
    // copy that took place cannot be missed.
    source.OnItemAdded(1.0f);
    source.OnItemAdded(2.0f);
    source.SetSelected(1);
    nwLobbyUserSubscriber other;
    other.CopyFrom(&source);
    EXPECT_EQ(other.GetNumItems(), 0);
    EXPECT_EQ(other.GetSelected(), -1);
    nwNetworkSubscriber network;
    network.CopyFrom(&source);
    EXPECT_EQ(network.GetNumItems(), 0);
    nwLobbyGameSubscriber same;
    same.CopyFrom(&source);
    EXPECT_EQ(same.GetNumItems(), 2);
    EXPECT_EQ(same.GetSelected(), 1);
}

TEST(NetworkSubscriberAddresses, OneAddressIsItemOne) {
    nwNetworkSubscriber subscriber;
    subscriber.Subscribe();
    EXPECT_EQ(subscriber.GetNumItems(), nwNetwork::GetAddressCount());
    // An item is the address index plus one, so row 0 gives 1.0f and 1.0f leads back to row 0. The
    // count depends on the host, hence the condition.
    if (nwNetwork::GetAddressCount() == 1) {
        EXPECT_EQ(subscriber.GetItem(0), 1.0f);
        EXPECT_EQ(subscriber.GetListIndex(1.0f), 0);
    }
    subscriber.Unsubscribe();
    EXPECT_EQ(subscriber.pNext, nullptr);
}

TEST(LobbySubscriberWithoutLobby, StaysOutOfEveryRing) {
    ASSERT_EQ(nwNetwork::GetLobby(), nullptr);
    nwLobbyGameSubscriber subscriber;
    subscriber.Subscribe();
    EXPECT_FALSE(subscriber.IsSubscribed());
    EXPECT_EQ(subscriber.pNext, nullptr);
    subscriber.Unsubscribe();
    EXPECT_EQ(subscriber.GetItem(0), 0.0f);
    // Starting the network later must not pull in a subscriber whose earlier Subscribe found no
    // lobby.
    ASSERT_TRUE(nwNetwork::Init());
    EXPECT_FALSE(
        cListSubscriber::IsInRing(nwLobbyLan::GetInstance()->GetRing(nwILobby::LK_GAMES), &subscriber));
    nwNetwork::Shutdown();
}

class LobbySubscribers : public cLobbyFixture {};

TEST_F(LobbySubscribers, GameItemsCarryTheIdsBitForBit) {
    Lobby().BeginGameListing(false);
    // Three hosts whose ids are 7f9d67d8 and cbccbec5 (their addresses) and a NaN pattern, which
    // only a direct entry gives: the ids are the lobby's own, whatever their bits.
    Reply(Address(0x0A620001u), Game("a"));
    Reply(Address(0x7F000001u), Game("b"));
    Update();
    nwGameInfo nan = Game("c");
    nan.m_nId = 0x7fc00001u;
    Lobby().HandleGameInfo(nan);
    nwLobbyGameSubscriber subscriber;
    subscriber.Subscribe();
    ASSERT_TRUE(subscriber.IsSubscribed());
    EXPECT_TRUE(cListSubscriber::IsInRing(Lobby().GetRing(nwILobby::LK_GAMES), &subscriber));
    EXPECT_EQ(subscriber.GetNumItems(), 3);
    const uint32_t ids[] = {0x7f9d67d8u, 0xcbccbec5u, 0x7fc00001u};
    // As a float, 0x7f9d67d8 has all exponent bits set and a nonzero fraction, which makes it a
    // NaN, as is 0x7fc00001. A NaN never equals itself, so both the check here and the row lookup
    // have to compare bits.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(std::bit_cast<uint32_t>(subscriber.GetItem(row)), ids[row]) << row;
        EXPECT_EQ(subscriber.GetListIndex(std::bit_cast<float>(ids[row])), row);
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(subscriber.GetItem(3)), 0u);
    subscriber.Unsubscribe();
    EXPECT_FALSE(cListSubscriber::IsInRing(Lobby().GetRing(nwILobby::LK_GAMES), &subscriber));
}

TEST_F(LobbySubscribers, ScoreboardItemsAreTheIdsInOrder) {
    nwLobbyScoreboardSubscriber subscriber;
    subscriber.Subscribe();
    // Here the boards come after Subscribe, so the rows must follow the lobby's current list. Read
    // as floats, both ids are subnormal, and the bit checks show that neither is flushed to zero.
    Lobby().AddScoreboard(11);
    Lobby().AddScoreboard(0x80000001u);
    EXPECT_EQ(subscriber.GetNumItems(), 2);
    EXPECT_EQ(std::bit_cast<uint32_t>(subscriber.GetItem(0)), 11u);
    EXPECT_EQ(std::bit_cast<uint32_t>(subscriber.GetItem(1)), 0x80000001u);
    EXPECT_EQ(std::bit_cast<uint32_t>(subscriber.GetItem(2)), 0u);
    Lobby().RemoveScoreboard(11);
    EXPECT_EQ(subscriber.GetNumItems(), 1);
    nwLobbyScoreboardRowSubscriber rows;
    rows.Subscribe();
    EXPECT_EQ(std::bit_cast<uint32_t>(rows.GetItem(0)), 0u);
    rows.Unsubscribe();
    subscriber.Unsubscribe();
}

TEST_F(LobbySubscribers, TheEmptyListsOfTheLanLobbyGiveNoItems) {
    nwLobbyFriendSubscriber friends;
    nwLobbyMailSubscriber mail;
    friends.Subscribe();
    mail.Subscribe();
    EXPECT_EQ(friends.GetNumItems(), 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(friends.GetItem(0)), 0u);
    // With no mail the lookup answers 0, the same number a first row would have, so the count must
    // be consulted first.
    EXPECT_EQ(mail.GetListIndex(1.0f), 0);
    friends.Unsubscribe();
    mail.Unsubscribe();
}

}  // namespace
