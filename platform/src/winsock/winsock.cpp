/*
 * Offers the IPv4 UDP part of Winsock on top of the winsockposix calls, with switches for tests.
 * One process-wide registry, guarded by its mutex, lists the sockets made here and holds the
 * switches. A socket handle is the file descriptor itself, and calls look it up in the registry
 * before using it. Sending passes the address guard and then an optional hook; receiving goes
 * through ReceiveDue, which can hold datagrams back to imitate a slow network.
 */
#include "winsock/winsock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "win32/winerror.h"
#include "winsockposix.h"

namespace {

// A datagram held back by the receive delay.
struct Held {
    std::chrono::steady_clock::time_point due;
    std::vector<char> bytes;
    uint32_t address;
    uint16_t port;
};

struct SocketState {
    int fd;
    bool broadcast;
    std::vector<Held> held;
};

// KG_NET_DELAY_MS (0 to 2,000) in a test run; 0 otherwise or when it is no such number.
int DelayFromEnvironment() {
    const char* text = std::getenv("KG_NET_DELAY_MS");
    if (!std::getenv("KG_TEST_RUN") || !text) return 0;
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    // The whole text must be a number in range: "250" gives 250, while an empty text, "50ms" and
    // "2001" give 0. Nothing is clamped here, unlike in PlatWinsockSetReceiveDelay.
    return end != text && *end == 0 && ms >= 0 && ms <= 2000 ? static_cast<int>(ms) : 0;
}

// lock guards the other members. The guard and the delay take their first values from the
// environment when Reg is first called; changing the variables later has no effect, but the Plat
// setters do.
struct Registry {
    std::mutex lock;
    std::vector<SocketState> sockets;
    std::vector<winsock::u_long> allowed;
    bool guard = std::getenv("KG_TEST_RUN") != nullptr;
    PlatWinsockSendHook hook = nullptr;
    PlatWinsockHostFault hostFault = PWH_NONE;
    bool failStartup = false;
    int startups = 0;
    int delayMs = DelayFromEnvironment();
};

Registry& Reg() {
    static Registry s_registry;
    return s_registry;
}

// Call with r.lock held. The pointer goes into r.sockets, so adding or removing a socket can
// invalidate it.
SocketState* Find(Registry& r, winsock::SOCKET s) {
    for (SocketState& st : r.sockets)
        if (static_cast<winsock::SOCKET>(st.fd) == s) return &st;
    return nullptr;
}

// The descriptor of a socket this stand-in made, or -1 (logged with the function's name).
int Fd(const char* function, winsock::SOCKET s) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    if (Find(r, s)) return static_cast<int>(s);
    PlatUnsupported(function, "a socket this stand-in did not create");
    return -1;
}

bool IsLoopback(winsock::u_long address) {
    uint8_t b[4];
    std::memcpy(b, &address, 4);
    return b[0] == 127;
}

// True when the guard lets a datagram go to the address.
bool Allowed(winsock::u_long address) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    if (!r.guard || IsLoopback(address)) return true;
    // Broadcast has no entry of its own in the list: it passes as soon as at least one address has
    // been allowed.
    if (address == winsock::INADDR_BROADCAST) return !r.allowed.empty();
    return std::find(r.allowed.begin(), r.allowed.end(), address) != r.allowed.end();
}

// Sets a setting of the registry under its lock; returns the previous value.
template <class T>
T Exchange(T Registry::*setting, T value) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    T was = r.*setting;
    r.*setting = value;
    return was;
}

PlatWinsockHostFault HostFault() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.hostFault;
}

// The null and length tests come first, so sin_family is read only from a buffer long enough to
// hold it. The result points into the caller's memory.
const winsock::sockaddr_in* AsInet(const char* function, const winsock::sockaddr* a, int length) {
    const auto* in = reinterpret_cast<const winsock::sockaddr_in*>(a);
    if (!a || length < static_cast<int>(sizeof(winsock::sockaddr_in)) || in->sin_family != winsock::AF_INET) {
        PlatUnsupported(function, "an address that is not IPv4");
        return nullptr;
    }
    return in;
}

// Moves every waiting datagram of the socket into its held queue, due after the delay.
void HoldArrivals(Registry& r, SocketState& st) {
    char datagram[65536];
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delayMs);
    for (;;) {
        uint32_t address = 0;
        uint16_t port = 0;
        int n = winsockposix::RecvFrom(st.fd, datagram, sizeof(datagram), address, port);
        if (n < 0) return;
        st.held.push_back({due, std::vector<char>(datagram, datagram + n), address, port});
    }
}

// The next datagram as recvfrom gives it; with a receive delay, the oldest one that is due, in
// arrival order. -1 when none is (as for a non-blocking socket with nothing waiting), and for a
// socket this stand-in did not make (logged).
int ReceiveDue(winsock::SOCKET s, char* buf, int len, uint32_t& address, uint16_t& port) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    SocketState* st = Find(r, s);
    if (!st) {
        PlatUnsupported("recvfrom", "a socket this stand-in did not create");
        return -1;
    }
    // The direct path needs an empty held queue as well as a zero delay. If the delay is set to 0
    // while datagrams are held, new arrivals still queue behind them and the order is kept.
    if (r.delayMs == 0 && st->held.empty()) return winsockposix::RecvFrom(st->fd, buf, len, address, port);
    HoldArrivals(r, *st);
    // Looking at the front is enough to keep arrival order: after the delay is shortened, a later
    // datagram may be due sooner but waits its turn.
    if (st->held.empty() || st->held.front().due > std::chrono::steady_clock::now()) return -1;
    Held next = std::move(st->held.front());
    st->held.erase(st->held.begin());
    // A short buffer cuts the datagram and the rest is lost: 10 bytes read with len 4 return 4.
    int n = std::min(len, static_cast<int>(next.bytes.size()));
    std::memcpy(buf, next.bytes.data(), static_cast<size_t>(n));
    address = next.address;
    port = next.port;
    return n;
}

}  // namespace

namespace winsock {

SOCKET socket(int af, int type, int protocol) {
    if (af != AF_INET || type != SOCK_DGRAM || (protocol != IPPROTO_UDP && protocol != 0)) {
        PlatUnsupported("socket", "anything but an IPv4 UDP socket");
        return INVALID_SOCKET;
    }
    int fd = winsockposix::OpenUdp();
    if (fd < 0) return INVALID_SOCKET;
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    r.sockets.push_back({fd, false, {}});
    return static_cast<SOCKET>(fd);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    if (level != SOL_SOCKET || optname != SO_BROADCAST || !optval || optlen < 4) {
        PlatUnsupported("setsockopt", "any option but SOL_SOCKET/SO_BROADCAST with a 4-byte value");
        return SOCKET_ERROR;
    }
    int fd = Fd("setsockopt", s);
    int32_t value;
    // memcpy because optval is a plain char pointer that need not be aligned for an int32_t.
    std::memcpy(&value, optval, 4);
    if (fd < 0 || winsockposix::SetBroadcast(fd, value != 0) != 0) return SOCKET_ERROR;
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    // Recorded after the system call has succeeded, for PlatWinsockHasBroadcast. The socket is
    // looked up again because the lock was released in between.
    if (SocketState* st = Find(r, s)) st->broadcast = value != 0;
    return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    if (cmd != FIONBIO || !argp) {
        PlatUnsupported("ioctlsocket", "any command but FIONBIO");
        return SOCKET_ERROR;
    }
    int fd = Fd("ioctlsocket", s);
    return fd >= 0 && winsockposix::SetNonBlocking(fd, *argp != 0) == 0 ? 0 : SOCKET_ERROR;
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
    const sockaddr_in* in = AsInet("bind", name, namelen);
    int fd = Fd("bind", s);
    if (!in || fd < 0) return SOCKET_ERROR;
    return winsockposix::Bind(fd, in->sin_addr.s_addr, in->sin_port) == 0 ? 0 : SOCKET_ERROR;
}

// The guard comes before the hook, so the hook sees only datagrams that may leave, but it also
// sees one whose send then fails. Success returns len.
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
    if (flags != 0) {
        PlatUnsupported("sendto", "flags");
        return SOCKET_ERROR;
    }
    const sockaddr_in* in = AsInet("sendto", to, tolen);
    int fd = Fd("sendto", s);
    if (!in || fd < 0 || len < 0 || (len > 0 && !buf)) return SOCKET_ERROR;
    if (!Allowed(in->sin_addr.s_addr)) {
        PlatUnsupported("sendto", "a destination outside the loopback range while the test guard is on");
        return SOCKET_ERROR;
    }
    PlatWinsockSendHook hook;
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> hold(r.lock);
        // Copied under the lock and called after its release, so that a hook may itself use
        // functions here that take the lock.
        hook = r.hook;
    }
    if (hook) hook(*in, buf, len);
    return winsockposix::SendTo(fd, buf, len, in->sin_addr.s_addr, in->sin_port) < 0 ? SOCKET_ERROR : len;
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
    if (flags != 0) {
        PlatUnsupported("recvfrom", "flags");
        return SOCKET_ERROR;
    }
    if (len < 0 || (len > 0 && !buf)) return SOCKET_ERROR;
    uint32_t address = 0;
    uint16_t port = 0;
    int n = ReceiveDue(s, buf, len, address, port);
    if (n < 0) return SOCKET_ERROR;
    // A missing or too small address buffer is no error: the datagram is still returned, just
    // without its sender. Address and port are stored as received, with no byte swapping here.
    if (from && fromlen && *fromlen >= static_cast<int>(sizeof(sockaddr_in))) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = port;
        in.sin_addr.s_addr = address;
        std::memcpy(from, &in, sizeof(in));
        *fromlen = sizeof(in);
    }
    return n;
}

int closesocket(SOCKET s) {
    Registry& r = Reg();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        auto it = std::find_if(r.sockets.begin(), r.sockets.end(),
                               [s](const SocketState& st) { return static_cast<SOCKET>(st.fd) == s; });
        if (it == r.sockets.end()) {
            PlatUnsupported("closesocket", "a socket this stand-in did not create");
            return SOCKET_ERROR;
        }
        // Erased before the descriptor is closed. The system may reuse the number at once for a
        // socket opened on another thread, and a later erase could then hit that socket's entry.
        // Datagrams still held go with the entry.
        r.sockets.erase(it);
    }
    return winsockposix::Close(static_cast<int>(s)) == 0 ? 0 : SOCKET_ERROR;
}

// Fills data even when the call then fails. A request for 2.2 succeeds and is told 1.1; a request
// for 1.0 gets WSAVERNOTSUPPORTED. Failed calls do not raise the count that WSACleanup lowers.
int WSAStartup(WORD versionRequested, WSADATA* data) {
    constexpr WORD OFFERED = MAKEWORD(1, 1);
    if (data) {
        std::memset(data, 0, sizeof(*data));
        data->wVersion = OFFERED;
        data->wHighVersion = OFFERED;
        std::strcpy(data->szDescription, "IPv4 UDP over POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
        // The largest IPv4 UDP payload: 65535 less 20 bytes of IP header and 8 of UDP header.
        data->iMaxUdpDg = 65507;
    }
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    // Works once: the flag is cleared as it fires, so a retry can succeed.
    if (r.failStartup) {
        r.failStartup = false;
        return WSASYSNOTREADY;
    }
    // The version's low byte is the major number.
    int major = versionRequested & 0xFF, minor = versionRequested >> 8;
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    ++r.startups;
    return 0;
}

int WSACleanup() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    // Refusing an unmatched call keeps the count from going below 0.
    if (r.startups == 0) return SOCKET_ERROR;
    --r.startups;
    return 0;
}

int gethostname(char* name, int namelen) {
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> hold(r.lock);
        if (r.hostFault == PWH_NO_NAME) return SOCKET_ERROR;
        // This call still gets the name; the change of state makes later ones fail until the fault
        // is set anew.
        if (r.hostFault == PWH_NAME_ONCE) r.hostFault = PWH_NO_NAME;
    }
    return winsockposix::HostName(name, namelen) == 0 ? 0 : SOCKET_ERROR;
}

// The result lives in per-thread storage: the caller must not free it, and the next successful
// call on the same thread overwrites it. It carries one address, and a null entry ends the list.
// Null is returned for a null name, the PWH_NO_ADDRESS fault or a failed lookup.
hostent* gethostbyname(const char* name) {
    static thread_local char s_name[256];
    static thread_local in_addr s_address;
    static thread_local char* s_list[2];
    static thread_local char* s_aliases[1];
    static thread_local hostent s_host;
    uint32_t address = 0;
    if (!name || HostFault() == PWH_NO_ADDRESS || winsockposix::ResolveIPv4(name, address) != 0)
        return nullptr;
    std::snprintf(s_name, sizeof(s_name), "%s", name);
    s_address.s_addr = address;
    s_list[0] = reinterpret_cast<char*>(&s_address);
    s_list[1] = nullptr;
    s_aliases[0] = nullptr;
    s_host = {s_name, s_aliases, static_cast<short>(AF_INET), 4, s_list};
    return &s_host;
}

char* inet_ntoa(in_addr in) {
    static thread_local char s_text[16];
    uint8_t b[4];
    std::memcpy(b, &in.s_addr, 4);
    std::snprintf(s_text, sizeof(s_text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return s_text;
}

u_short htons(u_short hostshort) { return winsockposix::HostToNet16(hostshort); }
u_short ntohs(u_short netshort) { return winsockposix::NetToHost16(netshort); }

}  // namespace winsock

bool PlatWinsockSetGuard(bool on) { return Exchange(&Registry::guard, on); }

void PlatWinsockAllowAddress(winsock::u_long address) {
    // Neither value may enter the list, because a single entry is enough for Allowed to let
    // broadcasts through.
    if (address == 0 || address == winsock::INADDR_BROADCAST) return;
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    r.allowed.push_back(address);
}

// With the guard on, this stops broadcasts too; loopback still passes.
void PlatWinsockClearAllowed() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    r.allowed.clear();
}

PlatWinsockSendHook PlatWinsockSetSendHook(PlatWinsockSendHook hook) {
    return Exchange(&Registry::hook, hook);
}

void PlatWinsockSetHostFault(PlatWinsockHostFault fault) { Exchange(&Registry::hostFault, fault); }

void PlatWinsockFailNextStartup() { Exchange(&Registry::failStartup, true); }

int PlatWinsockStartupCount() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.startups;
}

bool PlatWinsockHasBroadcast(winsock::SOCKET s) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.lock);
    SocketState* st = Find(r, s);
    return st && st->broadcast;
}

// Out-of-range values are clamped: -5 becomes 0 and 5000 becomes 2000. Datagrams already held keep
// the due time they were given.
void PlatWinsockSetReceiveDelay(int ms) { Exchange(&Registry::delayMs, std::clamp(ms, 0, 2000)); }
