/*
 * Gives IPv4 UDP sockets, host names and 16-bit byte order to callers as plain integers, so they
 * need no system header. Bind and SendTo turn an address and port into a sockaddr_in through Make,
 * and RecvFrom takes the same two fields out again, so a sender's address can go straight back
 * into SendTo. The descriptor from OpenUdp belongs to the caller until Close.
 */
#include "winsockposix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace winsockposix {

int OpenUdp() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP); }

int SetBroadcast(int fd, bool on) {
    int v = on ? 1 : 0;
    return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &v, sizeof(v));
}

// F_SETFL replaces the whole set of status flags, so the current ones are read first and just
// O_NONBLOCK is changed.
int SetNonBlocking(int fd, bool on) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

namespace {
sockaddr_in Make(uint32_t address, uint16_t port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    // Stored unconverted: port 80 must arrive as HostToNet16(80).
    a.sin_port = port;
    a.sin_addr.s_addr = address;
    return a;
}
}  // namespace

int Bind(int fd, uint32_t address, uint16_t port) {
    sockaddr_in a = Make(address, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
}

int SendTo(int fd, const void* data, int length, uint32_t address, uint16_t port) {
    sockaddr_in a = Make(address, port);
    ssize_t n = ::sendto(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&a), sizeof(a));
    return n < 0 ? -1 : static_cast<int>(n);
}

int RecvFrom(int fd, void* data, int capacity, uint32_t& address, uint16_t& port) {
    sockaddr_in a;
    socklen_t len = sizeof(a);
    std::memset(&a, 0, sizeof(a));
    ssize_t n = ::recvfrom(fd, data, static_cast<size_t>(capacity), 0, reinterpret_cast<sockaddr*>(&a), &len);
    // On failure address and port keep the caller's values; an empty datagram gives 0, not -1.
    if (n < 0) return -1;
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return static_cast<int>(n);
}

int Close(int fd) { return ::close(fd); }

int HostName(char* name, int capacity) {
    if (!name || capacity <= 0 || ::gethostname(name, static_cast<size_t>(capacity)) != 0) return -1;
    // A name that was cut need not be terminated.
    return std::memchr(name, 0, static_cast<size_t>(capacity)) ? 0 : -1;
}

int ResolveIPv4(const char* name, uint32_t& address) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (!name || ::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return -1;
    // The AF_INET hint makes this cast valid. The address is copied out before the list is freed.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return 0;
}
uint16_t HostToNet16(uint16_t v) { return htons(v); }
uint16_t NetToHost16(uint16_t v) { return ntohs(v); }

}  // namespace winsockposix
