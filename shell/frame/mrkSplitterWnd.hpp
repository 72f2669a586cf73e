#pragma once
// The main frame's four-view splitter. Its scroll-bar strips hold plain empty windows
// instead of scroll bars (the views scroll by their own mouse tools), and its size box is
// the status light.

#include "shell/bars/statusLight.hpp"

#include "classlib/splitterWnd.hpp"

class CMrkSplitterWnd : public CSplitterWnd
{
public:
  CStatusLight _statusLight;

  BOOL CreateScrollBarCtrl(DWORD style, UINT id) override;
};
