#pragma once
// Match Direction (template 203): the source RTM file, the selections and the two
// vectors of the match (tools/anim/matchDirection.hpp). The selection names and the
// wanted direction are read from the profile section "MATCHDIRCFG" at every start and
// written at OK (keys: the controls' ids); the other values live as long as the dialog,
// which the main frame keeps for the program's run.

#include "tools/anim/matchDirection.hpp"

#include "shell/res/toolDialogs.h"

#include "classlib/dialog.hpp"

class CMatchDirection : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_MATCH_DIRECTION;
  static constexpr const char *ProfileSection = "MATCHDIRCFG";

  explicit CMatchDirection(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  MatchDirectionValues _values;

  void OnBrowse();
  void OnPreviewOnly();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  void ReadProfile();
  void WriteProfile() const;
};

// The main frame's "Match Direction..." (33109): the dialog kept for the program's run;
// at OK the match runs on the open model (its message shown when it stops) and the views
// are refreshed.
void RunMatchDirection(CWnd *owner);
// The frame's dialog while it is up, null otherwise (for the editor's tests).
CMatchDirection *CurrentMatchDirection();
