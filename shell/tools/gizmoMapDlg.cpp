// The gizmo mapping dialog.
#include "shell/tools/gizmoMapDlg.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/docCore.hpp"
#include "tools/mapping/gizmoMap.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/view/morphek2View.hpp"

#include "classlib/resources.hpp"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace
{
// Maps a texture onto the document's level through its gizmo. The texture bounds live in the
// program-wide mapping state, which the fields and the preview window share, so a handler that
// changes them redraws the one and rewrites the other. The wrap, swap and texture settings stay in
// the controls until Store saves them. Preview and RunGizmoMapping then build a CIGizmoMap from
// the stored settings and the document's frame; Preview runs and deletes its own, while
// RunGizmoMapping hands its command to the caller.
constexpr int BoundFields[4] = {IDC_GIZMO_U_FROM, IDC_GIZMO_U_TO, IDC_GIZMO_V_FROM, IDC_GIZMO_V_TO};
// The dialog's menu items the main window answers: Reset and Undo Gizmo, 3D Move, Rotate
// and Scale, and the 2D transforms.
constexpr UINT ForwardedCommands[] = {ID_FRAME_RESET_GIZMO, ID_FRAME_UNDO_GIZMO, 32903, 32904, 32905,
                                      ID_TRANSFORM2D_ROTATE, ID_TRANSFORM2D_SCALE, ID_TRANSFORM2D_MIRROR_X,
                                      ID_TRANSFORM2D_MIRROR_Y};
const char *const FlatGizmoText = "The gizmo is flat, so nothing can be projected through it. No mapping was made.";

// Where the dialog was last (none until an OK).
std::optional<WINDOWPLACEMENT> &LastPlacement()
{
  static std::optional<WINDOWPLACEMENT> placement;
  return placement;
}

GizmoMappingState &State() { return GetGizmoMappingState(); }

G3dMatrix GizmoOf(const DocumentCore &document)
{
  G3dMatrix gizmo;
  // Copies as many bytes as the matrix holds, so the frame must share its layout. The result is a
  // snapshot that later moves of the gizmo do not change.
  std::memcpy(gizmo.m, document._frame, sizeof gizmo.m);
  return gizmo;
}
} // namespace

VX_MESSAGES(CGizmoMapDlg, CDialog,
  Msg::Control(EN_KILLFOCUS, IDC_GIZMO_U_FROM, &CGizmoMapDlg::OnBoundsEdited),
  Msg::Control(EN_KILLFOCUS, IDC_GIZMO_U_TO, &CGizmoMapDlg::OnBoundsEdited),
  Msg::Control(EN_KILLFOCUS, IDC_GIZMO_V_FROM, &CGizmoMapDlg::OnBoundsEdited),
  Msg::Control(EN_KILLFOCUS, IDC_GIZMO_V_TO, &CGizmoMapDlg::OnBoundsEdited),
  Msg::Control(EN_KILLFOCUS, IDC_GIZMO_TEXTURE, &CGizmoMapDlg::LoadPicture),
  Msg::Control(0, IDC_GIZMO_PREVIEW, &CGizmoMapDlg::OnPreviewChanged),
  Msg::Control(CBN_SELCHANGE, IDC_GIZMO_PROJECTION, &CGizmoMapDlg::OnProjection),
  Msg::Command(IDC_GIZMO_MIRROR_U, &CGizmoMapDlg::OnMirrorU),
  Msg::Command(IDC_GIZMO_MIRROR_V, &CGizmoMapDlg::OnMirrorV),
  Msg::Command(ID_GIZMO_RESET_MAPPING, &CGizmoMapDlg::OnResetMapping),
  Msg::Command(IDC_GIZMO_BROWSE, &CGizmoMapDlg::OnBrowse),
  Msg::Command(IDC_GIZMO_LIBRARY, &CGizmoMapDlg::OnLibrary),
  Msg::Command(IDC_GIZMO_TEXTURE_LIST, &CGizmoMapDlg::OnTextureList),
  Msg::Command(IDC_GIZMO_PREVIEW_MAPPING, &CGizmoMapDlg::OnPreview))

CGizmoMapDlg::CGizmoMapDlg(DocumentCore &document, CWnd *parent) : CDialog(TemplateId, parent), _document(document) {}

BOOL CGizmoMapDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  if (LastPlacement())
    SetWindowPlacement(&*LastPlacement());
  // The main window and its views stay usable, so that the gizmo can be placed.
  if (HWND owner = ::GetWindow(_hWnd, GW_OWNER))
    ::EnableWindow(owner, TRUE);
  // These are the settings Store saved last. Preview stores as well, so they come back even after
  // a Cancel.
  const GizmoMapParams &last = State().lastApplied;
  HWND list = ::GetDlgItem(_hWnd, IDC_GIZMO_PROJECTION);
  // The position in the list serves as the projection's number, here and in OnProjection, so the
  // names must keep the order of the array.
  for (const char *name : GizmoProjectionNames)
    ::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(name));
  ::SendMessageA(list, CB_SETCURSEL, WPARAM(last._projection), 0);
  ::CheckDlgButton(_hWnd, IDC_GIZMO_WRAP_U, last._wrapU ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_GIZMO_WRAP_V, last._wrapV ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_GIZMO_SWAP_UV, last._swapUV ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemTextA(_hWnd, IDC_GIZMO_TEXTURE, last._texture);
  for (auto [button, icon] : {std::pair{IDC_GIZMO_BROWSE, IDI_BROWSE}, std::pair{IDC_GIZMO_TEXTURE_LIST, IDI_TEXTURE_LIST},
                              std::pair{IDC_GIZMO_LIBRARY, IDI_RESOURCE_LIBRARY}})
    ::SendDlgItemMessageA(_hWnd, button, BM_SETIMAGE, IMAGE_ICON, LPARAM(LoadIconResource(icon)));

  // The preview grows with the dialog; the buttons keep to its right and bottom edges.
  AddAnchor(IDC_GIZMO_PREVIEW, kGrowX | kGrowY);
  for (int id : {IDC_GIZMO_MIRROR_U, IDC_GIZMO_MIRROR_V, IDC_GIZMO_SWAP_UV, IDOK, IDCANCEL, IDC_GIZMO_PREVIEW_MAPPING,
                 IDC_GIZMO_BROWSE, IDC_GIZMO_LIBRARY, IDC_GIZMO_TEXTURE_LIST})
    AddAnchor(id, kMoveX | kMoveY);
  for (int id : {IDC_GIZMO_TEXTURE, IDC_GIZMO_PROJECTION})
    AddAnchor(id, kMoveY | kGrowX);
  for (int id : {IDC_GIZMO_WRAP_U, IDC_GIZMO_WRAP_V})
    AddAnchor(id, kMoveY);
  _preview.Attach(this);
  // Reads the texture field, which therefore has to be filled by now.
  LoadPicture();
  ShowBounds();
  return TRUE;
}

std::string CGizmoMapDlg::Texture() const
{
  char text[1024] = {};
  ::GetDlgItemTextA(_hWnd, IDC_GIZMO_TEXTURE, text, sizeof text);
  return text;
}

void CGizmoMapDlg::ShowBounds()
{
  for (int i = 0; i < 4; ++i)
  {
    char text[64];
    // Rounded for display: a bound of 0.33333 reads 0.333. BoundFields lists the controls in the
    // order of the bounds: U from, U to, V from, V to.
    std::snprintf(text, sizeof text, "%.3f", double(State().bounds[i]));
    ::SetDlgItemTextA(_hWnd, BoundFields[i], text);
  }
}

void CGizmoMapDlg::ReadBounds()
{
  char texts[4][64] = {};
  const char *read[4];
  for (int i = 0; i < 4; ++i)
  {
    ::GetDlgItemTextA(_hWnd, BoundFields[i], texts[i], sizeof texts[i]);
    read[i] = texts[i];
  }
  ReadGizmoBounds(State(), read);
}

void CGizmoMapDlg::OnBoundsEdited()
{
  ReadBounds();
  _preview.Redraw();
  // Written back after reading, so the fields show what the state now holds, in the usual form: an
  // accepted 0.5 reads 0.500.
  ShowBounds();
}

void CGizmoMapDlg::OnMirrorU()
{
  // Exchanging the ends reverses the direction: 0 to 1 becomes 1 to 0, so the first bound may be
  // greater than the second.
  std::swap(State().bounds[0], State().bounds[1]);
  _preview.Redraw();
  ShowBounds();
}

void CGizmoMapDlg::OnMirrorV()
{
  std::swap(State().bounds[2], State().bounds[3]);
  _preview.Redraw();
  ShowBounds();
}

void CGizmoMapDlg::OnResetMapping()
{
  // The range 0 to 1 in both U and V covers the texture exactly once. The projection, wrap and
  // swap options are left as they are.
  const float reset[4] = {0, 1, 0, 1};
  std::memcpy(State().bounds, reset, sizeof reset);
  _preview.Redraw();
  ShowBounds();
}

void CGizmoMapDlg::OnProjection()
{
  LRESULT chosen = ::SendDlgItemMessageA(_hWnd, IDC_GIZMO_PROJECTION, CB_GETCURSEL, 0, 0);
  if (chosen == CB_ERR)
    return;
  State().lastProjection = int32_t(chosen);
  // Set in both places: the document's value is for this session, and the state's is copied into
  // the document by the next RunGizmoMapping.
  _document._gizmoMappingType = int32_t(chosen);
  _document.RefreshViews();
}

void CGizmoMapDlg::LoadPicture()
{
  std::string name = Texture();
  // An empty name is passed on as it is, without being made into a path.
  _preview.LoadPicture(name.empty() ? "" : TexturePath(name).c_str());
}

void CGizmoMapDlg::PickTexture(int32_t source)
{
  std::string name = PickTextureName(Texture().c_str(), source);
  ::SetDlgItemTextA(_hWnd, IDC_GIZMO_TEXTURE, name.c_str());
  // Setting the text from code sends no EN_KILLFOCUS, so the picture has to be loaded here.
  LoadPicture();
}

void CGizmoMapDlg::Store()
{
  // Enter can trigger OK while a bound is still being edited; no EN_KILLFOCUS has then brought its
  // text into the state.
  ReadBounds();
  LRESULT chosen = ::SendDlgItemMessageA(_hWnd, IDC_GIZMO_PROJECTION, CB_GETCURSEL, 0, 0);
  // With nothing chosen in the list, projection 0 is stored.
  StoreGizmoSettings(State(), chosen == CB_ERR ? 0 : int32_t(chosen), ::IsDlgButtonChecked(_hWnd, IDC_GIZMO_WRAP_U) != 0,
                     ::IsDlgButtonChecked(_hWnd, IDC_GIZMO_WRAP_V) != 0,
                     ::IsDlgButtonChecked(_hWnd, IDC_GIZMO_SWAP_UV) != 0, Texture().c_str());
}

void CGizmoMapDlg::OnPreview()
{
  Store();
  ShowBounds();
  // Uses lastApplied, so Store has to run first. Null means a flat gizmo, and the level is then
  // left untouched.
  CIGizmoMap *mapping = CIGizmoMap::Create(GizmoOf(_document), State().lastApplied);
  if (!mapping)
  {
    MessageBox(FlatGizmoText, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Executed directly on the model instead of through GComInt, so the command stays owned here and
  // is deleted at once.
  mapping->Execute(_document.GetModel());
  delete mapping;
  _document.RefreshViews();
  // The command interface did not run the mapping, so it is notified separately.
  if (GComInt)
    GComInt->NotifyChanged();
}

void CGizmoMapDlg::OnOK()
{
  Store();
  WINDOWPLACEMENT placement;
  // Kept only on OK; after a Cancel the next dialog opens at the earlier placement.
  if (GetWindowPlacement(&placement))
    LastPlacement() = placement;
  EndDialog(IDOK);
}

BOOL CGizmoMapDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // A menu item or accelerator comes with a zero lParam, a control with its window handle, so a
  // control is not forwarded even if its id is in the list.
  if (lParam == 0 && GMainFrame)
    for (UINT id : ForwardedCommands)
      if (LOWORD(wParam) == id)
      {
        // Posted, not sent, so this handler returns before the main window acts on the command.
        GMainFrame->PostMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
      }
  return CDialog::OnCommand(wParam, lParam);
}

CICommand *RunGizmoMapping(DocumentCore &document)
{
  // Set before the dialog opens, so the document starts with the projection chosen last;
  // OnProjection keeps the two equal from then on.
  document._gizmoMappingType = GetGizmoMappingState().lastProjection;
  CGizmoMapDlg dialog(document, GMainFrame);
  if (dialog.DoModal() != IDOK)
    return nullptr;
  // The gizmo is read only after the dialog has closed, because it can be moved while the dialog
  // is open.
  CIGizmoMap *mapping = CIGizmoMap::Create(GizmoOf(document), GetGizmoMappingState().lastApplied);
  if (!mapping)
    (GMainFrame ? static_cast<CWnd *>(GMainFrame) : &dialog)->MessageBox(FlatGizmoText, nullptr, MB_OK | MB_ICONEXCLAMATION);
  // Returned without having been executed; running it is left to the caller.
  return mapping;
}
