// Sockets over the loopback address.
#include "platform/socket.hpp"

#include <gtest/gtest.h>

// A connection from a port to that same port meets itself where nobody listens; it is
// refused, as the one a script asks for to a local port without a server must be.
TEST(Sockets, AConnectionThatMeetsItselfIsRefused)
{
  ASSERT_TRUE(Platform::StartSockets());
  uint32_t loopback = 0;
  ASSERT_TRUE(Platform::ResolveHost("127.0.0.1", &loopback));
  Platform::SocketHandle socket = Platform::CreateTcpSocket();
  ASSERT_NE(socket, Platform::InvalidSocket);
  ASSERT_TRUE(Platform::BindSocket(socket, loopback, 0));
  uint16_t port = Platform::SocketPort(socket);
  ASSERT_NE(port, 0);
  EXPECT_FALSE(Platform::ConnectSocket(socket, loopback, port)) << "the socket would read back what it writes";
  Platform::CloseSocket(socket);
  Platform::StopSockets();
}
