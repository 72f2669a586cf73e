// The packages as a peer sees them: what arrives, what a receiver trusts, what leaks.
#include "links/packages/packageOs.hpp"
#include "links/packages/pipePackage.hpp"
#include "links/packages/sharedMemPackage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>



using namespace Packages;

namespace {

// The peer of the loopback: takes every message with a shared-memory receiver and answers.
struct Peer {
  // Take opens and disposes of each package within one call, so between messages this holds
  // nothing that the count in TearDown would see.
  ConnReceiverSharedMem receiver;
  ConnReceiverPipe pipes;
  std::vector<std::string> texts;
  std::vector<uint32_t> sizes;
  Handle lastHandle = 0;
  uint32_t lastMessage = 0;
  uintptr_t lastWParam = 0;
  Window lastWindow = 0;
  uint32_t lastThread = 0;
  uint32_t answer = 1;
  // Makes Take report failure before it records anything, so the last* fields keep their earlier
  // values.
  bool refuse = false;
  // Take then stores the handle without opening it. The pipe test needs this, because it reads the
  // stream itself through lastHandle.
  bool keepHandle = false;

  // Static because the loopback takes a plain function and a context pointer; self is the
  // fixture's peer. A true return counts as delivered. The answer pointer is written unchecked, so
  // the loopback must pass one for posted packages too.
  static bool Take(void* self, Window window, uint32_t thread, uint32_t message, uintptr_t wParam,
                   Handle lParam, uint32_t* answer) {
    auto* peer = static_cast<Peer*>(self);
    if (peer->refuse) return false;
    peer->lastWindow = window;
    peer->lastThread = thread;
    peer->lastMessage = message;
    peer->lastWParam = wParam;
    peer->lastHandle = lParam;
    if (peer->keepHandle) return true;
    IReceivedPackage* package = peer->receiver.Receive(lParam, true);
    peer->sizes.push_back(package->GetSize());
    const char* text = PackageText(*package);
    peer->texts.push_back(text ? text : "<none>");
    EXPECT_TRUE(peer->receiver.Dispose(package));
    *answer = peer->answer;
    return true;
  }
};

class Packages : public ::testing::Test {
protected:
  void SetUp() override { Os::SetLoopbackPeer(&Peer::Take, &peer); }
  // Runs after the test body's connections, receivers and local packages are destroyed, so what is
  // still counted here is a real leak. That makes the count a hidden last check of every test in
  // the fixture.
  void TearDown() override {
    Os::SetLoopbackPeer(nullptr, nullptr);
    EXPECT_EQ(Os::LoopbackObjectCount(), 0u) << "every section, pipe end and view is released";
  }
  Peer peer;
};

} // namespace

// The reply address makes this a send that waits for its answer. 77 is a marker: finding 1
// afterwards proves that peer.answer was written back. The name has 19 characters, so 20 bytes are
// written and 20 is the size the peer reads.
TEST_F(Packages, ANameWrittenAndSentArrivesWithItsTerminatorCountedAndTheAnswerComesBack) {
  ConnectionSharedMem connection(Window(0x1234), 0xA000);
  ISendPackage* package = connection.CreatePackage();
  uint32_t answer = 77;
  ASSERT_TRUE(package->SetOption(OptionSendTimeout, 500));
  ASSERT_TRUE(package->SetOption(OptionReplyAddress, intptr_t(&answer)));
  const char name[] = "C:\\data\\stone.qvmat";
  ASSERT_EQ(package->Write(name, sizeof name, true), sizeof name);
  EXPECT_TRUE(connection.Send(package));
  ASSERT_EQ(peer.texts.size(), 1u);
  EXPECT_EQ(peer.texts[0], name);
  EXPECT_EQ(peer.sizes[0], sizeof name) << "the length word counts the name and its zero";
  EXPECT_EQ(peer.lastMessage, 0xA000u);
  EXPECT_EQ(peer.lastWindow, Window(0x1234));
  EXPECT_EQ(answer, 1u);
}

// After Send no test here touches the package again, whether the send succeeded or failed.
TEST_F(Packages, APackageWithNothingWrittenIsNotSent) {
  ConnectionSharedMem connection(Window(0x1234), 0xA000);
  EXPECT_FALSE(connection.Send(connection.CreatePackage()));
  EXPECT_TRUE(peer.texts.empty());
}

// Covers three ways to fail: the peer refuses, there is no peer, and the package belongs to the
// other transport. Each package already written has a section by then, which TearDown expects to
// be released although nobody received it.
TEST_F(Packages, ASendWithoutAPeerOrRefusedFailsAndLeavesNothingBehind) {
  ConnectionSharedMem connection(Window(0x1234), 0xA000);
  peer.refuse = true;
  ISendPackage* package = connection.CreatePackage();
  package->Write("a", 2, true);
  EXPECT_FALSE(connection.Send(package)) << "a posted message that does not go out";
  Os::SetLoopbackPeer(nullptr, nullptr);
  package = connection.CreatePackage();
  package->Write("a", 2, true);
  EXPECT_FALSE(connection.Send(package)) << "no process owns the window";
  ConnectionPipe pipe(Window(0x1234), 0xA001);
  // Built with new and handed straight to Send, so a connection has to deal with a package it did
  // not create, even one it turns down.
  EXPECT_FALSE(pipe.Send(new SendPackageSharedMem(0, 7, 1))) << "another kind of package";
  EXPECT_FALSE(connection.Send(pipe.CreatePackage())) << "another kind of package";
}

TEST_F(Packages, WithoutAReplyAddressThePackageIsPostedToTheThreadOrWindow) {
  // The uint32_t cast picks the constructor that addresses a thread; a Window value would pick the
  // other one.
  ConnectionSharedMem byThread(uint32_t(42), 0xA000);
  ISendPackage* package = byThread.CreatePackage();
  package->SetOption(OptionWParam, 9);
  package->SetOption(OptionMessage, 0xB000);
  package->Write("x.qvmat", 8, true);
  EXPECT_TRUE(byThread.Send(package));
  EXPECT_EQ(peer.lastThread, 42u);
  EXPECT_EQ(peer.lastWParam, 9u);
  // The package's own message option wins over the 0xA000 given to the connection.
  EXPECT_EQ(peer.lastMessage, 0xB000u);
  EXPECT_EQ(peer.texts.back(), "x.qvmat");
}

TEST_F(Packages, OptionsOutsideTheTransportsAreRefused) {
  // These two are never locked, written or sent, so the test is about option numbers alone and no
  // section or pipe comes into play.
  SendPackageSharedMem shared(1, 0, 0xA000);
  SendPackagePipe pipe(1, 0, 0xA000);
  for (int option : {0, 2, 3, 5, 99, 102}) {
    EXPECT_FALSE(shared.SetOption(option, 1)) << option;
    EXPECT_FALSE(pipe.SetOption(option, 1)) << option;
  }
  EXPECT_FALSE(pipe.SetOption(OptionSendTimeout, 500)) << "shared memory only";
  EXPECT_FALSE(pipe.SetOption(OptionReplyAddress, 0)) << "shared memory only";
  EXPECT_FALSE(shared.SpareA(1, 2));
  EXPECT_FALSE(shared.SpareB(1, 2));
}

// Lock hands out the start of the data, while Write appends behind it. The length goes 4, then 8
// ("defg" and its zero written over offset 3), then 12 after "hij" and its zero. The peer sees all
// 12 bytes, but its text ends at the zero at offset 7.
TEST_F(Packages, LockKeepsWhatWasWrittenWhileTheSectionGrows) {
  ConnectionSharedMem connection(Window(1), 0xA000);
  auto* package = static_cast<SendPackageSharedMem*>(connection.CreatePackage());
  auto* area = static_cast<char*>(package->Lock(4));
  ASSERT_NE(area, nullptr);
  std::memcpy(area, "abc", 4);
  EXPECT_EQ(package->Lock(3), area) << "a lock larger than asked stays";
  // Zero does not mean empty: the length afterwards is 4, the size of the lock.
  EXPECT_TRUE(package->Unlock(0));
  EXPECT_FALSE(package->Unlock(0)) << "nothing is locked any more";
  EXPECT_EQ(package->DataLength(), 4u);
  area = static_cast<char*>(package->Lock(1000));
  // The old area pointer must not be used past this point, since growing moves the data to another
  // section.
  ASSERT_NE(area, nullptr);
  EXPECT_STREQ(area, "abc") << "growing copies the data over";
  EXPECT_EQ(package->Capacity(), 1000u);
  std::memcpy(area + 3, "defg", 5);
  EXPECT_TRUE(package->Unlock(8));
  EXPECT_EQ(package->DataLength(), 8u) << "the larger of the length and the unlock";
  EXPECT_EQ(package->Write("hij", 4, false), 4u);
  EXPECT_EQ(package->DataLength(), 12u);
  EXPECT_TRUE(connection.Send(package));
  EXPECT_EQ(peer.sizes.back(), 12u);
  EXPECT_EQ(peer.texts.back(), "abcdefg");
}

// Piece i has i * 7 + 1 bytes, from 1 up to 274, which makes 5500 in all. Many sizes cross a
// growth step, and the length is checked after each one. The capacity must end between 5500 and
// 22000.
TEST_F(Packages, WritesAppendAndGrowTheSectionToAtLeastTwiceItsCapacity) {
  SendPackageSharedMem package(1, 0, 0xA000);
  std::string all;
  for (int i = 0; i < 40; ++i) {
    std::string piece(size_t(i * 7 + 1), char('a' + i % 26));
    ASSERT_EQ(package.Write(piece.data(), uint32_t(piece.size()), true), piece.size());
    all += piece;
    ASSERT_EQ(package.DataLength(), all.size());
  }
  EXPECT_GE(package.Capacity(), all.size());
  EXPECT_LT(package.Capacity(), 4 * all.size()) << "growth doubles, it does not run away";
  all += '\0';
  package.Write("", 1, true);
  ConnectionSharedMem connection(Window(1), 0xA000);
  // Carries the same content in one write of 5501 bytes, the letters and one zero, so the large
  // text is also checked on the receiving side.
  auto* sent = new SendPackageSharedMem(1, 0, 0xA000);
  sent->Write(all.data(), uint32_t(all.size()), true);
  EXPECT_TRUE(connection.Send(sent));
  EXPECT_EQ(peer.texts.back(), all.c_str());
}

// A received package's length word and text come from another process.
TEST_F(Packages, AReceivedLengthIsClampedToTheRegionAndATextNeedsItsZero) {
  // One hand-made section: word is the length it claims, bytes is what really follows, and size
  // and text are what the receiver must make of it. A null text means that none may be given out.
  struct Case {
    uint32_t word;
    std::string bytes;
    uint32_t size;
    const char* text;
  };
  const Case cases[] = {
    {6, std::string("abcde\0", 6), 6, "abcde"},
    {0xFFFFFFF0u, std::string("abc\0", 4), 4, "abc"}, // a length past the region
    {3, "abcdef", 3, nullptr},                        // no zero inside the size
    {0, "", 0, nullptr},
  };
  for (const Case& c : cases) {
    // The section is exactly the 4-byte length word plus the bytes. In the second case that is 8,
    // so the claimed 0xFFFFFFF0 must come down to 4.
    Handle section = Os::CreateSection(uint32_t(4 + c.bytes.size()));
    auto* view = static_cast<uint8_t*>(Os::MapSection(section, 0, true));
    std::memcpy(view, &c.word, 4);
    std::memcpy(view + 4, c.bytes.data(), c.bytes.size());
    Os::UnmapView(view);
    ConnReceiverSharedMem receiver;
    // With false the receiver keeps the package, and its destructor at the end of each round
    // releases the section and the view.
    IReceivedPackage* package = receiver.Receive(section, false);
    EXPECT_EQ(package->GetSize(), c.size) << c.word;
    const char* text = PackageText(*package);
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(text, nullptr) << c.bytes;
    }
    char buffer[16] = {};
    // Reading moves on and stops at the clamped size: for size 6 the reads give 2, 4 and then 0.
    // Asking for 100 is fine for the 16-byte buffer because at most 4 bytes are left.
    EXPECT_EQ(package->Read(buffer, 2, true), std::min<uint32_t>(2, c.size));
    EXPECT_EQ(package->Read(buffer, 100, true), c.size - std::min<uint32_t>(2, c.size));
    EXPECT_TRUE(package->IsEnd());
    EXPECT_EQ(package->Read(buffer, 100, true), 0u);
  }
  EXPECT_EQ(ClampedPackageSize(10, 3), 0u) << "a region without room for the word";
}

// A pipe end stands in for a wrong handle. Receive still returns a package, an empty one, so
// callers need no null check here. Neither it nor Dispose closes the handle, which is why the test
// closes both ends itself.
TEST_F(Packages, AHandleThatIsNoSectionIsLeftToItsOwner) {
  Handle r = 0, w = 0;
  ASSERT_TRUE(Os::CreatePipe(&r, &w));
  ConnReceiverSharedMem receiver;
  IReceivedPackage* package = receiver.Receive(r, true);
  EXPECT_EQ(package->GetSize(), 0u);
  EXPECT_EQ(package->GetData(), nullptr);
  EXPECT_TRUE(receiver.Dispose(package));
  EXPECT_EQ(Os::LoopbackObjectCount(), 2u) << "both pipe ends are still open";
  Os::CloseHandle(r);
  Os::CloseHandle(w);
}

TEST_F(Packages, EachReceiverDisposesOnlyOfItsOwnKindAndOwnsItsCurrentPackage) {
  ConnReceiverSharedMem shared;
  ConnReceiverPipe pipes;
  Handle r = 0, w = 0;
  ASSERT_TRUE(Os::CreatePipe(&r, &w));
  IReceivedPackage* stream = pipes.Receive(r, true);
  EXPECT_FALSE(shared.Dispose(stream)) << "a pipe package is left alone";
  // Also closes the read end; only the write end is left for the test to close.
  EXPECT_TRUE(pipes.Dispose(stream));
  Os::CloseHandle(w);

  Handle first = Os::CreateSection(8);
  Handle second = Os::CreateSection(8);
  IReceivedPackage* current = shared.Receive(first, false);
  EXPECT_EQ(current->GetTypeTag(), TagSharedMem);
  // Two sections with their views would count 4, so the 2 below shows that replacing the current
  // package released the first.
  shared.Receive(second, false); // the first is deleted here
  EXPECT_EQ(Os::LoopbackObjectCount(), 2u) << "the second section and its view";
  Handle third = Os::CreateSection(8);
  // With true the package is the caller's to dispose of.
  IReceivedPackage* kept = shared.Receive(third, true);
  EXPECT_TRUE(shared.Dispose(kept));
}

// The peer hears of the pipe at the first Lock, not at Send: that call delivers the message with
// the read end's handle. Send only ends the stream.
TEST_F(Packages, APipePackageConnectsAtItsFirstLockAndStreamsToTheReceiver) {
  peer.keepHandle = true;
  ConnectionPipe connection(Window(0x55), 0xA001);
  ISendPackage* package = connection.CreatePackage();
  package->SetOption(OptionWParam, 3);
  auto* area = static_cast<char*>(package->Lock(6));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(peer.lastMessage, 0xA001u);
  EXPECT_EQ(peer.lastWParam, 3u);
  EXPECT_EQ(package->Lock(6), nullptr) << "one buffer at a time";
  std::memcpy(area, "hello", 6);
  // The failed Unlock leaves the buffer locked, so the correct one after it still works.
  EXPECT_FALSE(package->Unlock(7)) << "more than the buffer";
  EXPECT_TRUE(package->Unlock(6));
  EXPECT_EQ(package->Write(" world", 7, false), 7u);
  EXPECT_FALSE(package->IsFailed());

  ConnReceiverPipe receiver;
  IReceivedPackage* stream = receiver.Receive(peer.lastHandle, false);
  EXPECT_TRUE(stream->IsStream());
  EXPECT_EQ(stream->GetSize(), 0u);
  EXPECT_EQ(stream->GetData(), nullptr);
  EXPECT_EQ(stream->GetTypeTag(), TagPipe);
  char buffer[32] = {};
  // A pipe may give fewer bytes than asked, so the loop collects all 13: "hello" with its zero is
  // 6, " world" with its zero is 7.
  uint32_t got = 0;
  while (got < 13) got += stream->Read(buffer + got, 13 - got, true);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_STREQ(buffer + 6, " world");
  EXPECT_TRUE(connection.Send(package)); // closes the write end
  EXPECT_EQ(stream->Read(buffer, 4, true), 0u);
  EXPECT_TRUE(stream->IsEnd()) << "the writer is gone";
  EXPECT_EQ(stream->Read(buffer, 4, true), 0u);
  EXPECT_TRUE(receiver.Dispose(stream)) << "the current package stays until the receiver goes";
}

// The failure sticks: once the first Lock finds no peer, Write takes nothing and Send reports
// false.
TEST_F(Packages, APipeWithoutAPeerFailsAtItsFirstLock) {
  Os::SetLoopbackPeer(nullptr, nullptr);
  ConnectionPipe connection(Window(0x55), 0xA001);
  ISendPackage* package = connection.CreatePackage();
  EXPECT_EQ(package->Lock(4), nullptr);
  EXPECT_TRUE(package->IsFailed());
  EXPECT_EQ(package->Write("a", 1, true), 0u);
  EXPECT_FALSE(connection.Send(package));
}

