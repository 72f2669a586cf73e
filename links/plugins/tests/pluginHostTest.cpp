// Loading general plug-ins and the ids of their menu items, over fake plug-in libraries.
#include "links/plugins/pluginHost.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "links/loaders/tests/fakeLibraries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the commands and the plug-ins, so a test can check the order of calls across objects.
// It outlives each test, which is why SetUp clears it.
std::vector<std::string> GLog;

// A command that counts its references and records its calls.
struct Command final : IPluginMenuCommand {
  std::string name;
  // The first reference belongs to the test. Release only counts and deletes nothing, so a command
  // can live on the stack and its count can still be read after a list has let go of it.
  int refs = 1;
  bool enable = true, check = false, dropSelf = false;
  explicit Command(std::string n) : name(std::move(n)) {}
  void Execute() override {
    GLog.push_back("execute " + name);
    if (dropSelf) Release(); // the holder's reference keeps it alive meanwhile
  }
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  // The state goes back through the update object; in a popup it shows up in Menus as "on" or
  // "grey" and as "checked".
  void Update(IPluginMenuCommandUpdate* update) override {
    update->Enable(enable);
    update->SetCheck(check);
  }
};

// Turns each menu call into a line of text, so one comparison covers ids, texts and order. A null
// text is written as "sep" without its id.
struct Menus final : IPluginMenus {
  std::vector<std::string> items;
  void Append(void*, uint32_t id, const char* text) override {
    items.push_back(text ? std::to_string(id) + ":" + text : "sep");
  }
  void Enable(void*, uint32_t id, bool enable) override {
    items.push_back(std::to_string(id) + (enable ? " on" : " grey"));
  }
  void Check(void*, uint32_t id, bool check) override {
    // Only a set check leaves a line, so an unchecked item shows nothing after its "on" or "grey".
    if (check) items.push_back(std::to_string(id) + " checked");
  }
};

// Only OnPopupMenu and Release leave a trace in GLog; the other calls give neutral answers.
struct FakePlugin final : IPluginGeneralPluginSide {
  std::string name;
  // Null means that the plug-in offers no editor. A test that sets it must put it back, because
  // the plug-ins are globals and carry it into the next test.
  IVuzPluginSide* editor = nullptr;
  explicit FakePlugin(std::string n) : name(std::move(n)) {}
  IVuzPluginSide* GetMaterialEditor(int32_t) override { return editor; }
  bool Shutdown() override { return true; }
  void Activate(void*) override {}
  void OnGetLatestVersion() override {}
  bool CanReplaceDocument() override { return true; }
  void OnDocumentLoaded(const char*) override {}
  void OnDocumentSaved(const char*) override {}
  void OnViewerUpdated() override {}
  void Finish() override {}
  void OnPopupMenu(int32_t kind, void*, void*) override { GLog.push_back(name + " popup " + std::to_string(kind)); }
  int32_t ListDependencies(const char*, const LODObject*, const char**) override { return 0; }
  int32_t PreTranslateMessage(void*) override { return 0; }
  // Logs without deleting, since the plug-ins are globals and are loaded again by later tests.
  void Release() override { GLog.push_back("release " + name); }
};

FakePlugin GFirst("first"), GSecond("second");
// The entry functions of the fake libraries: two answer with a plug-in, the third answers null as
// a plug-in whose start failed.
IPluginGeneralPluginSide* MainFirst(IPluginGeneralAppSide*) { return &GFirst; }
IPluginGeneralPluginSide* MainSecond(IPluginGeneralAppSide*) { return &GSecond; }
IPluginGeneralPluginSide* MainRefusing(IPluginGeneralAppSide*) { return nullptr; }

std::vector<std::string> Logged(const RecordingAppFrame& frame) {
  std::vector<std::string> lines;
  for (const auto& r : frame.Reports()) lines.push_back(r.text);
  return lines;
}

class PluginHost : public ::testing::Test {
protected:
  void SetUp() override {
    GLog.clear();
    libraries.Add("C:\\plugins\\first.dll").entries = {{PluginEntryName, Entry(&MainFirst)}};
    libraries.Add("C:\\plugins\\second.dll").entries = {{PluginEntryName, Entry(&MainSecond)}};
    libraries.Add("C:\\plugins\\refusing.dll").entries = {{PluginEntryName, Entry(&MainRefusing)}};
    // Known but without entries, so it loads and then fails at the entry. absent.dll is not added
    // at all and fails one step earlier.
    libraries.Add("C:\\plugins\\noentry.dll");
  }
  FakeLibraries libraries;
  RecordingAppFrame frame;
};

} // namespace

TEST_F(PluginHost, LoadingLogsEachStepAndKeepsOnlyAPluginThatAnswers) {
  {
    // The same side takes all five attempts, so a refused load must leave it able to load the next
    // library. The block ends its life before the checks on release and freeing.
    PluginGeneralAppSide side(nullptr);
    EXPECT_FALSE(side.Load("C:\\plugins\\noentry.dll"));
    EXPECT_FALSE(side.Load("C:\\plugins\\refusing.dll"));
    EXPECT_FALSE(side.Load("C:\\plugins\\absent.dll"));
    // Only the absolute path is registered. The log below shows code 161 for this refusal, against
    // 126 for the absent library.
    EXPECT_FALSE(side.Load("plugins\\first.dll")) << "a relative path is never loaded";
    EXPECT_EQ(libraries.Loaded(), 0) << "every refused library is freed";
    EXPECT_TRUE(side.Load("C:\\plugins\\first.dll"));
    EXPECT_EQ(side.Plugin(), &GFirst);
  }
  EXPECT_EQ(GLog, std::vector<std::string>{"release first"}) << "Release before the library goes";
  EXPECT_EQ(libraries.Loaded(), 0);
  // Every attempt writes two lines, the path and then the outcome, so five attempts give ten
  // lines.
  EXPECT_EQ(Logged(frame), (std::vector<std::string>{
                             "(Plugins) Loading C:\\plugins\\noentry.dll",
                             "(Plugins) Invalid module. Missing link to InitPluginModule function (126)",
                             "(Plugins) Loading C:\\plugins\\refusing.dll",
                             "(Plugins) Unable to get plugin's interface. Init failed",
                             "(Plugins) Loading C:\\plugins\\absent.dll",
                             "(Plugins) LoadLibrary failed: error code 126",
                             "(Plugins) Loading plugins\\first.dll",
                             "(Plugins) LoadLibrary failed: error code 161",
                             "(Plugins) Loading C:\\plugins\\first.dll",
                             "(Plugins) Plugin successfully loaded",
                           }));
}

TEST_F(PluginHost, TheFirstMaterialEditorInLoadOrderWins) {
  PluginSet set;
  struct Editor : IVuzPluginSide {
    void SetAppSide(IVuzAppSide*) override {}
    void OpenMaterial(const char*) override {}
    bool CreateMaterial(const char*) override { return false; }
    const char* GetCreatedMaterial() override { return ""; }
    void BeforeViewerUpdate(const ObjectData*, ObjectData*) override {}
  } a, b;
  EXPECT_EQ(set.GetPluginMaterialEditor(), nullptr);
  for (const char* path : {"C:\\plugins\\first.dll", "C:\\plugins\\second.dll"}) {
    auto side = std::make_unique<PluginGeneralAppSide>(nullptr);
    ASSERT_TRUE(side->Load(path));
    set.Add(std::move(side));
  }
  // Both plug-ins are loaded but neither has an editor yet, so being loaded is not enough.
  EXPECT_EQ(set.GetPluginMaterialEditor(), nullptr);
  // Giving the second plug-in its editor first shows that the search goes on past a null answer.
  // The first plug-in's editor then takes over without a reload, so the answer is not kept from
  // the earlier call.
  GSecond.editor = &b;
  EXPECT_EQ(set.GetPluginMaterialEditor(), &b);
  GFirst.editor = &a;
  EXPECT_EQ(set.GetPluginMaterialEditor(), &a);
  // The editors are locals of this test; the global plug-ins must not keep their addresses.
  GFirst.editor = GSecond.editor = nullptr;
  set.CollectPluginPopupItems(PopupLodList, nullptr, nullptr);
  // Compared before Clear, because releasing a plug-in also writes to GLog.
  EXPECT_EQ(GLog, (std::vector<std::string>{"first popup 1", "second popup 1"}));
  set.Clear();
  EXPECT_EQ(libraries.Loaded(), 0);
}

TEST_F(PluginHost, PopupItemsTakeIds100UpAndTheChosenOneRuns) {
  PluginSet set;
  Menus menus;
  Command separator("separator"), one("one"), two("two");
  two.enable = false;
  two.check = true;
  // The set has no plug-ins, so this adds nothing itself; the items below are appended by hand.
  set.CollectPluginPopupItems(PopupNamedSelections, nullptr, nullptr);
  // A null text makes a separator, but with a command it still takes an id and gets its state set:
  // "sep" is followed by "100 on", and "One" becomes 101.
  EXPECT_TRUE(set.AppendPluginPopupItem(menus, nullptr, nullptr, &separator));
  EXPECT_TRUE(set.AppendPluginPopupItem(menus, nullptr, "One", &one));
  EXPECT_TRUE(set.AppendPluginPopupItem(menus, nullptr, "Two", &two));
  // Without a command the item is refused and leaves no line in the menu.
  EXPECT_FALSE(set.AppendPluginPopupItem(menus, nullptr, "None", nullptr));
  EXPECT_EQ(menus.items, (std::vector<std::string>{"sep", "100 on", "101:One", "101 on", "102:Two", "102 grey",
                                                   "102 checked"}));
  EXPECT_EQ(two.refs, 2) << "the list holds a reference";
  // Id 102 is index 2 counted from 100, the third item. Its being grey does not stop the call
  // here.
  EXPECT_TRUE(set.RunPluginPopupCommand(102));
  EXPECT_EQ(GLog, std::vector<std::string>{"execute two"});
  EXPECT_EQ(set.PopupItemCount(), 0u);
  EXPECT_EQ(two.refs, 1) << "emptied, references released";
  set.AppendPluginPopupItem(menus, nullptr, "One", &one);
  // One id far above the list and, next, one just below its first id: neither finds a command.
  EXPECT_FALSE(set.RunPluginPopupCommand(5000)) << "a bar's own command runs nothing of the plug-ins";
  EXPECT_FALSE(set.RunPluginPopupCommand(99));
  EXPECT_EQ(set.PopupItemCount(), 0u) << "and still empties the list";
  EXPECT_EQ(one.refs, 1);
}

TEST_F(PluginHost, MainMenuCommandsTakeIds33850UpToTheLastIndexAndNoFurther) {
  Menus menus;
  Command command("c");
  {
    PluginCommandTable table;
    // Unlike in the popup list, a separator takes no id here even with a command, so the first
    // real item still gets 33850.
    EXPECT_TRUE(table.Append(menus, nullptr, nullptr, &command)) << "a separator";
    EXPECT_EQ(table.Count(), 0u) << "keeps no reference";
    EXPECT_EQ(command.refs, 1);
    // Both ends count: indexes 0 to 23493 are 23494 commands, the last with id 33850 + 23493 =
    // 57343. ASSERT stops at the first failure instead of repeating it thousands of times.
    for (uint32_t i = 0; i <= LastPluginCommandIndex; ++i) ASSERT_TRUE(table.Append(menus, nullptr, "c", &command));
    // Item 0 is the separator. The last line is an append and not an "on", so the table sets no
    // state while appending, as the popup list does.
    EXPECT_EQ(menus.items[1], "33850:c");
    EXPECT_EQ(menus.items.back(), "57343:c");
    size_t items = menus.items.size();
    EXPECT_FALSE(table.Append(menus, nullptr, "c", &command)) << "past index 23493";
    EXPECT_EQ(menus.items.size(), items) << "the menu is unchanged";
    // The test's own reference plus one for each entry; the refused append and the separator added
    // none.
    EXPECT_EQ(command.refs, 1 + 23494);
    EXPECT_TRUE(table.Execute(33850 + 23493));
    // Just below the first id, just past the last and far past it: none runs, so GLog holds one
    // line.
    EXPECT_FALSE(table.Execute(33849));
    EXPECT_FALSE(table.Execute(57344)) << "in the frame's range but no entry";
    EXPECT_FALSE(table.Execute(60000));
    EXPECT_EQ(GLog.size(), 1u);
  }
  EXPECT_EQ(command.refs, 1) << "the frame's destruction releases them";
}

TEST_F(PluginHost, ACommandMayDropItsOwnReferenceWhileItRuns) {
  Menus menus;
  // On the heap and deleted by hand at the end, since Release never deletes.
  auto* command = new Command("self");
  {
    PluginCommandTable table;
    table.Append(menus, nullptr, "Self", command);
    command->dropSelf = true;
    // The count is 1 at creation, 2 in the table and 1 after the command's own Release; the
    // table's end brings it to 0.
    EXPECT_TRUE(table.Execute(33850));
    EXPECT_EQ(command->refs, 1) << "the table's own reference remains";
  }
  EXPECT_EQ(command->refs, 0);
  delete command;
}
