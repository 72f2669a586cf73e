#pragma once
// The dialogs of the proxy level and the animation tools: DlgProxyLevel (template 450,
// modeless, one at a time: a slider from -600 to 600 standing for exp(position / 100)
// that sets the document's proxy level) and CNormAnimDlg (template 252, "Normalize
// Animation": the reference level, its named selections, "Transform only selected
// points").

#include "shell/res/toolDialogs.h"

#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

class DocumentCore;
class LODObject;

class DlgProxyLevel : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_PROXY_LEVEL;

  // Shows a new dialog for the document, destroying the one that is open.
  static void Open(DocumentCore &document, CWnd *parent);
  // The open dialog, null when none.
  static DlgProxyLevel *Current();

  VX_DECLARE_MESSAGES();
  void OnHScroll(UINT code, UINT position, CWnd *bar);
  int GetPosition() const;

protected:
  explicit DlgProxyLevel(DocumentCore &document);
  BOOL OnInitDialog() override;
  // OK and Cancel only close the window; the dialog deletes itself with it.
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;

private:
  DocumentCore &_document;
};

class CNormAnimDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_NORM_ANIM;

  explicit CNormAnimDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // In: the model; out after IDOK: the reference resolution, the selection's name and
  // the selected-only choice.
  const LODObject *_model = nullptr;
  float _resolution = 0;
  CString _selection;
  bool _selectedOnly = false;

  void OnLevelChange();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// The dialog while it is up (null otherwise), for the editor's tests.
CNormAnimDlg *CurrentNormAnimDlg();

// Fills the entries of Proxy, the animation tools and the proxy level.
void InstallAnimToolDialogs();
