#pragma once
// The spherical and cylindrical mapping dialog (template 173): offsets and scales with
// their sliders (a slider writes its field; Preview and OK read the fields), the angles
// and options, and the texture with its three picture buttons. Its owner stays usable.
// Preview maps the target level in place; closing puts the target back as it was when
// the dialog opened, and the lasting change is the CIMapping the caller runs after OK.

#include "base/Math/math3dP.hpp"
#include "tools/mapping/texMapping.hpp"

#include "classlib/dialog.hpp"

#include <memory>

class DocumentCore;
class ObjectData;

class CTexMappingDlg : public CDialog
{
  VX_DECLARE_MESSAGES();

public:
  static constexpr UINT TemplateId = 173;

  explicit CTexMappingDlg(CWnd *parent = nullptr);
  ~CTexMappingDlg() override;

  TexMappingParams _params;
  ObjectData *_target = nullptr; // changed by Preview; none: Preview is greyed

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  void OnHScroll(UINT code, UINT position, CWnd *scrollBar);
  void OnPreview();
  void OnBrowse() { PickTexture(1178); }
  void OnLibrary() { PickTexture(1180); }
  void OnTextureList() { PickTexture(1181); }
  void PickTexture(int32_t source);
  // The four fields into the parameters (a field that does not read keeps its value),
  // and the sliders moved to them.
  void ReadFields();
  void ShowSliders();
  void Restore();

  std::unique_ptr<ObjectData> _saved;
};

// Map in spherical coordinates: a fresh dialog centred on the pin over the active level,
// the texture from the texture list, the actions locked while it runs; at OK the action
// "Map using speherical coordinates" with a CIMapping of its parameters.
void RunSphericalMapping(DocumentCore &document);
// The cylindric mapping tool's click at a model point: the one dialog of the program's
// run (its settings, axis and texture stay for the next use, also after Cancel) takes
// the pin as centre and the point minus the pin as axis; at OK the action "Map using
// cylindric coordinates" with a CIMapping of its parameters.
CTexMappingDlg &CylindricMappingDialog();
void RunCylindricMapping(DocumentCore &document, const Vector3P &clicked);
