// The source-control walks over a model on real files in a test folder and a mock
// project: which names become which files, the material and proxy walks, the plug-ins'
// lists, the stop request, and the two long commands' calls to the project.
#include "links/scc/fileFacts.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccWalk.hpp"
#include "links/sccwalk/sccNames.hpp"
#include "links/sccwalk/sccSequences.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Folds ASCII letters only. The mock's status table and the read-only set are keyed by text folded
// this way, so both the insert and the lookup must pass through here.
std::string Lower(std::string text)
{
  for (char &c : text)
    c = ToLowerAscii(c);
  return text;
}

// A project that answers status words from a table (by path without case; -1 when the
// path is not in it) and records every action with the paths made relative to the root.
class MockProject final : public SccFunctions
{
public:
  std::string root;  // normalised, without its last separator
  // Keys are full normalised paths in lower case, as SetStatus builds them; an entry put in
  // directly with capitals would not be found by GetStatus.
  std::map<std::string, int32_t> status;
  std::vector<std::string> calls;
  // The code an action answers, by its name in the call log, such as "GetFiles"; an action without
  // an entry answers 0, success. QueryInfoFiles ignores this table and answers queryCode.
  std::map<std::string, int32_t> codes;
  std::function<void(const std::string &)> onGet;  // what a get leaves on disk
  int32_t queryCode = 0;

  void SetStatus(const std::string &relative, int32_t word) { status[Lower(root + "\\" + relative)] = word; }
  std::string Relative(const char *path) const
  {
    std::string text = path;
    // rfind with position 0 matches only at the start. The separator is part of the prefix, so
    // with the root "P:\data" the path "P:\database\x" keeps its full text. The returned part
    // keeps its own case, which lets a test see the spelling the code passed on.
    if (Lower(text).rfind(Lower(root) + "\\", 0) == 0)
      return text.substr(root.size() + 1);
    return text;
  }
  std::string Joined(const char *const *files, int32_t count) const
  {
    std::string text;
    for (int32_t i = 0; i < count; ++i)
      text += (i ? "," : "") + Relative(files[i]);
    return text;
  }
  int32_t Code(const char *op) const
  {
    auto found = codes.find(op);
    return found == codes.end() ? 0 : found->second;
  }
  // Writes one log line, for example "CheckIn house.p3d [roof]". A null comment adds no brackets
  // while an empty one adds "[]", so the tests can tell the two apart.
  int32_t Record(const char *op, const std::string &what, const char *comment = nullptr)
  {
    calls.push_back(std::string(op) + " " + what + (comment ? std::string(" [") + comment + "]" : ""));
    return Code(op);
  }

  int32_t GetFiles(const char *const *files, int32_t count) override
  {
    // The hook runs for every file before the call is logged, and also when the table makes the
    // get fail; without a hook the disk stays as it was.
    for (int32_t i = 0; i < count && onGet; ++i)
      onGet(files[i]);
    return Record("GetFiles", Joined(files, count));
  }
  int32_t GetFile(const char *path) override
  {
    if (onGet)
      onGet(path);
    return Record("GetFile", Relative(path));
  }
  int32_t CheckOut(const char *path, const char *comment) override { return Record("CheckOut", Relative(path), comment); }
  int32_t CheckIn(const char *path, const char *comment) override { return Record("CheckIn", Relative(path), comment); }
  int32_t Add(const char *path, const char *comment) override { return Record("Add", Relative(path), comment); }
  int32_t AddFiles(const char *const *files, int32_t count, const char *comment) override
  {
    return Record("AddFiles", Joined(files, count), comment);
  }
  int32_t CheckInFiles(const char *const *files, int32_t count, const char *comment) override
  {
    return Record("CheckInFiles", Joined(files, count), comment);
  }
  int32_t QueryInfoFiles(const char *const *files, int32_t count, int32_t *words) override
  {
    Record("QueryInfoFiles", Joined(files, count));
    // The words are filled in even when queryCode reports a failure, so a caller that used them
    // after a failed query would be caught by the call log.
    for (int32_t i = 0; i < count; ++i)
      words[i] = GetStatus(files[i]);
    return queryCode;
  }
  int32_t GetStatus(const char *path) override
  {
    auto found = status.find(Lower(path));
    return found == status.end() ? -1 : found->second;
  }
  // Both answers are derived from the status table and are not logged, so the expected call lists
  // hold actions and the status query but no single status lookups.
  bool IsControlled(const char *path) override { return SccStatusHas(GetStatus(path), SccStatusControlled); }
  bool IsCheckedOut(const char *path) override { return SccStatusHas(GetStatus(path), SccStatusOutByUser); }
  bool IsOpen() override { return true; }
};

// The file system's answers, with the files a test could not make read-only (a test may
// run as a user every file is writable to) marked so.
class Files final : public IFileFacts
{
public:
  // Full paths in lower case, as the fixture's ReadOnly puts them in.
  std::set<std::string> readOnly;
  bool Exists(const char *path) override { return SystemFileFacts().Exists(path); }
  // A missing file counts as not writable, so one question covers both reasons to get a file: it
  // is absent, or it is read-only.
  bool CanWrite(const char *path) override { return Exists(path) && !readOnly.count(Lower(path)); }
  uint64_t WriteTime(const char *path) override { return SystemFileFacts().WriteTime(path); }
};

class Host final : public ISccWalkHost
{
public:
  SccFunctions *project = nullptr;
  int pumps = 0;
  int abortAtPump = 0;  // 0: never
  std::vector<std::string> console, errors;
  bool HasMainWindow() override { return true; }
  SccFunctions *GetProject() override { return project; }
  void PumpMessages() override
  {
    // The count is raised before the comparison, so the first pump is number 1 and an abortAtPump
    // of 0 never matches. The flag set here is seen by the walk the next time it asks whether to
    // go on.
    if (++pumps == abortAtPump)
      SccWalkAbort = true;
  }
  void ShowError(const char *text) override { errors.push_back(text); }
  void ConsoleWrite(const char *text) override { console.push_back(text); }
};

// A plug-in that lists its names by the two-call protocol.
class ListingPlugin final : public ISccDependencyPlugin
{
public:
  std::vector<std::string> names;
  int32_t claimedCount = -1;  // -1: the true count
  int32_t sizeAnswer = -1;    // -1: the true size
  std::vector<std::string> askedFor;
  int latest = 0;
  int32_t ListDependencies(const char *path, const LODObject &, const char **list) override
  {
    // The size call. The path is noted here and not in the filling call, so askedFor grows by one
    // for each time the plug-in is asked, although the protocol takes two calls.
    if (!list)
    {
      askedFor.push_back(path);
      return sizeAnswer >= 0 ? sizeAnswer : int32_t(names.size() * sizeof(const char *));
    }
    // Fills in the true names whatever count is claimed below. The pointers lead into names, so
    // they outlast the call as the protocol demands.
    for (size_t i = 0; i < names.size(); ++i)
      list[i] = names[i].c_str();
    return claimedCount >= 0 ? claimedCount : int32_t(names.size());
  }
  void OnGetLatestVersion() override { ++latest; }
};

// Adds one triangle on three new points. The texture and material are stored as given, so an empty
// material still becomes a name "" that the model walk visits.
void AddFace(ObjectData &level, const char *texture, const char *material)
{
  int32_t first = level.ReservePoints(3);
  FaceT face(&level, level.NewFace());
  face.SetN(3);
  for (int32_t i = 0; i < 3; ++i)
    face.SetPoint(i, first + i);
  face.SetTexture(RString(texture));
  face.SetMaterial(RString(material));
}

class SccWalks : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string base = TestFolder("vx_sccwalk");
    // Files left by an earlier test or run would change which names count as existing, so every
    // test starts from an empty folder.
    std::filesystem::remove_all(base);
    folder = base + "/data";
    std::filesystem::create_directories(folder);
    context.textureRoot = folder + "/";
    // The mock's root is the normalised form without the last separator, while the context keeps
    // the separator. Paths the walks produce are normalised too, and that is why the mock can
    // match them by prefix.
    project.root = NormaliseWindowsPath(context.textureRoot);
    context.project = &project;
    context.files = &files;
    context.documentPath = project.root + "\\house.p3d";
    host.project = &project;
    // The host and the stop flag are global to the walks, so they are set again before each test
    // whatever the one before it did.
    SetSccWalkHost(&host);
    SccWalkAbort = false;
  }
  void TearDown() override
  {
    // The host is a member of this fixture and dies with it; the global pointer must be taken back
    // first.
    SetSccWalkHost(nullptr);
    SccWalkAbort = false;
  }
  // A file of the data folder (relative, backslashes).
  std::string Path(const std::string &relative) const { return project.root + "\\" + relative; }
  void Make(const std::string &relative, const std::string &bytes = "x")
  {
    // The walks' paths use backslashes; the file system calls need the native form of the path,
    // and the parent folders must exist before the write.
    std::string native = Platform::NativePath(Path(relative).c_str());
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    WriteWholeFile(native, bytes);
  }
  void ReadOnly(const std::string &relative) { files.readOnly.insert(Lower(Path(relative))); }
  std::vector<std::string> Relative(const SccFileList &list) const
  {
    std::vector<std::string> out;
    for (const std::string &path : list.paths)
      out.push_back(project.Relative(path.c_str()));
    return out;
  }
  // A model file of one level that uses the texture and places the proxies.
  void MakeModelFile(const std::string &relative, const std::string &texture, std::vector<std::string> proxies)
  {
    LODObject model;
    AddFace(*model.Active(), texture.c_str(), "");
    // A failed ASSERT leaves this helper, not the test that called it; the test goes on with the
    // failure recorded.
    for (const std::string &proxy : proxies)
      ASSERT_TRUE(model.Active()->CreateProxy(proxy.c_str()));
    std::string native = Platform::NativePath(Path(relative).c_str());
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    ASSERT_EQ(LODObject::Save(native.c_str(), model, true), 0);
  }

  std::string folder;
  MockProject project;
  Files files;
  Host host;
  SccWalkContext context;
};
} // namespace

// Walks a table of names through SccDependencyPath. The rows pair near misses: "P:\data\tex\b.paa"
// is inside the root but "P:\database\x.paa" only shares its first letters, and "tex\.." resolves
// to the root itself, which is a folder and no file to work on.
TEST(SccNames, DependencyNamesBecomePathsUnderTheRootOrNothing)
{
  const std::string root = "P:\\data\\";
  struct Case
  {
    const char *name;
    const char *path;  // "" for none
  } cases[] = {
    {"tex\\a.paa", "P:\\data\\tex\\a.paa"},
    {"\\tex\\a.paa", "P:\\data\\tex\\a.paa"},          // one leading backslash dropped
    {"\\\\tex\\a.paa", "P:\\data\\tex\\a.paa"},        // a second one stays, still under the root
    {"tex/sub/../a.paa", "P:\\data\\tex\\a.paa"},
    {"tex\\.\\a.paa", "P:\\data\\tex\\a.paa"},
    {"#(argb,8,8,3)color(1,0,0,1)", ""},                 // a procedural texture
    {"", ""},
    {"\\", ""},
    {"..\\secret.paa", ""},                               // climbs out of the root
    {"tex\\..\\..\\x.paa", ""},
    {"tex\\..", ""},                                      // the root itself
    {"P:\\data\\tex\\b.paa", "P:\\data\\tex\\b.paa"},   // a full path inside the root
    {"p:\\DATA\\tex\\b.paa", "p:\\DATA\\tex\\b.paa"},   // compared without case
    {"C:\\windows\\x.dll", ""},                          // a full path outside
    {"P:\\database\\x.paa", ""},                         // a sibling folder that starts alike
    {"tex\\C:\\x.paa", ""},                              // a colon past the drive
    {"tex\\*.paa", ""},
    {"tex\\a?.paa", ""},
    {"tex\\a\".paa", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SccDependencyPath(root, c.name), c.path) << c.name;
  EXPECT_EQ(SccDependencyPath("", "tex\\a.paa"), "") << "without a texture root no name is a file";
  // The root and the name are joined with a separator when the root lacks one: "P:\data" and
  // "a.paa" must not become "P:\dataa.paa".
  EXPECT_EQ(SccDependencyPath("P:\\data", "a.paa"), "P:\\data\\a.paa") << "a root without its last separator";
}

TEST(SccNames, NormalisingKeepsTheStartOfThePath)
{
  // The start of a path cannot be climbed past: "C:\.." and "a\..\..\b" give the empty text, while
  // "\\srv\share\x\..\y" only loses its "x". A server without a share is no valid start and gives
  // the empty text as well.
  struct Case
  {
    const char *path, *normal;
  } cases[] = {
    {"C:\\a\\\\b\\", "C:\\a\\b"},      {"c:/a/./b/../c", "c:\\a\\c"}, {"\\a\\b", "\\a\\b"},
    {"\\\\srv\\share\\x\\..\\y", "\\\\srv\\share\\y"}, {"\\\\srv\\share", "\\\\srv\\share"},
    {"C:\\..", ""},                   {"\\\\srv", ""},              {"", ""},
    {"a\\..\\..\\b", ""},             {"C:\\", "C:\\"},             {"rel\\x", "rel\\x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(NormaliseWindowsPath(c.path), c.normal) << c.path;
  EXPECT_TRUE(IsPathInside("C:\\a\\b", "C:\\a"));
  EXPECT_TRUE(IsPathInside("c:\\A\\b", "C:\\a"));
  // A common prefix is not enough: the next character must be a separator. The drive root "C:\"
  // already ends with one, so "C:\ab" is inside it.
  EXPECT_FALSE(IsPathInside("C:\\ab", "C:\\a"));
  EXPECT_TRUE(IsPathInside("C:\\ab", "C:\\"));
}

TEST_F(SccWalks, ModelNamesByWhetherTheFilesExistOrCanBeWritten)
{
  LODObject model;
  AddFace(*model.Active(), "tex\\present.paa", "mat\\present.qvmat");
  AddFace(*model.Active(), "\\tex\\readonly.paa", "");
  AddFace(*model.Active(), "tex\\missing.paa", "#procedural");
  // The same texture as the first face in another case: it must add neither a second path nor
  // another pump to the count below.
  AddFace(*model.Active(), "TEX\\PRESENT.PAA", "..\\outside.qvmat");
  ObjectData second;
  AddFace(second, "tex\\second.paa", "");
  model.AddLevel(second, 1.0f);
  // The proxy is placed without an extension; the list to get further down shows it as
  // "proxy\tree.p3d".
  ASSERT_TRUE(model.Active()->CreateProxy("\\proxy\\tree"));
  Make("tex\\present.paa");
  Make("mat\\present.qvmat");
  Make("tex\\readonly.paa");
  Make("tex\\second.paa");
  ReadOnly("tex\\readonly.paa");

  SccFileList existing = CollectModelDependencies(context, model, true);
  EXPECT_TRUE(existing.complete);
  // In the order of the names without case: a leading backslash sorts before letters.
  EXPECT_EQ(Relative(existing), (std::vector<std::string>{"tex\\readonly.paa", "mat\\present.qvmat",
                                                          "tex\\present.paa", "tex\\second.paa"}));
  // The other half of the question: missing and read-only files. The writable ones (present.paa,
  // present.qvmat, second.paa) drop out, and readonly.paa is in both lists because it exists and
  // cannot be written.
  SccFileList toGet = CollectModelDependencies(context, model, false);
  EXPECT_EQ(Relative(toGet),
            (std::vector<std::string>{"proxy\\tree.p3d", "tex\\readonly.paa", "tex\\missing.paa"}));
  // Nine different names without case: the empty one, "#procedural", the outside material, the
  // proxy, readonly, present.qvmat, missing, present and second. Two walks make 18 pumps.
  EXPECT_EQ(host.pumps, 2 * 9) << "one step after every name: the empty material, the procedural and the "
                                  "outside one included";
}

TEST_F(SccWalks, PluginListsJoinTheNames)
{
  LODObject model;
  ListingPlugin plugin, empty, liar;
  // The model has no faces, so the names come from the plug-ins alone. The last of these climbs
  // out of the root and must be dropped like a model's own name.
  plugin.names = {"plug\\one.paa", "\\plug\\two.paa", "..\\evil.paa"};
  liar.names = {"plug\\three.paa"};
  // The count must be limited by the size the plug-in gave first: one pointer here, so one name is
  // read and not 1000.
  liar.claimedCount = 1000;  // more than the array holds
  context.plugins = {&plugin, &empty, &liar};
  SccFileList list = CollectModelDependencies(context, model, false);
  EXPECT_EQ(Relative(list), (std::vector<std::string>{"plug\\two.paa", "plug\\one.paa", "plug\\three.paa"}));
  EXPECT_EQ(plugin.askedFor, std::vector<std::string>{context.documentPath});

  ListingPlugin odd;
  odd.names = {"plug\\odd.paa"};
  // Three bytes divided by the size of a pointer gives room for no name, so the plug-in adds
  // nothing.
  odd.sizeAnswer = 3;  // not even one pointer
  context.plugins = {&odd};
  EXPECT_TRUE(CollectModelDependencies(context, model, false).paths.empty());
}

TEST_F(SccWalks, TheStopRequestEndsTheWalkAtTheNextFile)
{
  LODObject model;
  for (const char *name : {"a.paa", "b.paa", "c.paa", "d.paa"})
    AddFace(*model.Active(), name, "");
  // The request comes during the second pump, which follows a.paa; b.paa is still listed because a
  // name is added before the walk asks whether to go on.
  host.abortAtPump = 2;
  SccFileList list = CollectModelDependencies(context, model, false);
  EXPECT_FALSE(list.complete);
  // The names are "" (the faces' material), a, b, c, d. After "": pump 1. After a: pump 2
  // sets the request, the step still answers yes. After b the request is seen.
  EXPECT_EQ(Relative(list), (std::vector<std::string>{"a.paa", "b.paa"}));
  // The step that sees the request does not pump again, so the count stays at 2 with c and d not
  // reached.
  EXPECT_EQ(host.pumps, 2);
}

TEST_F(SccWalks, MaterialsNameTexturesThatAreListedAllOrWhenControlledAndNotOut)
{
  // Besides three textures the material holds a quoted text that is no texture and a path that
  // climbs out of the root; neither may reach the list. None of the textures is made on disk, so
  // the walk must not depend on their existence.
  Make("mat\\wood.qvmat", "class Stage1 { texture=\"tex\\wood_co.paa\"; };\nclass Stage2 { texture=\"\\tex\\wood_nohq.paa\"; };\n"
                          "texture=\"tex\\wood_as.paa\"; other=\"not a file\"; bad=\"..\\..\\up.paa\";\n");
  Make("mat\\not_material.txt", "\"tex\\ignored.paa\"");
  project.SetStatus("tex\\wood_co.paa", SccStatusControlled);
  project.SetStatus("tex\\wood_nohq.paa", SccStatusControlled | SccStatusCheckedOut | SccStatusOutByUser);
  project.SetStatus("tex\\wood_as.paa", SccStatusControlled | SccStatusCheckedOut);  // out by someone else
  // Only the .qvmat entry is read as a material; the text file names a texture too, and that name
  // must not turn up.
  std::vector<std::string> list = {Path("mat\\wood.qvmat"), Path("mat\\not_material.txt"), Path("tex\\x.paa")};

  SccFileList all = CollectMaterialDependencies(context, list, true);
  EXPECT_EQ(Relative(all),
            (std::vector<std::string>{"tex\\wood_nohq.paa", "tex\\wood_as.paa", "tex\\wood_co.paa"}));
  // Being checked out is not what excludes a texture, being out by this user is: wood_nohq drops
  // out, while wood_as, out by someone else, stays.
  SccFileList some = CollectMaterialDependencies(context, list, false);
  EXPECT_EQ(Relative(some), (std::vector<std::string>{"tex\\wood_as.paa", "tex\\wood_co.paa"}));
}

TEST_F(SccWalks, AProxyChainOfTwelveIsWalkedToDepthTen)
{
  // top -> p1 -> p2 -> ... -> p12; each pN uses the texture tN.
  for (int n = 1; n <= 12; ++n)
  {
    std::vector<std::string> next;
    if (n < 12)
      next.push_back("\\proxy\\p" + std::to_string(n + 1));
    MakeModelFile("proxy\\p" + std::to_string(n) + ".p3d", "tex\\t" + std::to_string(n) + ".paa", next);
  }
  LODObject top;
  AddFace(*top.Active(), "tex\\top.paa", "");
  ASSERT_TRUE(top.Active()->CreateProxy("\\proxy\\p1"));
  ListingPlugin plugin;
  context.plugins = {&plugin};

  StringSetNoCase names;
  EXPECT_TRUE(CollectProxyDependencies(context, top, names));
  std::set<std::string> found;
  for (int32_t i = 0; i < names.Size(); ++i)
    found.insert(names.At(i).Data());
  // The first proxy is at depth 0, so p11 is at depth 10 and is the last one loaded. The name of
  // p12 is met there, but its file is not opened and t12 stays unknown.
  for (int n = 1; n <= 11; ++n)
    EXPECT_TRUE(found.count("tex\\t" + std::to_string(n) + ".paa")) << "proxy " << n << " is within reach";
  EXPECT_FALSE(found.count("tex\\t12.paa")) << "the twelfth proxy lies below depth 10";
  EXPECT_FALSE(found.count("tex\\top.paa")) << "the model's own names are not the proxy walk's";
  // The eleven loaded proxies p1 to p11 each cause one size call; the model itself does not, since
  // its own names belong to another walk.
  EXPECT_EQ(plugin.askedFor.size(), 11u) << "the plug-ins are asked for each loaded proxy";
}

TEST_F(SccWalks, AMissingControlledProxyIsGotFirstAndAFailedOneIsReported)
{
  LODObject top;
  ASSERT_TRUE(top.Active()->CreateProxy("\\proxy\\fetched"));
  ASSERT_TRUE(top.Active()->CreateProxy("\\proxy\\mine"));
  ASSERT_TRUE(top.Active()->CreateProxy("\\proxy\\lost"));
  ASSERT_TRUE(top.Active()->CreateProxy("\\proxy\\self"));
  // This file places itself, so a walk that did not remember the proxies it had visited would load
  // it again at every depth.
  MakeModelFile("proxy\\self.p3d", "tex\\self.paa", {"\\proxy\\self"});
  project.SetStatus("proxy\\fetched.p3d", SccStatusControlled);
  project.SetStatus("proxy\\mine.p3d", SccStatusControlled | SccStatusCheckedOut | SccStatusOutByUser);
  project.SetStatus("proxy\\lost.p3d", -1);
  // Plays the provider: the proxy file appears on disk only when the walk gets it, so finding its
  // texture afterwards proves that the file was loaded after the get.
  project.onGet = [&](const std::string &path) {
    if (project.Relative(path.c_str()) == "proxy\\fetched.p3d")
      MakeModelFile("proxy\\fetched.p3d", "tex\\fetched.paa", {});
  };
  StringSetNoCase names;
  EXPECT_TRUE(CollectProxyDependencies(context, top, names));
  EXPECT_EQ(project.calls, std::vector<std::string>{"GetFile proxy\\fetched.p3d"})
      << "a checked-out or uncontrolled proxy is not got";
  EXPECT_TRUE(names.Contains("tex\\fetched.paa"));
  EXPECT_TRUE(names.Contains("tex\\self.paa")) << "a proxy placing itself is walked once";
  // Two proxies are still missing after the walk, lost and mine. They are met in the order of
  // their names, so lost is reported first.
  ASSERT_EQ(host.console.size(), 2u);
  EXPECT_EQ(host.console[0], "(Get) Error: Proxy file " + Path("proxy\\lost.p3d") + " doesn't exist!\r\n");
}

TEST_F(SccWalks, GetLatestGetsTheFilesThenThePluginsThenTheProxies)
{
  LODObject model;
  AddFace(*model.Active(), "tex\\missing.paa", "mat\\m.qvmat");
  ASSERT_TRUE(model.Active()->CreateProxy("\\proxy\\p"));
  Make("mat\\m.qvmat", "texture=\"tex\\from_material.paa\";");
  // The file must exist to be read for its textures and be read-only to be in the list to get;
  // both hold for the material and for the proxy file.
  ReadOnly("mat\\m.qvmat");
  MakeModelFile("proxy\\p.p3d", "tex\\of_proxy.paa", {});
  ReadOnly("proxy\\p.p3d");
  Make("mat\\pm.qvmat", "texture=\"tex\\of_proxy_material.paa\";");
  // Textures found through materials and proxies are got only when controlled, so these words are
  // needed for the second and third calls. The model's own files are listed by their state on disk
  // alone.
  project.SetStatus("tex\\from_material.paa", SccStatusControlled);
  project.SetStatus("tex\\of_proxy.paa", SccStatusControlled);
  project.SetStatus("tex\\missing.paa", SccStatusControlled);
  ListingPlugin plugin;
  context.plugins = {&plugin};

  EXPECT_TRUE(GetLatestDependencies(context, model));
  // One call per stage: the model's files, the textures of its materials, then the proxy's
  // texture. That texture is no material, so no fourth call follows. No hook is set, so the files
  // stay missing and the second run below starts from the same list.
  EXPECT_EQ(project.calls, (std::vector<std::string>{"GetFiles proxy\\p.p3d,mat\\m.qvmat,tex\\missing.paa",
                                                     "GetFiles tex\\from_material.paa",
                                                     "GetFiles tex\\of_proxy.paa"}));
  EXPECT_EQ(plugin.latest, 1);
  EXPECT_TRUE(host.errors.empty());

  // A failing get is reported and its materials are not got.
  project.calls.clear();
  project.codes["GetFiles"] = -11;
  EXPECT_TRUE(GetLatestDependencies(context, model));
  EXPECT_EQ(project.calls, (std::vector<std::string>{"GetFiles proxy\\p.p3d,mat\\m.qvmat,tex\\missing.paa",
                                                     "GetFiles tex\\of_proxy.paa"}));
  // One error for the model's files and one for the proxies' files; the first does not stop the
  // walk, and the result stays true.
  EXPECT_EQ(host.errors.size(), 2u);

  // Stopped at the start, nothing is got.
  project.calls.clear();
  // The command does not clear the flag itself, so a request made beforehand ends it at its first
  // check.
  SccWalkAbort = true;
  EXPECT_FALSE(GetLatestDependencies(context, model));
  EXPECT_TRUE(project.calls.empty());
}

TEST_F(SccWalks, CheckInAddsTheUncontrolledAndChecksInTheCheckedOutEachOnce)
{
  LODObject model;
  AddFace(*model.Active(), "tex\\new.paa", "mat\\m.qvmat");
  AddFace(*model.Active(), "tex\\out.paa", "mat\\m.qvmat");
  AddFace(*model.Active(), "tex\\in.paa", "");
  AddFace(*model.Active(), "tex\\gone.paa", "");
  Make("tex\\new.paa");
  Make("tex\\out.paa");
  Make("tex\\in.paa");
  // Names a texture the faces use as well (tex\out.paa), one that only the material names, and one
  // that is neither on disk nor in the status table.
  Make("mat\\m.qvmat", "a=\"tex\\out.paa\"; b=\"tex\\mat_only.paa\"; c=\"tex\\unknown.paa\";");
  Make("tex\\mat_only.paa");
  project.SetStatus("tex\\out.paa", SccStatusControlled | SccStatusCheckedOut | SccStatusOutByUser);
  project.SetStatus("tex\\mat_only.paa", SccStatusControlled | SccStatusCheckedOut);
  project.SetStatus("tex\\in.paa", SccStatusControlled);
  // A word of 0 is a given status without the controlled bit. It leads to an add just as the -1 of
  // a path missing from the table does.
  project.SetStatus("mat\\m.qvmat", 0);
  project.SetStatus("tex\\new.paa", 0);

  CheckInDependencies(context, model, "house.p3d: roof");
  // gone.paa is not on disk and is not even asked about; in.paa is asked about but, controlled and
  // not checked out, needs neither of the two actions.
  ASSERT_EQ(project.calls.size(), 3u);
  EXPECT_EQ(project.calls[0], "QueryInfoFiles mat\\m.qvmat,tex\\in.paa,tex\\new.paa,tex\\out.paa,tex\\mat_only.paa,"
                              "tex\\unknown.paa")
      << "the model's existing files, then all its materials' textures, each once";
  EXPECT_EQ(project.calls[1], "AddFiles mat\\m.qvmat,tex\\new.paa,tex\\unknown.paa [house.p3d: roof]")
      << "not controlled, or a status the provider did not give (-1)";
  EXPECT_EQ(project.calls[2], "CheckInFiles tex\\out.paa,tex\\mat_only.paa [house.p3d: roof]");

  // A failing status query adds nothing on a guess.
  project.calls.clear();
  // The mock still fills in the words, so the single logged call shows that they were dropped
  // because of the code, and the one error shows that the failure was reported.
  project.queryCode = -3;
  CheckInDependencies(context, model, "c");
  EXPECT_EQ(project.calls.size(), 1u);
  EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(SccWalks, CheckInDocumentAddsFirstKeepsOutAndNamesTheDependencies)
{
  LODObject model;
  AddFace(*model.Active(), "tex\\a.paa", "");
  Make("tex\\a.paa");
  project.SetStatus("tex\\a.paa", SccStatusControlled | SccStatusCheckedOut);
  // Each row gives the state of the model file, the choice and the failing actions, then the
  // expected result and calls. In the last row the user keeps the file and wants the dependencies,
  // but the failed check-in skips both and the result is still true.
  struct Case
  {
    bool controlled;
    SccCheckInChoice choice;
    std::map<std::string, int32_t> codes;
    bool result;
    std::vector<std::string> calls;
  } cases[] = {
    {false, {"roof", false, true}, {}, true,
     {"Add house.p3d", "CheckIn house.p3d [roof]", "QueryInfoFiles tex\\a.paa", "CheckInFiles tex\\a.paa [house.p3d: roof]"}},
    {true, {"", true, false}, {}, true, {"CheckIn house.p3d []", "CheckOut house.p3d"}},
    {true, {"", false, true}, {}, true,
     {"CheckIn house.p3d []", "QueryInfoFiles tex\\a.paa", "CheckInFiles tex\\a.paa [house.p3d]"}},
    {false, {"x", false, true}, {{"Add", -5}}, false, {"Add house.p3d"}},
    {true, {"x", true, true}, {{"CheckIn", -12}}, true, {"CheckIn house.p3d [x]"}},
  };
  for (const Case &c : cases)
  {
    project.calls.clear();
    // Replaces the whole table, so a failure set by one row does not carry over to the next.
    project.codes = c.codes;
    // Set anew for each row because the mock's Add does not change the table: the file stays
    // uncontrolled there even after it has been added.
    project.SetStatus("house.p3d", c.controlled ? SccStatusControlled | SccStatusCheckedOut : 0);
    EXPECT_EQ(CheckInDocument(context, model, c.choice), c.result) << c.calls.front();
    EXPECT_EQ(project.calls, c.calls);
  }
  EXPECT_EQ(SccDependencyComment("C:\\m\\house.p3d", ""), "house.p3d");
  EXPECT_EQ(SccDependencyComment("C:\\m\\house.p3d", "roof"), "house.p3d: roof");
}
