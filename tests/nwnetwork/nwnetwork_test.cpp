/*
 * Tests the network module's static state: last error, socket library start-up, default socket,
 * address list, sign-in flags and URL opening. That state outlives a single test, so the fixture
 * resets the host faults, addresses, callback, mode and error after each one. Faults are injected
 * through the platform layer, and a changed fault shows in the address list after
 * RefreshAddresses, not at once. An in-memory transport stands in where packets have to be
 * counted.
 */
#include "nwnetwork/nwnetwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ccore/clistsubscriber.h"
#include "common/logcapture.h"
#include "common/memtransport.h"
#include "nwnetwork/nwsocket.h"
#include "win32/winshell.h"
#include "winsock/winsock.h"

namespace {

// The callback is a plain function pointer, so the count lives outside the fixture and a test has
// to zero it itself.
int s_nErrorCalls = 0;
void OnError() { ++s_nErrorCalls; }

// Counts the items its source reports.
class cCountingSubscriber : public cListSubscriber {
public:
    int GetListIndex(float item) const override { return static_cast<int>(item) - 1; }
    float GetItem(int row) const override { return static_cast<float>(row + 1); }
    void CopyFrom(const cBase*) override {}
    void OnItemAdded(float item) override {
        cListSubscriber::OnItemAdded(item);
        m_items.push_back(item);
    }
    std::vector<float> m_items;
};

// Host faults are lifted whatever a test leaves behind.
class NetworkModule : public ::testing::Test {
protected:
    void TearDown() override {
        // The fault goes first, because RefreshAddresses would otherwise store the faulty answer
        // for the next test. The callback is cleared before the mode and error are reset, so the
        // cleanup cannot call into it.
        PlatWinsockSetHostFault(PWH_NONE);
        nwNetwork::RefreshAddresses();
        nwNetwork::SetErrorCallback(nullptr);
        nwNetwork::SetGameMode(GM_NONE);
        nwNetwork::SetLastError(0);
    }
    std::string HostName() {
        char name[256] = {};
        EXPECT_EQ(winsock::gethostname(name, sizeof(name)), 0);
        return name;
    }
};

TEST_F(NetworkModule, SetLastErrorLogsEachChangeAndCallsBackForNewErrors) {
    // Starts from 0 so that the 5 below counts as a change. Repeating 5 is silent, going back to 0
    // is logged without a callback, and 5 after that is new again, which makes two calls.
    nwNetwork::SetLastError(0);
    s_nErrorCalls = 0;
    nwNetwork::SetErrorCallback(&OnError);
    cLogCapture log;
    nwNetwork::SetLastError(5);
    nwNetwork::SetLastError(5);
    EXPECT_EQ(log.Count("nwNetwork: SetLastError [5]"), 1);
    EXPECT_EQ(s_nErrorCalls, 1);
    nwNetwork::ClearLastError();
    EXPECT_EQ(log.Count("nwNetwork: SetLastError [0]"), 1);
    EXPECT_EQ(s_nErrorCalls, 1);
    nwNetwork::SetLastError(5);
    EXPECT_EQ(s_nErrorCalls, 2);
    EXPECT_EQ(nwNetwork::GetLastError(), 5);
}

TEST_F(NetworkModule, InitStartsSocketsAndLogsAFailureWithoutFailing) {
    int before = PlatWinsockStartupCount();
    // A leftover error shows that Init clears it.
    nwNetwork::SetLastError(3);
    ASSERT_TRUE(nwNetwork::Init());
    EXPECT_EQ(nwNetwork::GetLastError(), 0);
    EXPECT_EQ(PlatWinsockStartupCount(), before + 1);
    nwNetwork::Shutdown();
    EXPECT_EQ(PlatWinsockStartupCount(), before);

    cLogCapture log;
    PlatWinsockFailNextStartup();
    EXPECT_TRUE(nwNetwork::Init());
    EXPECT_TRUE(log.Contains("nwNetwork: Unable to start Windows Sockets [10091]", 1));
    nwNetwork::Shutdown();
    // Nothing was started, so nothing is ended.
    EXPECT_EQ(PlatWinsockStartupCount(), before);
}

TEST_F(NetworkModule, CreateSocketReplacesTheDefaultSocket) {
    nwSocketHandle first = nwNetwork::CreateSocket(2, 0);
    ASSERT_FALSE(first.IsEmpty());
    nwSocketHandle second = nwNetwork::CreateSocket(1, 0);
    ASSERT_FALSE(second.IsEmpty());
    // The old handle must resolve to null rather than to the new socket, which is told apart by
    // its limit of 1 connection instead of 2.
    EXPECT_EQ(nwSocket::FromHandle(first), nullptr);
    EXPECT_EQ(nwNetwork::GetDefaultSocket(), second);
    EXPECT_EQ(nwSocket::FromHandle(second)->GetMaxConnections(), 1);
    EXPECT_EQ(nwSocket::FromHandle(second)->GetGameVersion(), 101);
    // Any change of mode destroys it.
    nwNetwork::SetGameMode(GM_LAN);
    EXPECT_EQ(nwSocket::FromHandle(second), nullptr);
    EXPECT_TRUE(nwNetwork::GetDefaultSocket().IsEmpty());
}

TEST_F(NetworkModule, UpdateInModeZeroLeavesTheSocketsAlone) {
    cMemNetwork network;
    auto* transport = cMemTransport::Make(network, 1);
    nwAddress address = transport->GetAddress();
    // Created directly and not as the module's default socket, so the mode change below does not
    // destroy it and the test has to.
    nwSocketHandle socket = nwSocket::Create(transport, 101, 1, 1024);
    ASSERT_FALSE(socket.IsEmpty());
    network.Inject(nwTransportUDP::MakeAddress(0x7F000002u, 9876), address, {0xE8, 0xF0});
    nwNetwork::Update(cTime(1));
    // One packet still in flight means the socket was not polled; once the mode is GM_LAN the same
    // Update call drains it.
    EXPECT_EQ(network.InFlight(), 1u);
    nwNetwork::SetGameMode(GM_LAN);
    nwNetwork::Update(cTime(1));
    EXPECT_EQ(network.InFlight(), 0u);
    nwSocket::Destroy(socket);
}

TEST_F(NetworkModule, SubscribersAreToldOfTheLocalAddressOnlyWhenTheNameReads) {
    cCountingSubscriber named, unnamed, third;
    nwNetwork::AddSubscriber(0, &named);
    // Joining reports the known address at once, as item 1.0f for index 0.
    EXPECT_EQ(named.m_items, std::vector<float>{1.0f});
    PlatWinsockSetHostFault(PWH_NO_NAME);
    nwNetwork::RefreshAddresses();
    nwNetwork::AddSubscriber(0, &unnamed);
    EXPECT_TRUE(unnamed.m_items.empty());
    nwNetwork::AddSubscriber(0, &third);
    // A ring of three; the head leaves and the ring closes behind it.
    EXPECT_EQ(named.pNext, &unnamed);
    EXPECT_EQ(named.pPrev, &third);
    nwNetwork::RemoveSubscriber(0, &named);
    EXPECT_EQ(named.pNext, nullptr);
    EXPECT_EQ(unnamed.pPrev, &third);
    EXPECT_EQ(third.pNext, &unnamed);
    // Removing a subscriber that has already left must do nothing to the ring of two.
    nwNetwork::RemoveSubscriber(0, &named);
    nwNetwork::RemoveSubscriber(0, &third);
    nwNetwork::RemoveSubscriber(0, &unnamed);
    EXPECT_EQ(unnamed.pNext, nullptr);
    EXPECT_EQ(unnamed.pPrev, nullptr);
}

TEST_F(NetworkModule, AddressTextNamesTheHostAndItsAddress) {
    std::string name = HostName();
    char text[300];
    PlatWinsockSetHostFault(PWH_NO_ADDRESS);
    nwNetwork::RefreshAddresses();
    nwNetwork::GetAddressText(0, text, sizeof(text));
    EXPECT_EQ(std::string(text), name + " (127.0.0.1)");
    // A size of 5 leaves room for 4 characters and the terminator.
    nwNetwork::GetAddressText(0, text, 5);
    EXPECT_EQ(std::string(text), (name + " (127.0.0.1)").substr(0, 4));
    // A name that cannot be read: no address.
    PlatWinsockSetHostFault(PWH_NO_NAME);
    nwNetwork::RefreshAddresses();
    EXPECT_EQ(nwNetwork::GetAddressCount(), 0);
    EXPECT_EQ(nwNetwork::GetDefaultAddressIndex(), -1);
    nwNetwork::GetAddressText(0, text, sizeof(text));
    EXPECT_STREQ(text, "");
    PlatWinsockSetHostFault(PWH_NONE);
    nwNetwork::RefreshAddresses();
    nwNetwork::GetAddressText(1, text, sizeof(text));
    EXPECT_STREQ(text, "");
    nwNetwork::GetAddressText(0, text, sizeof(text));
    std::string shown = text;
    // The real address varies by host, so only its shape is checked: beyond the name, " (" and ")"
    // make 3 characters, and more than that means there is something between them.
    ASSERT_GT(shown.size(), name.size() + 3);
    EXPECT_EQ(shown.substr(0, name.size() + 2), name + " (");
    EXPECT_EQ(shown.back(), ')');
}

// The answers come from what was read when the network started: the resolver is not asked again.
TEST_F(NetworkModule, AddressTextIsReadOnceAtStart) {
    PlatWinsockSetHostFault(PWH_NONE);
    nwNetwork::RefreshAddresses();
    char before[300];
    nwNetwork::GetAddressText(0, before, sizeof(before));
    // No RefreshAddresses follows, so the fault must not change the text or the count.
    PlatWinsockSetHostFault(PWH_NO_NAME);
    char after[300];
    nwNetwork::GetAddressText(0, after, sizeof(after));
    EXPECT_STREQ(after, before);
    EXPECT_EQ(nwNetwork::GetAddressCount(), 1);
}

TEST_F(NetworkModule, SignInStateAndTheFixedPlatformAnswers) {
    nwNetwork::SetLastError(4);
    nwNetwork::SetAccountFlag();
    EXPECT_TRUE(nwNetwork::GetAccountFlag());
    // Set again so that the 0 below can only come from SignIn.
    nwNetwork::SetLastError(4);
    nwNetwork::SignIn();
    EXPECT_EQ(nwNetwork::GetLastError(), 0);
    EXPECT_FALSE(nwNetwork::GetAccountFlag());
    char text[16];
    nwNetwork::GetSignInStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "Connected");
    nwNetwork::SignOut();
    EXPECT_TRUE(nwNetwork::IsSignedOut());
    nwNetwork::GetSignInStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "Disconnected");
    nwNetwork::GetPlatformTextA(text, sizeof(text));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(nwNetwork::IsPlatformFlagC());
    EXPECT_FALSE(nwNetwork::IsPlatformFlagA() || nwNetwork::IsPlatformFlagB());
}

TEST_F(NetworkModule, OpenUrlHandsOnlyWebAddressesToTheOpener) {
    // Recording keeps the addresses in a list for the checks below; the former setting is put back
    // at the end.
    bool recording = PlatShellSetRecording(true);
    PlatShellClearRecorded();
    // Covers other schemes, text before the scheme, an empty host, blanks, quotes, a control
    // character, empty text and null.
    const char* refused[] = {"file:///etc/passwd",
                             "C:\\Windows\\system32\\calc.exe",
                             "http://a b",
                             "https://x\"y",
                             "https://x'y",
                             "http://",
                             "ftp://host/",
                             "-http://host",
                             "",
                             nullptr,
                             "http://host/\x01",
                             "http:///etc/passwd",
                             "mailto:someone@example.com"};
    for (const char* url : refused) {
        SCOPED_TRACE(url ? url : "(null)");
        // A new capture for each address, so an earlier refusal's message cannot satisfy the
        // check.
        cLogCapture log;
        EXPECT_FALSE(nwNetwork::OpenUrl(url));
        EXPECT_TRUE(log.Contains("nwNetwork: OpenUrl refused", 1));
    }
    EXPECT_TRUE(PlatShellRecorded().empty());
    // A query, a port and a numeric host are allowed and must arrive unchanged.
    EXPECT_TRUE(nwNetwork::OpenUrl("https://example.com/news?id=3&lang=en"));
    EXPECT_TRUE(nwNetwork::OpenUrl("http://192.0.2.7:8080/"));
    EXPECT_EQ(PlatShellRecorded(),
              (std::vector<std::string>{"https://example.com/news?id=3&lang=en", "http://192.0.2.7:8080/"}));
    PlatShellClearRecorded();
    PlatShellSetRecording(recording);
}

}  // namespace
