/*
 * Checks proxies from their names up to their use in a level. A name is a prefix, a path and a
 * three-digit index; in a level it belongs to a named selection over one triangle, whose corners
 * encode position, rotation and scale. Most tests create proxies in a fresh level and read them
 * back by name, face, transform or file path. The prefix is state shared by the whole process, so
 * the one test that changes it has to put it back for the others.
 */
#include "levelBuilder.hpp"
#include "model/proxy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
std::string ProxyName(const char *path, int32_t index)
{
  char out[300];
  int32_t need = MakeProxyName(path, out, index, sizeof out);
  EXPECT_GT(need, 0);
  // The returned size is an upper bound, not the exact length: "oak.p3d" asks for 16 bytes while
  // "proxy:oak.012" and its zero take 14.
  EXPECT_LE(int32_t(std::strlen(out)) + 1, need) << "the size given covers the name";
  return out;
}

std::string PathOf(const char *name)
{
  // The path comes out no longer than the name, so the name's length and a zero are room enough.
  // Returning through c_str() cuts the string at the first zero; otherwise the unused tail would
  // make comparisons fail.
  std::string out(std::strlen(name) + 1, '\0');
  ProxyNameToPath(out.data(), name);
  return out.c_str();
}

void ExpectNear(const Matrix4P &actual, const Matrix4P &expected, float tolerance, const char *what)
{
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(actual.Element(i), expected.Element(i), tolerance) << what << ", element " << i;
}

std::vector<std::string> ProxyNames(ObjectData &level)
{
  // The first call, without an array, only counts; the second fills an array of exactly that size.
  std::vector<NamedSelection *> proxies(size_t(level.EnumProxies()));
  level.EnumProxies(proxies.data());
  std::vector<std::string> names;
  for (NamedSelection *proxy : proxies) names.push_back(proxy->Name());
  return names;
}

Matrix4P TransformOfFace(ObjectData &level, int32_t face, bool noScale = false)
{
  Matrix4P m;
  FaceT(&level, face).GetProxyTransform(m, noScale);
  return m;
}
} // namespace

TEST(ProxyNames, MakeInsertsOneBackslashAndCutsTheExtension)
{
  EXPECT_EQ(ProxyName("data\\trees\\oak.p3d", 12), "proxy:\\data\\trees\\oak.012");
  // A bare file name gets no backslash, and neither does a path that already starts with one. Only
  // a relative path with a folder in it does.
  EXPECT_EQ(ProxyName("oak.p3d", 12), "proxy:oak.012");
  EXPECT_EQ(ProxyName("\\data\\oak.p3d", 12), "proxy:\\data\\oak.012");
  EXPECT_EQ(ProxyName("data\\trees\\oak.p3d", 1), "proxy:\\data\\trees\\oak.001");
  EXPECT_EQ(ProxyName("data.v2\\oak", 999), "proxy:\\data.v2\\oak.999") << "the extension is the file name's";
  char out[64] = "untouched";
  // An index that doesn't fit three digits, or is negative, returns 0 and leaves the buffer alone.
  EXPECT_EQ(MakeProxyName("oak.p3d", out, 1000, sizeof out), 0);
  EXPECT_EQ(MakeProxyName("oak.p3d", out, -1, sizeof out), 0);
  EXPECT_STREQ(out, "untouched");
}

TEST(ProxyNames, MakeAsksForTheSizeWithoutWriting)
{
  char out[64] = "untouched";
  // strlen("proxy:") + strlen(path) + 3, one more for the inserted backslash.
  EXPECT_EQ(MakeProxyName("oak.p3d", out, 1, 10), 16);
  // 6 for the prefix, 9 for the path, 3 and the extra backslash make 19. The path is counted with
  // its extension, although the name drops it.
  EXPECT_EQ(MakeProxyName("a\\oak.p3d", out, 1, 10), 19);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(MakeProxyName("oak.p3d", out, 1, 16), 16);
  EXPECT_STREQ(out, "proxy:oak.001");
}

TEST(ProxyNames, APathWithoutExtensionAsksForTheRoomItNeeds)
{
  // "proxy:oak.001" and its zero are 14 bytes, more than strlen("proxy:oak") + 3.
  char out[64];
  // The filler makes an early write visible: a buffer one byte short must still start with 'x'
  // after the call.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(MakeProxyName("oak", out, 1, 13), 14);
  EXPECT_EQ(out[0], 'x') << "nothing is written into a buffer that is too small";
  EXPECT_EQ(MakeProxyName("oak", out, 1, 14), 14);
  EXPECT_STREQ(out, "proxy:oak.001");
  // Here 6 + 4 + 3 gives only 13, yet the name and its zero take 14, so a trailing dot needs the
  // larger figure too.
  EXPECT_EQ(MakeProxyName("oak.", out, 7, 14), 14);
  EXPECT_STREQ(out, "proxy:oak.007");
}

TEST(ProxyNames, ToPathDropsThePrefixAndTheIndex)
{
  EXPECT_EQ(PathOf("proxy:\\data\\trees\\oak.012"), "\\data\\trees\\oak");
  EXPECT_EQ(PathOf("PROXY:oak.001"), "oak");
  EXPECT_EQ(PathOf("proxy:oak"), "oak");
  // A name shorter than the prefix, or without it, is taken whole.
  EXPECT_EQ(PathOf("pro"), "pro");
  EXPECT_EQ(PathOf(""), "");
  // Only the prefix check is skipped for such a name; the index after the last dot is still cut.
  EXPECT_EQ(PathOf("other:x.001"), "other:x");
}

TEST(ProxyNames, ToPathnameResolvesAgainstTheBase)
{
  Pathname out;
  // The base is a file, and the proxy's path is resolved against that file's folder. The result
  // has no extension, because the name doesn't keep it.
  ProxyNameToPathname("proxy:trees\\oak.001", Pathname("C:\\models\\house.p3d"), out);
  EXPECT_STREQ(out.GetFullPath(), "C:\\models\\trees\\oak");
}

TEST(ProxyNames, ThePrefixComparesWithoutCase)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  level.SaveNamedSel("PROXY:tree.001");
  // This one differs from the prefix only in the colon, which is enough to leave it out of the
  // enumeration.
  level.SaveNamedSel("proxy_tree.001");
  level.SaveNamedSel("proxy:bush.002");
  EXPECT_EQ(ProxyNames(level), (std::vector<std::string>{"PROXY:tree.001", "proxy:bush.002"}));
  EXPECT_TRUE(IsProxyName("Proxy:x"));
  EXPECT_FALSE(IsProxyName("proxy"));
}

TEST(ProxyNames, ANewPrefixIsUsedEverywhere)
{
  SetProxyPrefix("ref:");
  EXPECT_EQ(ProxyName("oak.p3d", 3), "ref:oak.003");
  EXPECT_EQ(PathOf("REF:oak.003"), "oak");
  // Later tests in the same process spell out "proxy:". The checks above are EXPECTs, which don't
  // end the test, so this line is reached even when they fail.
  SetProxyPrefix("proxy:");
  EXPECT_STREQ(GetProxyPrefix(), "proxy:");
}

TEST(ProxyCreate, IndicesCountUpAndFreedOnesAreReused)
{
  ObjectData level;
  ASSERT_TRUE(level.CreateProxy("data\\oak.p3d"));
  ASSERT_TRUE(level.CreateProxy("data\\oak.p3d"));
  EXPECT_EQ(ProxyNames(level), (std::vector<std::string>{"proxy:\\data\\oak.001", "proxy:\\data\\oak.002"}));
  // Deleting the named selection frees index 001 but leaves its triangle, which is why three faces
  // remain for two proxies.
  ASSERT_TRUE(level.DeleteNamedSel("proxy:\\data\\oak.001"));
  ASSERT_TRUE(level.CreateProxy("data\\oak.p3d"));
  EXPECT_EQ(ProxyNames(level), (std::vector<std::string>{"proxy:\\data\\oak.001", "proxy:\\data\\oak.002"}));
  EXPECT_EQ(level.NFaces(), 3) << "every triangle stays";
}

TEST(ProxyCreate, TheTriangleItsPointsAndTheSelection)
{
  ObjectData level;
  // A point that is already there shows that the proxy's corners are appended (1 to 3) and that
  // its selection leaves older points at weight 0.
  AddPoint(level, 5, 5, 5);
  Vector3P position(1, 2, 3);
  ASSERT_TRUE(level.CreateProxy("oak.p3d", &position));
  ASSERT_EQ(level.NPoints(), 4);
  ASSERT_EQ(level.NNormals(), 1) << "a level without normals gets (0, 1, 0)";
  EXPECT_EQ(level.Normal(0), Vector3P(0, 1, 0));
  const FaceRecord &face = level.Face(0);
  EXPECT_EQ(face.n, 3);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(face.vs[k].point, 1 + k);
    EXPECT_EQ(face.vs[k].normal, 0);
    EXPECT_EQ(level.Point(1 + k).flags, PointProxy);
  }
  EXPECT_EQ(level.Point(1).Position(), Vector3P(1, 2, 3));
  // The corners are the position itself, 2 up in y from it and 1 along z. The sides are then 2, 1
  // and the root of 5, all different, so lengths alone tell the corners apart.
  EXPECT_EQ(level.Point(2).Position(), Vector3P(1, 4, 3));
  EXPECT_EQ(level.Point(3).Position(), Vector3P(1, 2, 4));
  const Selection *current = level.GetSelection();
  EXPECT_EQ(current->Weights()[0], 0);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(current->Weights()[k], 255);
  EXPECT_EQ(current->FaceFlag(0), 1);
  EXPECT_EQ(level.FirstFaceOfNamedSel("proxy:oak.001"), 0);
  EXPECT_EQ(level.FirstFaceOfNamedSel("proxy:oak.002"), -1);
}

TEST(ProxyCreate, AnExistingNormalZeroIsUsed)
{
  ObjectData level;
  level.AddNormal(Vector3P(1, 0, 0));
  ASSERT_TRUE(level.CreateProxy("oak.p3d"));
  EXPECT_EQ(level.NNormals(), 1);
}

TEST(ProxyCreate, ThousandthProxyOfOnePathFails)
{
  ObjectData level;
  char name[64];
  // The names are saved directly, without triangles, so the face count further down shows only
  // what CreateProxy adds.
  for (int32_t index = 1; index <= 999; ++index)
  {
    MakeProxyName("oak.p3d", name, index, sizeof name);
    level.SaveNamedSel(name);
  }
  ObjectData copy(level);
  EXPECT_FALSE(level.SaveProxySelection("oak.p3d"));
  // The triangle is made before a free name is looked for, so a failed call still leaves one face
  // behind. SaveProxySelection alone adds none.
  EXPECT_FALSE(level.CreateProxy("oak.p3d"));
  EXPECT_EQ(level.NFaces(), 1) << "the triangle stays in the level";
  EXPECT_EQ(level.EnumProxies(), 999);
  // Indices are counted per path, so another path still starts from 001.
  EXPECT_TRUE(level.CreateProxy("elm.p3d"));
}

TEST(ProxyCreate, AFullSelectionTableFailsTheProxy)
{
  ObjectData level;
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i) level.SaveNamedSel(std::to_string(i).c_str());
  EXPECT_FALSE(level.CreateProxy("oak.p3d"));
  EXPECT_EQ(level.GetSelection()->NFaces(), 0) << "the current selection is left as it was";
}

TEST(ProxyTransform, AScaledProxyGivesItsScaleBack)
{
  ObjectData level;
  ASSERT_TRUE(level.CreateProxyAtScale(VZeroP, "oak.p3d", 3));
  Matrix4P expected;
  expected.SetScale(3, 3, 3);
  ExpectNear(TransformOfFace(level, 0), expected, 1e-6f, "scaled");
  // The same triangle read with noScale keeps only rotation and position, which here is the
  // identity.
  ExpectNear(TransformOfFace(level, 0, true), M4IdentityP, 1e-6f, "without scale");
}

TEST(ProxyTransform, TheVertexOrderDoesNotMatter)
{
  ObjectData level;
  Matrix3P turn;
  turn.SetRotationY(0.7f);
  Vector3P position(1, -2, 3);
  ASSERT_TRUE(level.CreateProxy("oak.p3d", &position, &turn));
  Matrix4P first = TransformOfFace(level, 0);
  FaceRecord &face = level.Face(0);
  int32_t a = face.vs[0].point, b = face.vs[1].point, c = face.vs[2].point;
  // These are the five orders other than the original; the last three also turn the winding over.
  int32_t orders[5][3] = {{c, a, b}, {b, c, a}, {a, c, b}, {b, a, c}, {c, b, a}};
  for (auto &order : orders)
  {
    for (int k = 0; k < 3; ++k) face.vs[k].point = order[k];
    Matrix4P m = TransformOfFace(level, 0);
    // Equality is exact, not within a tolerance: the corners have to be told apart before any
    // arithmetic, so that each order goes through the same operations.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.Element(i), first.Element(i)) << "element " << i;
  }
}

TEST(ProxyTransform, RandomSimilarityTransformsComeBack)
{
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> unit(-1, 1);
  ObjectData level;
  for (int n = 0; n < 200; ++n)
  {
    Vector3P axis(unit(random), unit(random), unit(random));
    // An axis this short is skipped because normalizing it would be unreliable, so slightly fewer
    // than 200 proxies may be placed.
    if (axis.SquareSize() < 0.01f) continue;
    Matrix3P rotation;
    rotation.SetRotationAxis(axis.Normalized(), 3.14159f * unit(random));
    float scale = 0.1f + 10 * std::fabs(unit(random));
    Matrix4P placed(rotation, Vector3P(100 * unit(random), 100 * unit(random), 100 * unit(random)));
    placed.Orientation().ScaleInPlace(scale);
    ASSERT_TRUE(level.CreateProxyFromMatrix(placed, "tree.p3d"));
    // Proxies pile up in one level, so the newest is the last face. The tolerance grows with the
    // scale, from 2e-4 up to scale 1 to about 2e-3 at scale 10.
    ExpectNear(TransformOfFace(level, level.NFaces() - 1), placed, 2e-4f * std::max(scale, 1.0f), "round trip");
  }
}

TEST(ProxyFiles, EachPathIsCollectedOnce)
{
  ObjectData level;
  level.CreateProxy("data\\trees\\oak.p3d");
  level.CreateProxy("data\\trees\\oak.p3d");
  level.CreateProxy("\\data\\elm.p3d");
  level.SaveNamedSel("not a proxy");
  BTree<ProxyFileItem> rooted;
  ObjectData::EnumProxyFiles("P:\\", level, rooted);
  ASSERT_EQ(rooted.Size(), 2);
  // The tree is ordered by path, so elm comes before oak though it was added later. With a root
  // the extension is put back and the backslash isn't doubled; with a null root the path stays as
  // the name gives it.
  EXPECT_STREQ(rooted.ItemAtRank(0)->path, "P:\\data\\elm.p3d");
  EXPECT_STREQ(rooted.ItemAtRank(1)->path, "P:\\data\\trees\\oak.p3d");
  EXPECT_EQ(rooted.ItemAtRank(0)->flag, 1);
  BTree<ProxyFileItem> plain;
  ObjectData::EnumProxyFiles(nullptr, level, plain);
  ASSERT_EQ(plain.Size(), 2);
  EXPECT_STREQ(plain.ItemAtRank(0)->path, "\\data\\elm");
  EXPECT_STREQ(plain.ItemAtRank(1)->path, "\\data\\trees\\oak");
}

TEST(ProxyShown, ShowingWithNothingSelectedStoresAnEmptySelection)
{
  ObjectData level;
  level.CreateProxy("oak.p3d");
  // CreateProxy leaves its new triangle selected, so the selection has to be cleared for this
  // case.
  level.ClearSelection();
  EXPECT_EQ(level.GetShownProxies(), nullptr);
  level.ShowSelectedProxies(true);
  NamedSelection *shown = level.GetShownProxies();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsEmpty());
}

TEST(ProxyShown, ShowAndHideTheSelectedProxies)
{
  ObjectData level;
  MakeCube(level);
  level.CreateProxy("oak.p3d");
  level.CreateProxy("elm.p3d");
  // The cube takes faces 0 to 5, so the two proxy triangles follow as 6 and 7.
  int32_t oak = 6, elm = 7;
  // Select the oak's triangle and a cube face: only the proxy face is shown.
  level.ClearSelection();
  level.GetSelection()->SetFaceFlag(oak, 1);
  level.GetSelection()->SetFaceFlag(0, 1);
  level.ShowSelectedProxies(true);
  const NamedSelection *shown = level.GetShownProxies();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->NFaces(), 1);
  EXPECT_TRUE(shown->FaceSelected(oak));
  // Only face flags were set in the selection, so the three points shown come from the proxy's own
  // selection.
  EXPECT_EQ(shown->NPoints(), 3);
  EXPECT_EQ(level.FindProxyOfFace(oak, true), level.GetNamedSelByName("proxy:oak.001"));
  EXPECT_EQ(level.FindProxyOfFace(elm, true), nullptr) << "not shown";
  EXPECT_EQ(level.FindProxyOfFace(elm, false), level.GetNamedSelByName("proxy:elm.001"));
  EXPECT_EQ(level.FindProxyOfFace(0, false), nullptr);

  level.ClearSelection();
  level.UseNamedSel("proxy:oak.001", 0);
  level.ShowSelectedProxies(false);
  shown = level.GetShownProxies();
  ASSERT_NE(shown, nullptr);
  // Hiding the last shown proxy leaves an empty selection in place, not a null one.
  EXPECT_TRUE(shown->IsEmpty());
  EXPECT_EQ(level.FindProxyOfFace(oak, true), nullptr);
}

TEST(ProxyShown, SelectAllProxiesTakesTheirFirstFacesAndPoints)
{
  ObjectData level;
  MakeCube(level);
  level.CreateProxy("oak.p3d");
  level.CreateProxy("elm.p3d");
  Selection all(&level);
  level.SelectAllProxies(all);
  EXPECT_EQ(all.NFaces(), 2);
  EXPECT_TRUE(all.FaceSelected(6));
  EXPECT_TRUE(all.FaceSelected(7));
  EXPECT_EQ(all.NPoints(), 6);
  // The current selection still holds elm's triangle from CreateProxy, so -1 shows that null means
  // no selection, not the current one.
  EXPECT_EQ(level.FirstSelectedFace(nullptr), -1);
}
