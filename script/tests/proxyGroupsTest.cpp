// Proxy groups: proxies of a selection, the proxy graph against its plain transcription,
// division into groups, groups made model files, and recentred proxy models.
#include "base/tests/support/recordingAppFrame.hpp"
#include "model/faceT.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/proxyGroups.hpp"
#include "script/tests/objectToolsTestSupport.hpp"
#include "script/tests/plainProxyGraph.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <map>
#include <random>

using Divider::Node;
using Divider::Nodes;
using Kind = RecordingAppFrame::Kind;

namespace
{
// Copies the names into standard strings, which the matchers can compare by content and print when
// they differ.
std::vector<std::string> Names(const AutoArray<RString> &names)
{
  std::vector<std::string> out;
  for (const RString &name : names) out.push_back(name.Data());
  return out;
}

// Keeps the order of groups and of the names in them, so the tests check group numbers as well as
// membership.
std::vector<std::vector<std::string>> GroupNames(const AutoArray<AutoArray<RString>> &groups)
{
  std::vector<std::vector<std::string>> out;
  for (const auto &group : groups) out.push_back(Names(group));
  return out;
}

// Nodes linked along a chain 0-1-2-...
Nodes Chain(int32_t n)
{
  // Each node is named after its index, so the names in an expected group can be read as positions
  // in the chain.
  Nodes nodes;
  for (int32_t i = 0; i < n; ++i)
  {
    Ref<Node> node = new Node;
    node->name = RString(std::to_string(i).c_str());
    nodes.Add(node);
  }
  // Each link is entered at both ends and counted in both nodes' freeNeighbours. With n of 0 or 1
  // the loop adds no link.
  for (int32_t i = 0; i + 1 < n; ++i)
  {
    nodes[i]->neighbours.Add(nodes[i + 1].GetRef());
    nodes[i + 1]->neighbours.Add(nodes[i].GetRef());
    ++nodes[i]->freeNeighbours;
    ++nodes[i + 1]->freeNeighbours;
  }
  return nodes;
}

// Joins two nodes both ways. The freeNeighbours count has to rise with the list, because no node
// is in a group yet and so each neighbour is still free.
void LinkNodes(Node &a, Node &b)
{
  a.neighbours.Add(&b);
  b.neighbours.Add(&a);
  ++a.freeNeighbours;
  ++b.freeNeighbours;
}

// Gives each test a fresh folder, an empty level and the proxy root set to that folder. Files are
// written through root, while the functions under test get folder, the same place in Windows form.
// The order of the members matters: folder is built from root, and previousRoot has to be read
// before the constructor's body changes the setting.
class ProxyGroups : public ::testing::Test
{
protected:
  std::string root = FreshFolder("vx_proxy_groups");
  // The root in the Windows form, as the editor gives folders.
  std::string folder = Pathname((root + "x").c_str()).GetDirectory();
  std::string previousRoot = GetProxyModelRoot();
  RecordingAppFrame reports;
  ObjectData level;

  ProxyGroups() { SetProxyModelRoot(folder.c_str()); }
  // The proxy root is global to the process, and other tests expect to find it at its default.
  ~ProxyGroups() override { SetProxyModelRoot(previousRoot.c_str()); }

  std::string Proxy(const char *path, const Matrix4P &placement) { return AddProxy(level, path, placement); }
  // Fills the level's own selection, from which the graph and group functions take their proxies,
  // since they get no selection as an argument.
  void SelectAll()
  {
    level.GetSelection()->SelectAll();
  }
};

TEST(DivideProxyGraph, SizeLimitsRunFromTheFirstSizeToBelowTheWrapSize)
{
  Nodes nodes = Chain(14);
  // The limit starts at 3, grows by one with each group and returns to 3 before it reaches 5. The
  // 14 nodes therefore split into 3, 4, 3 and 4. The empty list in front is group 0, which is kept
  // for parts on the ground.
  auto groups = GroupNames(Divider::DivideProxyGraph(nodes, 3, 5));
  using V = std::vector<std::string>;
  EXPECT_THAT(groups, testing::ElementsAre(V{}, V{"0", "1", "2"}, V{"3", "4", "5", "6"}, V{"7", "8", "9"},
                                           V{"10", "11", "12", "13"}));
}

TEST(DivideProxyGraph, ASmallGroupJoinsItsFirstGroupedNeighbourOrKeepsItsNumber)
{
  Nodes nodes = Chain(3); // 0-1-2, grown into group 1
  for (const char *name : {"3", "4"})
  {
    Ref<Node> node = new Node;
    node->name = RString(name);
    nodes.Add(node);
  }
  // Makes 3 a neighbour of 2 only and leaves 4 without any link.
  LinkNodes(*nodes[2], *nodes[3]);
  // 4, without neighbours, seeds first: a group of one that keeps its number 1. Then 0
  // seeds group 2 of three (0, 1, 2); 3 is left alone as group 3 and joins group 2,
  // its first grouped neighbour's.
  auto groups = Divider::DivideProxyGraph(nodes, 3, 4);
  using V = std::vector<std::string>;
  // Sizes from 3 to below 4 make each limit 3, so group 2 is full before node 3 is reached.
  // Joining afterwards is not held to the limit and brings it to four.
  EXPECT_THAT(GroupNames(groups), testing::ElementsAre(V{}, V{"4"}, V{"0", "1", "2", "3"}));
  // The node's own number has to change with the lists, since it first stood for group 3, which no
  // longer exists.
  EXPECT_EQ(nodes[3]->group, 2);
}

TEST_F(ProxyGroups, GetProxiesListsTheProxiesOfTheSelectedFaces)
{
  std::string a = Proxy("a", Translation(0, 0, 0));
  AddQuad(level, 5, 5);
  std::string b = Proxy("b", Translation(2, 0, 0));
  Selection selection(&level);
  // Faces 0 and 2 are the proxies and face 1 is the plain quad. The flags are set from last to
  // first, yet the names come back in the level's order, and the quad adds none.
  selection.SetFaceFlag(2, 1);
  selection.SetFaceFlag(1, 1);
  selection.SetFaceFlag(0, 1);
  EXPECT_THAT(Names(GetProxiesInSelection(level, selection)), testing::ElementsAre(a, b));
  Selection quad(&level);
  quad.SetFaceFlag(1, 1);
  EXPECT_TRUE(Names(GetProxiesInSelection(level, quad)).empty());
}

TEST_F(ProxyGroups, PartsReachingBelowTheGroundFormGroupZeroAndAreNeverLinked)
{
  WriteModel(root + "low.p3d", LatticeModel(1, 0.5f, 0.1f));
  WriteModel(root + "high.p3d", LatticeModel(1, 0.5f));
  std::string a = Proxy("low", Translation(0, 0, 0));
  // The models are one unit wide, so a shift of 1.2 leaves a gap of 0.2, which is within the half
  // unit that counts as touching.
  std::string b = Proxy("low", Translation(1.2f, 0, 0));
  std::string c = Proxy("high", Translation(0, 5, 0));
  std::string d = Proxy("high", Translation(1.2f, 5, 0));
  SelectAll();
  Nodes nodes;
  Divider::GraphStats stats;
  Divider::BuildProxyGraph(level, nodes, folder.c_str(), &stats);
  ASSERT_EQ(nodes.Size(), 4);
  // Four proxies name two models, and each model is loaded once.
  EXPECT_EQ(stats.modelLoads, 2);
  EXPECT_EQ(nodes[0]->group, 0);
  EXPECT_EQ(nodes[1]->group, 0);
  EXPECT_EQ(nodes[0]->neighbours.Size(), 0) << "touching, but on the ground";
  EXPECT_EQ(nodes[2]->neighbours.Size(), 1) << "the parts above the ground touch";
  // Group 0 with the two low parts and group 1 with the two high ones. The pair is below the first
  // size of 3 but has no other group to join.
  EXPECT_EQ(CreateProxyGroups(level, "grp", 3, 5), 2);
  EXPECT_EQ(level.GetNamedSelByName("grp000")->NFaces(), 2);
  EXPECT_EQ(level.GetNamedSelByName("grp001")->NFaces(), 2) << "a pair with no grouped neighbour keeps its number";
}

TEST_F(ProxyGroups, WithoutAProxyOnTheGroundGroupZeroIsStoredEmptyAndCounted)
{
  WriteModel(root + "box.p3d", LatticeModel(1, 0.5f));
  // At height 1 the boxes are clear of the ground, and gaps of 0.2 link them in a row. All three
  // fit the first limit of 3.
  for (int i = 0; i < 3; ++i) Proxy("box", Translation(float(i) * 1.2f, 1, 0));
  SelectAll();
  // The result counts group 0 even though it is empty: 0 and 1 make two.
  EXPECT_EQ(CreateProxyGroups(level, "prefix", 3, 5), 2);
  const NamedSelection *ground = level.GetNamedSelByName("prefix000");
  ASSERT_NE(ground, nullptr);
  EXPECT_TRUE(ground->IsEmpty());
  EXPECT_EQ(level.GetNamedSelByName("prefix001")->NFaces(), 3);
  // Three proxies of three points each.
  EXPECT_EQ(level.GetNamedSelByName("prefix001")->NPoints(), 9);
}

TEST_F(ProxyGroups, GroupNumbersPast999GetFourDigits)
{
  // 1001 proxies without models: each a group of its own, numbered 1 to 1001.
  for (int i = 0; i < 1001; ++i) Proxy(i < 500 ? "a" : "b", Translation(float(i) * 10, 0, 0));
  SelectAll();
  // Groups 1 to 1001 and the empty group 0. Numbers are padded to three digits at least, so 999 is
  // followed by 1000 without being cut.
  EXPECT_EQ(CreateProxyGroups(level, "prefix", 3, 5), 1002);
  EXPECT_NE(level.GetNamedSelByName("prefix999"), nullptr);
  ASSERT_NE(level.GetNamedSelByName("prefix1000"), nullptr);
  EXPECT_EQ(level.GetNamedSelByName("prefix1001")->NFaces(), 1);
}

TEST_F(ProxyGroups, TheCachedGridGraphAgreesWithThePlainFormOnRandomLayouts)
{
  WriteModel(root + "small.p3d", LatticeModel(0.6f, 0.3f));
  WriteModel(root + "large.p3d", LatticeModel(1.5f, 0.5f));
  WriteModel(root + "deep.p3d", LatticeModel(1, 0.5f, 0.2f));
  std::mt19937 random(65);
  // Up to 40 parts in a square of 6 by 6 overlap often, and heights from -0.5 put some of them
  // into the ground, so both links and group 0 occur.
  std::uniform_real_distribution<float> place(0, 6), height(-0.5f, 2), turn(0, 6.2832f);
  // The last name has no file, so proxies whose model cannot be loaded are compared as well.
  const char *models[] = {"small", "large", "deep", "missing"};
  for (int layout = 0; layout < 25; ++layout)
  {
    ObjectData scene;
    int32_t count = 2 + int32_t(random() % 39);
    for (int32_t i = 0; i < count; ++i)
    {
      float h = height(random), x = place(random), z = place(random);
      AddProxy(scene, models[random() % 4], TurnedAt(turn(random), x, h, z));
    }
    scene.GetSelection()->SelectAll();
    PlainGraph plain = BuildPlainGraph(scene, folder.c_str());
    Nodes nodes;
    Divider::GraphStats stats;
    Divider::BuildProxyGraph(scene, nodes, folder.c_str(), &stats);
    ASSERT_EQ(size_t(nodes.Size()), plain.group.size()) << layout;
    // However many proxies a layout holds, there is at most one load for each of the four names.
    EXPECT_LE(stats.modelLoads, 4);
    for (int32_t i = 0; i < nodes.Size(); ++i)
    {
      EXPECT_EQ(nodes[i]->group, plain.group[size_t(i)]) << layout << " node " << i;
      // The links are collected in the order the node holds them, so the comparison covers order
      // too. That matters because a small group joins its first grouped neighbour.
      std::vector<int32_t> links;
      for (Node *neighbour : nodes[i]->neighbours)
        for (int32_t k = 0; k < nodes.Size(); ++k)
          if (nodes[k].GetRef() == neighbour) links.push_back(k);
      EXPECT_EQ(links, plain.links[size_t(i)]) << layout << " node " << i;
    }
  }
}

TEST(PointSetsTouch, FindsPairsCloserThanHalfAUnitAnywhere)
{
  const Vector3P a[] = {{0, 0, 0}, {10, 0, 0}};
  // The limit is strict: 0.49 touches and exactly 0.5 does not. The diagonal cases lie about 0.35
  // and 0.44 from a point, the second one at negative coordinates. A NaN coordinate touches
  // nothing.
  struct Case
  {
    Vector3P b;
    bool touch;
  } cases[] = {
      {{0.49f, 0, 0}, true},   {{0.5f, 0, 0}, false},       {{10.2f, 0.2f, -0.2f}, true},
      {{-0.28f, -0.28f, 0.2f}, true}, {{5, 5, 5}, false}, {{1e30f, 0, 0}, false},
      {{NAN, 0, 0}, false},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(Divider::PointSetsTouch(a, 2, &c.b, 1), c.touch) << c.b.x << " " << c.b.y << " " << c.b.z;
    // The answer must not depend on which set comes first.
    EXPECT_EQ(Divider::PointSetsTouch(&c.b, 1, a, 2), c.touch);
  }
  // A coordinate of 1e30 is beyond the range of a 64-bit integer, so it cannot become a cell
  // number as it is. The two points share it and lie only 0.1 apart.
  const Vector3P far[] = {{1e30f, 0, 0}, {1e30f, 0, 0.1f}};
  EXPECT_TRUE(Divider::PointSetsTouch(far, 1, far + 1, 1)) << "cells clamp without losing close pairs";
  // An empty set touches nothing.
  EXPECT_FALSE(Divider::PointSetsTouch(a, 0, a, 2));
}

TEST_F(ProxyGroups, AGroupBecomesAModelFileWithOneProxyInItsPlace)
{
  // The folder holds the proxies' models and receives the groups' files.
  WriteModel(root + "out/box.p3d", LatticeModel(1, 0.5f));
  Matrix4P first = TurnedAt(0.7f, 2, 0, 1);
  std::string a = Proxy("box", first);
  std::string b = Proxy("box", Translation(3, 0, 1));
  AddQuad(level, 9, 9);
  // The level's own selection is empty here, so the group can only come from the named selection.
  level.GetSelection()->Clear();
  Selection group(&level);
  group.SetFaceFlag(0, 1);
  group.SetFaceFlag(1, 1);
  group.SelectPointsFromFaces();
  level.SaveNamedSel("grp_house", &group);
  // The same faces under a name without the prefix, which must not lead to a second file.
  level.SaveNamedSel("other", &group);

  AutoArray<RString> written = CreateProxiesFromGroups(level, "grp_", (folder + "out").c_str());
  ASSERT_EQ(written.Size(), 1);
  // The file takes the part of the selection's name after the prefix: "grp_house" gives house.p3d.
  EXPECT_STREQ(written[0], (folder + "out\\house.p3d").c_str());
  LODObject part;
  ASSERT_EQ(LODObject::Load(part, written[0]), 0);
  ASSERT_NE(part.FindLevelExact(1), -1);
  // Both boxes are merged into level 1, each with 3 x 3 x 3 = 27 points.
  EXPECT_EQ(part.Level(part.FindLevelExact(1))->NPoints(), 2 * 27);
  ASSERT_NE(part.FindLevelExact(SubPartsResolution), -1);

  EXPECT_EQ(level.FindNamedSel(a.c_str()), -1);
  EXPECT_EQ(level.FindNamedSel(b.c_str()), -1);
  EXPECT_EQ(level.NFaces(), 2) << "the quad and the new proxy";
  EXPECT_EQ(level.NPoints(), 4 + 3) << "the old proxies' points are gone";
  const NamedSelection *proxy[2];
  // Called with a null array, EnumProxies only counts. The count is asserted before the second
  // call fills the array, which has room for two.
  ASSERT_EQ(level.EnumProxies(static_cast<const NamedSelection **>(nullptr)), 1);
  level.EnumProxies(proxy);
  EXPECT_THAT(proxy[0]->Name(), testing::StartsWith("proxy:house."));
  Matrix4P placed;
  FaceT(&level, level.FirstFaceOfNamedSel(proxy[0]->Name())).GetProxyTransform(placed, false);
  // The new proxy takes over the placement of the group's first proxy, including its turn.
  EXPECT_TRUE(SameMatrix(placed, first));
  EXPECT_NE(level.GetNamedSelByName("grp_house"), nullptr) << "the group selection stays";
}

TEST_F(ProxyGroups, AGroupWhoseFileCannotBeWrittenKeepsItsProxies)
{
  WriteModel(root + "box.p3d", LatticeModel(1, 0.5f));
  std::string a = Proxy("box", Translation(0, 0, 0));
  Selection group(&level);
  group.SetFaceFlag(0, 1);
  level.SaveNamedSel("grp_house", &group);
  WriteWholeFile(root + "house.p3d", "old");
  // The file already exists and is read-only, so the group's model cannot be saved over it.
  SetReadOnly(root + "house.p3d", true);
  EXPECT_EQ(CreateProxiesFromGroups(level, "grp_", folder.c_str()).Size(), 0);
  SetReadOnly(root + "house.p3d", false);
  EXPECT_EQ(ReadFileBytes(root + "house.p3d"), "old");
  // The old proxies may be removed only once the file holding their parts has been written;
  // otherwise the parts would be lost from the level.
  EXPECT_NE(level.FindNamedSel(a.c_str()), -1);
  EXPECT_EQ(level.NFaces(), 1);
  EXPECT_FALSE(reports.Texts(Kind::Log).empty());
}

TEST_F(ProxyGroups, CenterProxiesRewritesEachFileOnceAndMovesEveryProxyByTheSameTurnedOffset)
{
  LODObject box = LatticeModel(2, 1); // centre (1, 1, 1)
  WriteModel(root + "box.p3d", box);
  Matrix4P turned = TurnedAt(std::numbers::pi_v<float> / 2, 5, 0, 0);
  AutoArray<RString> proxies;
  proxies.Add(RString(Proxy("box", turned).c_str()));
  proxies.Add(RString(Proxy("box", Translation(0, 0, 9)).c_str()));
  // This name is not in the level. It costs the one warning counted at the end, and the call still
  // succeeds for the other two.
  proxies.Add(RString("proxy:no such.001"));
  EXPECT_TRUE(CenterProxies(level, proxies, folder.c_str()));

  LODObject centred;
  ASSERT_EQ(LODObject::Load(centred, (root + "box.p3d").c_str()), 0);
  // The first point lay at (0, 0, 0), so subtracting the centre (1, 1, 1) takes it to (-1, -1,
  // -1).
  EXPECT_TRUE(SamePosition(centred.Level(0)->Point(0).Position(), Vector3P(-1, -1, -1)));
  Matrix4P m0, m1;
  FaceT(&level, 0).GetProxyTransform(m0, false);
  FaceT(&level, 1).GetProxyTransform(m1, false);
  // The model's points move by minus the centre in model space, so the proxy has to move by the
  // centre turned into its own orientation for the two to cancel.
  EXPECT_TRUE(SamePosition(m0.Position(), turned.Position() + turned.Orientation() * Vector3P(1, 1, 1)));
  // From (0, 0, 9) by (1, 1, 1). Centring the rewritten file again would find an offset of zero
  // and leave this proxy where it was.
  EXPECT_TRUE(SamePosition(m1.Position(), Vector3P(1, 1, 10))) << "the cached offset, not a second centring";
  // Nothing moved on screen: the model's first point lies where it lay.
  EXPECT_TRUE(SamePosition(m0.TransformPoint(Vector3P(-1, -1, -1)), turned.TransformPoint(Vector3P(0, 0, 0))));
  EXPECT_EQ(reports.Texts(Kind::Warning).size(), 1u);
}

TEST_F(ProxyGroups, CenterProxiesLeavesAModelItCannotRewrite)
{
  WriteModel(root + "box.p3d", LatticeModel(2, 1));
  std::string before = ReadFileBytes(root + "box.p3d");
  AutoArray<RString> proxies;
  proxies.Add(RString(Proxy("box", Translation(1, 0, 0)).c_str()));
  SetReadOnly(root + "box.p3d", true);
  // A file that cannot be written does not make the call fail.
  EXPECT_TRUE(CenterProxies(level, proxies, folder.c_str()));
  SetReadOnly(root + "box.p3d", false);
  EXPECT_EQ(ReadFileBytes(root + "box.p3d"), before);
  Matrix4P m;
  FaceT(&level, 0).GetProxyTransform(m, false);
  // The proxy may move only if its file was rewritten; moving it alone would shift the part on
  // screen.
  EXPECT_TRUE(SamePosition(m.Position(), Vector3P(1, 0, 0)));
}
} // namespace
