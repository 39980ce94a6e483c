#pragma once
// The socket interface the network module calls: IPv4 UDP only. Everything lives in the
// namespace winsock so that it cannot clash with the C library's functions of the same names.
// Calls the stand-in does not support (another family, type, level, option or command) fail
// with SOCKET_ERROR or INVALID_SOCKET and log the function's name.

#include <cstdint>

#include "win32/wintypes.h"

namespace winsock {

using SOCKET = uintptr_t;
using u_short = uint16_t;
using u_long = uint32_t;

constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_UDP = 17;
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_BROADCAST = 0x0020;
constexpr long FIONBIO = static_cast<long>(0x8004667Eu);
constexpr u_long INADDR_ANY = 0;
constexpr u_long INADDR_BROADCAST = 0xFFFFFFFFu;

// Four address bytes in network order.
struct in_addr {
    u_long s_addr;
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

// Family, port in network order, address, eight zero bytes: the 16-byte image peers exchange.
struct sockaddr_in {
    int16_t sin_family;
    u_short sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr) == 16);

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;

constexpr WORD MAKEWORD(BYTE low, BYTE high) { return static_cast<WORD>(low | high << 8); }

// What WSAStartup reports about the implementation.
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

// A host's name and its IPv4 addresses (each 4 bytes in network order, the list ending in null).
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

// Starts the interface for version 1.1 (MAKEWORD(1, 1)), the only one offered: 0, or
// WSAVERNOTSUPPORTED for a request below it; the data is filled either way.
int WSAStartup(WORD versionRequested, WSADATA* data);
// Ends one WSAStartup; SOCKET_ERROR without one.
int WSACleanup();
// The machine's name into name (namelen bytes, terminated); 0 or SOCKET_ERROR (the name does not
// fit, or cannot be read).
int gethostname(char* name, int namelen);
// The IPv4 addresses of a name; null when it does not resolve. The result stays valid until the
// next call.
hostent* gethostbyname(const char* name);
// "a.b.c.d" in a buffer that the next call overwrites.
char* inet_ntoa(in_addr in);

// A UDP socket (AF_INET, SOCK_DGRAM, IPPROTO_UDP or 0); INVALID_SOCKET on failure.
SOCKET socket(int af, int type, int protocol);
// SOL_SOCKET / SO_BROADCAST with a 4-byte value only; 0 or SOCKET_ERROR.
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
// FIONBIO only: *argp non-zero makes the socket non-blocking; 0 or SOCKET_ERROR.
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
// Binds to an IPv4 address; 0 or SOCKET_ERROR.
int bind(SOCKET s, const sockaddr* name, int namelen);
// Bytes sent, or SOCKET_ERROR (also when the test guard refuses the destination).
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
// Bytes received (a longer datagram is cut to len), or SOCKET_ERROR (also when nothing waits on
// a non-blocking socket).
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
// 0 or SOCKET_ERROR.
int closesocket(SOCKET s);
u_short htons(u_short hostshort);
u_short ntohs(u_short netshort);

}  // namespace winsock

// Test hooks.
// The destination guard: while on, sendto refuses every destination outside 127.0.0.0/8 and the
// addresses allowed below. It is on from the start when the environment has KG_TEST_RUN (every
// test run sets it). Returns the previous setting.
bool PlatWinsockSetGuard(bool on);
// Allows a destination (network order) that a test's own network namespace holds; the limited
// broadcast address 255.255.255.255 is allowed only once a namespace address is registered, since
// outside a test's namespace it would reach a real interface. 0 and the broadcast address itself are ignored.
void PlatWinsockAllowAddress(winsock::u_long address);
// Forgets every allowed address.
void PlatWinsockClearAllowed();
// Sees every datagram sendto hands to the system (null removes it); returns the previous hook.
using PlatWinsockSendHook = void (*)(const winsock::sockaddr_in& to, const void* data, int length);
PlatWinsockSendHook PlatWinsockSetSendHook(PlatWinsockSendHook hook);
// Host lookups as a machine without a readable name, without an address for its name, or whose
// name can be read once more and then no longer, would answer.
enum PlatWinsockHostFault { PWH_NONE = 0, PWH_NO_NAME = 1, PWH_NO_ADDRESS = 2, PWH_NAME_ONCE = 3 };
void PlatWinsockSetHostFault(PlatWinsockHostFault fault);
// The next WSAStartup fails with WSASYSNOTREADY.
void PlatWinsockFailNextStartup();
// WSAStartup calls not yet ended by WSACleanup.
int PlatWinsockStartupCount();
// The broadcast option as last set on the socket (false for an unknown socket).
bool PlatWinsockHasBroadcast(winsock::SOCKET s);
// Holds every received datagram ms milliseconds (0 to 2,000, wall clock) before recvfrom returns
// it, in arrival order: the machine has no kernel queue that delays. A test run starts with
// KG_NET_DELAY_MS.
void PlatWinsockSetReceiveDelay(int ms);
