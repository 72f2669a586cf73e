#pragma once
// The merge-near dialog (template 227 "Merge near..."): the smallest distance allowed
// between points (edit 1214, 0.0001 at first) and "Detect" (1215), which suggests one
// from the nearest-neighbour distances of the selected points of the level the caller
// gave (mergeNearDetect.hpp). The editor keeps one for its run (GetMergeNearDialog), so
// the distance stays.

#include "classlib/dialog.hpp"

class ObjectData;

class CMergeNearDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 227;

  explicit CMergeNearDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  float _distance = 0.0001f;
  // The level Detect examines; none: Detect does nothing.
  ObjectData *_level = nullptr;

  void OnDetect();

protected:
  void DoDataExchange(CDataExchange *dx) override;
};

// The program's one merge-near dialog, made on first use.
CMergeNearDlg &GetMergeNearDialog();
