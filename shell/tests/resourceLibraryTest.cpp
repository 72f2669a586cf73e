// The resource library bar in the running editor under Wine: shown from the Window menu,
// the texture root listed under "Whole Library" by kind without a parent entry, the level's
// textures merged in place when the model changes (kept items and expansion stay), and the
// context menu's enabling by item, the commands, sections, dropping on a view and source
// control. Leaves resource_library.bmp and resource_library_sections.bmp.
// The model's headers come before the Windows headers, whose macros they would meet.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include "shell/app/options.hpp"
#include "shell/app/shellOpen.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

#include "classlib/menu.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/stubs/sccStubSetup_win.hpp"
#include "shell/app/morphek2App.hpp"
#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using EditorTests::WindowsPath;

// Every test here gets a running editor with cube.p3d open and a texture root of its own. The
// static helpers reach the bar, the tree and the level through GMainFrame and GDocument, so they
// can be used only after Start has run in SetUp.
class ResourceLibraryTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    // A texture root of its own: a subfolder, a picture, a material, a model and a file
    // of a kind that is not listed.
    _root = WindowsPath(TestFolder("resource_library"));
    Platform::CreateFolderAt(Platform::NativePath((_root + "\\walls").c_str()).c_str());
    Write("argb32.tga", ReadFileBytes(TestDataPath("images/argb32.tga")));
    Write("rgb24.bmp", ReadFileBytes(TestDataPath("images/rgb24.bmp")));
    // The material names walls\stone.paa, but no such file is written. Where the tests list
    // stone.paa as a texture, the name comes from the level's faces and not from the disk.
    Write("stone.qvmat", "class Stage1 { texture=\"walls\\stone.paa\"; };\n");
    Write("cube.p3d", ReadFileBytes(TestDataPath("models/cube.p3d")));
    // Set before Start, which opens the model named here; the check of GDocument below depends on
    // it. The quotes keep a path with spaces together as one argument.
    theApp._cmdLine = ("\"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    // The root is set once the editor runs and before a test expands "Whole Library". The
    // library's children are read on expansion, so they come from this folder.
    GOptions->SetString(_root.c_str(), OptTexturePath, false);
  }
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  // The name may carry a subfolder, as in "walls\\brick.paa", as long as that folder exists
  // already; SetUp makes "walls" for this.
  void Write(const char *name, const std::string &bytes)
  {
    WriteWholeFile(Platform::NativePath((_root + "\\" + name).c_str()), bytes);
  }
  static CVuzLibTreeToolbar &Bar() { return GMainFrame->_bars._resources; }
  static HWND Tree() { return Bar().Tree(); }
  static std::string Text(HTREEITEM item) { return Bar().TextOf(item); }
  // Reads only what the tree holds at the moment and expands nothing: a branch that was not opened
  // yet, or was collapsed by key, gives an empty list. TVI_ROOT gives the top-level items.
  static std::vector<std::string> Children(HTREEITEM item)
  {
    std::vector<std::string> texts;
    for (HTREEITEM child = TreeView_GetChild(Tree(), item); child; child = TreeView_GetNextSibling(Tree(), child))
      texts.push_back(Text(child));
    return texts;
  }
  // Finds the first direct child whose text matches exactly, or nullptr. The parent has to be
  // expanded before the call, since its children are not in the tree until then.
  static HTREEITEM Child(HTREEITEM item, const char *text)
  {
    for (HTREEITEM child = TreeView_GetChild(Tree(), item); child; child = TreeView_GetNextSibling(Tree(), child))
      if (Text(child) == text) return child;
    return nullptr;
  }
  static bool Expanded(HTREEITEM item)
  {
    return (TreeView_GetItemState(Tree(), item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  }
  static bool Enabled(CMenu &menu, UINT id)
  {
    // GetMenuState answers -1 for an id the menu does not hold. That has all bits set, so a
    // missing command counts as disabled here, just like a greyed one.
    return (::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  // Deals the names out to the faces in turn: with two names, faces 0, 2, 4 take the first and
  // faces 1, 3, 5 the second. The list must not be empty, because its size is the divisor. The bar
  // is not told of the change; a test that has already listed the textures calls UpdateBars
  // afterwards.
  static void SetTextures(const std::vector<const char *> &names)
  {
    ObjectData &level = *GDocument->GetModel()->Active();
    for (int32_t f = 0; f < level.NFaces(); ++f) level.Face(f).texture.SetText(names[size_t(f) % names.size()]);
  }

  // The faces the level has selected, as '#' and '.'.
  static std::string SelectedFaces()
  {
    const ObjectData &level = *GDocument->GetModel()->Active();
    std::string faces;
    for (int32_t f = 0; f < level.NFaces(); ++f) faces += level.GetSelection()->FaceSelected(f) ? '#' : '.';
    return faces;
  }
  // The counterpart of SelectedFaces: '#' selects a face and any other character clears it. The
  // string needs at least one character per face, as it is indexed up to NFaces() - 1.
  static void SelectFaces(const std::string &faces)
  {
    ObjectData &level = *GDocument->GetModel()->Active();
    Selection &selection = *level.GetSelection();
    selection.Validate();
    for (int32_t f = 0; f < level.NFaces(); ++f) selection.SetFaceFlagRaw(f, faces[size_t(f)] == '#' ? 1 : 0);
  }
  // The editor with the bar shown (the texture library hidden) and the item selected,
  // painted into the file.
  bool Picture(HTREEITEM selected, const char *file)
  {
    GMainFrame->ShowControlBar(&Bar(), TRUE);
    GMainFrame->ShowControlBar(&GMainFrame->_bars._textures, FALSE);
    TreeView_SelectItem(Tree(), selected);
    // The layout is settled first, and the redraw then paints the frame and its children at once
    // instead of leaving it to later paint messages. The shot is taken from the screen, so
    // anything still unpainted would be missing from the picture.
    GMainFrame->RecalcLayout();
    ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    _driver.Pump();
    RECT shot;
    ::GetWindowRect(GMainFrame->_hWnd, &shot);
    return SaveScreenShot(shot, file);
  }
  static const char *Texture(int32_t face) { return GDocument->GetModel()->Active()->Face(face).texture.Data(); }

  std::string _root;
};

// Records what the editor asks the shell to open; refuses when told to.
class RecordingShellOpen final : public IShellOpen
{
public:
  bool Open(const char *path) override
  {
    // The path is recorded before the answer is given, so a refused file counts as opened too. The
    // test of the refusal relies on this when it expects two entries.
    opened.push_back(path);
    return accepts;
  }
  std::vector<std::string> opened;
  bool accepts = true;
};

// A material editor that records what it opens and writes "new.qvmat" into a folder.
class RecordingMaterialEditor final : public IMaterialEditorPort
{
public:
  void OpenMaterial(const char *path) override { opened.push_back(path); }
  // Really writes a file, so that the bar finds something new when it lists the folder again after
  // the command.
  bool CreateMaterial(const char *folder) override
  {
    WriteWholeFile(Platform::NativePath((std::string(folder) + "\\new.qvmat").c_str()), "class Stage1 {};\n");
    return true;
  }
  std::vector<std::string> opened;
};

// The launcher is passed as a bare function with no object behind it, so its record has to be
// global. It outlives a test, hence the clear before use.
std::vector<std::string> GExplorerLines;
bool RecordExplorer(const char *commandLine)
{
  GExplorerLines.push_back(commandLine);
  return true;
}
} // namespace

TEST_F(ResourceLibraryTest, TheWindowMenuShowsTheBarAndTheLibraryIsListedByKind)
{
  ASSERT_NE(Bar()._hWnd, nullptr);
  char caption[64] = {};
  ::GetWindowTextA(Bar()._hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Resources");
  // The bar's first visibility is not assumed: the test only requires that the command reverses
  // it. Comparing with FALSE turns the BOOL into a bool, so that two different nonzero values
  // would not count as a change.
  bool shown = ::IsWindowVisible(Bar()._hWnd) != FALSE;
  GMainFrame->SendMessage(WM_COMMAND, ID_VIEW_RESOURCE_LIBRARY, 0);
  _driver.Pump();
  EXPECT_NE(::IsWindowVisible(Bar()._hWnd) != FALSE, shown) << "the menu item toggles the bar";
  EXPECT_EQ(Children(TVI_ROOT),
            (std::vector<std::string>{"Current LOD", "Current Model", "Model Folder", "Whole Library", "Sections"}));

  HTREEITEM library = Bar().RootItem(CVuzLibTreeToolbar::RootLibrary);
  // Expanding by message notifies the parent window only the first time an item is opened. That
  // first notification is enough for the bar to fill in the children.
  TreeView_Expand(Tree(), library, TVE_EXPAND);
  // rgb24.bmp is in the folder too but is missing from the expected list: it is the file of a kind
  // the library leaves out.
  EXPECT_EQ(Children(library), (std::vector<std::string>{"walls", "argb32.tga", "stone.qvmat", "cube.p3d"}))
      << "subfolders first, then pictures, materials and models; no parent entry above the root";
  HTREEITEM walls = Child(library, "walls");
  EXPECT_EQ(Bar().PathOf(walls), _root + "\\walls");
  TreeView_Expand(Tree(), walls, TVE_EXPAND);
  TVITEMA query{};
  query.mask = TVIF_CHILDREN;
  query.hItem = walls;
  TreeView_GetItem(Tree(), &query);
  EXPECT_EQ(query.cChildren, 0) << "an empty folder loses its button once expanded";

  // As the user collapses it (a collapse by message tells the bar nothing).
  TreeView_SelectItem(Tree(), library);
  ::SendMessageA(Tree(), WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(TreeView_GetChild(Tree(), library), nullptr) << "collapsing forgets the listing";
}

TEST_F(ResourceLibraryTest, TheLevelsTexturesMergeInPlaceKeepingItemsAndExpansion)
{
  SetTextures({"", "walls\\stone.paa"});
  HTREEITEM lod = Bar().RootItem(CVuzLibTreeToolbar::RootLevel);
  TreeView_Expand(Tree(), lod, TVE_EXPAND);
  EXPECT_EQ(Children(lod), (std::vector<std::string>{"Textures", "Materials", "External dependecies"}));
  HTREEITEM textures = Child(lod, "Textures");
  TreeView_Expand(Tree(), textures, TVE_EXPAND);
  ASSERT_EQ(Children(textures), (std::vector<std::string>{"*Not mapped*", "stone.paa"}));
  HTREEITEM stone = Child(textures, "stone.paa");
  // The item shows the bare file name, while PathOf joins the texture root with the reference
  // stored on the face: root plus "walls\\stone.paa".
  EXPECT_EQ(Bar().PathOf(stone), _root + "\\walls\\stone.paa");
  HTREEITEM materials = Child(lod, "Materials");
  TreeView_Expand(Tree(), materials, TVE_EXPAND);
  EXPECT_EQ(Children(materials), (std::vector<std::string>{"*Not mapped*"}));

  // Now every face has a texture, so "*Not mapped*" has to go and brick.paa has to come in ahead
  // of stone.paa. The handles taken before the change are used again below, which works only if
  // the update edits the list and does not build it anew.
  SetTextures({"walls\\brick.paa", "walls\\stone.paa"});
  GMainFrame->UpdateBars(1);
  EXPECT_TRUE(Expanded(textures)) << "the group stays open";
  EXPECT_EQ(Children(textures), (std::vector<std::string>{"brick.paa", "stone.paa"}));
  EXPECT_EQ(Child(textures, "stone.paa"), stone) << "a kept item is the same item";

  // The menu by item: the level's root has no path, a picture makes no proxy, a model does.
  CMenu menu;
  ASSERT_TRUE(Bar().BuildMenu(lod, menu));
  EXPECT_FALSE(Enabled(menu, ID_RESLIB_OPEN));
  EXPECT_TRUE(Enabled(menu, ID_RESLIB_CHECK_OUT)) << "the level's root checks out its items";
  // Open is greyed for the level's root, and a plain query for the default item passes over
  // disabled ones. The flag makes it count all the same.
  EXPECT_EQ(::GetMenuDefaultItem(menu, FALSE, GMDI_USEDISABLED), UINT(ID_RESLIB_OPEN));
  HTREEITEM library = Bar().RootItem(CVuzLibTreeToolbar::RootLibrary);
  TreeView_Expand(Tree(), library, TVE_EXPAND);
  CMenu picture;
  ASSERT_TRUE(Bar().BuildMenu(Child(library, "argb32.tga"), picture));
  EXPECT_TRUE(Enabled(picture, ID_RESLIB_OPEN));
  EXPECT_FALSE(Enabled(picture, ID_RESLIB_CREATE_PROXY));
  EXPECT_FALSE(Enabled(picture, ID_RESLIB_CREATE_MATERIAL));
  EXPECT_FALSE(Enabled(picture, ID_RESLIB_CHECK_OUT)) << "no source-control project";
  CMenu model;
  ASSERT_TRUE(Bar().BuildMenu(Child(library, "cube.p3d"), model));
  EXPECT_TRUE(Enabled(model, ID_RESLIB_CREATE_PROXY));
  CMenu folder;
  ASSERT_TRUE(Bar().BuildMenu(Child(library, "walls"), folder));
  EXPECT_TRUE(Enabled(folder, ID_RESLIB_CREATE_MATERIAL));
  CMenu none;
  EXPECT_FALSE(Bar().BuildMenu(nullptr, none)) << "no item, no menu";

  EXPECT_TRUE(Picture(stone, "resource_library.bmp"));

  // Level 2 refreshes the mass bar alone: the level's textures stay as they were listed.
  SetTextures({"walls\\wood.paa"});
  GMainFrame->UpdateBars(2);
  EXPECT_EQ(Children(textures), (std::vector<std::string>{"brick.paa", "stone.paa"})) << "not refilled by level 2";
  GMainFrame->UpdateBars(1);
  EXPECT_EQ(Children(textures), (std::vector<std::string>{"wood.paa"})) << "refilled by level 1";
}

TEST_F(ResourceLibraryTest, NotMappedAndSectionsSelectFacesAsOneStepSortedByEachMode)
{
  int32_t faces = GDocument->GetModel()->Active()->NFaces();
  ASSERT_GE(faces, 4);
  SetTextures({"", "walls\\stone.paa", "walls\\stone.paa"});
  std::string untextured, stoned;
  // Builds two strings that complement each other, one character per face. With six faces,
  // untextured is "#..#.." and stoned is ".##.##", matching the three names dealt out above.
  for (int32_t f = 0; f < faces; ++f) untextured += f % 3 == 0 ? '#' : '.', stoned += f % 3 == 0 ? '.' : '#';
  HTREEITEM lod = Bar().RootItem(CVuzLibTreeToolbar::RootLevel);
  TreeView_Expand(Tree(), lod, TVE_EXPAND);
  HTREEITEM textures = Child(lod, "Textures");
  TreeView_Expand(Tree(), textures, TVE_EXPAND);
  HTREEITEM notMapped = Child(textures, "*Not mapped*");
  ASSERT_NE(notMapped, nullptr);
  int32_t steps = GComInt->GetStepCount();
  Bar().ActivateItem(notMapped, false, false);
  EXPECT_EQ(SelectedFaces(), untextured) << "the untextured faces";
  EXPECT_EQ(GComInt->GetLastActionName(), "Select using \"*Not mapped*\"");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);

  // "Sections" reads after "Reading..." is drawn: the frame's posted message fills it.
  HTREEITEM sections = Bar().RootItem(CVuzLibTreeToolbar::RootSections);
  TreeView_Expand(Tree(), sections, TVE_EXPAND);
  EXPECT_EQ(Children(sections), (std::vector<std::string>{"Reading..."}));
  _driver.Pump();
  // Faces 0, 3, 6 and so on have no texture, so bare is a third of the faces rounded up: 12 faces
  // give (12 + 2) / 3 = 4 bare and 8 mapped. From four faces on, bare is never the larger number,
  // which the order by count below depends on.
  int32_t bare = (faces + 2) / 3, mapped = faces - bare;
  char text[2][80];
  std::snprintf(text[0], sizeof text[0], "*Not mapped* [] *Not mapped* (%d)", bare);
  // In this sort mode the text is the texture, then the material, then the number of faces. The
  // faces have a texture but no material, hence "*Not mapped*" in second place.
  std::snprintf(text[1], sizeof text[1], "stone.paa [] *Not mapped* (%d)", mapped);
  ASSERT_EQ(Children(sections), (std::vector<std::string>{text[0], text[1]}));
  // The selection is emptied first, so that the faces found afterwards can only come from the
  // section. Adding the other section with Ctrl then has to give all faces, since the two share
  // none and leave none out.
  SelectFaces(std::string(size_t(faces), '.'));
  Bar().ActivateItem(Child(sections, text[1]), false, false);
  EXPECT_EQ(SelectedFaces(), stoned) << "the section's faces";
  Bar().ActivateItem(Child(sections, text[0]), true, false);
  EXPECT_EQ(SelectedFaces(), std::string(size_t(faces), '#')) << "with Ctrl the section is added";

  Bar().RunCommand(ID_RESLIB_SORT_COUNT, sections);
  EXPECT_EQ(Bar().SortMode(), 3);
  // Sorting refills the branch through a posted message, as the first expansion did, so the
  // children are right only after the pump.
  _driver.Pump();
  // The count now leads, and the material comes before the texture. Padding to eight places makes
  // the order of the texts agree with the order of the numbers: unpadded, "12" would come before
  // "4".
  std::snprintf(text[0], sizeof text[0], "%8d [] *Not mapped* [] *Not mapped*", bare);
  std::snprintf(text[1], sizeof text[1], "%8d [] *Not mapped* [] stone.paa", mapped);
  EXPECT_EQ(Children(sections), (std::vector<std::string>{text[0], text[1]})) << "by count, as text";
  CMenu menu;
  ASSERT_TRUE(Bar().BuildMenu(sections, menu));
  EXPECT_TRUE(::GetMenuState(menu, ID_RESLIB_SORT_COUNT, MF_BYCOMMAND) & MF_CHECKED);

  EXPECT_TRUE(Picture(TreeView_GetChild(Tree(), sections), "resource_library_sections.bmp"));
}

TEST_F(ResourceLibraryTest, LoadUseAndADropOnAViewAssignAsOneSetMaterialStep)
{
  int32_t faces = GDocument->GetModel()->Active()->NFaces();
  SetTextures({""});
  HTREEITEM library = Bar().RootItem(CVuzLibTreeToolbar::RootLibrary);
  TreeView_Expand(Tree(), library, TVE_EXPAND);
  // Selects face 0 alone. The checks of faces 0 and 1 then show that the command changes the
  // selected face and leaves its neighbour untextured.
  std::string first = "#" + std::string(size_t(faces - 1), '.');
  SelectFaces(first);
  int32_t steps = GComInt->GetStepCount();
  Bar().RunCommand(ID_RESLIB_LOAD_USE, Child(library, "argb32.tga"));
  EXPECT_STREQ(Texture(0), "argb32.tga") << "the name relative to the texture root";
  EXPECT_STREQ(Texture(1), "");
  EXPECT_EQ(GComInt->GetLastActionName(), "Set Material");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);

  // Ctrl+click selects by the file's name.
  SelectFaces(std::string(size_t(faces), '.'));
  // Nothing is selected before the click, and only face 0 carries argb32.tga after the command
  // above. The result must therefore be the same pattern as before.
  Bar().ActivateItem(Child(library, "argb32.tga"), true, false);
  EXPECT_EQ(SelectedFaces(), first);
  EXPECT_EQ(GComInt->GetLastActionName(), "Select using \"argb32.tga\"");

  // A material dropped on a view: the selected faces take it, in one step.
  SelectFaces(std::string(size_t(faces), '#'));
  CMorphek2View *view = CMorphek2View::GetActiveView();
  ASSERT_NE(view, nullptr);
  RECT rect;
  ::GetWindowRect(view->_hWnd, &rect);
  HTREEITEM material = Child(library, "stone.qvmat");
  RECT itemRect;
  TreeView_GetItemRect(Tree(), material, &itemRect, TRUE);
  // A point just inside the item's label, in the tree's own coordinates. The drag works in screen
  // coordinates, so it is converted before use; the drop point below comes from GetWindowRect and
  // is in screen coordinates already.
  POINT from{itemRect.left + 2, itemRect.top + 2};
  ::ClientToScreen(Tree(), &from);
  steps = GComInt->GetStepCount();
  ASSERT_TRUE(Bar().BeginDragItem(material, from));
  EXPECT_TRUE(Bar().Dragging());
  // Asked for while the material's drag is still under way. The refusal must leave that drag
  // alone, since the drop that follows still has to assign stone.qvmat.
  EXPECT_FALSE(Bar().BeginDragItem(Child(library, "walls"), from)) << "a folder is not dragged";
  Bar().EndDragAt(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  EXPECT_FALSE(Bar().Dragging());
  for (int32_t f = 0; f < faces; ++f)
    EXPECT_STREQ(GDocument->GetModel()->Active()->Face(f).material.Data(), "stone.qvmat") << f;
  EXPECT_EQ(GComInt->GetLastActionName(), "Set Material");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  // Dropped far outside the editor nothing happens.
  ASSERT_TRUE(Bar().BeginDragItem(Child(library, "argb32.tga"), from));
  Bar().EndDragAt(POINT{-30000, -30000});
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
}

TEST_F(ResourceLibraryTest, OpenAndExploreGoToTheShellAndARefusalIsTold)
{
  HTREEITEM library = Bar().RootItem(CVuzLibTreeToolbar::RootLibrary);
  TreeView_Expand(Tree(), library, TVE_EXPAND);
  HTREEITEM picture = Child(library, "argb32.tga");
  RecordingShellOpen shell;
  // The recorder lives on the stack while the port is global, so the former one is kept and put
  // back before the test ends; otherwise the editor would be left with a pointer to a dead object.
  // The explore launcher is swapped and restored in the same way.
  IShellOpen *before = SetShellOpen(&shell);
  CVuzLibTreeToolbar::ExploreLauncher launcher = CVuzLibTreeToolbar::SetExploreLauncher(&RecordExplorer);
  Bar().ActivateItem(picture, false, false);
  ASSERT_EQ(shell.opened, (std::vector<std::string>{_root + "\\argb32.tga"})) << "a double-click opens";
  EXPECT_TRUE(_answers._asked.empty());
  shell.accepts = false;
  // The answer is queued before the command, because the message box is asked for inside
  // RunCommand and there is no chance to answer it afterwards.
  _answers.AnswerMessageBox(400, IDOK);
  Bar().RunCommand(ID_RESLIB_OPEN, picture);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0], "Open: Explorer cannot open file. There is no association for this file");
  GExplorerLines.clear();
  Bar().RunCommand(ID_RESLIB_EXPLORE, picture);
  EXPECT_EQ(GExplorerLines, (std::vector<std::string>{"explorer.exe /select,\"" + _root + "\\argb32.tga\""}));
  Bar().RunCommand(ID_RESLIB_OPEN, Bar().RootItem(CVuzLibTreeToolbar::RootLevel));
  // The two entries are the accepted opening and the refused one. The level's root has no path and
  // adds none.
  EXPECT_EQ(shell.opened.size(), 2u) << "an item without a path opens nothing";
  CVuzLibTreeToolbar::SetExploreLauncher(launcher);
  SetShellOpen(before);

  // A material goes to the material editor, which also makes new ones in a folder.
  RecordingMaterialEditor editor;
  GMainFrame->_materialEditor = &editor;
  Bar().RunCommand(ID_RESLIB_OPEN, Child(library, "stone.qvmat"));
  EXPECT_EQ(editor.opened, (std::vector<std::string>{_root + "\\stone.qvmat"}));
  // Written before "walls" is expanded for the first time, since the folder is read from the disk
  // at that moment.
  Write("walls\\brick.paa", "x");
  HTREEITEM walls = Child(library, "walls");
  TreeView_Expand(Tree(), walls, TVE_EXPAND);
  ASSERT_EQ(Children(walls), (std::vector<std::string>{"brick.paa"}));
  Bar().RunCommand(ID_RESLIB_CREATE_MATERIAL, walls);
  // The test does not expand the folder again, so the command itself has to list it. Files are
  // ordered by kind before name, which is why new.qvmat stands ahead of brick.paa.
  EXPECT_EQ(Children(walls), (std::vector<std::string>{"new.qvmat", "brick.paa"})) << "the folder is listed again";
  GMainFrame->_materialEditor = nullptr;
  // All tests of this fixture use the same folder, and the one on the Window menu needs "walls" to
  // be empty, so the files made here are taken away again.
  for (const char *name : {"\\walls\\new.qvmat", "\\walls\\brick.paa"})
    Platform::RemoveFileAt(Platform::NativePath((_root + name).c_str()).c_str());
}

// Source-control states through the stand-in provider: a file of the depot is controlled,
// and Check Out on its item flips the state image to "checked out here".
class ResourceLibrarySccTest : public EditorFrameTest
{
protected:
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
    // The registration, the switches and the loaded provider are not part of the editor and would
    // last into the next test. They are cleared once the editor has gone down.
    SccStubSetup::Unregister();
    SccStubSetup::ClearSwitches();
    GSccProvider.Unload();
  }
};

TEST_F(ResourceLibrarySccTest, CheckOutOnAnItemFlipsItsStateImage)
{
  ASSERT_FALSE(SccStubSetup::DllPath().empty());
  // A provider loaded earlier in this process is dropped, so that the editor starts with the one
  // registered below.
  GSccProvider.Unload();
  SccStubSetup::Folders folders = SccStubSetup::Fresh(WindowsPath(TestFolder("vx_reslib_scc")));
  const std::string &depot = folders.depot, &local = folders.local;
  // stone.paa lies in both the depot and the local folder, loose.paa only in the local one. This
  // difference is what gives the two items different states later.
  for (const std::string &folder : {depot, local}) WriteWholeFile(Platform::NativePath((folder + "\\stone.paa").c_str()), "x");
  WriteWholeFile(Platform::NativePath((local + "\\loose.paa").c_str()), "x");
  ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath(false)));
  // The options go straight into the registry before Start, so that the editor finds its project
  // when it comes up. Option 1003 holds four fields parted by '*', from the depot to the local
  // folder. The size passed includes the closing null, which a REG_SZ value needs.
  for (auto [id, value] : {std::pair<int32_t, std::string>{1003, depot + "*tester*$/models*" + local},
                           std::pair<int32_t, std::string>{1002, local + "\\"}})
    ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(EditorTests::AppKey) + "\\CCONFIG").c_str(), OptionName(id),
                      REG_SZ, value.c_str(), DWORD(value.size() + 1));
  Start();
  _clock.Advance(1000);
  _driver.Pump();
  ASSERT_NE(theApp.GetSccProject(), nullptr);
  CVuzLibTreeToolbar &bar = GMainFrame->_bars._resources;
  HWND tree = bar.Tree();
  HTREEITEM library = bar.RootItem(CVuzLibTreeToolbar::RootLibrary);
  TreeView_Expand(tree, library, TVE_EXPAND);
  HTREEITEM loose = TreeView_GetChild(tree, library), stone = TreeView_GetNextSibling(tree, loose);
  ASSERT_EQ(bar.TextOf(stone), "stone.paa");
  // Each call may leave work for the next and returns true while it does. The states are checked
  // only when the loop has run out.
  while (bar.UpdateSccStates()) {}
  EXPECT_EQ(bar.StateOf(loose), 1) << "not in the depot";
  EXPECT_EQ(bar.StateOf(stone), 2) << "controlled";
  CMenu menu;
  ASSERT_TRUE(bar.BuildMenu(stone, menu));
  // The menu follows the item's state: a controlled file that is not checked out can be checked
  // out but not checked in.
  EXPECT_EQ(::GetMenuState(menu, ID_RESLIB_CHECK_OUT, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(::GetMenuState(menu, ID_RESLIB_CHECK_IN, MF_BYCOMMAND) & MF_GRAYED, 0u);
  bar.RunCommand(ID_RESLIB_CHECK_OUT, stone);
  // No round of UpdateSccStates comes between the command and this check: the command must refresh
  // the state of its item itself, and so must the undo below.
  EXPECT_EQ(bar.StateOf(stone), 3) << "checked out here";
  bar.RunCommand(ID_RESLIB_UNDO_CHECK_OUT, stone);
  EXPECT_EQ(bar.StateOf(stone), 2);
}

TEST_F(ResourceLibraryTest, TheModelFolderFollowsASaveUnderANewName)
{
  HTREEITEM folder = Bar().RootItem(CVuzLibTreeToolbar::RootModelFolder);
  TreeView_Expand(Tree(), folder, TVE_EXPAND);
  ASSERT_FALSE(Children(folder).empty());
  std::string saved = _root + "\\walls\\saved.p3d";
  // Saving under a new path moves the document from the folder of the test data to "walls". The
  // branch is already open, so the new listing has to replace the old one without another
  // expansion.
  ASSERT_TRUE(GDocument->DoSave(saved.c_str()));
  EXPECT_TRUE(Expanded(folder));
  EXPECT_EQ(Children(folder), (std::vector<std::string>{"Parent Folder", "saved.p3d"}))
      << "the new folder, with its parent (the texture root)";
  EXPECT_EQ(Bar().PathOf(Child(folder, "Parent Folder")), _root);
  // Removed for the tests that expect "walls" to hold nothing but their own files.
  Platform::RemoveFileAt(Platform::NativePath(saved.c_str()).c_str());
}

TEST_F(ResourceLibraryTest, EditingALabelAsksForTheNewReferenceWhichRenamesTheLevelsFaces)
{
  SetTextures({"walls\\stone.paa", ""});
  HTREEITEM lod = Bar().RootItem(CVuzLibTreeToolbar::RootLevel);
  TreeView_Expand(Tree(), lod, TVE_EXPAND);
  HTREEITEM textures = Child(lod, "Textures");
  TreeView_Expand(Tree(), textures, TVE_EXPAND);
  HTREEITEM stone = Child(textures, "stone.paa");
  ASSERT_NE(stone, nullptr);
  _answers.AnswerDialog(387, IDCANCEL);
  ::SetFocus(Tree());
  // The tree needs the focus before a label can be edited. The bar turns the edit down and asks
  // its dialog within this call, so the answer had to be queued first and no edit window comes
  // back.
  HWND edit = TreeView_EditLabel(Tree(), stone);
  EXPECT_EQ(edit, nullptr) << "the in-place edit is cancelled";
  ASSERT_EQ(_answers._dialogsAsked, (std::vector<UINT>{387u})) << "the rename dialog instead";
  EXPECT_STREQ(Texture(0), "walls\\stone.paa") << "cancelled: nothing renamed";

  int32_t steps = GComInt->GetStepCount();
  // Called directly with a full path, in place of an accepted dialog. The step's name shows both
  // full paths, while the face gets the part below the texture root: "walls\\brick.paa".
  Bar().RenameReference(stone, _root + "\\walls\\brick.paa");
  EXPECT_STREQ(Texture(0), "walls\\brick.paa");
  EXPECT_STREQ(Texture(1), "");
  EXPECT_EQ(GComInt->GetLastActionName(),
            "Replace " + _root + "\\walls\\stone.paa with " + _root + "\\walls\\brick.paa");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  // There is no UpdateBars call here; the rename has to bring the open list up to date on its own.
  EXPECT_EQ(Children(textures), (std::vector<std::string>{"*Not mapped*", "brick.paa"})) << "the lists follow";
}

namespace
{
// The status line's section count, as its text shows it.
std::string StatusSections()
{
  const std::string text = static_cast<const char *>(GMainFrame->GetMessageText());
  const size_t at = text.find("Sections: ");
  // Ten is the length of "Sections: ", and the count runs up to the next comma: "Sections: 7, "
  // gives "7". If no comma follows, the length becomes huge and substr takes the rest of the text.
  return at == std::string::npos ? std::string() : text.substr(at + 10, text.find(',', at) - at - 10);
}
} // namespace

TEST_F(ResourceLibraryTest, TheStatusLineCountsTheSectionsOnceTheTextureListsAreBuilt)
{
  SetTextures({"a.paa", "b.pac"});
  GComInt->SetTextureListsStale(true);
  // A count planted beside the stale mark. The tick has to work out its own number and not show
  // this one.
  GDocument->_sectionCount = 5;
  // The tick finds the lists stale: the count is unknown until they are built again.
  _clock.Advance(1000);
  _driver.Pump();
  const ObjectData &level = *GDocument->GetModel()->Active();
  ASSERT_GE(level.NFaces(), 4);
  // The alpha texture's faces lie apart: each is a section of its own; the other's are one.
  EXPECT_EQ(StatusSections(), std::to_string((level.NFaces() + 1) / 2 + 1));
  EXPECT_FALSE(GComInt->IsTextureListsStale());
  // A count of -1 means unknown. The text is rewritten directly, with no tick of the clock in
  // between that could count again.
  GDocument->_sectionCount = -1;
  GMainFrame->RewriteStatusText();
  EXPECT_EQ(StatusSections(), "???") << "while unknown";
}

TEST_F(ResourceLibraryTest, TheSelectedItemGivesItsTextureNameConvertedWithOption1038)
{
  GMainFrame->ShowControlBar(&Bar(), TRUE);
  HTREEITEM library = Bar().RootItem(CVuzLibTreeToolbar::RootLibrary);
  TreeView_Expand(Tree(), library, TVE_EXPAND);
  TreeView_SelectItem(Tree(), library);
  // The call passes only the old name and a number; the new name comes from the item selected in
  // the bar, so the selection is set before each call.
  EXPECT_EQ(PickTextureName("old.paa", 1180), "old.paa") << "an item without a path keeps the name";
  TreeView_SelectItem(Tree(), Child(library, "argb32.tga"));
  EXPECT_EQ(PickTextureName("old.paa", 1180), "argb32.tga") << "relative to the texture root";
  EXPECT_TRUE(_answers._asked.empty());

  // With option 1038 the picture is to become a game texture; without the converter the
  // new name is given and the user told once.
  GOptions->SetString("1", OptAutoConvertTextures, false);
  // Only the extension changes, from .tga to .paa, and the name is given even though no file was
  // converted. The single message is the user being told so.
  EXPECT_EQ(PickTextureName("old.paa", 1180), "argb32.paa");
  EXPECT_EQ(_answers._asked.size(), 1u);
  // The options are global, so the conversion is switched off again at the end.
  GOptions->SetString("", OptAutoConvertTextures, false);
}
