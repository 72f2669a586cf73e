#pragma once

#include <cstdint>
#include <string>

// TCP sockets over IPv4: Windows Sockets 1.1 on Windows, BSD sockets on Linux. Addresses
// are in network byte order, ports in host order. Every failure leaves the system's
// socket error number (WSAGetLastError on Windows, errno on Linux) for LastSocketError.
namespace Platform
{
using SocketHandle = intptr_t;
inline constexpr SocketHandle InvalidSocket = -1;

// Starts the system's sockets (version 1.1) for the process; false when they cannot
// start. Each successful start is balanced by one StopSockets. Nothing to do on Linux.
bool StartSockets();
void StopSockets();

SocketHandle CreateTcpSocket();
// Closes the socket (InvalidSocket: nothing).
void CloseSocket(SocketHandle socket);
bool SetSocketNonBlocking(SocketHandle socket);

// A dotted address ("127.0.0.1") or a host name looked up by the system (its first IPv4
// address); false when neither gives an address.
bool ResolveHost(const char *host, uint32_t *address);
// The name of the host at the address by the system's reverse look-up; empty when it
// has none.
std::string HostNameOfAddress(uint32_t address);

// Connects, waiting as long as the system does.
bool ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port);
bool BindSocket(SocketHandle socket, uint32_t address, uint16_t port);
bool ListenSocket(SocketHandle socket, int32_t backlog);
// The port a bound socket has (useful after binding port 0); 0 on failure.
uint16_t SocketPort(SocketHandle socket);
// A connection waiting on a listening socket, and the peer's address.
SocketHandle AcceptSocket(SocketHandle socket, uint32_t *peerAddress);

// Waits until the socket can be read (or written), at most the given microseconds (0:
// one look without waiting). 1 when it can, 0 when the time ran out, -1 when the wait
// failed.
int32_t WaitSocket(SocketHandle socket, bool forWriting, uint64_t microseconds);
// The count received or sent (0 received: the peer closed), or -1.
int64_t ReceiveSocket(SocketHandle socket, void *buffer, int64_t size);
int64_t SendSocket(SocketHandle socket, const void *buffer, int64_t size);

uint32_t LastSocketError();
// Whether the error number is the would-block condition of a non-blocking socket.
bool IsSocketWouldBlock(uint32_t error);
} // namespace Platform
