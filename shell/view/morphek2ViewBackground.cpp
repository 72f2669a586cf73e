// The view's background images: their layer behind the model, their edits with the mouse
// and the arrow keys in the Edit Texture mode, their context menu and commands, the
// background mapping of the selected faces, and the texture picker.
#include "shell/view/morphek2View.hpp"
#include "shell/view/mouseToolRules.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "base/Strings/stringRes.hpp"
#include "classlib/cmdUI.hpp"
#include "document/texdraw/textureRasterGdi.hpp"
#include "classlib/menu.hpp"
#include "classlib/resources.hpp"
#include "shell/app/appUtil.hpp"
#include "shell/app/options.hpp"
#include "shell/app/textureAutoConvert.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/bars/messageWnd.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace MouseTools;

namespace
{
enum : int32_t
{
  OptTextureFolder = 1002,
  OptNonLinearMapping = 1004,
  OptRotateStep = 1013,
  OptTextureRenderMemory = 1021,
  OptFastTextures = 1036,
  IdsTextureTooLarge = 260,
};

// Draws the image's texture into the layer; the first refusal for its size is told.
void DrawImageTexture(HDC layer, CTextureMapping &image)
{
  TextureDrawOptions options;
  if (GOptions)
  {
    options.renderMemoryKB = GOptions->GetInt(OptTextureRenderMemory, 1024);
    options.fastTextures = GOptions->GetBool(OptFastTextures);
  }
  GdiTextureRowTarget target(layer);
  if (DrawMappingTexture(image, target, options) == TextureDrawResult::TooLargeTellUser)
    ShowMessageBox(IdsTextureTooLarge, MB_OK | MB_ICONEXCLAMATION);
}

enum : UINT
{
  IdsMappingError = 219,
  IdsRotation = 241,
  IdsTextureFilter = 244,
  IdsNoTexture = 247,
  IdsBackgroundMapping = 10025,
};

// The sources of PickTextureName.
enum : int32_t
{
  SourceBrowse = 1178,
  SourceLibrary = 1180,
  SourceCurrent = 1181,
};

// What Load Texture and Background from Face say when the program has no image loader.
const char *const NoImageLoaderText =
  "Background textures cannot be read: this program was started without an image loader. The image is placed "
  "without its texture.";

int32_t FrameMode() { return GMainFrame ? GMainFrame->_mode : EditModes::SelectObject; }

const char *OptionText(int32_t id) { return GOptions ? GOptions->GetString(id) : ""; }

ObjectData *ActiveLevel(CMorphek2Doc *document)
{
  LODObject *model = document ? document->GetModel() : nullptr;
  return model ? model->Active() : nullptr;
}

// Loads the image's texture; in a program without an image loader the user is told that
// only the place of the image changed.
void LoadImageTexture(CTextureMapping &image, const std::string &name)
{
  if (!image.LoadTexture(TexturePath(name).c_str(), name.c_str()) && !CTextureMapping::CanLoadImages())
    GMessageWnd.ShowMessage(NoImageLoaderText);
}

// The flag of the current image that Gray, Hide or Show 100% Transparency switches.
bool *ImageFlag(CTextureMapping *image, UINT id)
{
  if (!image)
    return nullptr;
  return id == ID_BGR_GRAY ? &image->_gray : id == ID_BGR_HIDE ? &image->_hidden : &image->_showTransparent;
}

// The outline of an image at its drag preview, and its four handles.
void DrawOutline(HDC dc, const CTextureMapping &image)
{
  int32_t x[4], y[4];
  image.PreviewCorners(x, y);
  POINT corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = POINT{x[i], y[i]};
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Polygon(dc, corners, 4);
  ::SelectObject(dc, oldBrush);
  for (const POINT &c : corners)
  {
    RECT handle = {c.x - 3, c.y - 3, c.x + 3, c.y + 3};
    ::FillRect(dc, &handle, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
}
} // namespace

// ---------------------------------------------------------------------------------------
// The layer.

void CMorphek2View::DrawBackgroundLayer(HDC buffer)
{
  int32_t width = _view.width, height = _view.height;
  bool outlines = FrameMode() == EditModes::EditTexture;
  if (!_backgroundLayer || _layerWidth != width || _layerHeight != height || _cameraChanged ||
      outlines != _layerOutlines)
  {
    if (_backgroundLayer)
      ::DeleteObject(_backgroundLayer);
    HDC screen = ::GetDC(nullptr);
    _backgroundLayer = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    _layerWidth = width, _layerHeight = height;
    _layerOutlines = outlines;
    HDC layer = ::CreateCompatibleDC(buffer);
    HGDIOBJ previous = ::SelectObject(layer, _backgroundLayer);
    RECT all{0, 0, width, height};
    HBRUSH fill = ::CreateSolidBrush(GOptions ? GOptions->GetBackgroundColor() : 0xFFFFFF);
    ::FillRect(layer, &all, fill);
    ::DeleteObject(fill);
    if (!_firstImagePlaced)
    {
      SyncImageCorners();
      _firstImagePlaced = true;
    }
    // Every image follows the camera: its corners come from its model positions.
    for (int32_t slot = 0; slot < CTexMapList::SlotCount; ++slot)
      if (CTextureMapping *image = _texMappings.At(slot))
        ProjectImageCorners(*image, _matrices.combined);
    _cameraChanged = false;
    // The images after the current one first, the current one last, on top. Without
    // pixels, or hidden, an image shows as its outline in the Edit Texture mode only.
    int32_t current = _texMappings.SlotOf(_texMapping);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ oldPen = ::SelectObject(layer, pen);
    for (int32_t step = 1; current >= 0 && step <= CTexMapList::SlotCount; ++step)
    {
      CTextureMapping *image = _texMappings.At((current + step) % CTexMapList::SlotCount);
      bool textured = image && !image->_hidden && !image->_name.empty() && image->_image;
      if (textured)
        DrawImageTexture(layer, *image);
      else if (image && outlines)
        DrawOutline(layer, *image);
    }
    ::SelectObject(layer, oldPen);
    ::DeleteObject(pen);
    ::SelectObject(layer, previous);
    ::DeleteDC(layer);
  }
  HDC layer = ::CreateCompatibleDC(buffer);
  HGDIOBJ previous = ::SelectObject(layer, _backgroundLayer);
  ::BitBlt(buffer, 0, 0, width, height, layer, 0, 0, SRCCOPY);
  ::SelectObject(layer, previous);
  ::DeleteDC(layer);
}

void CMorphek2View::DrawDraggedImage(HDC dc)
{
  if (!_texMapping || _texMapping->_handle != CTextureMapping::WholeImage || ::GetCapture() != _hWnd)
    return;
  DrawCurrentImageOutline(dc);
}

void CMorphek2View::DrawCurrentImageOutline(HDC dc)
{
  if (!_texMapping)
    return;
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  DrawOutline(dc, *_texMapping);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

void CMorphek2View::SyncImageCorners(bool throughPin)
{
  if (!_texMapping)
    return;
  UpdateMatrices();
  Vector3P reference = throughPin ? GetPin() : Vector3P(_view.target.x, _view.target.y, _view.target.z);
  ::SyncImageCorners(*_texMapping, _matrices, reference);
}

void CMorphek2View::ImageChanged()
{
  _cameraChanged = true;
  InvalidateModel();
}

// ---------------------------------------------------------------------------------------
// The mouse and the keys in the Edit Texture mode.

int32_t CMorphek2View::BackgroundHit(POINT point) const
{
  if (!_texMapping)
    return 0;
  if (_texMapping->HitCorner(point.x, point.y) >= 0)
    return 2;
  return _texMapping->HitTest(point.x, point.y) ? 1 : 0;
}

bool CMorphek2View::BackgroundCtrlShiftPress(POINT point)
{
  int32_t keys = _pressKeys & (KeyCtrl | KeyShift);
  if (!_texMapping || (keys != KeyCtrl && keys != KeyShift))
    return false;
  if (keys == KeyShift)
  {
    _menuPoint = point;
    OnSelectTexture();
    return true;
  }
  // Ctrl: a corner to drag, or a turn of the whole image about its centre.
  _texMapping->_handle = _texMapping->HitCorner(point.x, point.y);
  _texMapping->SetDragAnchor(point.x, point.y);
  _texMapping->StoreReference();
  HCURSOR cursor = _texMapping->_handle < 0 ? LoadCursorResource(CurRotate)
                                            : ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32646));
  if (cursor)
    ::SetCursor(cursor);
  TakeCapture();
  return true;
}

bool CMorphek2View::BackgroundPress(POINT point)
{
  if (!_texMapping)
    return false;
  int32_t corner = _texMapping->HitCorner(point.x, point.y);
  if (corner >= 0)
    _texMapping->_handle = corner;
  else if (_texMapping->HitTest(point.x, point.y))
  {
    _texMapping->SetDragAnchor(point.x, point.y);
    _texMapping->_handle = CTextureMapping::WholeImage;
  }
  else
  {
    _texMapping->_handle = CTextureMapping::NoHandle;
    return false;
  }
  _texMapping->StoreReference();
  TakeCapture();
  return true;
}

bool CMorphek2View::BackgroundDrag(UINT, POINT point)
{
  if (!_texMapping || ::GetCapture() != _hWnd)
    return false;
  int32_t handle = _texMapping->_handle;
  if (_pressKeys & KeyCtrl)
  {
    if (handle < 0)
    {
      int32_t cx, cy;
      _texMapping->GetCentre(cx, cy);
      float step = GOptions ? float(GOptions->GetInt(OptRotateStep, 0)) : 0.0f;
      float angle = ImageRotationAngle(float(cx), float(cy), float(_lastPress.x), float(_lastPress.y), float(point.x),
                                       float(point.y), step);
      _texMapping->BeginRotate(cx, cy, angle);
      char status[64];
      std::snprintf(status, sizeof status, GStringRes.Get(IdsRotation), double(-angle));
      if (GMainFrame)
        GMainFrame->SetMessageText(status);
    }
    else if (handle < 4)
      _texMapping->BeginCornerDrag(point.x, point.y, handle);
    ImageChanged();
    return true;
  }
  if (handle >= 0 && handle < 4)
  {
    DragImageCorner(*_texMapping, handle, float(point.x), float(point.y),
                    GOptions && GOptions->GetBool(OptNonLinearMapping));
    SyncImageCorners();
    ImageChanged();
    return true;
  }
  if (handle == CTextureMapping::WholeImage)
  {
    _texMapping->MoveBy(point.x, point.y);
    Invalidate(FALSE);
    return true;
  }
  return false;
}

bool CMorphek2View::BackgroundRelease(POINT)
{
  if (!_texMapping)
    return false;
  bool handled = false;
  if (_pressKeys & KeyCtrl)
  {
    _texMapping->EndDrag();
    SyncImageCorners();
    ImageChanged();
    if (CMorphek2Doc *document = GetDoc())
      document->UpdateStatusText();
    handled = true;
  }
  else if (_texMapping->_handle == CTextureMapping::WholeImage)
  {
    SyncImageCorners();
    ImageChanged();
    handled = true;
  }
  if (handled || _texMapping->_handle >= 0)
    ReleaseOwnCapture();
  _texMapping->_handle = CTextureMapping::NoHandle;
  return handled;
}

void CMorphek2View::BackgroundFitToBand(POINT from, POINT to)
{
  if (!_texMapping)
    return;
  SetImageRectangle(*_texMapping, float(from.x), float(from.y), float(to.x), float(to.y));
  SyncImageCorners();
  ImageChanged();
}

void CMorphek2View::BackgroundContextMenu(POINT screen)
{
  CMenu menu;
  if (!menu.LoadPopupMenu(IDR_BACKGROUND_MENU, 0) || !_texMapping)
    return;
  auto check = [&menu](UINT id, bool on) { menu.CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  for (UINT id : {ID_BGR_GRAY, ID_BGR_HIDE, ID_BGR_TRANSPARENCY})
    check(id, *ImageFlag(_texMapping, id));
  CMorphek2Doc *document = GetDoc();
  check(ID_BGR_AUTOMAP, document && document->_automapActive);
  _menuPoint = screen;
  ::ScreenToClient(_hWnd, &_menuPoint);
  menu.EnableMenuItem(ID_BGR_SELECT,
                      MF_BYCOMMAND | (_texMappings.HitAny(_menuPoint.x, _menuPoint.y) ? MF_ENABLED : MF_GRAYED));
  menu.EnableMenuItem(ID_BGR_ADD,
                      MF_BYCOMMAND | (_texMappings.Count() < CTexMapList::SlotCount ? MF_ENABLED : MF_GRAYED));
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CMorphek2View::BackgroundKey(UINT key, UINT repeat)
{
  if (!_texMapping)
    return;
  float step = float(repeat) * (::GetKeyState(VK_CONTROL) < 0 ? 16.0f : 1.0f);
  float dx, dy;
  if (!ArrowKeyVector(key, step, dx, dy))
    return;
  MoveImageByKey(*_texMapping, dx, dy, ::GetKeyState(VK_SHIFT) < 0);
  SyncImageCorners();
  ImageChanged();
}

// ---------------------------------------------------------------------------------------
// The commands.

void CMorphek2View::OnBackgroundMapping()
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = ActiveLevel(document);
  if (!level || !_texMapping)
    return;
  // 1.
  if (_texMapping->_name.empty())
  {
    ShowMessageBox(IdsNoTexture, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // 3. Every vertex of the selected faces through the image.
  UpdateMatrices();
  std::vector<BackgrndMapFace> faces;
  if (!BackgroundMappingRecords(*level, _matrices.combined, *_texMapping, faces))
  {
    ShowMessageBox(IdsMappingError, MB_OK | MB_ICONERROR);
    return;
  }
  // 2, 4. The tool's command, in its action.
  const auto &tool = GetEditingTools().backgroundMapping;
  if (!tool.IsBuilt())
  {
    ShowMessageBox(MissingToolText(tool.tool).c_str(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  CICommand *command = tool.run(faces, _texMapping->_name.c_str());
  if (!command)
    return;
  if (!GComInt || GComInt->BeginAction(GStringRes.Get(IdsBackgroundMapping)) != 0)
  {
    delete command;
    return;
  }
  GComInt->Execute(command);
  document->RefreshViews();
}

void CMorphek2View::OnBackgroundFromFace()
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = ActiveLevel(document);
  if (!level || !_texMapping)
    return;
  int32_t face = -1;
  for (int32_t f = 0; f < level->NFaces() && face < 0; ++f)
    if (level->GetSelection()->FaceSelected(f))
      face = f;
  if (face < 0)
    return;
  FaceT f(level, face);
  if (f.N() < 3)
    return;
  UpdateMatrices();
  TexPoint s[3];
  float u[3], v[3];
  for (int32_t i = 0; i < 3; ++i)
  {
    ScreenPoint p = _matrices.Project(f.Position(i));
    s[i] = TexPoint{p.x, p.y};
    u[i] = f.GetU(i), v[i] = f.GetV(i);
  }
  _texMapping->SetFromFace(s, u, v);
  SyncImageCorners();
  std::string name = f.GetTexture().Data();
  if (!name.empty())
    LoadImageTexture(*_texMapping, name);
  ImageChanged();
}

void CMorphek2View::OnFitBackgroundToSelection()
{
  ObjectData *level = ActiveLevel(GetDoc());
  if (!level || !_texMapping)
    return;
  UpdateMatrices();
  ScreenRect box = SelectedPointsBox(*level, _matrices.combined);
  SetImageRectangle(*_texMapping, float(box.left), float(box.top), float(box.right), float(box.bottom));
  SyncImageCorners(true);
  ImageChanged();
}

void CMorphek2View::OnLoadTexture()
{
  if (!_texMapping)
    return;
  std::string name = PickTextureName(_texMapping->_name.c_str(), SourceBrowse);
  if (name.empty())
    return;
  LoadImageTexture(*_texMapping, name);
  ImageChanged();
}

void CMorphek2View::OnUnloadTexture()
{
  if (!_texMapping)
    return;
  if (_texMappings.Count() < 2)
  {
    SetImageRectangle(*_texMapping, 0, 0, 0, 0);
    _texMapping->ReleaseTexture();
    SyncImageCorners();
  }
  else
  {
    _texMappings.Remove(_texMapping);
    _texMapping = _texMappings.GetNext(nullptr);
  }
  ImageChanged();
}

void CMorphek2View::OnRestoreLast()
{
  if (!_texMapping)
    return;
  _texMapping->RestoreReference();
  ImageChanged();
}

void CMorphek2View::OnTextureCoordinates(UINT id)
{
  if (!_texMapping)
    return;
  switch (id)
  {
  case ID_BGR_MIRROR_H: _texMapping->MirrorU(); break;
  case ID_BGR_MIRROR_V: _texMapping->MirrorV(); break;
  case ID_BGR_ROTATE_CCW: _texMapping->RotateUVLeft(); break;
  case ID_BGR_ROTATE_CW: _texMapping->RotateUVRight(); break;
  default: return;
  }
  ImageChanged();
}

void CMorphek2View::OnCorrectAspect()
{
  if (!_texMapping)
    return;
  _texMapping->CorrectAspect();
  SyncImageCorners();
  ImageChanged();
}

void CMorphek2View::OnImageFlag(UINT id)
{
  if (bool *flag = ImageFlag(_texMapping, id))
  {
    *flag = !*flag;
    ImageChanged();
  }
}

void CMorphek2View::OnUpdateImageFlag(CCmdUI *ui)
{
  if (const bool *flag = ImageFlag(_texMapping, ui->_id))
    ui->SetCheck(*flag ? 1 : 0);
}

void CMorphek2View::OnAddTexture()
{
  _texMapping = _texMappings.NewMapping();
  // Tied to the model where it is shown first.
  SyncImageCorners();
  ImageChanged();
}

void CMorphek2View::OnSelectTexture()
{
  if (CTextureMapping *hit = _texMappings.FindNextHit(_menuPoint.x, _menuPoint.y))
  {
    _texMapping = hit;
    ImageChanged();
  }
}

void CMorphek2View::OnSetAutomapSelection()
{
  CMorphek2Doc *document = GetDoc();
  ObjectData *level = ActiveLevel(document);
  if (!level)
    return;
  document->SetAutomapSelection(*level->GetSelection());
  document->RefreshViews(this);
  InvalidateModel();
}

void CMorphek2View::OnUpdateSetAutomapSelection(CCmdUI *ui)
{
  CMorphek2Doc *document = GetDoc();
  ui->SetCheck(document && document->_automapActive ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// The texture picker.

std::string TexturePath(const std::string &name)
{
  if (name.size() > 1 && name[1] == ':')
    return name;
  std::string folder = OptionText(OptTextureFolder);
  if (!folder.empty() && folder.back() != '\\')
    folder += '\\';
  return folder + name;
}

namespace
{
// A chosen file's texture name: relative to the texture folder when inside it; with option
// 1038 a TGA or GIF is converted into the game's format first.
std::string ChosenTextureName(const std::string &chosen)
{
  AutoConvertResult result =
    AutoConvertTexture(chosen.c_str(), OptionText(OptTextureFolder), *OptionText(OptAutoConvertTextures) != 0);
  if (result.converterMissing)
    ShowMessageBox("The texture was not converted: the texture converter library is not loaded.",
                   MB_OK | MB_ICONEXCLAMATION);
  const char *relative = result.name.c_str();
  if (result.name != chosen && *relative == '\\')
    ++relative;
  return relative;
}
} // namespace

std::string PickTextureName(const char *current, int32_t source)
{
  std::string name = current ? current : "";
  if (source == SourceCurrent)
  {
    CMorphek2View *view = CMorphek2View::GetActiveView();
    if (view && view->_texMapping && !view->_texMapping->_name.empty())
      return view->_texMapping->_name;
    return name;
  }
  // The item selected in the resource library; none (or no bar) keeps the name.
  if (source == SourceLibrary)
  {
    const std::string selected =
      GMainFrame && GMainFrame->_bars._resources._hWnd ? GMainFrame->_bars._resources.GetSelectedPath() : std::string();
    return selected.empty() ? name : ChosenTextureName(selected);
  }
  if (source != SourceBrowse)
    return name;
  // The folder and the filter of the last choice are offered again.
  std::string &lastFolder = GTexturePickerFolder;
  static DWORD lastFilter = 1;
  if (lastFolder.empty())
    lastFolder = OptionText(OptTextureFolder);
  char working[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, working);
  CString filter;
  filter.LoadString(IdsTextureFilter);
  CFileDialogEx dialog(true, nullptr, name.empty() ? nullptr : name.c_str(),
                       OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST, filter);
  dialog._ofn.lpstrInitialDir = lastFolder.empty() ? nullptr : lastFolder.c_str();
  dialog._ofn.nFilterIndex = lastFilter;
  if (dialog.DoModal() != IDOK)
    return name;
  std::string chosen = static_cast<const char *>(dialog.GetPathName());
  size_t slash = chosen.find_last_of('\\');
  if (slash != std::string::npos)
    lastFolder = chosen.substr(0, slash);
  lastFilter = dialog._ofn.nFilterIndex;
  ::SetCurrentDirectoryA(working);
  return ChosenTextureName(chosen);
}
