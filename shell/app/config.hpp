#pragma once
// The options object and the options dialog in one: the 39 options (OptionStore) kept in
// the profile section "CCONFIG", and the dialog that lists them with their pictures and
// values. Double-clicking an option edits it by its type (a check box toggles; a program,
// colour or folder opens its chooser); typed values of numbers and colours must parse.
// OK saves every option; Cancel reloads them all from the profile.

#include "shell/app/options.hpp"
#include "shell/app/profileStoreAccess.hpp"

#include "classlib/dialog.hpp"
#include "classlib/listCtrl.hpp"

class CFileDialog;

class CConfig : public CDialog, public OptionStore
{
public:
  static constexpr UINT TemplateId = 171;

  // Reads and writes the profile of the application object.
  CConfig();
  VX_DECLARE_MESSAGES();

  // Starts the file dialog in the folder of the option; returns the file-name part of the
  // path (from its last '\'), or the whole path when it has none.
  const char *ApplyLastFolder(const char *path, int32_t id, CFileDialog &dialog);

  void OnItemChanged(NMHDR *header, LRESULT *result);
  void OnDoubleClick(NMHDR *header, LRESULT *result);
  void OnEditChange();
  void OnEditKillFocus();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  int ImageOf(int32_t index) const;
  void ShowValue(int item);
  // Stores a typed value when it is valid; asks what to do with an invalid one (false:
  // nothing was stored).
  bool CommitEdit();

  CListCtrl _list;
  int _editIndex = -1;
  bool _filling = false;
  ProfileStoreAccess _profileAccess;
  std::string _initialFolder;
};
