#pragma once
// The 3D Studio dialogs. The import ("Import 3DS", template 251) lists the nodes of a
// scene already read, with a check box ("Create selection") and the level each goes to
// ("Set LOD" or a double click: the LOD resolution dialog for the selected rows), the
// frame range, the master scale, the texture conversion's settings and the mesh options;
// OK checks the range. The conversion ("Convert Textures", template 253) converts as soon
// as it shows, one row per material with its state, and closes itself when every
// material converted; Cancel there goes back to the import dialog. The export
// options ("Export 3DS Properties", template 213) follow the export's enabling rules; OK
// checks the master scale. Both leave the work to their caller, which also runs them
// without a window when answers are scripted.

#include "document/doc/docIds.h"
#include "formats/export3ds.hpp"
#include "formats/import3ds.hpp"
#include "formats/texConv3ds.hpp"
#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"
#include "base/Strings/cString.hpp"

// The import's texture settings, kept for the run by the caller.
struct Import3dsTextureOptions
{
  bool convert = true;
  // The converted textures' names start with the prefix; they are written into the folder.
  std::string prefix, folder;
  bool nameFromMaterial = true;
  // The texture root (option 1002): the folder follows the prefix below it, and a relative
  // folder is taken below it.
  std::string root;

  // The root joined with the prefix's folder part, so that the model's names (prefix and
  // file name, relative to the root) name the files written.
  std::string FolderForPrefix() const;
  // The folder as a full path.
  std::string AbsoluteFolder() const;
};

class CImport3DSDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_IMPORT_3DS;

  CImport3DSDlg(C3dsScene &scene, Import3dsOptions &options, Import3dsTextureOptions &textures,
                CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnSetLod();
  void OnConvertChanged();
  void OnPrefixChanged();
  void OnNodeDoubleClick(NMHDR *header, LRESULT *result);
  void OnNodeChanged(NMHDR *header, LRESULT *result);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  void ShowLod(int row);
  C3dsScene &_scene;
  Import3dsOptions &_options;
  Import3dsTextureOptions &_textures;
  CListCtrl _list;
  int _first = 0, _last = 0, _firstOnly = 1, _numerator = 1, _denominator = 1000, _noMerge = 0, _noSquarize = 0;
  // One check box change spreads to the other selected rows without spreading again.
  bool _spreading = false;
};

class CImport3dsTexConvDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_TEXTURE_CONVERSION;
  // The shared small images showing a row's state: converting, done, failed, target exists.
  static constexpr int FirstStateImage = 14;

  // The entries are built by the caller; converter null: every conversion fails with its note.
  CImport3dsTexConvDlg(C3dsTextureConversion &conversion, ITextureConversion *converter, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnBrowsePath();
  void OnForceConvert();
  LRESULT OnStartConverting(WPARAM, LPARAM);

protected:
  BOOL OnInitDialog() override;

private:
  static constexpr UINT MsgStartConverting = WM_APP + 0x3D5;
  std::vector<int32_t> SelectedRows() const;
  // The row of the entry: its icon and its note (while converting, "Converting...").
  void ShowRow(int32_t index, bool converting);
  void ConvertStep();

  C3dsTextureConversion &_conversion;
  ITextureConversion *_converter;
  CListCtrl _list;
};

class C3dsExportDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_EXPORT_3DS;

  explicit C3dsExportDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // Kept from one export to the next (one dialog serves the run).
  Export3dsOptions _options;

  void OnEnabling();
  void OnBrowse();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  int _materials = 1, _textures = 1, _place = 0, _smooth = 1, _optimize = 1, _nonAlpha = 1, _special = 0,
      _separate = 0;
  CString _folder;
  double _scale = 1000;
  void FromOptions();
  void ToOptions();
};
