// Stream commands with peers outside the script: a client and a server over 127.0.0.1,
// and child processes (our echo program, stream_echo_peer, beside this test) through
// pipes and plain starts.
#include "base/tests/support/recordingAppFrame.hpp"
#include "platform/fileIo.hpp"
#include "platform/socket.hpp"
#include "script/tests/servicesTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
// The text as a script string literal.
std::string Literal(const std::string &text)
{
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The echo program's command line with the arguments.
std::string Peer(const std::string &arguments = "")
{
  std::string self = Platform::GetExecutablePath();
  std::string path = self.substr(0, self.rfind('\\') + 1) + "stream_echo_peer";
  if (self.size() > 4 && self.compare(self.size() - 4, 4, ".exe") == 0) path += ".exe";
  return "\"" + path + "\"" + (arguments.empty() ? "" : " " + arguments);
}

// A port on 127.0.0.1 that nothing listens on now.
uint16_t FreePort()
{
  Platform::StartSockets();
  Platform::SocketHandle socket = Platform::CreateTcpSocket();
  uint32_t loopback = 0;
  Platform::ResolveHost("127.0.0.1", &loopback);
  Platform::BindSocket(socket, loopback, 0);
  uint16_t port = Platform::SocketPort(socket);
  Platform::CloseSocket(socket);
  Platform::StopSockets();
  return port;
}
} // namespace

TEST(NetworkStreams, ClientAndServerExchangeLinesAndSeeTheEnd)
{
  RecordingAppFrame frame;
  uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  std::string served;
  std::thread server([&] {
    ServicesState s;
    served = s.Run("_s = openNetworkServer [" + std::to_string(port) +
                   ", 20000, \"127.0.0.1\"]; _l = getLine _s; _s << (\"got \" + _l + eoln); [_l, isNil \"_s\"]");
  });
  ServicesState s;
  std::string address = Literal("127.0.0.1:" + std::to_string(port));
  std::string opened;
  // The server listens once its thread gets there.
  for (int attempt = 0; attempt < 2000; ++attempt)
  {
    opened = s.Run("_c = openNetworkStream [" + address + ", 20000]; isNil \"_c\"");
    if (opened != "true|0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(opened, "false|0");
  EXPECT_EQ(s.Run("_c << \"hello\" + eoln; getLine _c"), "\"got hello\"|0");
  server.join();
  EXPECT_EQ(served, "[\"hello\",false]|0");
  // The server's value is gone: its end of the connection closed.
  EXPECT_EQ(s.Run("[getLine _c, eof _c, !_c]"), "[\"\",true,false]|0");
  EXPECT_EQ(s.Run("str _c"), "\"connection:127.0.0.1:" + std::to_string(port) + "\"|0");
}

TEST(NetworkStreams, SocketsHaveNoPositions)
{
  RecordingAppFrame frame;
  uint16_t port = FreePort();
  std::thread server([&] {
    ServicesState s;
    s.Run("_s = openNetworkServer [" + std::to_string(port) + ", 20000, \"127.0.0.1\"]; getLine _s");
  });
  ServicesState s;
  std::string opened;
  for (int attempt = 0; attempt < 2000; ++attempt)
  {
    // The port is the number's leading digits: what follows them does not refuse it.
    opened = s.Run("_c = openNetworkStream [" + Literal("127.0.0.1:" + std::to_string(port) + "x") + ", 0]; isNil \"_c\"");
    if (opened != "true|0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(opened, "false|0");
  EXPECT_EQ(s.Run("_c << eoln; 0"), "0|0");
  // Error -1001: a failure, not the end.
  EXPECT_EQ(s.Run("[tellInput _c, !_c, eof _c, tellOuput _c]"), "[-1,true,false,-1]|0");
  server.join();
}

TEST(NetworkStreams, OpeningFailsAtOnceWithoutAClientOrAPort)
{
  RecordingAppFrame frame;
  ServicesState s;
  uint16_t port = FreePort();
  EXPECT_EQ(s.Run("isNil {openNetworkServer [" + std::to_string(port) + ", 0, \"127.0.0.1\"]}"), "true|0");
  EXPECT_EQ(s.Run("isNil {openNetworkStream [\"127.0.0.1\", 100]}"), "true|0");
  EXPECT_EQ(s.Run("isNil {openNetworkStream [\"127.0.0.1:0\", 100]}"), "true|0");
  EXPECT_EQ(s.Run("isNil {openNetworkStream [\"127.0.0.1:99999\", 100]}"), "true|0");
  EXPECT_EQ(s.Run("openNetworkStream [1, 100]"), "<null>|20");
  EXPECT_EQ(s.Run("openNetworkServer [1, 2, 3]"), "<null>|20");
}

TEST(ChildProcesses, PipedLinesComeBackThenTheEnd)
{
  RecordingAppFrame frame;
  ServicesState s;
  EXPECT_EQ(s.Run("_p = shellCmdOpenPipe " + Literal(Peer()) + "; _p << \"one\" + eoln; _a = getLine _p; "
                  "_p << \"two\" + eoln; [_a, getLine _p, eof _p]"),
            "[\"one\",\"two\",false]|0");
  // Keeping only the reading end: the child's input ends, so does the child and its output.
  EXPECT_EQ(s.Run("_r = openHybridStream [_p, openMemoryStream \"\"]; _p = nil; [getLine _r, eof _r]"),
            "[\"\",true]|0");
  EXPECT_EQ(s.Run("(str (shellCmdOpenPipe " + Literal(Peer("exit 0")) + ")) find \"PipeTo:\""), "0|0");
  // A program that cannot start still gives its stream, which meets the end at once: a
  // script reading it ends as for a child that wrote nothing, and a write does no harm.
  EXPECT_EQ(s.Run("_m = shellCmdOpenPipe \"no-such-program-of-ours\"; _m << \"lost\" + eoln; "
                  "[isNil \"_m\", str _m, getLine _m, eof _m, !_m]"),
            "[false,\"PipeTo:no-such-program-of-ours\",\"\",true,false]|0");
}

TEST(ChildProcesses, ShellCmdGivesTheExitCode)
{
  RecordingAppFrame frame;
  ServicesState s;
  EXPECT_EQ(s.Run("[shellCmd " + Literal(Peer("exit 0")) + ", shellCmd " + Literal(Peer("exit 3")) + ", shellCmd " +
                  Literal(Peer("exit 255")) + ", shellCmd \"no-such-program-of-ours\"]"),
            "[0,3,255,-1]|0");
  EXPECT_EQ(s.Run("[shellCmdNoWait " + Literal(Peer("exit 1")) + ", shellCmdNoWait \"no-such-program-of-ours\"]"),
            "[0,-1]|0");
}
