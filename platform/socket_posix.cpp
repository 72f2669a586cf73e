/*
 * Carries out the TCP calls over IPv4 with BSD sockets, a socket handle being the file descriptor
 * in a wider integer. When a socket call fails, Fail copies errno into a per-thread variable that
 * LastSocketError reads. Success does not clear that variable, so it is worth reading only right
 * after a reported failure, on the same thread.
 */
#include "platform/socket.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
thread_local uint32_t GLastSocketError = 0;

// Has to run straight after the failed call, before anything else can change errno.
void Fail()
{
  GLastSocketError = uint32_t(errno);
}

// The address is stored as it comes, already in network order; only the port is converted, so 80
// is stored as the bytes 0x00 0x50.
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
  return true;
}

void Platform::StopSockets() {}

Platform::SocketHandle Platform::CreateTcpSocket()
{
  // Setting close-on-exec at creation leaves no gap in which another thread could start a child
  // that inherits the socket.
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0)
  {
    Fail();
    return InvalidSocket;
  }
  return s;
}

void Platform::CloseSocket(SocketHandle socket)
{
  if (socket != InvalidSocket) ::close(int(socket));
}

bool Platform::SetSocketNonBlocking(SocketHandle socket)
{
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
  int flags = ::fcntl(int(socket), F_GETFL, 0);
  if (flags < 0 || ::fcntl(int(socket), F_SETFL, flags | O_NONBLOCK) < 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::ResolveHost(const char *host, uint32_t *address)
{
  in_addr dotted;
  if (::inet_aton(host, &dotted))
  {
    *address = dotted.s_addr;
    return true;
  }
  addrinfo hints = {};
  // Limiting the look-up to IPv4 is what makes the cast of the result to sockaddr_in valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  *address = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return true;
}

std::string Platform::HostNameOfAddress(uint32_t address)
{
  sockaddr_in from = AddressOf(address, 0);
  char name[NI_MAXHOST];
  // NI_NAMEREQD makes a missing name a failure; without it the address itself would come back as
  // text.
  if (::getnameinfo(reinterpret_cast<sockaddr *>(&from), sizeof(from), name, sizeof(name), nullptr, 0, NI_NAMEREQD) !=
      0)
    return {};
  return name;
}

bool Platform::ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port)
{
  sockaddr_in to = AddressOf(address, port);
  int result;
  do result = ::connect(int(socket), reinterpret_cast<sockaddr *>(&to), sizeof(to));
  while (result < 0 && errno == EINTR);
  if (result < 0)
  {
    Fail();
    return false;
  }
  // A connection to a local port nobody listens on can be given that very port as its own
  // and then meet itself (a simultaneous open): the stream would read back what it writes.
  // Nobody answered, so it is refused.
  sockaddr_in at = {};
  socklen_t length = sizeof(at);
  if (::getsockname(int(socket), reinterpret_cast<sockaddr *>(&at), &length) == 0 && at.sin_port == to.sin_port &&
      at.sin_addr.s_addr == to.sin_addr.s_addr)
  {
    // No system call failed here, so errno is set by hand for Fail to copy. The socket stays open
    // for the caller to close.
    errno = ECONNREFUSED;
    Fail();
    return false;
  }
  return true;
}

bool Platform::BindSocket(SocketHandle socket, uint32_t address, uint16_t port)
{
  // As on Windows, a port whose last connection is still closing can be bound again.
  int on = 1;
  ::setsockopt(int(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in at = AddressOf(address, port);
  if (::bind(int(socket), reinterpret_cast<sockaddr *>(&at), sizeof(at)) < 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::ListenSocket(SocketHandle socket, int32_t backlog)
{
  if (::listen(int(socket), backlog) < 0)
  {
    Fail();
    return false;
  }
  return true;
}

uint16_t Platform::SocketPort(SocketHandle socket)
{
  sockaddr_in at = {};
  socklen_t length = sizeof(at);
  if (::getsockname(int(socket), reinterpret_cast<sockaddr *>(&at), &length) < 0)
  {
    Fail();
    return 0;
  }
  return ntohs(at.sin_port);
}

Platform::SocketHandle Platform::AcceptSocket(SocketHandle socket, uint32_t *peerAddress)
{
  sockaddr_in from = {};
  socklen_t length = sizeof(from);
  int accepted;
  // An accepted socket does not take close-on-exec from the listening one, so it is asked for
  // again.
  do accepted = ::accept4(int(socket), reinterpret_cast<sockaddr *>(&from), &length, SOCK_CLOEXEC);
  while (accepted < 0 && errno == EINTR);
  if (accepted < 0)
  {
    Fail();
    return InvalidSocket;
  }
  *peerAddress = from.sin_addr.s_addr;
  return accepted;
}

int32_t Platform::WaitSocket(SocketHandle socket, bool forWriting, uint64_t microseconds)
{
  pollfd one = {int(socket), short(forWriting ? POLLOUT : POLLIN), 0};
  // Milliseconds, rounded up so that a short wait still waits; capped at what poll takes.
  uint64_t milliseconds = (microseconds + 999) / 1000;
  // 1500 microseconds give 2499 / 1000 = 2 milliseconds, and 0 stays 0. Without the cap a large
  // value could turn negative, which poll takes as waiting forever.
  int timeout = milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : int(milliseconds);
  int result;
  do result = ::poll(&one, 1, timeout);
  while (result < 0 && errno == EINTR);
  if (result < 0)
  {
    Fail();
    return -1;
  }
  // An error or hang-up on the socket also counts as ready; the next receive or send then reports
  // it.
  return result > 0 ? 1 : 0;
}

int64_t Platform::ReceiveSocket(SocketHandle socket, void *buffer, int64_t size)
{
  ssize_t got;
  do got = ::recv(int(socket), buffer, size_t(size), 0);
  while (got < 0 && errno == EINTR);
  if (got < 0)
  {
    Fail();
    return -1;
  }
  return got;
}

int64_t Platform::SendSocket(SocketHandle socket, const void *buffer, int64_t size)
{
  ssize_t put;
  // A peer that has gone away is an error of this call, never a signal that ends the program.
  do put = ::send(int(socket), buffer, size_t(size), MSG_NOSIGNAL);
  while (put < 0 && errno == EINTR);
  if (put < 0)
  {
    Fail();
    return -1;
  }
  // This can be less than size, notably on a non-blocking socket, so the caller has to send the
  // rest.
  return put;
}

uint32_t Platform::LastSocketError()
{
  return GLastSocketError;
}

bool Platform::IsSocketWouldBlock(uint32_t error)
{
  // EINPROGRESS is what a non-blocking connect leaves while still under way, so a false from
  // ConnectSocket with this number is not yet a refusal.
  return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS;
}
