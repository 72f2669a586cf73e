// The textures of a 3D Studio round trip in the running editor under Wine: the export
// writes each face texture's pictures beside the file through the texture converter's
// data, and the import's "Convert textures" turns each material back into a game
// texture through the converter stand-in, one row per material with its state. Leaves
// texture_conversion.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "formats/tgaWriter.hpp"
#include "links/loaders/textureConverter.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/app/options.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/dlg3ds.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/sideBars.h"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using EditorTests::ClickButton;
using EditorTests::ItemText;
using EditorTests::WindowsPath;

std::string StubFolder()
{
  const char *folder = std::getenv("VX_STUB_DLL_DIR");
  return folder ? folder : "";
}

// A TGA of the given bits (24 or 32) holding the pixels (blue, green, red[, alpha]).
std::string Tga(int32_t width, int32_t height, int32_t bits, const std::string &pixels)
{
  std::string bytes;
  EXPECT_TRUE(TgaWriter::Header(bytes, width, height, bits, 2, bits == 32 ? 8 : 0));
  return bytes + pixels;
}

bool Visible(HWND window) { return window && ::IsWindowVisible(window) && ::IsWindowEnabled(window); }

struct Row
{
  std::string material, target, note;
  int image;
  bool operator==(const Row &other) const = default;
};
std::ostream &operator<<(std::ostream &out, const Row &row)
{
  return out << row.material << " | " << row.target << " | " << row.note << " | " << row.image;
}

std::vector<Row> Rows(HWND dialog)
{
  HWND list = ::GetDlgItem(dialog, IDC_TEXCONV_LIST);
  std::vector<Row> rows;
  for (int i = 0, n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
  {
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    ::SendMessageA(list, LVM_GETITEMA, 0, LPARAM(&item));
    rows.push_back({ItemText(list, 0, i), ItemText(list, 1, i), ItemText(list, 2, i), item.iImage});
  }
  return rows;
}

// A dialog still open past the limit is cancelled, so that a stuck step fails the test
// instead of hanging it.
bool GaveUp(DWORD deadline)
{
  if (int(::GetTickCount() - deadline) <= 0)
    return false;
  for (const char *caption : {"Convert Textures", "Import 3DS"})
    if (HWND dialog = ::FindWindowA(nullptr, caption))
    {
      ADD_FAILURE() << caption << " still open";
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  return true;
}

// The conversion dialog once its step has run: shown, enabled again, every row noted.
HWND ConvertedDialog()
{
  HWND dialog = ::FindWindowA(nullptr, "Convert Textures");
  if (!Visible(dialog))
    return nullptr;
  for (const Row &row : Rows(dialog))
    if (row.note.empty() || row.note == "Converting...")
      return nullptr;
  return dialog;
}

class TextureConversionTest : public EditorFrameTest
{
protected:
  std::string _root, _out;

  // The editor on the cube, with the converter stand-in of the DLL folder or without it;
  // the texture root holds a plain and a transparent picture that the cube's faces use.
  void Open(bool withConverter)
  {
    ASSERT_FALSE(StubFolder().empty()) << "VX_STUB_DLL_DIR names the stand-ins' folder";
    if (withConverter)
    {
      const std::string folder = StubFolder();
      ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(EditorTests::AppKey) + "\\CCONFIG").c_str(),
                        OptionName(OptDllFolder), REG_SZ, folder.c_str(), DWORD(folder.size() + 1));
    }
    theApp._cmdLine = ("\"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    // The first tick opens the model of the command line.
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    ASSERT_EQ(IsTextureConverterLoaded(), withConverter);
    _root = WindowsPath(TestFolder(withConverter ? "vx_texconv_root" : "vx_texconv_bare_root"));
    _out = WindowsPath(TestFolder(withConverter ? "vx_texconv_out" : "vx_texconv_bare_out"));
    ::CreateDirectoryA((_root + "\\walls").c_str(), nullptr);
    // Brick: 2 x 2 opaque; glass: 2 x 1, one pixel half transparent.
    WriteWholeFile(_root + "\\walls\\brick.tga", Tga(2, 2, 24, std::string("\x10\x20\x30", 3) + "\x11\x21\x31" +
                                                              "\x12\x22\x32" + "\x13\x23\x33"));
    WriteWholeFile(_root + "\\glass.tga", Tga(2, 1, 32, std::string("\x40\x50\x60\xFF\x41\x51\x61\x80", 8)));
    GOptions->SetString(_root.c_str(), OptTexturePath, false);
    ObjectData &level = Level();
    ASSERT_GE(level.NFaces(), 6);
    for (int32_t f = 0; f < level.NFaces(); ++f)
      FaceT(&level, f).SetTexture(f < 3 ? "walls\\brick.tga" : f < 5 ? "glass.tga" : "missing.tga");
  }
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
    UnloadTextureConverter();
  }
  static ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  // The level the file's nodes go to (resolution 0), and its faces and points so far.
  static ObjectData *Target()
  {
    const int32_t index = GDocument->GetModel()->FindLevelExact(0.0f);
    return index < 0 ? nullptr : GDocument->GetModel()->Level(index);
  }
  static int32_t TargetFaces() { return Target() ? Target()->NFaces() : 0; }
  static int32_t TargetPoints() { return Target() ? Target()->NPoints() : 0; }

  void Export(const std::string &path)
  {
    _answers.AnswerFileDialog(path.c_str());
    _answers.AnswerDialog(IDD_EXPORT_3DS, IDOK);
    _driver.Command(ID_FILE_EXPORT_3DS);
  }
  // The import of the file with its dialog confirmed with the prefix (and the target
  // names taken from the maps); then the conversion dialog is handed to the step.
  void Import(const std::string &path, const std::string &prefix, const std::function<bool(HWND)> &converted,
              std::string *folderShown = nullptr)
  {
    _answers._showUnscriptedDialogs = true;
    int stage = 0;
    const DWORD deadline = ::GetTickCount() + 20000;
    EditorTests::WhenUp([&, prefix] {
      if (GaveUp(deadline))
        return true;
      if (stage == 0)
      {
        HWND dialog = ::FindWindowA(nullptr, "Import 3DS");
        if (!Visible(dialog))
          return false;
        EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_IMPORT3DS_CONVERT), BST_CHECKED);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_IMPORT3DS_PREFIX)));
        ::SetDlgItemTextA(dialog, IDC_IMPORT3DS_PREFIX, prefix.c_str());
        if (folderShown)
          *folderShown = EditorTests::WindowText(::GetDlgItem(dialog, IDC_IMPORT3DS_PATH));
        ::CheckDlgButton(dialog, IDC_IMPORT3DS_FROM_MATERIAL, BST_UNCHECKED);
        ClickButton(dialog, IDOK);
        stage = 1;
        return false;
      }
      if (stage == 1)
      {
        HWND dialog = ConvertedDialog();
        if (dialog && converted(dialog))
          stage = 2;
      }
      // Then the dialog closes, or the limit cancels it.
      return false;
    });
    _answers.AnswerFileDialog(path.c_str());
    _driver.Command(ID_FILE_IMPORT_3DS);
    _answers._showUnscriptedDialogs = false;
    EditorTests::ForgetStep();
  }
};

constexpr int Done = CImport3dsTexConvDlg::FirstStateImage + 1, Failed = Done + 1, Exists = Done + 2;
} // namespace

TEST_F(TextureConversionTest, ExportWritesThePicturesAndTheImportConvertsEachMaterialIntoAGameTexture)
{
  Open(true);
  const std::string path = _out + "\\cube.3ds";
  for (const char *name : {"CUBE000.TGA", "CUBE001.TGA", "CUBE002.TGA", "CUBE003.TGA"})
    ::DeleteFileA((_out + "\\" + name).c_str());
  Export(path);
  EXPECT_TRUE(_answers._asked.empty());
  // Materials in name order: glass (colour and, having alpha, opacity), then brick (colour
  // only); the missing picture gets none.
  const std::string glass = ReadFileBytes(_out + "\\CUBE000.TGA"), alpha = ReadFileBytes(_out + "\\CUBE001.TGA"),
                    brick = ReadFileBytes(_out + "\\CUBE002.TGA");
  ASSERT_EQ(glass.size(), 18u + 2 * 3);
  EXPECT_EQ(glass.substr(18), std::string("\x40\x50\x60\x41\x51\x61", 6)) << "blue, green, red";
  ASSERT_EQ(alpha.size(), 18u + 2);
  EXPECT_EQ(alpha[2], 3) << "a grey picture";
  EXPECT_EQ(alpha.substr(18), std::string("\xFF\x80", 2));
  ASSERT_EQ(brick.size(), 18u + 4 * 3);
  EXPECT_EQ(brick[16], 24);
  EXPECT_FALSE(std::filesystem::exists(_out + "\\CUBE003.TGA")) << "an opaque picture needs no opacity map";

  // The brick's picture is gone: its row fails and the dialog stays open until the
  // picture is back and "Force convert" converts it.
  ::DeleteFileA((_root + "\\conv\\CUBE000.paa").c_str());
  ::DeleteFileA((_root + "\\conv\\CUBE002.pac").c_str());
  ::DeleteFileA((_out + "\\CUBE002.TGA").c_str());
  const int32_t points = TargetPoints(), faces = TargetFaces();
  std::multiset<std::string> expected;
  for (int32_t f = 0; f < Level().NFaces(); ++f)
  {
    const std::string texture = Level().Face(f).texture.Data();
    expected.insert(texture == "glass.tga" ? "conv\\CUBE000.paa" : texture == "walls\\brick.tga" ? "conv\\CUBE002.pac" : "");
  }
  std::vector<Row> rows, after;
  std::string folder;
  Import(path, "conv\\", [&](HWND dialog) {
    rows = Rows(dialog);
    EXPECT_TRUE(EditorTests::ShootWindow(dialog, "texture_conversion.bmp"));
    WriteWholeFile(_out + "\\CUBE002.TGA", brick);
    ClickButton(dialog, IDC_TEXCONV_FORCE);
    return true;
  }, &folder);
  EXPECT_EQ(folder, _root + "\\conv") << "the prefix's folder below the texture root";
  // The file lists the materials last made first.
  EXPECT_EQ(rows, (std::vector<Row>{{"001brick.tga", "conv\\CUBE002.pac", "Texture file (RGB map) has not been found",
                                     Failed},
                                    {"000glass.tga", "conv\\CUBE000.paa", "Done", Done}}));
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_EQ(ReadFileBytes(_root + "\\conv\\CUBE000.paa").substr(0, 6), "UNIPIC") << "the converter wrote it";
  EXPECT_EQ(ReadFileBytes(_root + "\\conv\\CUBE002.pac").substr(0, 6), "UNIPIC") << "after Force convert";
  ASSERT_NE(Target(), nullptr);
  ObjectData &level = *Target();
  ASSERT_GT(level.NPoints(), points) << "imported after the dialog closed itself";
  std::multiset<std::string> textures;
  for (int32_t f = faces; f < level.NFaces(); ++f)
    textures.insert(level.Face(f).texture.Data());
  EXPECT_EQ(textures, expected) << "each face the game texture of its material";
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  // The conversion's rows showed the bars' pictures without taking them along when the
  // dialog closed: the LOD and named-selection lists still draw theirs.
  EXPECT_GT(::ImageList_GetImageCount(GBarImages), 0) << "the bars' pictures outlive the conversion dialog";
  for (HWND bar : {GMainFrame->_bars._lods._hWnd, GMainFrame->_bars._selections._hWnd})
  {
    HWND list = ::GetDlgItem(bar, bar == GMainFrame->_bars._lods._hWnd ? IDC_LOD_LIST : IDC_SELECTION_LIST);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
              static_cast<HIMAGELIST>(GBarImages));
  }
  GDocument->RefreshViews(nullptr, 1);
  _driver.Pump();
  EXPECT_TRUE(EditorTests::ShootWindow(GMainFrame->_hWnd, "texture_conversion_lists.bmp"));

  // Converted textures are kept: the rows say so, and Cancel goes back to the import
  // dialog, whose Cancel changes nothing.
  const int32_t imported = level.NPoints();
  bool back = false;
  _answers._showUnscriptedDialogs = true;
  int stage = 0;
  const DWORD deadline = ::GetTickCount() + 20000;
  EditorTests::WhenUp([&] {
    if (GaveUp(deadline))
      return true;
    HWND import = ::FindWindowA(nullptr, "Import 3DS");
    if (stage == 0 && Visible(import))
    {
      ::SetDlgItemTextA(import, IDC_IMPORT3DS_PREFIX, "conv\\");
      ::CheckDlgButton(import, IDC_IMPORT3DS_FROM_MATERIAL, BST_UNCHECKED);
      ClickButton(import, IDOK);
      stage = 1;
      return false;
    }
    if (stage == 1)
    {
      if (HWND dialog = ConvertedDialog())
      {
        after = Rows(dialog);
        ClickButton(dialog, IDCANCEL);
        stage = 2;
      }
      return false;
    }
    if (stage == 2 && Visible(import))
    {
      back = true;
      ClickButton(import, IDCANCEL);
      return true;
    }
    return false;
  });
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_IMPORT_3DS);
  _answers._showUnscriptedDialogs = false;
  EditorTests::ForgetStep();
  EXPECT_EQ(after, (std::vector<Row>{{"001brick.tga", "conv\\CUBE002.pac", "Target texture already exists", Exists},
                                     {"000glass.tga", "conv\\CUBE000.paa", "Target texture already exists", Exists}}));
  EXPECT_TRUE(back) << "Cancel in the conversion returns to the import dialog";
  EXPECT_EQ(level.NPoints(), imported);
}

TEST_F(TextureConversionTest, WithoutTheConverterTheExportSaysSoAndEachRowNamesTheMissingConverter)
{
  Open(false);
  const std::string path = _out + "\\bare.3ds";
  Export(path);
  EXPECT_EQ(_answers._asked, std::vector<std::string>{"Converter library (RASCONV.DLL) missing or load failed."});
  _answers._asked.clear();
  ASSERT_FALSE(ReadFileBytes(path).empty()) << "the model is written all the same";
  // The pictures are written empty; pictures put in their place convert no better.
  EXPECT_EQ(ReadFileBytes(_out + "\\BARE000.TGA").size(), 18u);
  EXPECT_FALSE(std::filesystem::exists(_out + "\\BARE001.TGA")) << "an empty picture has no alpha";
  for (const char *name : {"BARE000.TGA", "BARE002.TGA"})
    WriteWholeFile(_out + "\\" + name, Tga(1, 1, 24, "\x01\x02\x03"));

  const int32_t points = TargetPoints();
  std::vector<Row> rows;
  Import(path, "", [&](HWND dialog) {
    rows = Rows(dialog);
    ClickButton(dialog, IDOK);
    return true;
  });
  ASSERT_EQ(rows.size(), 2u);
  for (const Row &row : rows)
  {
    EXPECT_EQ(row.note, "Converter library (RASCONV.DLL) missing or load failed.") << row;
    EXPECT_EQ(row.image, Failed) << row;
  }
  EXPECT_GT(TargetPoints(), points) << "OK takes the rows as they stand";
}

TEST_F(TextureConversionTest, AFileWithoutMaterialsImportsWithoutStoppingAtTheConversion)
{
  Open(true);
  for (int32_t f = 0; f < Level().NFaces(); ++f) FaceT(&Level(), f).SetTexture("");
  const std::string path = _out + "\\plain.3ds";
  Export(path);
  const int32_t points = TargetPoints();
  // The step's timer comes after the dialog's own first step, which closes it.
  bool waited = false;
  Import(path, "", [&](HWND dialog) {
    waited = true;
    ClickButton(dialog, IDOK);
    return true;
  });
  EXPECT_FALSE(waited) << "nothing to convert, so the conversion does not wait for OK";
  EXPECT_GT(TargetPoints(), points) << "imported";
}
