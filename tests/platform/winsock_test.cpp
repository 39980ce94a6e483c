/*
 * Exercises a Winsock layer over real UDP sockets on the loopback address, together with its test
 * controls: a send hook, a receive delay, a destination guard and forced startup or host failures.
 * Tests bind sockets to free local ports, send from one to the other and poll, since the sockets
 * don't block. The hook copies outgoing datagrams into a file-wide list, which a test clears
 * before installing it. The controls are set for the whole process, so tests put back the earlier
 * hook and guard and reset the delay and host fault when they finish.
 */
#include "winsock/winsock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

using namespace winsock;

namespace {

// The four bytes are copied in written order, which already is network order; only the port needs
// htons.
sockaddr_in Inet(uint8_t a, uint8_t b, uint8_t c, uint8_t d, u_short port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    const uint8_t bytes[4] = {a, b, c, d};
    std::memcpy(&in.sin_addr, bytes, 4);
    return in;
}

struct Sent {
    sockaddr_in to;
    std::vector<uint8_t> bytes;
};
std::vector<Sent> s_sent;
// Copies the payload, so the record stays valid after the sender's buffer is gone.
void Record(const sockaddr_in& to, const void* data, int length) {
    auto* p = static_cast<const uint8_t*>(data);
    s_sent.push_back({to, std::vector<uint8_t>(p, p + length)});
}

// A non-blocking socket bound to a free port of 127.0.0.1.
SOCKET Bound(u_short& port) {
    // Tries up to 64 ports between 20000 and 49999, starting from the process id so that parallel
    // runs tend to differ. For id 1000 the first is 20000 + 53000 % 30000 = 43000 and the next
    // 43211.
    for (int i = 0; i < 64; ++i) {
        SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        port = static_cast<u_short>(20000 + (getpid() * 53 + i * 211) % 30000);
        sockaddr_in local = Inet(127, 0, 0, 1, port);
        winsock::u_long on = 1;
        if (ioctlsocket(s, FIONBIO, &on) == 0 &&
            bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0)
            return s;
        // A socket that failed to bind is closed before the next try, so failed attempts don't
        // pile up open sockets.
        closesocket(s);
    }
    return INVALID_SOCKET;
}

TEST(Winsock, LoopbackDatagramsTravelAndAreRecorded) {
    u_short portA = 0, portB = 0;
    SOCKET a = Bound(portA), b = Bound(portB);
    ASSERT_NE(a, INVALID_SOCKET);
    ASSERT_NE(b, INVALID_SOCKET);
    s_sent.clear();
    PlatWinsockSendHook previous = PlatWinsockSetSendHook(&Record);
    sockaddr_in to = Inet(127, 0, 0, 1, portB);
    const char text[] = "ping";
    // The length 4 leaves out the terminator of "ping", and the receiver must get exactly those 4
    // bytes.
    EXPECT_EQ(sendto(a, text, 4, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)), 4);
    PlatWinsockSetSendHook(previous);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(ntohs(s_sent[0].to.sin_port), portB);
    char buffer[16];
    sockaddr_in from{};
    int fromLength = sizeof(from);
    int n = SOCKET_ERROR;
    // An empty non-blocking socket returns SOCKET_ERROR at once, so this polls about every
    // millisecond, for roughly two seconds at most.
    for (int i = 0; i < 2000 && n == SOCKET_ERROR; ++i) {
        n = recvfrom(b, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n == SOCKET_ERROR) usleep(1000);
    }
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    EXPECT_EQ(ntohs(from.sin_port), portA);
    EXPECT_EQ(recvfrom(b, buffer, sizeof(buffer), 0, nullptr, nullptr), SOCKET_ERROR);  // nothing waits
    EXPECT_EQ(closesocket(a), 0);
    EXPECT_EQ(closesocket(b), 0);
    EXPECT_EQ(closesocket(b), SOCKET_ERROR);
}

// Each datagram is held for the delay, wall clock, and the datagrams keep their order.
TEST(Winsock, AReceiveDelayHoldsDatagramsInOrder) {
    u_short portA = 0, portB = 0;
    SOCKET a = Bound(portA), b = Bound(portB);
    ASSERT_NE(a, INVALID_SOCKET);
    ASSERT_NE(b, INVALID_SOCKET);
    // The delay is in milliseconds: the read after 20 ms must find nothing, and those after 20 +
    // 80 = 100 ms must find all three datagrams.
    PlatWinsockSetReceiveDelay(60);
    sockaddr_in to = Inet(127, 0, 0, 1, portB);
    for (char c : {'1', '2', '3'}) sendto(a, &c, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    char buffer[4];
    sockaddr_in from{};
    int fromLength = sizeof(from);
    usleep(20000);
    EXPECT_EQ(recvfrom(b, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength),
              SOCKET_ERROR);
    usleep(80000);
    std::string order;
    for (int i = 0; i < 3; ++i) {
        // The length is both input and output, so it is set to the full size again before each
        // receive.
        fromLength = sizeof(from);
        int n = recvfrom(b, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        ASSERT_EQ(n, 1);
        order += buffer[0];
        EXPECT_EQ(ntohs(from.sin_port), portA);
    }
    EXPECT_EQ(order, "123");
    PlatWinsockSetReceiveDelay(0);
    closesocket(a);
    closesocket(b);
}

TEST(Winsock, GuardRefusesDestinationsOutsideLoopback) {
    bool was = PlatWinsockSetGuard(true);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    s_sent.clear();
    PlatWinsockSendHook previous = PlatWinsockSetSendHook(&Record);
    // Covers two private addresses and the broadcast address; all must be turned down while the
    // guard is on.
    for (sockaddr_in to :
         {Inet(10, 0, 0, 7, 9876), Inet(255, 255, 255, 255, 9876), Inet(192, 168, 1, 1, 9876)})
        EXPECT_EQ(sendto(s, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)), SOCKET_ERROR);
    // A refused datagram must not reach the hook either.
    EXPECT_TRUE(s_sent.empty());
    PlatWinsockSetSendHook(previous);
    PlatWinsockSetGuard(was);
    closesocket(s);
}

TEST(Winsock, UnsupportedArgumentsFailLoudly) {
    EXPECT_EQ(socket(AF_INET, 1, 0), INVALID_SOCKET);
    EXPECT_EQ(socket(23, SOCK_DGRAM, 0), INVALID_SOCKET);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    int32_t on = 1;
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, 4, reinterpret_cast<const char*>(&on), 4), SOCKET_ERROR);
    // The rejected option must leave broadcast off; only the SO_BROADCAST call below turns it on.
    EXPECT_FALSE(PlatWinsockHasBroadcast(s));
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), 4), 0);
    EXPECT_TRUE(PlatWinsockHasBroadcast(s));
    winsock::u_long arg = 1;
    EXPECT_EQ(ioctlsocket(s, 0x1234, &arg), SOCKET_ERROR);
    EXPECT_EQ(ioctlsocket(12345, FIONBIO, &arg), SOCKET_ERROR);
    closesocket(s);
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohs(htons(9876)), 9876);
}

TEST(Winsock, StartupOffersVersionOneOneAndCountsItsCleanups) {
    WSADATA data;
    // Counts are compared with this starting value, because startups made elsewhere in the process
    // may still be open.
    int before = PlatWinsockStartupCount();
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(PlatWinsockStartupCount(), before + 1);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
    PlatWinsockFailNextStartup();
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), WSASYSNOTREADY);
    // The successful startup was matched by its cleanup, and the two failed ones must not have
    // counted.
    EXPECT_EQ(PlatWinsockStartupCount(), before);
    // An extra cleanup fails only when no startup is open; with an earlier one outstanding, it
    // would use up that one instead.
    if (before == 0) {
        EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    }
}

TEST(Winsock, HostNamesAndAddresses) {
    char name[256];
    ASSERT_EQ(winsock::gethostname(name, static_cast<int>(sizeof(name))), 0);
    EXPECT_GT(std::strlen(name), 0u);
    // One byte has room for the terminator alone, so a non-empty name can't fit and the call must
    // fail rather than cut it.
    char tiny[1];
    EXPECT_EQ(winsock::gethostname(tiny, static_cast<int>(sizeof(tiny))), SOCKET_ERROR);
    hostent* local = winsock::gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    ASSERT_NE(local->h_addr_list[0], nullptr);
    EXPECT_EQ(local->h_addr_list[1], nullptr);
    in_addr address;
    // The list holds plain char pointers, so the address is copied out instead of being read
    // through a cast.
    std::memcpy(&address, local->h_addr_list[0], sizeof(address));
    EXPECT_STREQ(winsock::inet_ntoa(address), "127.0.0.1");
    // The .invalid domain is reserved and never resolves, so this needs no particular network
    // set-up.
    EXPECT_EQ(winsock::gethostbyname("no-such-host.invalid"), nullptr);
    // This fault breaks address lookup, even for localhost, but leaves gethostname working.
    PlatWinsockSetHostFault(PWH_NO_ADDRESS);
    EXPECT_EQ(winsock::gethostbyname("localhost"), nullptr);
    EXPECT_EQ(winsock::gethostname(name, static_cast<int>(sizeof(name))), 0);
    // Here the first name query succeeds and the second fails, which lets a caller's repeated
    // query be tested.
    PlatWinsockSetHostFault(PWH_NAME_ONCE);
    EXPECT_EQ(winsock::gethostname(name, static_cast<int>(sizeof(name))), 0);
    EXPECT_EQ(winsock::gethostname(name, static_cast<int>(sizeof(name))), SOCKET_ERROR);
    PlatWinsockSetHostFault(PWH_NONE);
    in_addr broadcast{INADDR_BROADCAST};
    EXPECT_STREQ(winsock::inet_ntoa(broadcast), "255.255.255.255");
}

}  // namespace
