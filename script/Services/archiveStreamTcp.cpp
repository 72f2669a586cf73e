// The socket kinds of the byte streams, the Winsock start-up, and the client and server
// connections of the network commands.
#include "base/Debugging/diag.hpp"
#include "script/Services/archiveStream.hpp"

#include <cstdio>
#include <cstring>
#include <string>

SharedSocket::~SharedSocket()
{
  Close();
}

// The flag makes a second call do nothing, so a Close by hand followed by the destructor closes
// the handle once. Closing twice could hit a newer socket that was given the same handle.
void SharedSocket::Close()
{
  if (!_closed) Platform::CloseSocket(_socket);
  _closed = true;
}

ArchiveStreamTCP::ArchiveStreamTCP(SharedSocket *socket, uint32_t timeoutMs) : _socket(socket)
{
  // A timeout of 0 means the longest one, about 49 days, not an immediate return. Otherwise 1500
  // ms becomes 1 second and 500000 microseconds.
  uint32_t ms = timeoutMs == 0 ? 4294967295u : timeoutMs;
  _seconds = ms / 1000;
  _microseconds = ms % 1000 * 1000;
  // Non-blocking mode is what makes the timeout work: a send or receive that cannot go on returns
  // at once and leaves the waiting to Wait.
  if (!socket || socket->Socket() == Platform::InvalidSocket) _error = ArchiveFailed;
  else if (!Platform::SetSocketNonBlocking(socket->Socket())) _error = int32_t(Platform::LastSocketError());
}

// A socket has no position, so merely asking for one puts the stream into the error state, and
// later transfers move nothing. An earlier error is kept.
int64_t ArchiveStreamTCP::Tell()
{
  if (_error == ArchiveOk) _error = ArchiveNoPositions;
  return -1;
}

void ArchiveStreamTCP::Seek(int64_t, int32_t)
{
  if (_error == ArchiveOk) _error = ArchiveNoPositions;
}

// The timeout counts anew for each wait, not for a whole transfer, so a slow but steady peer can
// keep a long read going well past it.
int32_t ArchiveStreamTCP::Wait(bool forWriting)
{
  uint64_t microseconds = uint64_t(_seconds) * 1000000u + _microseconds;
  int32_t ready = Platform::WaitSocket(_socket->Socket(), forWriting, microseconds);
  if (ready > 0) return ArchiveOk;
  // No handler is ever installed that could allow a further wait.
  return _error = ready == 0 ? ArchiveTimedOut : ArchiveWaitFailed;
}

int32_t ArchiveStreamTCPIn::DataExchange(void *buffer, int64_t length)
{
  char *to = static_cast<char *>(buffer);
  while (_error == ArchiveOk && length > 0)
  {
    // A result of 0 comes with an error set, as length is positive here, so the loop cannot spin.
    int64_t got = ReadAvailable(to, length);
    to += got;
    length -= got;
  }
  return _error;
}

// Waits until at least one byte is there, then returns what a single receive gives, which may be
// less than max. 0 means an error or a closed connection.
int64_t ArchiveStreamTCPIn::ReadAvailable(void *buffer, int64_t max)
{
  while (_error == ArchiveOk && max > 0)
  {
    int64_t got = Platform::ReceiveSocket(_socket->Socket(), buffer, max);
    if (got > 0) return got;
    if (got == 0)
    {
      // The peer closed the connection.
      _error = ArchiveNothingRead;
      break;
    }
    uint32_t error = Platform::LastSocketError();
    if (!Platform::IsSocketWouldBlock(error)) _error = int32_t(error);
    else Wait(false);
  }
  return 0;
}

int32_t ArchiveStreamTCPOut::DataExchange(void *buffer, int64_t length)
{
  const char *from = static_cast<const char *>(buffer);
  while (_error == ArchiveOk && length > 0)
  {
    int64_t put = Platform::SendSocket(_socket->Socket(), from, length);
    if (put > 0)
    {
      // A send may accept only part: with 600 of 1000 bytes taken, the next turn offers the
      // remaining 400.
      from += put;
      length -= put;
    }
    else if (put == 0) _error = ArchiveNotAccepted;
    else
    {
      uint32_t error = Platform::LastSocketError();
      if (!Platform::IsSocketWouldBlock(error)) _error = int32_t(error);
      else Wait(true);
    }
  }
  return _error;
}

CWSA::CWSA() : _started(Platform::StartSockets()) {}

CWSA::~CWSA()
{
  if (_started) Platform::StopSockets();
}

bool StartWinsock()
{
  // The object stays after a failed start too, so later calls report that same result without
  // trying again.
  if (GWinsock.IsNull()) GWinsock = new CWSA;
  return GWinsock->IsStarted();
}

std::string DottedAddress(uint32_t address)
{
  if (address == 0xFFFFFFFFu) return "???.???.???.???";
  // The address lies in memory in network order, so its bytes are printed as they stand. The
  // longest text, 15 characters, just fits with its terminating zero.
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&address);
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

namespace
{
// The port after the colon: its leading decimal digits, so that "8080x" or a line's
// trailing blank still name port 8080; 0 without digits. A number past 65535 is 0 as
// well: cut to 16 bits it would name another port than the one the script gave.
uint16_t ReadPort(const char *text)
{
  uint32_t port = 0;
  for (const char *p = text; *p >= '0' && *p <= '9'; ++p)
  {
    port = port * 10 + uint32_t(*p - '0');
    // Checking after each digit also keeps a long row of digits from overflowing the 32-bit sum.
    if (port > 65535) return 0;
  }
  return uint16_t(port);
}

void MakePair(Platform::SocketHandle socket, uint32_t timeoutMs, ArchiveStreamPair &pair)
{
  // Both directions use one socket object, which takes over the handle; the caller must not close
  // it after this.
  Ref<SharedSocket> shared = new SharedSocket(socket);
  pair.input.reset(new ArchiveStreamTCPIn(shared.GetRef(), timeoutMs));
  pair.output.reset(new ArchiveStreamTCPOut(shared.GetRef(), timeoutMs));
}
} // namespace

// Splits at the first colon; an address without a usable port fails before the host is looked up.
// The timeout goes to the streams, not to the connect call.
bool OpenClientConnection(const char *address, uint32_t timeoutMs, ArchiveStreamPair &pair)
{
  if (!StartWinsock()) return false;
  const char *colon = std::strchr(address, ':');
  std::string host = colon ? std::string(address, size_t(colon - address)) : std::string(address);
  uint16_t port = colon ? ReadPort(colon + 1) : 0;
  uint32_t to = 0;
  if (port == 0 || !Platform::ResolveHost(host.c_str(), &to)) return false;
  Platform::SocketHandle socket = Platform::CreateTcpSocket();
  if (socket == Platform::InvalidSocket) return false;
  if (!Platform::ConnectSocket(socket, to, port))
  {
    Platform::CloseSocket(socket);
    return false;
  }
  MakePair(socket, timeoutMs, pair);
  pair.name = std::string("connection:") + address;
  return true;
}

bool OpenServerConnection(uint16_t port, uint32_t timeoutMs, uint32_t bindAddress, ArchiveStreamPair &pair)
{
  if (!StartWinsock()) return false;
  Platform::SocketHandle listening = Platform::CreateTcpSocket();
  if (listening == Platform::InvalidSocket) return false;
  Platform::SocketHandle accepted = Platform::InvalidSocket;
  uint32_t peer = 0;
  // The listening socket is non-blocking so that the accept cannot hang if the client is gone
  // again after the wait reported it.
  if (Platform::BindSocket(listening, bindAddress, port) && Platform::ListenSocket(listening, 5) &&
      Platform::SetSocketNonBlocking(listening) &&
      Platform::WaitSocket(listening, false, uint64_t(timeoutMs) * 1000u) == 1)
    accepted = Platform::AcceptSocket(listening, &peer);
  // One connection is served per call. The accepted socket is separate and outlives the listening
  // one.
  Platform::CloseSocket(listening);
  if (accepted == Platform::InvalidSocket) return false;
  // Whoever connects gets the stream: the log names every peer.
  std::string dotted = DottedAddress(peer);
  std::string host = Platform::HostNameOfAddress(peer);
  DiagLog("openNetworkServer: port %u accepted a connection from %s (%s)", unsigned(port), dotted.c_str(),
          host.empty() ? "no host name" : host.c_str());
  MakePair(accepted, timeoutMs, pair);
  if (host.size() > 511) host.resize(511);
  pair.name = "connection:" + (host.empty() ? dotted : host);
  return true;
}
