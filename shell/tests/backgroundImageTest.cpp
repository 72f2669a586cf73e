// The views' background images under Wine, on the cube in a front view: placing an image
// with the rubber band, dragging its corners (the parallelogram rule), the whole image,
// turning it with Ctrl, the arrow keys, the image following the camera, the commands of
// its context menu, the texture picker, and the background mapping of the selected faces
// through the editing tools (also after a drag, for the automap selection). Leaves a
// picture of an image over the cube beside the test program.
#include "shell/tests/viewFixture.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "model/faceT.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/bars/messageWnd.hpp"
#include "shell/frame/mainFrame.hpp"

#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The background mapping command as the tool library would make it: it counts its runs.
class FakeBackgroundMapping : public CICommand
{
public:
  FakeBackgroundMapping(std::vector<BackgrndMapFace> faces, std::string name) : _faces(std::move(faces)), _name(name)
  {
  }
  int32_t Execute(LODObject *) override
  {
    ++_runs;
    return 0;
  }
  std::vector<BackgrndMapFace> _faces;
  std::string _name;
  static inline int32_t _runs = 0;
};

int32_t CountGreen(HBITMAP bitmap, int width, int height)
{
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  BITMAPINFOHEADER info = {sizeof info, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  int32_t n = 0;
  for (uint32_t p : pixels)
    n += (p & 0xFFFFFF) == 0x00FF00;
  return n;
}
} // namespace

class BackgroundImageTest : public CubeViewTest
{
protected:
  CTextureMapping *_image = nullptr;

  void SetUp() override
  {
    CubeViewTest::SetUp();
    _driver.Command(ID_MODE_EDIT_TEXTURE);
    ASSERT_EQ(GMainFrame->_mode, ID_MODE_EDIT_TEXTURE);
    _image = _view->_texMapping;
    ASSERT_NE(_image, nullptr);
    FakeBackgroundMapping::_runs = 0;
    // The cases put a stand-in into the tool's entry, or find it empty.
    GetEditingTools().backgroundMapping.run = nullptr;
  }
  void TearDown() override
  {
    // The editor's own tool goes back for the cases after these.
    InstallEditorTools();
    if (GMessageWnd._hWnd)
      GMessageWnd.DestroyWindow();
    CubeViewTest::TearDown();
  }
  void ExpectCorner(int i, float x, float y)
  {
    EXPECT_NEAR(_view->_texMapping->_corners[i].x, x, 0.5f) << "corner " << i;
    EXPECT_NEAR(_view->_texMapping->_corners[i].y, y, 0.5f) << "corner " << i;
  }
  void Command(UINT id) { _view->SendMessage(WM_COMMAND, id); }
  // Draws the view now (the layer and the back buffer).
  void Draw() { ::RedrawWindow(_view->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  // An image of the rubber band from (60, 50) to (200, 150).
  void PlaceImage()
  {
    DragLeft(60, 50, 200, 150);
    ExpectCorner(0, 60, 50);
    ExpectCorner(1, 200, 50);
    ExpectCorner(2, 200, 150);
    ExpectCorner(3, 60, 150);
  }
};

TEST_F(BackgroundImageTest, TheRubberBandPlacesTheImageAndACornerDragKeepsAParallelogram)
{
  PlaceImage();
  EXPECT_FALSE(CMorphek2View::_rubberBand);
  EXPECT_EQ(_image->_handle, -1);
  // Corner 2 dragged: corner 0 moves to m + (m - p), m the middle of corners 1 and 3.
  DragLeft(201, 149, 230, 180);
  ExpectCorner(2, 230, 180);
  ExpectCorner(0, 30, 20);
  ExpectCorner(1, 200, 50);
  EXPECT_EQ(_image->_handle, -1) << "every release lets the handle go";
  EXPECT_EQ(::GetCapture(), nullptr);
  // Restore Last gives back the image before the drag, and again the dragged one.
  Command(ID_BGR_RESTORE);
  ExpectCorner(0, 60, 50);
  Command(ID_BGR_RESTORE);
  ExpectCorner(0, 30, 20);
  // With non-linear mapping allowed the opposite corner stays.
  GOptions->SetString("On", 1004, false);
  DragLeft(30, 20, 40, 25);
  ExpectCorner(0, 40, 25);
  ExpectCorner(2, 230, 180);
  GOptions->SetString("", 1004, false);
}

TEST_F(BackgroundImageTest, TheWholeImageDragsAndCtrlTurnsItAboutItsCentre)
{
  PlaceImage();
  // A press inside drags the whole image.
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
  EXPECT_EQ(_image->_handle, CTextureMapping::WholeImage);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 120, 110);
  ExpectCorner(0, 80, 60);
  Mouse(WM_LBUTTONUP, 0, 120, 110);
  ExpectCorner(2, 220, 160);
  EXPECT_EQ(_image->_handle, -1);
  // Ctrl, not on a corner: a turn about the centre (150, 110), by the step of option 1013.
  GOptions->SetString("15", 1013, false);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 250, 110);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 150, 212);
  EXPECT_EQ(std::string(GMainFrame->GetMessageText()), "Rotation: -90.0");
  ExpectCorner(0, 80, 60); // pending until the release
  Mouse(WM_LBUTTONUP, MK_CONTROL, 150, 212);
  // Turned by 90 degrees (screen y down): corner 0 (80, 60) goes to (200, 40).
  ExpectCorner(0, 200, 40);
  ExpectCorner(2, 100, 180);
  // The arrow keys: right moves the image by the repeat count, Shift stretches a corner.
  _view->SendMessage(WM_KEYDOWN, VK_RIGHT, 3);
  ExpectCorner(0, 203, 40);
  EditorTests::SetKey(VK_SHIFT, true);
  _view->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EditorTests::SetKey(VK_SHIFT, false);
  // The corner right of and below the centre (153, 110) is corner 1 (203, 180).
  ExpectCorner(1, 203, 181);
  ExpectCorner(3, 103, 40);
}

TEST_F(BackgroundImageTest, TheImageFollowsTheCameraAndIsDrawnInTheLayer)
{
  _view->OnViewDirection(ViewProjected);
  _view->UpdateMatrices();
  Draw();
  PlaceImage();
  DragLeft(201, 149, 230, 180);
  Draw();
  EXPECT_GT(CountGreen(_view->_backBuffer, _view->_bufferWidth, _view->_bufferHeight), 200)
      << "the outline in the Edit Texture mode";
  TexPoint4 position = _image->_positions[2];
  TexPoint before[4];
  std::copy(std::begin(_image->_corners), std::end(_image->_corners), before);
  // Turning the view: the corners come from their model positions.
  CameraRotate(_view->_view, 40, 0);
  _view->InvalidateModel();
  _view->_cameraChanged = true;
  Draw();
  _view->UpdateMatrices();
  ScreenPoint expected = _view->_matrices.Project(Vector3P(position.x, position.y, position.z));
  ExpectCorner(2, expected.x, expected.y);
  // A corner near the turning axis barely moves (how near depends on the view's size),
  // so the image as a whole must have moved.
  float moved = 0;
  for (int i = 0; i < 4; ++i)
    moved = std::max(moved, std::hypot(_image->_corners[i].x - before[i].x, _image->_corners[i].y - before[i].y));
  EXPECT_GT(moved, 3) << "the image moved with the model";
  // Out of the Edit Texture mode no outline is drawn.
  _driver.Command(ID_MODE_EDIT_TEXTURE);
  Draw();
  EXPECT_EQ(CountGreen(_view->_backBuffer, _view->_bufferWidth, _view->_bufferHeight), 0);
}

// In the Edit Texture mode the current image's outline is drawn after the model, over
// its picture and over the cube alike; out of that mode it is not.
TEST_F(BackgroundImageTest, TheCurrentImagesOutlineIsDrawnOverTheModel)
{
  PlaceImage();
  std::string images = EditorTests::WindowsPath(TestDataPath("images"));
  ASSERT_TRUE(_image->LoadTexture((images + "\\argb32.tga").c_str(), "argb32.tga"));
  _view->_cameraChanged = true;
  _view->InvalidateModel();
  Draw();
  // The top edge from (60, 50) to (200, 50), with the handles at its ends left out.
  auto greenOnTopEdge = [&] {
    std::vector<uint32_t> pixels(size_t(_view->_bufferWidth) * size_t(_view->_bufferHeight));
    BITMAPINFOHEADER info = {sizeof info, _view->_bufferWidth, -_view->_bufferHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, _view->_backBuffer, 0, UINT(_view->_bufferHeight), pixels.data(),
                reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    int n = 0;
    for (int x = 70; x <= 190; ++x)
      n += (pixels[size_t(50) * size_t(_view->_bufferWidth) + size_t(x)] & 0xFFFFFF) == 0x00FF00;
    return n;
  };
  EXPECT_EQ(greenOnTopEdge(), 121) << "the whole edge, the cube's wires under it";
  _driver.Command(ID_MODE_EDIT_TEXTURE);
  _view->InvalidateModel();
  Draw();
  EXPECT_LT(greenOnTopEdge(), 20) << "no outline out of the Edit Texture mode";
}

TEST_F(BackgroundImageTest, ContextMenuCommandsEditTheCurrentImage)
{
  PlaceImage();
  _image->SetImageSize(64, 32);
  const int32_t u[4] = {_image->_u[0], _image->_u[1], _image->_u[2], _image->_u[3]};
  for (int i = 0; i < 4; ++i)
    Command(ID_BGR_ROTATE_CW);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(_image->_u[i], u[i]);
  Command(ID_BGR_ROTATE_CCW);
  EXPECT_EQ(_image->_u[0], u[1]);
  Command(ID_BGR_ROTATE_CW);
  Command(ID_BGR_MIRROR_H);
  EXPECT_EQ(_image->_u[1], 0);
  Command(ID_BGR_CORRECT_ASPECT);
  ExpectCorner(3, 60, 120);
  ExpectCorner(2, 200, 120);
  for (UINT flag : {ID_BGR_GRAY, ID_BGR_HIDE, ID_BGR_TRANSPARENCY})
    Command(flag);
  EXPECT_TRUE(_image->_gray && _image->_hidden && _image->_showTransparent);

  // Add Texture on a full list replaces the image made first; Select Texture goes round
  // the images under the last menu point; Unload drops the current one.
  for (int i = 0; i < 4; ++i)
    Command(ID_BGR_ADD);
  EXPECT_EQ(_view->_texMappings.Count(), 5);
  CTextureMapping *second = _view->_texMappings.At(1);
  Command(ID_BGR_ADD);
  EXPECT_EQ(_view->_texMappings.Count(), 5);
  EXPECT_EQ(_view->_texMappings.SlotOf(_view->_texMapping), 0) << "the oldest slot was reused";
  EXPECT_EQ(_view->_texMappings.At(1), second);
  // All new images are the small square at (10, 10) to (20, 20): Shift clicks go round them.
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 15, 15);
  CTextureMapping *first = _view->_texMapping;
  Mouse(WM_LBUTTONUP, MK_SHIFT, 15, 15);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 15, 15);
  Mouse(WM_LBUTTONUP, MK_SHIFT, 15, 15);
  EXPECT_NE(_view->_texMapping, first);
  EXPECT_EQ(_view->_menuPoint.x, 15);
  Command(ID_BGR_UNLOAD);
  EXPECT_EQ(_view->_texMappings.Count(), 4);
  EXPECT_EQ(_view->_texMapping, _view->_texMappings.GetNext(nullptr));
}

TEST_F(BackgroundImageTest, FitToTheSelectionAndFromAFace)
{
  SelectAll();
  _driver.Command(ID_MODE_EDIT_TEXTURE);
  ASSERT_EQ(GMainFrame->_mode, ID_MODE_EDIT_TEXTURE);
  _view->UpdateMatrices();
  ScreenRect box = SelectedPointsBox(Level(), _view->_matrices.combined);
  Command(ID_BGR_FIT_SELECTION);
  ExpectCorner(0, float(box.left), float(box.top));
  ExpectCorner(2, float(box.right), float(box.bottom));

  // From the first selected face: its first three vertices show their texture
  // coordinates, and the face's texture is loaded.
  FaceT face(&Level(), 0);
  face.SetUV(0, 0, 0);
  face.SetUV(1, 1, 0);
  face.SetUV(2, 1, 1);
  face.SetTexture(RString("data\\wall.paa"));
  Command(ID_BGR_FROM_FACE);
  ScreenPoint s0 = _view->_matrices.Project(face.Position(0));
  ExpectCorner(0, s0.x, s0.y);
  EXPECT_EQ(_view->_texMapping->_image, nullptr) << "data\\wall.paa is not there: the image has no pixels";
}

TEST_F(BackgroundImageTest, BackgroundMappingGoesThroughTheEditingTools)
{
  SelectAll();
  _driver.Command(ID_MODE_EDIT_TEXTURE);
  // No texture: string 247, no action.
  int32_t steps = GComInt->GetStepCount();
  Command(ID_BGR_MAPPING);
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back(), "No texture loaded...");
  // With a texture over the cube but without the tool: the tool is named, nothing runs.
  Command(ID_BGR_FIT_SELECTION);
  _view->_texMapping->_name = "data\\wall.paa";
  _view->_texMapping->SetImageSize(128, 128);
  Command(ID_BGR_MAPPING);
  EXPECT_NE(_answers._asked.back().find("Background Mapping (CIBackgrndMap)"), std::string::npos)
      << _answers._asked.back();
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  // With the tool: one action "Background Mapping" with a record per selected face.
  std::vector<size_t> made;
  GetEditingTools().backgroundMapping.run = [&made](const std::vector<BackgrndMapFace> &faces, const char *name) {
    made.push_back(faces.size());
    return new FakeBackgroundMapping(faces, name);
  };
  Command(ID_BGR_MAPPING);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(int32_t(made[0]), Level().GetSelection()->NFaces());
  EXPECT_EQ(FakeBackgroundMapping::_runs, 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Background Mapping");
  // An image whose edges 0-1 and 3-2 have no length cannot map: string 219, no command.
  _view->_texMapping->SetCorner(1, _view->_texMapping->_corners[0].x, _view->_texMapping->_corners[0].y);
  _view->_texMapping->SetCorner(2, _view->_texMapping->_corners[3].x, _view->_texMapping->_corners[3].y);
  Command(ID_BGR_MAPPING);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_NE(_answers._asked.back().find("Background Mapping Error"), std::string::npos);
}

TEST_F(BackgroundImageTest, TheAutomapSelectionIsMappedAgainAfterADrag)
{
  SelectAll();
  _driver.Command(ID_MODE_EDIT_TEXTURE);
  Command(ID_BGR_FIT_SELECTION);
  _view->_texMapping->_name = "data\\wall.paa";
  _view->_texMapping->SetImageSize(128, 128);
  std::vector<size_t> made;
  GetEditingTools().backgroundMapping.run = [&made](const std::vector<BackgrndMapFace> &faces, const char *name) {
    made.push_back(faces.size());
    return new FakeBackgroundMapping(faces, name);
  };
  // The automap selection: the faces selected now.
  Command(ID_BGR_AUTOMAP);
  EXPECT_TRUE(GDocument->_automapActive);
  int32_t automapFaces = Level().GetSelection()->NFaces();
  ASSERT_GT(automapFaces, 0);
  // One point is selected and dragged: the automap faces are mapped again, and the one
  // point stays selected.
  _driver.Command(ID_MODE_SELECT_VERTICES);
  POINT p = PixelOf(0);
  DragLeft(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
  std::vector<int32_t> dragged = Selected();
  ASSERT_LT(dragged.size(), size_t(Level().NPoints()));
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, p.x, p.y);
  Mouse(WM_MOUSEMOVE, MK_RBUTTON, p.x + 20, p.y);
  Mouse(WM_RBUTTONUP, 0, p.x + 20, p.y);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(int32_t(made[0]), automapFaces);
  EXPECT_EQ(Selected(), dragged);
  // An empty selection switches the automap off.
  Level().GetSelection()->Clear();
  Command(ID_BGR_AUTOMAP);
  EXPECT_FALSE(GDocument->_automapActive);
}

TEST_F(BackgroundImageTest, TheTexturePickerNamesFilesRelativeToTheTextureFolder)
{
  std::string folder = EditorTests::WindowsPath(TestFolder("BackgroundTextures"));
  GOptions->SetString(folder.c_str(), 1002, false);
  _answers.AnswerFileDialog((folder + "\\walls\\brick.tga").c_str());
  EXPECT_EQ(PickTextureName("old.tga", 1178), "walls\\brick.tga");
  _answers.AnswerFileDialog("C:\\elsewhere\\brick.tga");
  EXPECT_EQ(PickTextureName("old.tga", 1178), "C:\\elsewhere\\brick.tga");
  _answers.AnswerFileDialog("");
  EXPECT_EQ(PickTextureName("old.tga", 1178), "old.tga") << "cancelled";
  EXPECT_EQ(PickTextureName("old.tga", 1180), "old.tga");
  EXPECT_EQ(PickTextureName("old.tga", 1181), "old.tga") << "the current image has no texture";
  _view->_texMapping->_name = "current.paa";
  EXPECT_EQ(PickTextureName("old.tga", 1181), "current.paa");

  // Load Texture reads the picture under its name relative to the texture folder; a file
  // that cannot be read leaves the image without pixels and with its name.
  std::string images = EditorTests::WindowsPath(TestDataPath("images"));
  GOptions->SetString(images.c_str(), 1002, false);
  _view->_texMapping->_name.clear();
  _answers.AnswerFileDialog((images + "\\argb32.tga").c_str());
  Command(ID_BGR_LOAD);
  ASSERT_NE(_view->_texMapping->_image, nullptr);
  EXPECT_EQ(_view->_texMapping->_name, "argb32.tga");
  EXPECT_GT(_view->_texMapping->_imageWidth, 0);
  _answers.AnswerFileDialog((images + "\\missing.tga").c_str());
  Command(ID_BGR_LOAD);
  EXPECT_EQ(_view->_texMapping->_image, nullptr);
  EXPECT_EQ(_view->_texMapping->_name, "argb32.tga");
}

TEST_F(BackgroundImageTest, APictureOfAnImageOverTheCube)
{
  PlaceImage();
  DragLeft(201, 149, 250, 175);
  Command(ID_BGR_ADD);
  DragLeft(150, 120, _view->_view.width - 40, _view->_view.height - 30);
  // The current image shows a picture of the test data, behind the cube.
  std::string images = EditorTests::WindowsPath(TestDataPath("images"));
  ASSERT_TRUE(_view->_texMapping->LoadTexture((images + "\\argb32.tga").c_str(), "argb32.tga"));
  _view->_cameraChanged = true;
  GMainFrame->SetForegroundWindow();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  _driver.Pump();
  Draw();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_background_image.bmp"));
}
