/*
 * Puts IPv4 TCP over Winsock behind plain handles, numbers and bools. StartSockets has to succeed
 * before the other calls work. A client creates a socket, gets an address from ResolveHost and
 * connects; a server binds, listens and accepts; both then move bytes with ReceiveSocket and
 * SendSocket. A failure that goes through Fail leaves its Winsock code for LastSocketError on the
 * same thread. Addresses stay in network byte order throughout, while ports are in host order at
 * the interface.
 */
#include "platform/socket.hpp"

#include <winsock2.h>

namespace
{
// A success does not clear this, so it tells something only right after a failed call on the same
// thread.
thread_local uint32_t GLastSocketError = 0;

// Has to run straight after the failing call, before another Winsock call replaces the code.
void Fail()
{
  GLastSocketError = uint32_t(WSAGetLastError());
}

SOCKET ToSocket(Platform::SocketHandle socket)
{
  return static_cast<SOCKET>(socket);
}

sockaddr_in AddressOf(uint32_t address, uint16_t port)
{
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  return to;
}
} // namespace

bool Platform::StartSockets()
{
  WSADATA data;
  if (WSAStartup(0x0101, &data) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

// Winsock counts its startups, so each successful StartSockets needs one call of this.
void Platform::StopSockets()
{
  WSACleanup();
}

Platform::SocketHandle Platform::CreateTcpSocket()
{
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET)
  {
    Fail();
    return InvalidSocket;
  }
  // Child processes the script starts do not keep the connection open.
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return static_cast<SocketHandle>(s);
}

void Platform::CloseSocket(SocketHandle socket)
{
  if (socket != InvalidSocket) closesocket(ToSocket(socket));
}

// Afterwards a call that cannot finish at once fails with a code IsSocketWouldBlock recognises;
// WaitSocket then waits for readiness.
bool Platform::SetSocketNonBlocking(SocketHandle socket)
{
  u_long on = 1;
  if (ioctlsocket(ToSocket(socket), FIONBIO, &on) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::ResolveHost(const char *host, uint32_t *address)
{
  unsigned long dotted = inet_addr(host);
  if (dotted != INADDR_NONE)
  {
    *address = uint32_t(dotted);
    return true;
  }
  hostent *found = gethostbyname(host);
  if (!found || found->h_addrtype != AF_INET || !found->h_addr_list || !found->h_addr_list[0]) return false;
  in_addr first;
  // Copied out because the host entry is Winsock's own storage, which a later lookup on this
  // thread overwrites.
  memcpy(&first, found->h_addr_list[0], sizeof(first));
  *address = uint32_t(first.s_addr);
  return true;
}

std::string Platform::HostNameOfAddress(uint32_t address)
{
  in_addr at;
  at.s_addr = address;
  hostent *found = gethostbyaddr(reinterpret_cast<const char *>(&at), sizeof(at), AF_INET);
  if (!found || !found->h_name) return {};
  return found->h_name;
}

bool Platform::ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port)
{
  sockaddr_in to = AddressOf(address, port);
  if (connect(ToSocket(socket), reinterpret_cast<sockaddr *>(&to), sizeof(to)) != 0)
  {
    Fail();
    return false;
  }
  // A connection to a local port nobody listens on can be given that very port as its own
  // and then meet itself (a simultaneous open): the stream would read back what it writes.
  // Nobody answered, so it is refused.
  sockaddr_in at = {};
  int length = sizeof(at);
  if (getsockname(ToSocket(socket), reinterpret_cast<sockaddr *>(&at), &length) == 0 && at.sin_port == to.sin_port &&
      at.sin_addr.s_addr == to.sin_addr.s_addr)
  {
    // The connect itself succeeded, so Winsock holds no error for Fail to pick up; this one is put
    // there first.
    WSASetLastError(WSAECONNREFUSED);
    Fail();
    return false;
  }
  return true;
}

// Port 0 lets the system choose one, which SocketPort then reports.
bool Platform::BindSocket(SocketHandle socket, uint32_t address, uint16_t port)
{
  sockaddr_in at = AddressOf(address, port);
  if (bind(ToSocket(socket), reinterpret_cast<sockaddr *>(&at), sizeof(at)) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::ListenSocket(SocketHandle socket, int32_t backlog)
{
  if (listen(ToSocket(socket), backlog) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

uint16_t Platform::SocketPort(SocketHandle socket)
{
  sockaddr_in at = {};
  int length = sizeof(at);
  if (getsockname(ToSocket(socket), reinterpret_cast<sockaddr *>(&at), &length) != 0)
  {
    Fail();
    return 0;
  }
  return ntohs(at.sin_port);
}

Platform::SocketHandle Platform::AcceptSocket(SocketHandle socket, uint32_t *peerAddress)
{
  sockaddr_in from = {};
  int length = sizeof(from);
  SOCKET accepted = accept(ToSocket(socket), reinterpret_cast<sockaddr *>(&from), &length);
  if (accepted == INVALID_SOCKET)
  {
    Fail();
    return InvalidSocket;
  }
  SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
  *peerAddress = uint32_t(from.sin_addr.s_addr);
  return static_cast<SocketHandle>(accepted);
}

// Answers 1 when ready, 0 on the time-out and -1 on a failure.
int32_t Platform::WaitSocket(SocketHandle socket, bool forWriting, uint64_t microseconds)
{
  fd_set set;
  FD_ZERO(&set);
  FD_SET(ToSocket(socket), &set);
  timeval limit;
  uint64_t seconds = microseconds / 1000000;
  // A long has 32 bits on Windows, hence the cap. 2500000 microseconds become 2 seconds and 500000
  // microseconds.
  limit.tv_sec = long(seconds > 0x7FFFFFFF ? 0x7FFFFFFF : seconds);
  limit.tv_usec = long(microseconds % 1000000);
  int result = select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &limit);
  if (result == SOCKET_ERROR)
  {
    Fail();
    return -1;
  }
  return result > 0 ? 1 : 0;
}

// Winsock takes an int length, so a larger size is cut and the caller asks again for the rest. For
// a non-zero size, 0 means the peer has closed its sending side.
int64_t Platform::ReceiveSocket(SocketHandle socket, void *buffer, int64_t size)
{
  int ask = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
  int got = recv(ToSocket(socket), static_cast<char *>(buffer), ask, 0);
  if (got == SOCKET_ERROR)
  {
    Fail();
    return -1;
  }
  return got;
}

// May take fewer bytes than given; the caller goes on from the count returned.
int64_t Platform::SendSocket(SocketHandle socket, const void *buffer, int64_t size)
{
  int ask = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
  int put = send(ToSocket(socket), static_cast<const char *>(buffer), ask, 0);
  if (put == SOCKET_ERROR)
  {
    Fail();
    return -1;
  }
  return put;
}

uint32_t Platform::LastSocketError()
{
  return GLastSocketError;
}

bool Platform::IsSocketWouldBlock(uint32_t error)
{
  return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}
