// The debugger library's binding and the host's memory callbacks, over fake libraries.
#include "links/loaders/debuggerLibrary.hpp"

#include "fakeLibraries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how DebuggerLibrary binds a debugger library and pairs its calls, with fake entry points
// that append a line to GCalls. SetUp registers one complete library, one without InitDebugger2
// and four that each lack another entry; the tests then compare the logged order and the number of
// libraries still loaded. The last test calls the host's memory callbacks directly and needs no
// library.
std::vector<std::string> GCalls;
DebuggerAllocFn GAlloc = nullptr;
DebuggerFreeFn GFree = nullptr;
// Its address serves as the session handle, so Done can tell the right handle from a wrong one,
// which it logs as "done?".
int GToken = 0;

void SetupMemory(DebuggerAllocFn a, DebuggerFreeFn f) {
  GCalls.push_back("setup");
  GAlloc = a;
  GFree = f;
}
void* Init() {
  GCalls.push_back("init");
  return &GToken;
}
void Done(void* h) { GCalls.push_back(h == &GToken ? "done" : "done?"); }
void* Init2(intptr_t a, intptr_t b) {
  GCalls.push_back("init2 " + std::to_string(a) + " " + std::to_string(b));
  return &GToken;
}
void DoneMemory() { GCalls.push_back("doneMemory"); }

class Debugger : public ::testing::Test {
protected:
  void SetUp() override {
    // The log is global and outlives a test, so lines from an earlier one would spoil the
    // comparisons.
    GCalls.clear();
    FakeLibrary& full = libraries.Add("C:\\app\\Debvane.dll");
    full.entries = {{"SetupDebuggerMemoryManager", Entry(&SetupMemory)}, {"InitDebugger", Entry(&Init)},
                    {"DoneDebugger", Entry(&Done)}, {"InitDebugger2", Entry(&Init2)},
                    {"DoneDebuggerMemoryManagment", Entry(&DoneMemory)}};
    FakeLibrary& noSecond = libraries.Add("C:\\app\\no2.dll");
    noSecond.entries = full.entries;
    noSecond.entries.erase("InitDebugger2");
    for (const char* missing : {"SetupDebuggerMemoryManager", "InitDebugger", "DoneDebugger",
                                "DoneDebuggerMemoryManagment"}) {
      FakeLibrary& lacking = libraries.Add(std::string("C:\\app\\lacks") + missing + ".dll");
      lacking.entries = full.entries;
      // The name is erased from a copy, so the full table stays whole for the next library.
      lacking.entries.erase(missing);
    }
  }
  FakeLibraries libraries;
};

} // namespace

TEST_F(Debugger, ALibraryLackingARequiredEntryIsRefusedAndFreed) {
  DebuggerLibrary library;
  for (const char* missing : {"SetupDebuggerMemoryManager", "InitDebugger", "DoneDebugger",
                              "DoneDebuggerMemoryManagment"})
    EXPECT_FALSE(library.Load((std::string("C:\\app\\lacks") + missing + ".dll").c_str())) << missing;
  EXPECT_FALSE(library.Load("Debvane.dll")) << "never by the plain name";
  EXPECT_EQ(libraries.Loaded(), 0);
  // An empty log shows that not even the memory setup ran before the binding was known to be
  // complete.
  EXPECT_TRUE(GCalls.empty());
  DebuggerSession session = library.BeginSession();
  EXPECT_EQ(session.handle, nullptr) << "no session without the library";
}

TEST_F(Debugger, SessionsAndTheMemoryManagerFollowTheLibrarysLife) {
  {
    // The inner scope ends the library's life, so that "doneMemory" is in the log by the time it
    // is compared.
    DebuggerLibrary library;
    ASSERT_TRUE(library.Load("C:\\app\\Debvane.dll"));
    DebuggerSession one = library.BeginSession();
    EXPECT_EQ(one.handle, &GToken);
    library.EndSession(one);
    library.EndSession(one); // nothing the second time
    DebuggerSession two = library.BeginSession(3, 4);
    library.EndSession(two);
  }
  EXPECT_EQ(GCalls, (std::vector<std::string>{"setup", "init", "done", "init2 3 4", "done", "doneMemory"}));
  EXPECT_EQ(libraries.Loaded(), 0);
  DebuggerLibrary without;
  ASSERT_TRUE(without.Load("C:\\app\\no2.dll")) << "InitDebugger2 is optional";
  EXPECT_EQ(without.BeginSession(1, 2).handle, nullptr);
}

TEST(DebuggerMemory, KindsZeroToTwoAllocateAndReleaseOthersReleaseNothing) {
  for (int32_t kind : {0, 1, 2}) {
    void* block = DebuggerAllocate(24, kind);
    ASSERT_NE(block, nullptr) << kind;
    EXPECT_EQ(DebuggerRelease(block, kind), 0) << kind;
  }
  EXPECT_EQ(DebuggerAllocate(8, 3), nullptr);
  // A stack variable: a release that passed it to the heap would do damage instead of returning a
  // number.
  int local = 0;
  EXPECT_EQ(DebuggerRelease(&local, 5), 3) << "kind - 2, and the block is left alone";
  EXPECT_EQ(DebuggerRelease(&local, -1), -3);
}
