#pragma once
// The editor's view, as far as start-up needs it: it shows which model is open and its
// levels. The camera, the drawing of the model and the mouse tools are not built yet.

#include "platform/classlib/runtimeClass.hpp"
#include "platform/classlib/view.hpp"

class CMorphek2View : public CView
{
  VX_DECLARE_DYNCREATE();

public:
  void OnDraw(HDC dc) override;
};
