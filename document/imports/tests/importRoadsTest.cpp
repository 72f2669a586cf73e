// The import and export roads over a fake document: files asked for, dialogs answered,
// messages shown, what enters the model and the history, and that Cancel and failures
// change nothing they should not.
#include "document/imports/importRoads.hpp"
#include "document/commands/comInt.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "formats/asfImport.hpp"
#include "formats/bvhImport.hpp"
#include "formats/qzTxtImport.hpp"
#include "base/tests/support/testFiles.hpp"
#include "model/uvSet.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace
{
// The document as a road sees it: answers to the file dialogs taken in turn (an empty
// answer cancels), messages and refreshes recorded.
class FakeSite : public IImportSite, public IImportDialogs
{
public:
  // Declared before the interpreter, which is given its address, so it is built first and
  // destroyed last. Keep this order.
  LODObject model{0};
  CComInt interp;
  // Taken from the front, one per file question. Paths that are still queued after a road show
  // that it stopped before asking for them.
  std::deque<std::string> files;
  // The filter of every question asked, in order, cancelled ones included.
  std::vector<std::string> filters;
  std::vector<std::string> messages;
  int32_t refreshes = 0, edges = 0;
  // The level argument of each UpdateBars call. Tests compare the whole vector, so both the value
  // and the number of calls count.
  std::vector<int32_t> bars;
  // The dialogs' answers: false cancels.
  bool animationOk = true, asfOk = true, bvhOk = true;
  // Handed to the road when the dialog is accepted. Its scale starts at 0.01, so tests that import
  // geometry set it to 1 first.
  AnimationImportOptions animation;
  bool objMode = false;

  FakeSite() { interp.Reset(&model); }
  // The destructor body runs before the members are destroyed, so the interpreter is detached
  // while it and the model both still exist.
  ~FakeSite() { interp.Detach(); }

  LODObject &Model() override { return model; }
  CComInt &History() override { return interp; }
  bool ChooseFile(const FileQuestion &question, std::string &chosen) override
  {
    // Recorded before the answer is looked at, so a cancelled question leaves its filter too. The
    // last entry therefore tells which question a road asked last.
    filters.push_back(question.filter);
    // Two things cancel: a queue that has run out, and an empty string at its front. The empty
    // string is removed, so a later question gets the next answer. With {"arm.asf", ""} the first
    // question gets the path and the second is cancelled.
    if (files.empty() || files.front().empty())
    {
      if (!files.empty()) files.pop_front();
      return false;
    }
    chosen = files.front();
    files.pop_front();
    return true;
  }
  void Tell(const std::string &text, MessageKind) override { messages.push_back(text); }
  void RefreshViews() override { ++refreshes; }
  void UpdateBars(int32_t level) override { bars.push_back(level); }
  void UpdateEdges() override { ++edges; }

  bool AnimationOptions(AnimationImportOptions &options, bool obj) override
  {
    objMode = obj;
    // The road's options are written only on acceptance. A cancelled dialog leaves them as the
    // road passed them in.
    if (animationOk) options = animation;
    return animationOk;
  }
  bool AsfBones(CASFHierarchy &hierarchy) override
  {
    // The bones are marked even when the answer is to cancel. The cancel case thus runs with a
    // hierarchy the dialog has already changed, and still expects an untouched model.
    for (int32_t i = 0; i < hierarchy.GetBoneCount(); ++i) hierarchy.Bone(i).import = true;
    return asfOk;
  }
  bool BvhJoints(const BVHJoint *, int32_t, BVHImportOptions &options) override
  {
    // Only the scale is set; the other options stay as the road prepared them.
    options.masterScale = 1;
    return bvhOk;
  }
};

// The common start of the road tests: a stripped level, exactly one step in the history, and the
// model's bytes taken after that step. A road that must change nothing is checked against both the
// bytes and the step count of 1; a road that resets the history must bring the count to 0.
class ImportRoads : public testing::Test
{
protected:
  void SetUp() override
  {
    folder = TestFolder("imports");
    StripLevel(*site.model.Active());
    // The constructor reset the interpreter before the level was stripped. Doing it again here
    // starts the history empty on the stripped level, which the exact step counts in the tests
    // depend on.
    site.interp.Reset(&site.model);
    // One step of history that a road must keep or reset as its Part says.
    site.interp.BeginAction("Before");
    site.interp.Execute(new CISaveSelection("kept"));
    // Taken after the step, so these bytes include its result. Undoing one import has to lead back
    // here, not to the state before the step.
    before = ModelBytes(site.model);
  }

public:
  // Public because the lambdas of the cancel cases call it through a plain ImportRoads reference.
  // Protected access would refuse that even inside a test class derived from it.
  std::string File(const char *name, const std::string &bytes)
  {
    std::string path = folder + "/" + name;
    WriteWholeFile(path, bytes);
    return path;
  }
  ObjectData &Level() { return *site.model.Active(); }

protected:
  FakeSite site;
  std::string folder;
  std::string before;
};

const std::string Arm = "ROOT: hips\n  TRANSLATE: XYZ 0 0 0\n  ORIENT: XYZ 0 0 0\n  CHANNELS: rz\nEND\n"
                        "JOINT: arm PARENT: hips\n  TRANSLATE: XYZ 1 0 0\n  ORIENT: XYZ 0 0 0\n  CHANNELS: rz\nEND\n";
// One value for the one channel of hips; arm is left out of the frame, and the import is still
// expected to succeed.
const std::string OneFrame = Arm + "FRAME: 0\nhips: 90\nEND\n";

// One bone under the root. The root's order lists six channels and the bone has the single freedom
// rz, which fixes how many numbers each motion line needs.
const std::string Skeleton = ":version 1.10\n:name arm\n:units\n  mass 1.0\n  length 1.0\n  angle deg\n"
                             ":root\n  order TX TY TZ RX RY RZ\n  axis XYZ\n  position 0 0 0\n  orientation 0 0 0\n"
                             ":bonedata\n  begin\n    id 1\n    name upper\n    direction 1 0 0\n    length 1\n"
                             "    axis 0 0 0 XYZ\n    dof rz\n    limits (-180.0 180.0)\n  end\n"
                             ":hierarchy\n  begin\n    root upper\n  end\n";
// Six values for the root in its order TX TY TZ RX RY RZ, so the 90 is RZ, then one value for the
// bone's rz.
const std::string Motion = ":FULLY-SPECIFIED\n:DEGREES\n1\nroot 0 0 0 0 0 90\nupper 0\n";

const std::string Bvh = "HIERARCHY\nROOT hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
                        "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: 1\nFrame Time: 0.04\n0 0 0\n";

const std::string Obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// The text with its first "from" made "to".
std::string Replace(std::string text, const std::string &from, const std::string &to)
{
  // The text must contain "from": otherwise find gives npos and replace throws std::out_of_range,
  // so a mistyped pattern cannot pass unnoticed. Only the first match changes; in the BVH text
  // "OFFSET 0 0 0" is the root's line.
  return text.replace(text.find(from), from.size(), to);
}

// A 24-bit bitmap of grey columns, bottom row first as the format stores it.
std::string GreyBitmap(const std::vector<uint8_t> &columns, int32_t height)
{
  const int32_t width = int32_t(columns.size());
  // Bitmap rows are padded to a multiple of four bytes. Four columns take 12 bytes and need no
  // padding; five take 15, and (15 + 3) & ~3 gives 16.
  const int32_t pitch = (width * 3 + 3) & ~3;
  // The pixels follow 54 bytes of headers, 14 for the file and 40 for the picture, so four columns
  // by two rows give 54 + 12 * 2 = 78 bytes. The plane and bit counts contain zero bytes, so that
  // string is built with an explicit length of 4; without it the text would end at the first zero.
  std::string bytes = "BM" + Le32(uint32_t(54 + pitch * height)) + Le32(0) + Le32(54) + Le32(40) + Le32(uint32_t(width)) +
                      Le32(uint32_t(height)) + std::string("\1\0\x18\0", 4) + Le32(0) + Le32(uint32_t(pitch * height)) +
                      Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  for (int32_t y = 0; y < height; ++y)
  {
    std::string row(size_t(pitch), '\0');
    // All three colour bytes get the same value, so their order does not matter. Padding bytes
    // keep the zero the row was filled with.
    for (int32_t x = 0; x < width; ++x) row[size_t(x) * 3] = row[size_t(x) * 3 + 1] = row[size_t(x) * 3 + 2] = char(columns[size_t(x)]);
    bytes += row;
  }
  return bytes;
}

// One question to cancel. The answer step runs first, writing files through the fixture and
// setting the fake's replies; the road then runs against them.
struct CancelCase
{
  const char *what;
  std::function<void(ImportRoads &, FakeSite &)> answer;
  std::function<void(FakeSite &)> road;
};

TEST_F(ImportRoads, CancelAtAnyQuestionLeavesModelAndHistory)
{
  const CancelCase cases[] = {
      {"weight map file", [](ImportRoads &, FakeSite &s) { s.files = {""}; }, [](FakeSite &s) { ImportWeightMaps(s); }},
      {"animation file", [](ImportRoads &, FakeSite &s) { s.files = {""}; },
       [](FakeSite &s) { ImportAnimationText(s, s); }},
      {"animation options",
       [](ImportRoads &t, FakeSite &s) {
         s.files = {t.File("arm.txt", OneFrame)};
         s.animationOk = false;
       },
       [](FakeSite &s) { ImportAnimationText(s, s); }},
      {"OBJ options",
       [](ImportRoads &t, FakeSite &s) {
         s.files = {t.File("tri.obj", Obj)};
         s.animationOk = false;
       },
       [](FakeSite &s) { ImportObj(s, s); }},
      {"ASF bones",
       [](ImportRoads &t, FakeSite &s) {
         s.files = {t.File("arm.asf", Skeleton)};
         s.asfOk = false;
       },
       [](FakeSite &s) { ImportAsfAmc(s, s); }},
      {"AMC file", [](ImportRoads &t, FakeSite &s) { s.files = {t.File("arm.asf", Skeleton), ""}; },
       [](FakeSite &s) { ImportAsfAmc(s, s); }},
      {"BVH joints",
       [](ImportRoads &t, FakeSite &s) {
         s.files = {t.File("arm.bvh", Bvh)};
         s.bvhOk = false;
       },
       [](FakeSite &s) { ImportBvh(s, s); }},
      {"MDA file", [](ImportRoads &, FakeSite &s) { s.files = {""}; }, [](FakeSite &s) { ExportMdaFile(s); }},
  };
  // All cases share one fixture, which works because none may change the model: the bytes taken in
  // SetUp stay valid for the next case. The flags, messages and refresh count are put back by
  // hand, and each answer assigns the file queue afresh.
  for (const CancelCase &c : cases)
  {
    site.animationOk = site.asfOk = site.bvhOk = true;
    site.messages.clear();
    site.refreshes = 0;
    c.answer(*this, site);
    c.road(site);
    EXPECT_EQ(ModelBytes(site.model), before) << c.what;
    // The one step is "Before" from SetUp. A count of 0 would mean the history was reset, 2 that
    // an action was opened.
    EXPECT_EQ(site.interp.GetStepCount(), 1) << c.what;
    EXPECT_TRUE(site.messages.empty()) << c.what;
    EXPECT_EQ(site.refreshes, 0) << c.what;
  }
}

TEST_F(ImportRoads, WeightMapsDefineSelectionsInOneActionAndReportBadRecords)
{
  UVSet *uvs = Level().GetActiveUVSet();
  ASSERT_NE(uvs, nullptr);
  // Every corner points at u = 0.875, which in a picture of four columns is 0.875 * 4 = 3.5,
  // inside the last column, the only white one. The rows are alike, so v has no influence, and
  // each point must get weight 255.
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    for (int32_t j = 0; j < 4; ++j) uvs->SetUV(j, f, {0.875f, 0.5f});
  File("white.bmp", GreyBitmap({0, 0, 0, 255}, 2));
  const std::string list = File("maps.weightMap", "// weights\nA\tarm\twhite.bmp\nB\tleg\tnone.bmp\nC\thead\n");
  site.files = {list};
  ImportWeightMaps(site);
  ASSERT_EQ(site.messages.size(), 2u);
  EXPECT_EQ(site.messages[0], "Unable to load map file 'none.bmp' - file doesn't exists or invalid format");
  EXPECT_EQ(site.messages[1], "Missing map name - file format error at line 4 of \"" + list + "\"");
  const NamedSelection *arm = Level().GetNamedSelByName("arm");
  ASSERT_NE(arm, nullptr);
  for (int32_t p = 0; p < Level().NPoints(); ++p) EXPECT_EQ(arm->PointWeight(p), 255) << p;
  const NamedSelection *leg = Level().GetNamedSelByName("leg");
  ASSERT_NE(leg, nullptr) << "defined even when its picture did not load";
  EXPECT_EQ(leg->NPoints(), 0);
  EXPECT_EQ(Level().GetNamedSelByName("head"), nullptr);
  // "Before" and one import action, although two selections were defined. The single Undo below
  // must therefore remove both.
  EXPECT_EQ(site.interp.GetStepCount(), 2);
  EXPECT_EQ(site.interp.GetLastActionName(), "Import maya-weights");
  EXPECT_EQ(site.bars, std::vector<int32_t>{1});
  EXPECT_EQ(site.interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(site.model), before);
}

TEST_F(ImportRoads, OneFrameAnimationTextLoadsTheRestAndOnePhaseThenResetsTheHistory)
{
  site.animation.masterScale = 1;
  site.files = {File("arm.txt", OneFrame)};
  const int32_t points = Level().NPoints();
  ImportAnimationText(site, site);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(site.messages.empty()) << site.messages.front();
  EXPECT_FALSE(site.objMode);
  EXPECT_GT(Level().NPoints(), points) << "the bones were merged";
  EXPECT_EQ(Level().NAnimations(), 2) << "the rest phase and the one frame";
  EXPECT_EQ(site.interp.GetStepCount(), 0);
  EXPECT_EQ(site.bars, std::vector<int32_t>{0});
}

TEST_F(ImportRoads, ABrokenAnimationTextNamesFileReasonAndLineAndChangesNothing)
{
  std::string path = File("bad.txt", Arm + "FRAME: 0\nnobody: 1\nEND\n");
  site.files = {path};
  ImportAnimationText(site, site);
  ASSERT_EQ(site.messages.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the message begins with this text.
  EXPECT_EQ(site.messages[0].rfind("IMPORT FAILED: Parse error in QZANM file \"" + path + "\" \n\n", 0), 0u)
      << site.messages[0];
  EXPECT_NE(site.messages[0].find(" at line: 12"), std::string::npos) << site.messages[0];
  // Every frame is read before the model is touched: a broken file adds no step.
  EXPECT_EQ(site.interp.GetStepCount(), 1);
  EXPECT_EQ(ModelBytes(site.model), before);
}

TEST_F(ImportRoads, ObjMergesAsOneImportStep)
{
  site.animation.masterScale = 1;
  site.files = {File("tri.obj", Obj)};
  const int32_t faces = Level().NFaces();
  ImportObj(site, site);
  EXPECT_TRUE(site.objMode);
  EXPECT_EQ(Level().NFaces(), faces + 1);
  // "Before" is still there beside the new step: this road keeps the history, where the animation
  // roads end with a count of 0.
  EXPECT_EQ(site.interp.GetStepCount(), 2);
  EXPECT_EQ(site.interp.GetLastActionName(), "Import");
  EXPECT_TRUE(site.interp.IsTextureListsStale());
  EXPECT_EQ(site.edges, 1);
}

TEST_F(ImportRoads, ABrokenObjChangesNothingAndSaysWhere)
{
  site.files = {File("bad.obj", "v 0 0 0\nf 1 2 9\n")};
  ImportObj(site, site);
  ASSERT_EQ(site.messages.size(), 1u);
  EXPECT_NE(site.messages[0].find("Parse error in OBJ file"), std::string::npos);
  EXPECT_EQ(ModelBytes(site.model), before);
  EXPECT_EQ(site.interp.GetStepCount(), 1);
}

TEST_F(ImportRoads, AFailingAmcAfterAGoodAsfLeavesTheModelAndTheHistory)
{
  // The skeleton reads and its bones are accepted; then the motion names a bone the skeleton does
  // not have.
  site.files = {File("arm.asf", Skeleton), File("bad.amc", ":FULLY-SPECIFIED\n1\nnobody 1 2 3\n")};
  ImportAsfAmc(site, site);
  ASSERT_EQ(site.messages.size(), 1u);
  EXPECT_EQ(site.messages[0].rfind("IMPORT FAILED: Parse error in AMC file \"", 0), 0u) << site.messages[0];
  EXPECT_EQ(site.interp.GetStepCount(), 1) << "the step before the import stays undoable";
  EXPECT_EQ(ModelBytes(site.model), before);
}

TEST_F(ImportRoads, AGoodAsfAmcImportsTheMotionAndABadAsfStopsBeforeTheMotion)
{
  site.files = {File("arm.asf", Skeleton), File("arm.amc", Motion)};
  ImportAsfAmc(site, site);
  EXPECT_TRUE(site.messages.empty()) << site.messages.front();
  EXPECT_GE(Level().NAnimations(), 2);
  EXPECT_EQ(site.interp.GetStepCount(), 0);

  // This second import runs on the model the first one filled. The skeleton file ends after a name
  // without a value, so the road must stop there, and the last recorded filter is still the one
  // for skeletons.
  site.files = {File("bad.asf", ":bonedata\n  begin\n    name\n")};
  ImportAsfAmc(site, site);
  ASSERT_EQ(site.messages.size(), 1u);
  EXPECT_EQ(site.messages[0].rfind("IMPORT FAILED: Parse error in ASF file \"", 0), 0u) << site.messages[0];
  EXPECT_EQ(site.filters.back(), "Acclaim Skeleton Format (ASF)|*.asf||") << "no motion file asked for";
}

TEST_F(ImportRoads, BvhImportsResetsAndTimesThePhases)
{
  site.files = {File("arm.bvh", Bvh)};
  ImportBvh(site, site);
  EXPECT_TRUE(site.messages.empty()) << site.messages.front();
  EXPECT_EQ(Level().NAnimations(), 2);
  EXPECT_EQ(site.interp.GetStepCount(), 0);

  site.files = {File("bad.bvh", "HIERARCHY\nROOT hips\n{\n")};
  ImportBvh(site, site);
  ASSERT_EQ(site.messages.size(), 1u);
  EXPECT_EQ(site.messages[0].rfind("IMPORT FAILED: Parse error in BVH file \"", 0), 0u) << site.messages[0];

  site.messages.clear();
  // A file that cannot be opened gets its own message, without path or line, unlike one that opens
  // but does not parse.
  site.files = {folder + "/missing.bvh"};
  ImportBvh(site, site);
  EXPECT_EQ(site.messages, std::vector<std::string>{"Unable to load file. Load error."});
}

// Every message that says where a file went wrong names the line as an editor numbers it,
// the first line being 1, and keeps its text otherwise; the motion formats that show the
// text where reading stopped show it from the bad line, and the weight map list names no
// line at all. "<path>" in a message stands for the file's path.
TEST_F(ImportRoads, ErrorMessagesNameTheBadLineCountingFromOne)
{
  struct Row
  {
    const char *what;
    // Name and content of each file, written and queued in the order the road asks for them.
    std::vector<std::pair<const char *, std::string>> files;
    void (*road)(FakeSite &);
    std::string message;
  };
  const std::string obj = "IMPORT FAILED: Parse error in OBJ file \"<path>\" \n\n";
  const std::string anm = "IMPORT FAILED: Parse error in QZANM file \"<path>\" \n\n";
  const std::string bvh = "IMPORT FAILED: Parse error in BVH file \"<path>\" \n\n";
  const std::string readError = "General read error (maybe float values are invalid)";
  // The universal text model's road shows the reader's own text.
  auto universalText = [](FakeSite &s) {
    // This case calls the reader itself, with a model of its own, and takes the file from the
    // queue as a road would. If reading succeeds, the text stays empty and is still pushed, so the
    // comparison with the expected message fails.
    CQzTXTImportVx reader;
    LODObject model;
    reader.ImportFile(model, s.files.front().c_str());
    s.files.pop_front();
    char text[512] = {};
    if (reader.Failed()) reader.FormatError(text, sizeof(text));
    s.messages.push_back(text);
  };
  const std::string head = ":header version 1.0 sharp edges\n:lod 0.0 :object\n";
  // The rows place errors where a line count easily slips: on the first line, at a line's end, at
  // the end of the file with and without a final line end, and after "\r\n", which counts as one
  // line end.
  const Row rows[] = {
      {"OBJ, a bad number on line 5", {{"a.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 1 x 0\n"}},
       [](FakeSite &s) { ImportObj(s, s); }, obj + readError + " at line: 5"},
      {"OBJ, two coordinates on line 3", {{"a.obj", "v 0 0 0\nv 1 0 0\nv 1 1\nf 1 2 3\n"}},
       [](FakeSite &s) { ImportObj(s, s); }, obj + readError + " at line: 3"},
      {"OBJ, the first line", {{"a.obj", "f 1 2 3\n"}}, [](FakeSite &s) { ImportObj(s, s); },
       obj + "File integrity error: point's reference is out of range at line: 1"},
      {"OBJ, a last line without its end", {{"a.obj", "# square\r\n\r\nv 0 0 0\r\nf 1 x 1"}},
       [](FakeSite &s) { ImportObj(s, s); }, obj + "Excepting integer number at line: 4"},
      {"animation text, an unknown bone on line 12", {{"a.txt", Arm + "FRAME: 0\nnobody: 1\nEND\n"}},
       [](FakeSite &s) { ImportAnimationText(s, s); },
       anm + "Referenced bone has not been defined in skeleton at line: 12"},
      {"animation text, a bad value at a line's end", {{"a.txt", Arm + "FRAME: 0\nhips: x\nEND\n"}},
       [](FakeSite &s) { ImportAnimationText(s, s); }, anm + "Excepting real number at line: 12"},
      {"animation text, the first line", {{"a.txt", "root: hips\n" + Arm.substr(Arm.find('\n') + 1)}},
       [](FakeSite &s) { ImportAnimationText(s, s); },
       anm + "Excepting JOINT: or ROOT: keyword (maybe missing one bone definition) at line: 1"},
      // The end of a file whose last line has its line end is on the line after it.
      {"animation text, cut after a line's end", {{"a.txt", Arm + "FRAME: 0\nhips:\n"}},
       [](FakeSite &s) { ImportAnimationText(s, s); }, anm + "Excepting real number at line: 13"},
      {"BVH, a bad offset on line 4", {{"a.bvh", Replace(Bvh, "OFFSET 0 0 0", "OFFSET 0 x 0")}},
       [](FakeSite &s) { ImportBvh(s, s); }, bvh + "Excepting float number at line: 4"},
      {"BVH, a bad word at a line's end", {{"a.bvh", Replace(Bvh, "End Site", "End Sight")}},
       [](FakeSite &s) { ImportBvh(s, s); }, bvh + "Exceptiong 'Site' word at line: 6"},
      {"BVH, the first line", {{"a.bvh", Replace(Bvh, "HIERARCHY", "HIERARCH")}}, [](FakeSite &s) { ImportBvh(s, s); },
       bvh + "Excepting HIERARCHY keyword at line: 1"},
      {"BVH, cut after its third line's end", {{"a.bvh", "HIERARCHY\nROOT hips\n{\n"}},
       [](FakeSite &s) { ImportBvh(s, s); }, bvh + "Excepting keyword: OFFSET, CHANNELS or JOINT at line: 4"},
      {"universal text, an unknown word at a line's end", {{"a.txt", head + "bogus\n:end\n"}}, universalText,
       "Unknown command at line 3 character 6"},
      {"universal text, a corner on line 5",
       {{"a.txt", head + ":points 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0\n:face\nindex 1 20 3\n:end"}}, universalText,
       "Integer out of range at line 5 character 11"},
      {"ASF, a bad number on line 3", {{"a.asf", ":units\n  mass 1.0\n  length x\n  angle deg\n"}},
       [](FakeSite &s) { ImportAsfAmc(s, s); },
       "IMPORT FAILED: Parse error in ASF file \"<path>\" at:\r\n\r\n>error< x\r\n  angle deg\r\n"},
      {"AMC, an unknown bone on line 4",
       {{"a.asf", Skeleton}, {"a.amc", ":FULLY-SPECIFIED\n:DEGREES\n1\nnobody 1 2 3\n"}},
       [](FakeSite &s) { ImportAsfAmc(s, s); },
       "IMPORT FAILED: Parse error in AMC file \"<path>\" at:\r\n\r\n>error< nobody 1 2 3\r\n\r\n\r\n"
       "Incomplette data imported!"},
      {"weight maps, a record without its picture", {{"a.weightMap", "// weights\nA\tarm\n"}},
       [](FakeSite &s) { ImportWeightMaps(s); }, "Missing map name - file format error at line 2 of \"<path>\""},
      {"weight maps, line 3 without a selection name", {{"a.weightMap", "// weights\n\n2\t\n"}},
       [](FakeSite &s) { ImportWeightMaps(s); }, "Missing selection name - file format error at line 3 of \"<path>\""},
  };
  for (const Row &row : rows)
  {
    site.messages.clear();
    std::string path;
    // The path is overwritten for each file and ends as the last one. In the row with a skeleton
    // and a motion, the message must therefore name the motion.
    for (const auto &[name, text] : row.files) site.files.push_back(path = File(name, text));
    row.road(site);
    std::string expected = row.message;
    // The 6 is the length of "<path>". Rows without it, such as the universal text ones, are
    // compared as they stand.
    if (size_t at = expected.find("<path>"); at != std::string::npos) expected.replace(at, 6, path);
    EXPECT_EQ(site.messages, std::vector<std::string>{expected}) << row.what;
    // A road that stops early leaves answers in the queue; they must not reach the next row.
    site.files.clear();
  }
}

// Writes the file first and only then reports the result the context points to. A false result is
// thus a failure with the copy already on disk, which the caller has to remove.
bool WritePart(const char *path, void *context)
{
  WriteWholeFile(path, "new");
  return *static_cast<bool *>(context);
}

TEST_F(ImportRoads, AWriteBesideAndRenameKeepsTheOldFileOnFailure)
{
  std::string path = File("out.mda", "old");
  bool ok = false;
  EXPECT_FALSE(WriteBesideAndRename(path.c_str(), WritePart, &ok));
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_FALSE(Platform::TestFileAccess((path + ".vxpart").c_str(), 0));
  ok = true;
  EXPECT_TRUE(WriteBesideAndRename(path.c_str(), WritePart, &ok));
  EXPECT_EQ(ReadFileBytes(path), "new");
  // After a success the copy is gone as well, because it has taken the path's name.
  EXPECT_FALSE(Platform::TestFileAccess((path + ".vxpart").c_str(), 0));
}

TEST_F(ImportRoads, MdaAndUniversalTextExportsReplaceOrKeepTheFile)
{
  std::string path = File("out.mda", "old");
  site.files = {path};
  EXPECT_TRUE(ExportMdaFile(site));
  EXPECT_NE(ReadFileBytes(path), "old");
  EXPECT_EQ(site.filters.back(), "MDA files|*.MDA||");

  // The folder does not exist, so the copy beside the target cannot be created either.
  site.files = {folder + "/no such folder/out.mda"};
  EXPECT_FALSE(ExportMdaFile(site));
  // The list was not cleared after the successful export, so this also checks that a success shows
  // no message.
  EXPECT_EQ(site.messages, std::vector<std::string>{"Error while exporting MDA file"});

  std::string text = File("out.txt", "old");
  EXPECT_TRUE(ExportUniversalTextFile(site, 1, text.c_str()));
  EXPECT_NE(ReadFileBytes(text), "old");
  site.messages.clear();
  EXPECT_FALSE(ExportUniversalTextFile(site, 1, (folder + "/no such folder/out.txt").c_str()));
  EXPECT_EQ(site.messages, std::vector<std::string>{"Export failed."});
}

// The committed fixtures (testdata/interchange, made by its make.sh) through their roads,
// each into the strip level with an empty history: what each adds.
TEST(ImportFixtures, CommittedFixturesImportThroughTheirRoads)
{
  struct Row
  {
    const char *what;
    std::vector<const char *> files;
    void (*road)(FakeSite &);
    // Points and faces are what the import adds; phases is the total afterwards. For the BVH row,
    // two pyramids of 5 points and 5 faces and a box of 8 points and 6 faces give 18 and 16.
    int32_t points, faces, phases;
    std::vector<const char *> selections;
    size_t messages;
    // The total afterwards, starting from an empty history: 1 for the roads that leave one
    // undoable action, 0 where the history was reset or nothing was imported.
    int32_t steps;
  };
  const Row rows[] = {
      {"weight maps", {"maps.weightMap"}, [](FakeSite &s) { ImportWeightMaps(s); }, 0, 0, 0, {"ramp", "missing"}, 1, 1},
      // One bone, from the root to its joint.
      {"animation text", {"arm.txt"}, [](FakeSite &s) { ImportAnimationText(s, s); }, 5, 5, 2, {}, 0, 0},
      {"OBJ", {"quad.obj"}, [](FakeSite &s) { ImportObj(s, s); }, 5, 2, 0, {}, 0, 1},
      {"ASF/AMC", {"arm.asf", "arm.amc"}, [](FakeSite &s) { ImportAsfAmc(s, s); }, 5, 5, 2, {"upper"}, 0, 0},
      // The bones are built with the motion: a motion that fails builds nothing.
      {"ASF and a bad AMC", {"arm.asf", "bad.amc"}, [](FakeSite &s) { ImportAsfAmc(s, s); }, 0, 0, 0, {}, 1, 0},
      // Two bone pyramids and the end site's box.
      {"BVH", {"arm.bvh"}, [](FakeSite &s) { ImportBvh(s, s); }, 18, 16, 3, {"hips", "arm"}, 0, 0},
  };
  for (const Row &row : rows)
  {
    // A new document for each row, so that no row sees the bones, phases or selections of the one
    // before.
    FakeSite site;
    site.animation.masterScale = 1;
    StripLevel(*site.model.Active());
    site.interp.Reset(&site.model);
    ObjectData &level = *site.model.Active();
    const int32_t points = level.NPoints(), faces = level.NFaces();
    for (const char *file : row.files) site.files.push_back(TestDataPath((std::string("interchange/") + file).c_str()));
    row.road(site);
    EXPECT_TRUE(site.files.empty()) << row.what << ": every file was asked for";
    EXPECT_EQ(level.NPoints() - points, row.points) << row.what;
    EXPECT_EQ(level.NFaces() - faces, row.faces) << row.what;
    EXPECT_EQ(level.NAnimations(), row.phases) << row.what;
    for (const char *name : row.selections) EXPECT_GE(level.FindNamedSel(name), 0) << row.what << ": " << name;
    EXPECT_EQ(site.messages.size(), row.messages) << row.what;
    EXPECT_EQ(site.interp.GetStepCount(), row.steps) << row.what;
  }
}

TEST(AnimationProfile, ValuesOutOfRangeGiveTheirDefaults)
{
  AnimationImportOptions stored = AnimationOptionsFromProfile("2.500000", 1, 0, 1, 45);
  EXPECT_EQ(stored.masterScale, 2.5f);
  EXPECT_TRUE(stored.invertX);
  EXPECT_FALSE(stored.invertY);
  EXPECT_TRUE(stored.invertZ);
  EXPECT_EQ(stored.angle, 45);
  // Text that does not read, values below 1e-10 or above 1e10, and the words for not-a-number and
  // infinity all give the default. A null text does the same.
  for (const char *scale : {"", "abc", "0", "-1", "1e11", "nan", "inf"})
    EXPECT_EQ(AnimationOptionsFromProfile(scale, 0, 0, 0, 80).masterScale, 0.01f) << scale;
  EXPECT_EQ(AnimationOptionsFromProfile(nullptr, 0, 0, 0, 80).masterScale, 0.01f);
  // The lower end of the scale range is itself allowed. An axis is inverted only by the value 1,
  // so 7, -1 and 2 all read as false, and 181 lies just past the largest angle and gives 80.
  AnimationImportOptions wild = AnimationOptionsFromProfile("1e-10", 7, -1, 2, 181);
  EXPECT_EQ(wild.masterScale, 1e-10f);
  EXPECT_FALSE(wild.invertX || wild.invertY || wild.invertZ);
  EXPECT_EQ(wild.angle, 80);
  EXPECT_EQ(AnimationOptionsFromProfile("1", 0, 0, 0, -1).angle, 80);
  EXPECT_EQ(AnimationOptionsFromProfile("1", 0, 0, 0, 0).angle, 0);
}

TEST(ImportText, FillsNumberedAndOrderedPlaceholders)
{
  EXPECT_EQ(FormatImportText("a \"%1\" b %2 %1", {"x", "y"}), "a \"x\" b y x");
  EXPECT_EQ(FormatImportText("%s: %s at %d", {"f", "why", "7"}), "f: why at 7");
  // The third argument does not exist, so its placeholder becomes empty. It also does not use up a
  // turn: "%s" still takes the first argument.
  EXPECT_EQ(FormatImportText("%3 %s", {"only"}), " only");
  EXPECT_EQ(FormatImportText(nullptr, {}), "");
}
} // namespace
