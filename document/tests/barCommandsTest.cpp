// The side bars' commands on small levels through the interpreter: the mass of the
// selected points with and without keeping the total, its record and replay; the named
// properties set, renamed and deleted, and a full table that rolls the action back.
#include "document/commands/commandFactory.hpp"
#include "document/handlers/editingCommands.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
class BarCommandsTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterEditingCommands();
    ObjectData &level = Level();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    StripLevel(level);
    interp.Reset(&model);
  }
  ObjectData &Level() { return *model.Active(); }
  std::vector<float> Masses()
  {
    Level().Mass().Validate();
    std::vector<float> masses;
    for (int32_t i = 0; i < Level().NPoints(); ++i) masses.push_back(Level().Mass()[i]);
    return masses;
  }
  void SetMasses(std::initializer_list<float> masses)
  {
    Level().Mass().Validate();
    int32_t i = 0;
    for (float m : masses) Level().Mass()[i++] = m;
  }
  int32_t SetMass(float mass, bool keep) { return Action("Set Mass", {new CISetMass(mass, keep)}); }
  std::vector<std::string> Properties()
  {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < ObjectData::MaxNamedProp; ++i)
      if (const char *name = Level().GetNamedPropName(i))
        texts.push_back(std::string(name) + "=" + Level().GetNamedPropValue(i));
    return texts;
  }
  int32_t Prop(int32_t mode, const char *name, const char *value, const char *oldName = nullptr)
  {
    return Action("Edit Named Property", {new CINamedProp(mode, name, value, oldName)});
  }
};
} // namespace

TEST_F(BarCommandsTest, SixOnThreeMasslessPointsGivesEachTwo)
{
  SetSel(*Level().GetSelection(), "###........", "");
  EXPECT_EQ(SetMass(6, true), 0);
  std::vector<float> masses = Masses();
  EXPECT_EQ(std::vector<float>(masses.begin(), masses.begin() + 4), (std::vector<float>{2, 2, 2, 0}));
  EXPECT_TRUE(model.IsDirty());
}

TEST_F(BarCommandsTest, KeepingTheTotalLeavesTheUnselectedWhenTheFactorIsNotPositive)
{
  // Masses 1 and 3 selected, 4 unselected; 8 with keep: the selected become 2 and 6, and
  // the factor (4 - 4) / 4 is 0, so the unselected point keeps its 4.
  SetMasses({1, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0});
  SetSel(*Level().GetSelection(), "##.........", "");
  EXPECT_EQ(SetMass(8, true), 0);
  std::vector<float> masses = Masses();
  EXPECT_EQ(std::vector<float>(masses.begin(), masses.begin() + 3), (std::vector<float>{2, 6, 4}));

  // A smaller mass with keep moves the difference onto the unselected points.
  SetMasses({1, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(SetMass(2, true), 0);
  masses = Masses();
  EXPECT_EQ(std::vector<float>(masses.begin(), masses.begin() + 3), (std::vector<float>{0.5f, 1.5f, 6}));
}

TEST_F(BarCommandsTest, SetMassRecordIsFiveBytesAndReplays)
{
  std::ostringstream out(std::ios::binary);
  CISetMass(6, true).Save(out);
  EXPECT_EQ(out.str(), LeF32(6) + std::string("\1", 1));

  SetSel(*Level().GetSelection(), "###........", "");
  LODObject start(model);
  SetMass(6, true);
  std::string expected = ModelBytes(model);
  ExpectReplay(start, Le32(22) + LeF32(6) + std::string("\1", 1), expected);

  std::istringstream cut(Le32(22) + LeF32(6), std::ios::binary);
  EXPECT_EQ(CreateCommandFromStream(cut), nullptr) << "the keep byte is missing";
}

TEST_F(BarCommandsTest, NamedPropertiesAreSetRenamedAndDeletedWithoutRegardToCase)
{
  EXPECT_EQ(Prop(CINamedProp::Set, "lod", "1"), 0);
  EXPECT_EQ(Prop(CINamedProp::Set, "Step", "0.5"), 0);
  EXPECT_EQ(Properties(), (std::vector<std::string>{"lod=1", "Step=0.5"}));
  // Renaming onto a name another property has: the old one goes, the other takes the value.
  EXPECT_EQ(Prop(CINamedProp::Rename, "STEP", "2", "lod"), 0);
  EXPECT_EQ(Properties(), (std::vector<std::string>{"Step=2"}));
  EXPECT_EQ(Prop(CINamedProp::Delete, "step", ""), 0);
  EXPECT_TRUE(Properties().empty());
  EXPECT_EQ(Prop(CINamedProp::Delete, "missing", ""), 0) << "nothing to delete is no failure";
  EXPECT_EQ(Prop(7, "x", "y"), 0) << "an unknown mode does nothing";
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(Properties(), (std::vector<std::string>{"Step=2"}));
}

TEST_F(BarCommandsTest, ANewPropertyInAFullTableFailsAndIsRolledBack)
{
  for (int32_t i = 0; i < ObjectData::MaxNamedProp; ++i)
    Level().SetNamedProp(("p" + std::to_string(i)).c_str(), "v");
  interp.Reset(&model);
  std::string before = ModelBytes(model);
  EXPECT_EQ(Prop(CINamedProp::Set, "Untitled", ""), 1);
  EXPECT_EQ(ModelBytes(model), before);
  EXPECT_FALSE(interp.CanUndo()) << "the failed action is no step";
  EXPECT_EQ(Prop(CINamedProp::Set, "P5", "changed"), 0) << "an existing name still takes a value";
  EXPECT_EQ(Level().GetNamedProp("p5"), std::string("changed"));
  EXPECT_FALSE(CINamedProp(0, "a", "b", nullptr).IsRecordable());
}
