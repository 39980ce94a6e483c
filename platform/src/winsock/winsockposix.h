#pragma once
// The POSIX side of the socket stand-in, kept apart because the system headers define the same
// names as macros. Addresses and ports are in network order; results are -1 on failure.

#include <cstdint>

namespace winsockposix {

// A non-blocking-capable IPv4 UDP socket descriptor, or -1.
int OpenUdp();
int SetBroadcast(int fd, bool on);
int SetNonBlocking(int fd, bool on);
int Bind(int fd, uint32_t address, uint16_t port);
int SendTo(int fd, const void* data, int length, uint32_t address, uint16_t port);
// A datagram of at most capacity bytes (longer ones are cut); -1 when none waits or on error.
int RecvFrom(int fd, void* data, int capacity, uint32_t& address, uint16_t& port);
int Close(int fd);
// The machine's name (terminated); -1 when it cannot be read or does not fit.
int HostName(char* name, int capacity);
// The first IPv4 address of a name, in network order; -1 when it does not resolve.
int ResolveIPv4(const char* name, uint32_t& address);
uint16_t HostToNet16(uint16_t v);
uint16_t NetToHost16(uint16_t v);

}  // namespace winsockposix
