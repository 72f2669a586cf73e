#pragma once
// Docking: the bars of one frame, the rows they are docked in on each of its four sides,
// and the small frames that hold floating bars. The frame holds one CDockSite and hands
// its bar calls to it (EnableDocking, DockControlBar, FloatControlBar, ShowControlBar,
// the saved arrangement); the frame's layout asks it for the room the bars take.
//
// Each side holds rows in screen order (top to bottom, left to right); a row holds bars
// in order along it, each at its offset from the side's start, pushed on when the bar
// before it needs the room and pulled back when it would pass the row's end. A bar
// docked without a position starts a new row at the end of its side. A bar docked into a
// rectangle (screen coordinates) joins the row the rectangle's top (left on the left and
// right sides) falls in, at the rectangle's left (top); beyond the rows it starts a new
// row there. A zero-width rectangle below or beside a bar therefore places a bar under or
// next to it. Bars that never docked lie along their alignment edge outside the sides
// (the status bar at the bottom). However many bars are docked, the views between two
// opposite sides keep a quarter of the client length across them (at most 240 pixels):
// sides that would take more share the rest by their thickness, and each side's rows
// share its part the same way, their bars cut to fit.

#include "classlib/windowsHeader.hpp"
#include "classlib/controlBar.hpp"
#include "classlib/miniDockFrame.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class CFrameWnd;

class CDockSite
{
public:
  // Where one bar is: what the saved arrangement holds of it.
  struct BarPlace
  {
    UINT id = 0;
    bool visible = true;
    DockSide place = DockSide::None;
    int row = 0;             // row of its side
    int pos = 0;             // offset along the row
    POINT floatPos = {0, 0}; // top-left of its floating frame (screen)
    SIZE floatSize = {0, 0};
  };

  explicit CDockSite(CFrameWnd *frame) : _frame(frame) {}
  ~CDockSite();
  CDockSite(const CDockSite &) = delete;
  CDockSite &operator=(const CDockSite &) = delete;

  void AddBar(CControlBar *bar);
  void RemoveBar(CControlBar *bar);
  const std::vector<CControlBar *> &GetBars() const { return _bars; }
  CControlBar *GetBar(UINT id) const;

  void EnableDocking(DWORD sides) { _sides = sides & kBarAlignAny; }
  DWORD GetDockingSides() const { return _sides; }
  // Docks at the end of the side (None: the side of the bar's alignment that the frame
  // and the bar both accept, else the first side they share).
  void Dock(CControlBar *bar, DockSide side);
  // Docks into a screen rectangle; side None takes the side among whose bars the
  // rectangle's top-left corner lies, else the side the bar is docked on, else as above.
  void Dock(CControlBar *bar, const RECT &rect, DockSide side);
  // Floats the bar in its small frame with that top-left corner (screen).
  void Float(CControlBar *bar, POINT topLeft);
  void Show(CControlBar *bar, bool show);

  // Lays out the bars in the frame's client rectangle and takes their room from it.
  void RecalcLayout(RECT &client);
  // Where a drag released at the screen point ends: a side with the rectangle to dock
  // into, or Floating.
  DockSide HitTestDrop(CControlBar *bar, POINT screen, const RECT &dragged, RECT *dockRect) const;

  // The arrangement of every bar with an id, and its application: bars the saved places
  // do not name stay where they are.
  std::vector<BarPlace> GetPlaces() const;
  void ApplyPlaces(const std::vector<BarPlace> &places);

private:
  struct Docked
  {
    CControlBar *bar;
    int pos;
  };
  struct Row
  {
    std::vector<Docked> bars;
    RECT rect = {0, 0, 0, 0};  // frame-client rectangle of the last layout
  };
  struct Side
  {
    std::vector<Row> rows;
    RECT rect = {0, 0, 0, 0};  // frame-client rectangle of the last layout
  };

  DockSide ChooseSide(const CControlBar *bar, DockSide side) const;
  void Detach(CControlBar *bar);
  void InsertInto(CControlBar *bar, DockSide side, int row, bool newRow, int pos);
  // The room the side's visible rows take at their bars' own sizes.
  int SideThickness(DockSide side) const;
  // Lays out the side's rows in at most limit pixels across the side.
  void LayOutSide(DockSide side, RECT &client, int limit);
  CMiniDockFrameWnd *MiniFrameOf(const CControlBar *bar) const;
  void ToFrameClient(RECT &rect) const;

  CFrameWnd *_frame;
  DWORD _sides = 0;
  std::vector<CControlBar *> _bars;  // in the order added
  Side _side[4];
  std::vector<std::unique_ptr<CMiniDockFrameWnd>> _miniFrames;
};
