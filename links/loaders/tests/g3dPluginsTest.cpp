// The image loader plug-in chain over fake plug-ins: records, order, statuses, the service
// table and a reader put in front of the raster library's chain.
#include "links/loaders/g3dPlugins.hpp"

#include "base/tests/support/testFiles.hpp"
#include "fakeLibraries.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the fake plug-ins do, steered per test.
struct Script {
  // Tests how G3dPluginChain loads plug-ins, initialises them and takes them down, with fakes
  // steered by the global GScript. An entry function fills in a record's callbacks, initialisation
  // hands the plug-in the service table, and InitA uses that table to hook StubReader into the
  // raster loader chain. The fakes log their calls in GScript, so tests can check order as well as
  // results. Records move between a pending and an active list, and the fixture confirms at the
  // end that the loader chain is back to its built-in reader.
  int32_t accept = 0;            // g3dInitPlugin's answer
  std::vector<int32_t> statuses; // init answers, in call order
  std::vector<std::string> log;
  // The chain's head before InitA hooked in; StubReader passes on files that it does not know.
  RasterLoader previous = nullptr;
  G3dServiceTable* table = nullptr;
};
Script GScript;

// A reader of "STUBPIC" files: 7 bytes of magic, then a 1 x 1 picture.
Raster* StubReader(Platform::FileHandle file) {
  char magic[7] = {};
  int64_t got = Platform::ReadFileAt(file, 0, magic, sizeof magic);
  // A file shorter than the magic reads fewer than 7 bytes and goes to the previous reader, as a
  // wrong magic does.
  if (got == 7 && std::memcmp(magic, "STUBPIC", 7) == 0) {
    // The picture comes from the host's table, so the host can free it with its own allocator.
    Raster* r = GScript.table->createRaster(1, 1, "ARGB8888", 1, 0);
    if (r) std::memset(r->Pixels(), 0x7F, 4);
    return r;
  }
  return GScript.previous ? GScript.previous(file) : nullptr;
}

int32_t InitA(G3dServiceTable* table) {
  GScript.log.push_back("initA");
  GScript.table = table;
  // Each initialisation takes the next scripted status, or 0 once they run out, so the order of
  // the calls decides which plug-in gets which.
  int32_t status = GScript.statuses.empty() ? 0 : GScript.statuses.front();
  if (!GScript.statuses.empty()) GScript.statuses.erase(GScript.statuses.begin());
  if (status == 0) {
    // The old head must be saved before it is replaced; the other way round, StubReader would find
    // itself in previous and call itself without end.
    GScript.previous = *table->loaderChain;
    *table->loaderChain = &StubReader;
  }
  return status;
}
void ShutdownA(G3dServiceTable* table) {
  GScript.log.push_back("shutdownA");
  // Unhooks only while it is still the head; otherwise a reader hooked in front of it later would
  // be lost.
  if (*table->loaderChain == &StubReader) *table->loaderChain = GScript.previous;
}
int32_t InitB(G3dServiceTable*) {
  GScript.log.push_back("initB");
  int32_t status = GScript.statuses.empty() ? 0 : GScript.statuses.front();
  if (!GScript.statuses.empty()) GScript.statuses.erase(GScript.statuses.begin());
  return status;
}
int32_t EntryA(G3dPluginRecord* record) {
  // Logs path and size because the host must have filled them in before it calls the entry.
  GScript.log.push_back("entryA " + std::string(record->path) + " " + std::to_string(record->size));
  record->init = &InitA;
  record->shutdown = &ShutdownA;
  return GScript.accept;
}
int32_t EntryB(G3dPluginRecord* record) {
  GScript.log.push_back("entryB");
  // Sets no shutdown, so the chain also has to cope with a record that lacks one.
  record->init = &InitB;
  return 0;
}
// Accepts without setting a callback at all, the barest plug-in the chain must handle.
int32_t EntryBare(G3dPluginRecord*) { return 0; }

struct Reports : IG3dStatusReport {
  std::vector<std::string> heard;
  // True lets the initialisation go on, false stops it; 253 and 254 are the statuses that give
  // false.
  bool Report(const char* path, int32_t status) override {
    heard.push_back(std::string(path) + "=" + std::to_string(status));
    G3dStatusAction action = G3dStatusActionOf(status);
    return action == G3dStatusAction::Pass || action == G3dStatusAction::Unknown;
  }
};

class G3dPlugins : public ::testing::Test {
protected:
  void SetUp() override {
    // Statuses and hooks left by an earlier test would steer this one.
    GScript = Script{};
    libraries.Add("C:\\dll\\rasjpg.dll").entries = {{"g3dInitPlugin", Entry(&EntryA)}};
    libraries.Add("C:\\dll\\rasgif.dll").entries = {{"g3dInitPlugin", Entry(&EntryB)}};
    libraries.Add("C:\\dll\\raspac.dll").entries = {{"g3dInitPlugin", Entry(&EntryBare)}};
    libraries.Add("C:\\dll\\other.dll");
  }
  void TearDown() override {
    // Shutdown comes first: it unhooks the readers and returns the records to the pending list,
    // where FreePending can reach them.
    chain.ShutdownPlugins();
    chain.FreePending();
    EXPECT_EQ(GRasterLoader, &LoadRasterBmp) << "the chain is as it was";
  }
  FakeLibraries libraries;
  G3dPluginChain chain;
};

} // namespace

TEST_F(G3dPlugins, RecordsAndTheTableCarryTheirRealSizesInThePluginsFieldOrder) {
  // Plug-ins are built apart from the host and reach these fields by offset, so their order is a
  // binary contract.
  EXPECT_EQ(offsetof(G3dPluginRecord, size), 0u);
  EXPECT_LT(offsetof(G3dPluginRecord, module), offsetof(G3dPluginRecord, path));
  EXPECT_LT(offsetof(G3dPluginRecord, next), offsetof(G3dPluginRecord, init));
  EXPECT_LT(offsetof(G3dPluginRecord, init), offsetof(G3dPluginRecord, shutdown));
  EXPECT_EQ(offsetof(G3dServiceTable, renderer), 4u);
  // Four bytes of size and five values of 4 bytes: 4 + 20 = 24.
  EXPECT_EQ(offsetof(G3dServiceTable, entryTable), 24u) << "size and five renderer values first";
  EXPECT_EQ(offsetof(G3dServiceTable, loaderChain), sizeof(G3dServiceTable) - sizeof(void*)) << "appended last";
  ASSERT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasjpg.dll"), 0);
  EXPECT_EQ(GScript.log[0], "entryA C:\\dll\\rasjpg.dll " + std::to_string(sizeof(G3dPluginRecord)));
  EXPECT_EQ(chain.InitG3dPlugins(nullptr), 0);
  ASSERT_NE(GScript.table, nullptr);
  EXPECT_EQ(GScript.table->size, sizeof(G3dServiceTable));
  EXPECT_EQ(GScript.table->renderer[0], 0u) << "no renderer started";
  void* block = GScript.table->allocate(16);
  EXPECT_NE(block, nullptr);
  GScript.table->release(block);
}

TEST_F(G3dPlugins, LoadingRefusesWhatIsNotAPluginAndKeepsTheRestPendingNewestFirst) {
  EXPECT_EQ(chain.LoadG3dPlugin("rasjpg.dll"), G3dPluginRefused) << "a relative path is never loaded";
  EXPECT_EQ(chain.LoadG3dPlugin("C:\\dll\\missing.dll"), G3dPluginRefused);
  EXPECT_EQ(chain.LoadG3dPlugin("C:\\dll\\other.dll"), G3dPluginRefused);
  // Index 3 is other.dll, the fourth library added in SetUp.
  EXPECT_EQ(libraries.libraries[3]->loads - libraries.libraries[3]->releases, 1)
    << "a library without g3dInitPlugin stays loaded";
  GScript.accept = 7;
  EXPECT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasjpg.dll"), 7) << "the entry's refusal is returned";
  EXPECT_EQ(libraries.libraries[0]->releases, 1) << "and the library freed";
  GScript.accept = 0;
  EXPECT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasjpg.dll"), 0);
  EXPECT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasgif.dll"), 0);
  ASSERT_NE(chain.Pending(), nullptr);
  EXPECT_STREQ(chain.Pending()->path, "C:\\dll\\rasgif.dll") << "at the head of the pending list";
  EXPECT_STREQ(chain.Pending()->next->path, "C:\\dll\\rasjpg.dll");
  libraries.libraries[3]->releases++; // the stray library, as the process's end would
}

TEST_F(G3dPlugins, AnInitialisedPluginReadsItsFormatInFrontOfTheChainUntilItShutsDown) {
  // Works on the global chain GG3dPlugins, which is why the fixture's own chain has nothing
  // pending below.
  LoadImagePlugins("C:\\dll");
  EXPECT_EQ(libraries.asked[0], "C:\\dll\\rasjpg.dll");
  EXPECT_EQ(libraries.asked[2], "C:\\dll\\raspac.dll");
  EXPECT_EQ(chain.Pending(), nullptr);
  // The process's chain took them; this test's own chain is the global one's twin.
  std::string file = TempFileName("picture.stub");
  WriteWholeFile(file, "STUBPIC");
  Raster* picture = LoadRasterFile(file.c_str());
  ASSERT_NE(picture, nullptr) << "the plug-in's reader is in front";
  EXPECT_EQ(picture->width, 1);
  std::free(picture);
  WriteWholeFile(file, "not a picture");
  EXPECT_EQ(LoadRasterFile(file.c_str()), nullptr) << "other files go down the old chain";
  // The global chain outlives this test, and its modules point into the fixture's fake libraries.
  // It must let go of them here, since TearDown only empties the fixture's chain.
  GG3dPlugins.ShutdownPlugins();
  EXPECT_EQ(GScript.log.back(), "shutdownA");
  EXPECT_EQ(GG3dPlugins.Services().size, 0u);
  GG3dPlugins.FreePending();
  EXPECT_EQ(libraries.Loaded(), 0);
}

TEST_F(G3dPlugins, StatusesAreReportedOnlyWhenAskedAndAFailedOneStaysPending) {
  ASSERT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasjpg.dll"), 0);
  ASSERT_EQ(chain.LoadG3dPlugin("C:\\dll\\rasgif.dll"), 0);
  GScript.statuses = {12, 0}; // rasgif (head) unknown, rasjpg ready
  Reports reports;
  EXPECT_EQ(chain.InitG3dPlugins(&reports), 0);
  EXPECT_EQ(reports.heard, (std::vector<std::string>{"C:\\dll\\rasgif.dll=12", "C:\\dll\\rasjpg.dll=0"}));
  EXPECT_STREQ(chain.Pending()->path, "C:\\dll\\rasgif.dll");
  EXPECT_STREQ(chain.Active()->path, "C:\\dll\\rasjpg.dll");
  // Only rasgif is still pending, so one status is enough for each of the following runs.
  GScript.statuses = {254};
  reports.heard.clear();
  EXPECT_EQ(chain.InitG3dPlugins(&reports), G3dPluginRefused) << "254 stops the initialisation";
  GScript.statuses = {253};
  EXPECT_EQ(chain.InitG3dPlugins(&reports), G3dPluginRefused) << "so does 253, and the process lives on";
  GScript.statuses = {9};
  EXPECT_EQ(chain.InitG3dPlugins(nullptr), 0) << "unreported at start-up";
}

TEST(G3dStatus, ClassesOfStatus) {
  struct Case {
    int32_t status;
    G3dStatusAction action;
  };
  // The cases 252 and 255 sit on either side of the two stopping statuses, and -3 shows that a
  // negative value is unknown, not fatal.
  for (Case c : {Case{0, G3dStatusAction::Pass}, Case{255, G3dStatusAction::Pass}, Case{1, G3dStatusAction::Unknown},
                 Case{252, G3dStatusAction::Unknown}, Case{-3, G3dStatusAction::Unknown},
                 Case{253, G3dStatusAction::Fatal}, Case{254, G3dStatusAction::Stop}})
    EXPECT_EQ(G3dStatusActionOf(c.status), c.action) << c.status;
}
