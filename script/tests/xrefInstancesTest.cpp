// XRef instance files: written from a level's proxies, read back, and never half-written.
#include "base/QStream/qStream.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "model/faceT.hpp"
#include "script/ObjectTools/xrefInstances.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

using Kind = RecordingAppFrame::Kind;

namespace
{
// Fixture with one building, an empty reference level and the list of proxy selection names that
// the writer goes through. A test fills the list with Proxy, then calls WriteAndRead, which passes
// the instances through a real file under root. The reports member records what is logged or
// warned meanwhile.
class XRefInstancesTest : public ::testing::Test
{
protected:
  std::string root = FreshFolder("vx_xref_instances");
  RecordingAppFrame reports;
  ObjectData building, reference;
  AutoArray<RString> proxies;

  // AddProxy puts the proxy into building and answers its selection name. The place of that name
  // in the list, not in the building, later gives the instance its number.
  void Proxy(const char *path, const Matrix4P &placement) { proxies.Add(RString(AddProxy(building, path, placement).c_str())); }

  // Writes the file and reads it back.
  XRefInstances WriteAndRead(const char *folder)
  {
    // The root already ends with a separator, so names are appended directly. Each call writes to
    // the same file, replacing the result of the call before.
    std::string output = root + "instances.cfg";
    // Checks here are EXPECT, since googletest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(WriteXRefInstances(output.c_str(), building, reference, proxies, folder));
    ParamFile file;
    EXPECT_EQ(file.Parse(output.c_str()), 0);
    XRefInstances instances;
    LoadXRefInstances(file, instances);
    return instances;
  }
};

TEST_F(XRefInstancesTest, APlacementTurnedAboutUpReadsBackAsTheSameMatrix)
{
  // A quarter turn together with an offset on all three axes makes swapped rows, columns or signs
  // show up; the second proxy covers a plain move.
  Matrix4P turned = TurnedAt(std::numbers::pi_v<float> / 2, 3, 0.5f, -2);
  Proxy("wall", turned);
  Proxy("wall", Translation(1, 2, 3));
  XRefInstances instances = WriteAndRead(root.c_str());
  ASSERT_EQ(instances.Size(), 2);
  EXPECT_STREQ(instances[0].name.Data(), "Inst0");
  EXPECT_STREQ(instances[1].name.Data(), "Inst1");
  Matrix4P written;
  // This is the matrix that the proxy's face itself yields. Comparing with it tests the trip
  // through the file alone, while comparing with turned also covers the way from matrix to face.
  FaceT(&building, building.FirstFaceOfNamedSel(proxies[0])).GetProxyTransform(written, false);
  EXPECT_TRUE(SameMatrix(instances[0].transform, written));
  EXPECT_TRUE(SameMatrix(instances[0].transform, turned));
  EXPECT_TRUE(SameMatrix(instances[1].transform, Translation(1, 2, 3)));
  EXPECT_STREQ(instances[0].model.Data(), "wall.p3d");
  ASSERT_TRUE(instances[0].textures.NotNull());
  EXPECT_EQ(instances[0].textures->NChanges(), 0) << "no part file, no changes";
}

TEST_F(XRefInstancesTest, TheModelPathIsThePartsPathBelowTheFolderInAnyFormOfTheFolder)
{
  struct Case
  {
    const char *proxy, *folder, *model;
  } const cases[] = {
      // A proxy's path with folders is stored from the root: it resolves against the folder's drive.
      {"parts\\roof", "p:\\", "parts\\roof.p3d"},
      {"parts\\roof", "p:", "parts\\roof.p3d"},
      {"parts\\roof", "P:/", "parts\\roof.p3d"},
      {"parts\\roof", "\\\\server\\share", "parts\\roof.p3d"},
      {"roof", "p:\\parts", "roof.p3d"}, // no trailing separator
      {"roof", "p:\\parts\\\\", "roof.p3d"}, // two of them
      {"roof", "p:/parts/", "roof.p3d"},
      {"roof", "P:\\Parts\\", "roof.p3d"},
      {"roof", "p:\\x\\..\\parts", "roof.p3d"},
      {"roof", "\\\\server\\share\\models", "roof.p3d"},
      {"roof", "data", "roof.p3d"}, // relative to the current folder
      {"roof", "./data/", "roof.p3d"},
      // Not below the folder: the whole path, not a cut one.
      {"parts\\roof", "p:\\models", "p:\\parts\\roof.p3d"},
      {"partsold\\roof", "p:\\parts", "p:\\partsold\\roof.p3d"},
  };
  for (const Case &c : cases)
  {
    // Only the list is emptied. The proxies of earlier cases stay in building, but instances come
    // from the list, so the size below is 1 every time.
    proxies.Clear();
    Proxy(c.proxy, M4IdentityP);
    XRefInstances instances = WriteAndRead(c.folder);
    ASSERT_EQ(instances.Size(), 1);
    EXPECT_STREQ(instances[0].model.Data(), c.model) << c.proxy << " in " << c.folder;
  }
  // The test's own temporary folder in the system's form, with and without its separator.
  proxies.Clear();
  // A proxy path without folders is taken relative to the folder given, so the model must come out
  // as the bare file name both times.
  Proxy("roof", M4IdentityP);
  for (const std::string &folder : {root, root.substr(0, root.size() - 1)})
    EXPECT_STREQ(WriteAndRead(folder.c_str())[0].model.Data(), "roof.p3d") << folder;
}

TEST_F(XRefInstancesTest, ChangesComeFromThePartsLevel2000AgainstTheReference)
{
  LODObject part(1);
  // Level 0 gets textures that occur nowhere else in the test; if it were read instead of level
  // 2000, "lod1.paa" would turn up in the changes.
  AddQuad(*part.Level(0), 0, 0, 1, 0, "lod1.paa", "lod1.rvmat");
  ObjectData textured;
  AddQuad(textured, 0, 0, 1, 0, "a.paa", "a.rvmat");
  AddQuad(textured, 1, 0, 1, 0, "b.paa", "b.rvmat");
  part.AddLevel(textured, 2000);
  WriteModel(root + "house.p3d", part);
  // This part has the same first quad but only a level 0. It is placed over the retextured
  // reference quad too, so a fall back to level 0 would show as a change.
  LODObject plain(1);
  AddQuad(*plain.Level(0), 0, 0, 1, 0, "a.paa", "a.rvmat");
  WriteModel(root + "plain.p3d", plain);

  Proxy("house", Translation(10, 0, 0));
  Proxy("plain", Translation(10, 0, 0));
  // The house is moved by 10, so its quads made at 0 and 1 lie at 10 and 11, exactly where these
  // two reference quads are.
  AddQuad(reference, 10, 0, 1, 0, "new.paa", "new.rvmat"); // over the house's first quad
  AddQuad(reference, 11, 0, 1, 0, "b.paa", "b.rvmat");
  XRefInstances instances = WriteAndRead(root.c_str());
  ASSERT_EQ(instances.Size(), 2);
  const TextureSet &changes = *instances[0].textures;
  ASSERT_EQ(changes.NChanges(), 2);
  EXPECT_STREQ(changes.from[0].texture, "a.paa");
  EXPECT_STREQ(changes.to[0].texture, "new.paa");
  EXPECT_STREQ(changes.to[0].material, "new.rvmat");
  // The second quad has the same texture on both sides and is still recorded: a change is kept for
  // each matched face, not just for those that differ.
  EXPECT_STREQ(changes.from[1].texture, "b.paa");
  EXPECT_STREQ(changes.to[1].texture, "b.paa");
  // Part and reference quads coincide, so no texture shift may be found.
  EXPECT_THAT(std::vector<float>(changes.shifts.begin(), changes.shifts.end()), testing::Each(0.0f));
  EXPECT_EQ(instances[1].textures->NChanges(), 0) << "a part without a level 2000";
  EXPECT_TRUE(reports.Texts(Kind::ErrorLevel).empty());
}

TEST_F(XRefInstancesTest, InstancesAreNumberedByListPlaceAndUnknownNamesAreSkipped)
{
  for (int i = 0; i < 11; ++i) Proxy("box", Translation(float(i), 0, 0));
  // The insertion moves every box but the first one place on: box 10, at x = 10, becomes list
  // entry 11.
  proxies.Insert(1, RString("proxy:no such proxy.001"));
  // An empty selection is saved under a proxy name, so the name exists but has no face. Unlike the
  // unknown name, it still yields an instance.
  Selection none(&building);
  building.SaveNamedSel("proxy:faceless.001", &none);
  proxies.Add(RString("proxy:faceless.001"));
  XRefInstances instances = WriteAndRead(root.c_str());
  // The list has 13 entries: 11 boxes, the unknown name and the faceless proxy. Only the unknown
  // one is dropped, and the numbers of the others keep the gap.
  ASSERT_EQ(instances.Size(), 12);
  EXPECT_STREQ(instances[0].name.Data(), "Inst0");
  EXPECT_STREQ(instances[1].name.Data(), "Inst2") << "Inst1 named no selection";
  EXPECT_STREQ(instances[10].name.Data(), "Inst11");
  EXPECT_TRUE(SameMatrix(instances[10].transform, Translation(10, 0, 0)));
  auto warnings = reports.Texts(Kind::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], testing::HasSubstr("no such proxy"));
  // The faceless proxy is an empty class: each of its members is reported missing.
  EXPECT_STREQ(instances[11].name.Data(), "Inst12");
  EXPECT_STREQ(instances[11].model.Data(), "");
  EXPECT_EQ(reports.Texts(Kind::ErrorLevel).size(), 4u);
  for (const std::string &text : reports.Texts(Kind::ErrorLevel)) EXPECT_THAT(text, testing::StartsWith("No entry"));
}

TEST_F(XRefInstancesTest, LongInstanceAndChangeNamesAreReadWhole)
{
  // The names have 14 and 13 characters, to catch any short name buffer in the reader. "Missing"
  // is listed without a class and must be passed over without a report.
  const std::string text = R"(class XRefInstancies {
  names[] = {"Inst1234567890", "Missing"};
  class Inst1234567890 {
    orientation[] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    position[] = {1, 2, 3};
    model = "parts\roof.p3d";
    materialChange[] = {"Vuz1234567890"};
    class Vuz1234567890 { from_texture = "a"; from_qvmat = "b"; to_texture = "c"; to_qvmat = "d"; u_shift = 0; v_shift = 0; };
  };
};
)";
  ParamFile file;
  QIStrStream in(text.data(), QFileSize(text.size()));
  ASSERT_EQ(file.ParseStream(in), 0);
  XRefInstances instances;
  LoadXRefInstances(file, instances);
  ASSERT_EQ(instances.Size(), 1);
  EXPECT_STREQ(instances[0].name.Data(), "Inst1234567890");
  EXPECT_STREQ(instances[0].model.Data(), "parts\\roof.p3d");
  ASSERT_EQ(instances[0].textures->NChanges(), 1);
  EXPECT_STREQ(instances[0].textures->to[0].material, "d");
  // The nine numbers are stored row by row: element 2 is row 0, column 2, and element 6, the -1,
  // is row 2, column 0.
  const Matrix4P &m = instances[0].transform;
  EXPECT_EQ(m.Get(0, 2), 1.0f) << "element 2 is row 0 of the dir column";
  EXPECT_EQ(m.Get(2, 0), -1.0f);
  EXPECT_EQ(m.Position()[2], 3.0f);
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(XRefInstancesTest, InstanceNamesPastNineCharactersAreWrittenWhole)
{
  // The list may name a selection many times: entries 1 to 99999 name a proxy selection
  // without a face (written as empty classes), entry 100000 is "Inst100000".
  Proxy("box", Translation(1, 0, 0));
  Selection none(&building);
  building.SaveNamedSel("proxy:faceless.001", &none);
  RString faceless("proxy:faceless.001");
  while (proxies.Size() < 100000) proxies.Add(faceless);
  // The list holds exactly 100000 entries now, numbered from 0, so this proxy becomes entry
  // 100000.
  Proxy("box", Translation(2, 0, 0));
  XRefInstances instances = WriteAndRead(root.c_str());
  ASSERT_EQ(instances.Size(), 100001);
  EXPECT_STREQ(instances[99999].name.Data(), "Inst99999");
  // Cut to nine characters this name would be "Inst10000", which is an existing but empty entry,
  // so the matrix check below would fail.
  EXPECT_STREQ(instances[100000].name.Data(), "Inst100000");
  EXPECT_TRUE(SameMatrix(instances[0].transform, Translation(1, 0, 0)));
  EXPECT_TRUE(SameMatrix(instances[100000].transform, Translation(2, 0, 0))) << "not the instance a cut name would hit";
}

TEST_F(XRefInstancesTest, AFileWithoutTheClassGivesNoInstances)
{
  ParamFile file;
  XRefInstances instances;
  // The array starts with one element, so a size of 0 proves that loading clears it even when the
  // file has nothing to offer.
  instances.Add(XRefInstanceInfo());
  LoadXRefInstances(file, instances);
  EXPECT_EQ(instances.Size(), 0);
}

TEST_F(XRefInstancesTest, AReadOnlyTargetIsNotReplacedAndTheFailureIsReported)
{
  Proxy("box", M4IdentityP);
  std::string output = root + "instances.cfg";
  WriteWholeFile(output, "old content");
  SetReadOnly(output, true);
  EXPECT_FALSE(WriteXRefInstances(output.c_str(), building, reference, proxies, root.c_str()));
  // The old bytes must survive whole: a failed write may neither empty the target nor leave part
  // of the new text in it.
  EXPECT_EQ(ReadFileBytes(output), "old content");
  auto logs = reports.Texts(Kind::Log);
  ASSERT_FALSE(logs.empty());
  EXPECT_THAT(logs.back(), testing::HasSubstr("instances.cfg"));
  // The attribute is lifted again because Windows normally refuses to delete a read-only file,
  // which would hinder clearing the folder.
  SetReadOnly(output, false);

  // The writer must fail here rather than create the folder; a new folder would also be caught as
  // an extra entry by the loop below.
  std::string intoMissingFolder = root + "no folder/instances.cfg";
  EXPECT_FALSE(WriteXRefInstances(intoMissingFolder.c_str(), building, reference, proxies, root.c_str()));
  int32_t files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(root))
  {
    ++files;
    EXPECT_EQ(entry.path().filename(), "instances.cfg");
  }
  // The one entry is the old target from above. A temporary file left by either failed write would
  // raise the count.
  EXPECT_EQ(files, 1) << "nothing written beside the targets stays behind";
}
} // namespace
