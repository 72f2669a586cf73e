#pragma once
// "Lock notmals at direction" (template 276): the direction, as it is or read in the
// frame of one of the faces at the selected points, with a preview on the level that is
// taken back at once. OK (greyed while the direction has no length) locks, "Unlock"
// (result 1263) unlocks; the values of the last OK open the next dialog.

#include "tools/mapping/normalDirection.hpp"

#include "classlib/dialog.hpp"

#include <string>

class DocumentCore;
class ObjectData;

class CDlgNormalDirection : public CDialog
{
  VX_DECLARE_MESSAGES();

public:
  static constexpr UINT TemplateId = 276;
  static constexpr INT_PTR UnlockResult = 1263;

  CDlgNormalDirection(DocumentCore &document, ObjectData &level, CWnd *parent);

  // The unit direction of the last OK.
  Vector3P _direction{0, 0, 1};

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  void OnRelative();
  void OnChanged();
  void OnPreview();
  void OnUnlock() { EndDialog(UnlockResult); }
  // The values as the fields give them, and their direction; false when it has none.
  bool Direction(Vector3P &direction);

  DocumentCore &_document;
  ObjectData &_level;
  NormalDirectionValues _values;
};

// Lock Normals: the dialog over the document's active level, then the action "Lock
// normal(s)" (OK) or "Unlock normal(s)" (Unlock); the views are refreshed unless cancelled.
void RunLockNormals(DocumentCore &document);
// Merge Textures: a merge description (".ptm") chosen in the folder last used, run over
// the model in the action "Merge Textures All".
void RunMergeTextures(DocumentCore &document);
