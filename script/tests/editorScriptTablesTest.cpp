// The editor's registration road: its groups in their order, what each registers, and a
// state that holds them all runs a script over them.
#include "script/Dialogs/scriptDialogCommands.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Host/editorScriptTables.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace
{
struct Counts
{
  int32_t types = 0, binary = 0, unary = 0, nular = 0;
  bool operator==(const Counts &other) const
  {
    return types == other.types && binary == other.binary && unary == other.unary && nular == other.nular;
  }
};

std::ostream &operator<<(std::ostream &out, const Counts &counts)
{
  return out << counts.types << " types, " << counts.binary << " binary, " << counts.unary << " unary, "
             << counts.nular << " nular";
}

bool Any(const RString &, void *)
{
  return true;
}

// The lookup key of a name: its lower-case form.
std::string Key(const RString &name)
{
  std::string key = name.Data();
  for (char &c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The registered entries: types, overloads of every binary and unary name, nular names.
Counts CountsOf(const GameState &state)
{
  Counts counts;
  counts.types = state.GetTypeCount();
  AutoArray<RString> names;
  state.CollectBinaryNames(Any, nullptr, names);
  for (int32_t i = 0; i < names.Size(); ++i) counts.binary += state.FindOperators(Key(names[i]).c_str())->_overloads.Size();
  names.Clear();
  state.CollectUnaryNames(Any, nullptr, names);
  for (int32_t i = 0; i < names.Size(); ++i) counts.unary += state.FindFunctions(Key(names[i]).c_str())->_overloads.Size();
  names.Clear();
  state.CollectNularNames(Any, nullptr, names);
  counts.nular = names.Size();
  return counts;
}

Counts Minus(const Counts &a, const Counts &b)
{
  return {a.types - b.types, a.binary - b.binary, a.unary - b.unary, a.nular - b.nular};
}

struct ExpectedGroup
{
  int32_t step;
  bool built;
  Counts counts;
};

// Each group's types and table sizes.
constexpr ExpectedGroup Expected[] = {
    {1, true, {1, 14, 12, 1}},  {2, true, {2, 46, 18, 0}},  {3, true, {1, 24, 19, 0}},  {4, true, {0, 8, 10, 0}},
    {5, true, {1, 19, 17, 0}},  {6, true, {0, 4, 14, 7}},  {7, true, {1, 13, 26, 6}},  {8, true, {0, 4, 0, 1}},
    {9, true, {0, 1, 0, 0}},    {10, true, {0, 1, 24, 3}}, {11, true, {0, 9, 8, 0}},   {12, true, {0, 1, 0, 0}},
    {13, true, {0, 1, 1, 2}},
};
} // namespace

TEST(EditorScriptTables, TheThirteenGroupsRegisterTheirTablesInTheRoadsOrder)
{
  ASSERT_EQ(EditorScriptGroupCount(), 13);
  GameState state;
  Counts total;
  for (int32_t i = 0; i < EditorScriptGroupCount(); ++i)
  {
    const EditorScriptGroup &group = EditorScriptGroupAt(i);
    SCOPED_TRACE(group._name);
    EXPECT_EQ(group._step, Expected[i].step);
    ASSERT_EQ(group._register != nullptr, Expected[i].built);
    if (!group._register) continue;
    Counts before = CountsOf(state);
    group._register(state);
    Counts added = Minus(CountsOf(state), before);
    // A build without windows shows no script dialogs and registers none of their commands.
    bool shown = Expected[i].step != 6 || ScriptDialogsShown();
    EXPECT_EQ(added, shown ? Expected[i].counts : Counts{});
    total = {total.types + added.types, total.binary + added.binary, total.unary + added.unary,
             total.nular + added.nular};
  }
  // Six types and 314 commands; the dialogs' 4 binary, 14 unary and 7 nular only where they
  // are shown.
  Counts all = ScriptDialogsShown() ? Counts{6, 145, 149, 20} : Counts{6, 145 - 4, 149 - 14, 20 - 7};
  EXPECT_EQ(total, all);
}

TEST(EditorScriptTables, TheRoadRegistersWhatTheGroupsDoOnce)
{
  GameState byGroups;
  Counts before = CountsOf(byGroups);
  for (int32_t i = 0; i < EditorScriptGroupCount(); ++i)
    if (EditorScriptGroupAt(i)._register) EditorScriptGroupAt(i)._register(byGroups);
  GameState byRoad;
  RegisterEditorScriptTables(byRoad);
  EXPECT_EQ(CountsOf(byRoad), CountsOf(byGroups));
  EXPECT_FALSE(CountsOf(byRoad) == before);
}

TEST(EditorScriptTables, AScriptUsesCommandsOfSeveralGroups)
{
  GameState state;
  RegisterEditorScriptTables(state);
  GameValue result = state.EvaluateMultiple(
      "[typeName newLODObject, count \"abc\", toupper \"x\", [1,0,0] . [0,1,0], preprocError]");
  EXPECT_STREQ(result.GetText(), "[\"LODObject\",3,\"X\",0,[0,0,\"\",\"\"]]");
}
