// Docking: the rows of bars on the frame's sides, their layout, docking into a rectangle,
// floating, showing and hiding, the drop place of a drag and the arrangement's places.
#include "classlib/dockSite.hpp"

#include "classlib/frameWnd.hpp"

#include <algorithm>
#include <utility>

namespace
{
constexpr DockSide kSides[4] = {DockSide::Top, DockSide::Bottom, DockSide::Left, DockSide::Right};
// How far into the client area a drag still docks to an empty side.
constexpr int kDropBand = 16;
// However many bars are docked, the views between the sides keep a quarter of the frame's
// client length across them, or this many pixels where that is less.
constexpr int kViewRoom = 240;

// Puts a bar at its place in the frame's client area. A bar that moves is painted anew at
// its place: the system would copy its old picture, which is gone when the frame's surface
// was made again (a maximized or larger frame), leaving the bar blank.
void PlaceBar(HWND bar, int x, int y, int cx, int cy)
{
  RECT now;
  ::GetWindowRect(bar, &now);
  ::MapWindowPoints(nullptr, ::GetParent(bar), reinterpret_cast<POINT *>(&now), 2);
  if (now.left == x && now.top == y && now.right - now.left == cx && now.bottom - now.top == cy)
    return;
  ::SetWindowPos(bar, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  ::RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
} // namespace

CDockSite::~CDockSite()
{
  for (auto &mini : _miniFrames)
  {
    mini->_bar = nullptr;
    if (mini->_hWnd)
      mini->DestroyWindow();
  }
}

void CDockSite::AddBar(CControlBar *bar)
{
  if (bar && std::find(_bars.begin(), _bars.end(), bar) == _bars.end())
    _bars.push_back(bar);
}

void CDockSite::RemoveBar(CControlBar *bar)
{
  for (Side &side : _side)
    for (Row &row : side.rows)
      std::erase_if(row.bars, [bar](const Docked &docked) { return docked.bar == bar; });
  for (Side &side : _side)
    std::erase_if(side.rows, [](const Row &row) { return row.bars.empty(); });
  std::erase(_bars, bar);
  // The small frame is the window being destroyed's parent: it only forgets the bar now
  // and goes with the frame.
  if (CMiniDockFrameWnd *mini = MiniFrameOf(bar))
  {
    mini->_bar = nullptr;
    if (mini->_hWnd)
      mini->ShowWindow(SW_HIDE);
  }
}

CControlBar *CDockSite::GetBar(UINT id) const
{
  for (CControlBar *bar : _bars)
    if (bar->_hWnd && UINT(bar->GetDlgCtrlID()) == id)
      return bar;
  return nullptr;
}

CMiniDockFrameWnd *CDockSite::MiniFrameOf(const CControlBar *bar) const
{
  for (const auto &mini : _miniFrames)
    if (mini->_bar == bar)
      return mini.get();
  return nullptr;
}

void CDockSite::ToFrameClient(RECT &rect) const
{
  ::MapWindowPoints(nullptr, _frame->_hWnd, reinterpret_cast<POINT *>(&rect), 2);
}

DockSide CDockSite::ChooseSide(const CControlBar *bar, DockSide side) const
{
  if (side <= DockSide::Right)
    return side;
  DWORD allowed = _sides & bar->_dockSides;
  DWORD align = bar->_barStyle & kBarAlignAny;
  for (DockSide each : kSides)
    if (align & allowed & DockSideStyle(each))
      return each;
  for (DockSide each : kSides)
    if (allowed & DockSideStyle(each))
      return each;
  for (DockSide each : kSides)
    if (align & DockSideStyle(each))
      return each;
  return DockSide::Top;
}

void CDockSite::Detach(CControlBar *bar)
{
  for (Side &side : _side)
  {
    for (Row &row : side.rows)
      std::erase_if(row.bars, [bar](const Docked &docked) { return docked.bar == bar; });
    std::erase_if(side.rows, [](const Row &row) { return row.bars.empty(); });
  }
  if (bar->_place == DockSide::Floating)
  {
    RECT rect;
    CMiniDockFrameWnd *mini = MiniFrameOf(bar);
    if (mini && mini->_hWnd)
    {
      mini->GetWindowRect(&rect);
      bar->_floatPos = {rect.left, rect.top};
    }
    ::SetParent(bar->_hWnd, _frame->_hWnd);
    if (mini && mini->_hWnd)
      mini->ShowWindow(SW_HIDE);
  }
  bar->_place = DockSide::None;
}

void CDockSite::InsertInto(CControlBar *bar, DockSide side, int row, bool newRow, int pos)
{
  std::vector<Row> &rows = _side[int(side)].rows;
  row = std::clamp(row, 0, int(rows.size()));
  if (newRow || row == int(rows.size()))
  {
    Row fresh;
    fresh.bars.push_back({bar, pos});
    rows.insert(rows.begin() + row, fresh);
  }
  else
  {
    std::vector<Docked> &bars = rows[size_t(row)].bars;
    auto at = std::find_if(bars.begin(), bars.end(), [pos](const Docked &docked) { return docked.pos > pos; });
    bars.insert(at, {bar, pos});
  }
  bar->_place = side;
  bar->_lastSide = side;
}

void CDockSite::Dock(CControlBar *bar, DockSide side)
{
  DockSide chosen = ChooseSide(bar, side);
  Detach(bar);
  InsertInto(bar, chosen, int(_side[int(chosen)].rows.size()), true, 0);
  _frame->RecalcLayout();
}

void CDockSite::Dock(CControlBar *bar, const RECT &rect, DockSide side)
{
  RECT target = rect;
  ToFrameClient(target);
  // Without a side: the side whose bars the rectangle's corner lies among, else the one
  // the bar is docked on, else its alignment's.
  DockSide chosen = side;
  POINT corner = {target.left, target.top};
  for (DockSide each : kSides)
    if (chosen > DockSide::Right && ::PtInRect(&_side[int(each)].rect, corner))
      chosen = each;
  if (chosen > DockSide::Right)
    chosen = bar->_place <= DockSide::Right ? bar->_place : ChooseSide(bar, DockSide::None);
  const Side &area = _side[int(chosen)];
  bool vertical = !IsHorizontalSide(chosen);
  int across = vertical ? target.left : target.top;
  int along = vertical ? target.top - area.rect.top : target.left - area.rect.left;
  Detach(bar);
  // The rows keep the rectangles of the last layout. The rectangle joins the first row
  // that does not end before its top (left) when it starts inside that row, else it
  // starts a new row in front of that row, or after the last one.
  const std::vector<Row> &rows = area.rows;
  int index = int(rows.size());
  bool join = false;
  for (size_t i = 0; i < rows.size(); ++i)
  {
    int low = vertical ? rows[i].rect.left : rows[i].rect.top;
    int high = vertical ? rows[i].rect.right : rows[i].rect.bottom;
    if (across < high)
    {
      index = int(i);
      join = across >= low;
      break;
    }
  }
  InsertInto(bar, chosen, index, !join, std::max(0, along));
  _frame->RecalcLayout();
}

void CDockSite::Float(CControlBar *bar, POINT topLeft)
{
  Detach(bar);
  CMiniDockFrameWnd *mini = MiniFrameOf(bar);
  if (!mini)
  {
    // A small frame whose bar went is used again.
    for (auto &spare : _miniFrames)
      if (!spare->_bar)
      {
        mini = spare.get();
        mini->_bar = bar;
        break;
      }
  }
  if (!mini)
  {
    _miniFrames.push_back(std::make_unique<CMiniDockFrameWnd>());
    mini = _miniFrames.back().get();
    mini->_bar = bar;
  }
  if (!mini->_hWnd && !mini->Create(_frame, bar, topLeft))
  {
    mini->_bar = nullptr;
    Dock(bar, bar->_lastSide);
    return;
  }
  char title[256] = {};
  ::GetWindowTextA(bar->_hWnd, title, sizeof title);
  mini->SetWindowText(title);
  ::SetParent(bar->_hWnd, mini->_hWnd);
  bar->_place = DockSide::Floating;
  bar->_floatPos = topLeft;
  ::SetWindowPos(mini->_hWnd, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  mini->FitToBar();
  if (bar->IsVisible())
    mini->ShowWindow(SW_SHOWNOACTIVATE);
  _frame->RecalcLayout();
}

void CDockSite::Show(CControlBar *bar, bool show)
{
  bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (bar->_place == DockSide::Floating)
    if (CMiniDockFrameWnd *mini = MiniFrameOf(bar); mini && mini->_hWnd)
      mini->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

int CDockSite::SideThickness(DockSide which) const
{
  bool horizontal = IsHorizontalSide(which);
  DWORD mode = horizontal ? kLayoutHorz | kLayoutHorzDock : kLayoutVertDock;
  int total = 0;
  for (const Row &row : _side[int(which)].rows)
  {
    int thickness = 0;
    for (const Docked &docked : row.bars)
      if (docked.bar->IsVisible())
      {
        SIZE size = docked.bar->CalcDynamicLayout(-1, mode);
        thickness = std::max(thickness, int(horizontal ? size.cy : size.cx));
      }
    total += thickness;
  }
  return total;
}

void CDockSite::LayOutSide(DockSide which, RECT &client, int limit)
{
  Side &area = _side[int(which)];
  bool horizontal = IsHorizontalSide(which);
  int length = horizontal ? client.right - client.left : client.bottom - client.top;
  DWORD mode = horizontal ? kLayoutHorz | kLayoutHorzDock : kLayoutVertDock;
  struct Placed
  {
    CControlBar *bar;
    int at;
    SIZE size;
  };
  std::vector<std::vector<Placed>> placed(area.rows.size());
  std::vector<int> thickness(area.rows.size(), 0);
  int total = 0;
  for (size_t r = 0; r < area.rows.size(); ++r)
  {
    for (const Docked &docked : area.rows[r].bars)
    {
      if (!docked.bar->IsVisible())
        continue;
      SIZE size = docked.bar->CalcDynamicLayout(-1, mode);
      placed[r].push_back({docked.bar, docked.pos, size});
      thickness[r] = std::max(thickness[r], int(horizontal ? size.cy : size.cx));
    }
    total += thickness[r];
  }
  // Rows that together are thicker than the side may be share what it may take by their
  // thickness, and their bars are cut to their row's share.
  if (total > limit)
  {
    int room = std::max(0, limit);
    long long rest = total;
    for (size_t r = 0; r < area.rows.size(); ++r)
    {
      int share = rest > 0 ? int((long long)(thickness[r]) * room / rest) : 0;
      rest -= thickness[r];
      room -= share;
      thickness[r] = share;
      for (Placed &p : placed[r])
        (horizontal ? p.size.cy : p.size.cx) = std::min(int(horizontal ? p.size.cy : p.size.cx), share);
    }
    total = std::max(0, limit);
  }
  // Rows run from the frame's edge inwards on the top and left sides, and end at the
  // edge on the bottom and right sides.
  int start = which == DockSide::Top ? client.top
              : which == DockSide::Bottom ? client.bottom - total
              : which == DockSide::Left ? client.left
                                        : client.right - total;
  int origin = horizontal ? client.left : client.top;
  int across = start;
  for (size_t r = 0; r < area.rows.size(); ++r)
  {
    std::vector<Placed> &bars = placed[r];
    auto extent = [horizontal](const Placed &p) { return int(horizontal ? p.size.cx : p.size.cy); };
    // Bars that do not fit the row together share its length by their sizes, so that none
    // ends outside the frame; each keeps a little of its own.
    int needed = 0;
    for (const Placed &p : bars)
      needed += extent(p);
    if (needed > length && length > 0)
    {
      int smallest = std::max(1, std::min(24, length / int(bars.size())));
      int left = length;
      for (size_t i = 0; i < bars.size(); ++i)
      {
        int share = int((long long)(extent(bars[i])) * length / needed);
        // What the later bars need at least stays for them.
        share = std::clamp(share, smallest, std::max(smallest, left - smallest * int(bars.size() - i - 1)));
        (horizontal ? bars[i].size.cx : bars[i].size.cy) = share;
        bars[i].at = length - left;
        left -= share;
      }
    }
    // Pushed on by the bar before, pulled back from the row's end, never before the
    // row's start or over the bar before.
    int cursor = 0;
    for (Placed &p : bars)
    {
      p.at = std::max(p.at, cursor);
      cursor = p.at + extent(p);
    }
    int limit = length;
    for (size_t i = bars.size(); i-- > 0;)
    {
      bars[i].at = std::max(0, std::min(bars[i].at, limit - extent(bars[i])));
      limit = bars[i].at;
    }
    cursor = 0;
    for (Placed &p : bars)
    {
      p.at = std::max(p.at, cursor);
      cursor = p.at + extent(p);
      if (horizontal)
        PlaceBar(p.bar->_hWnd, origin + p.at, across, p.size.cx, p.size.cy);
      else
        PlaceBar(p.bar->_hWnd, across, origin + p.at, p.size.cx, p.size.cy);
    }
    RECT &rect = area.rows[r].rect;
    if (horizontal)
      rect = {client.left, across, client.right, across + thickness[r]};
    else
      rect = {across, client.top, across + thickness[r], client.bottom};
    across += thickness[r];
  }
  if (horizontal)
    area.rect = {client.left, start, client.right, start + total};
  else
    area.rect = {start, client.top, start + total, client.bottom};
  switch (which)
  {
  case DockSide::Top: client.top += total; break;
  case DockSide::Bottom: client.bottom -= total; break;
  case DockSide::Left: client.left += total; break;
  default: client.right -= total; break;
  }
}

void CDockSite::RecalcLayout(RECT &client)
{
  // Bars that never docked lie along their alignment edge, in the order they were made.
  for (CControlBar *bar : _bars)
  {
    if (bar->_place != DockSide::None || !bar->_hWnd || !bar->IsVisible())
      continue;
    DWORD align = bar->_barStyle & kBarAlignAny;
    bool horizontal = (align & (kBarAlignTop | kBarAlignBottom)) || !align;
    SIZE size = bar->CalcDynamicLayout(-1, kLayoutStretch | (horizontal ? kLayoutHorz | kLayoutHorzDock : kLayoutVertDock));
    int width = client.right - client.left, height = client.bottom - client.top;
    if (align & kBarAlignBottom)
    {
      PlaceBar(bar->_hWnd, client.left, client.bottom - size.cy, width, size.cy);
      client.bottom -= size.cy;
    }
    else if (horizontal)
    {
      PlaceBar(bar->_hWnd, client.left, client.top, width, size.cy);
      client.top += size.cy;
    }
    else if (align & kBarAlignLeft)
    {
      PlaceBar(bar->_hWnd, client.left, client.top, size.cx, height);
      client.left += size.cx;
    }
    else
    {
      PlaceBar(bar->_hWnd, client.right - size.cx, client.top, size.cx, height);
      client.right -= size.cx;
    }
  }
  // The top and bottom sides span the frame; the left and right ones the rest. Two
  // opposite sides whose bars would leave the views less than their room give up room in
  // proportion to what each takes, so that their bars never meet or cross.
  for (auto [first, second] : {std::pair{DockSide::Top, DockSide::Bottom}, std::pair{DockSide::Left, DockSide::Right}})
  {
    int length = IsHorizontalSide(first) ? client.bottom - client.top : client.right - client.left;
    int room = std::max(0, length - std::min(length / 4, kViewRoom));
    int one = SideThickness(first), other = SideThickness(second);
    int oneLimit = one, otherLimit = other;
    if (one + other > room)
    {
      oneLimit = int((long long)(one) * room / (one + other));
      otherLimit = room - oneLimit;
    }
    LayOutSide(first, client, oneLimit);
    LayOutSide(second, client, otherLimit);
  }
}

DockSide CDockSite::HitTestDrop(CControlBar *bar, POINT screen, const RECT &dragged, RECT *dockRect) const
{
  RECT client;
  _frame->GetClientRect(&client);
  ::MapWindowPoints(_frame->_hWnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
  DWORD allowed = _sides & bar->_dockSides;
  for (DockSide side : kSides)
  {
    if (!(allowed & DockSideStyle(side)))
      continue;
    RECT zone = _side[int(side)].rect;
    ::MapWindowPoints(_frame->_hWnd, nullptr, reinterpret_cast<POINT *>(&zone), 2);
    // The side reaches a little further into the client area, so that an empty side and
    // a new row beyond the last one can be dropped on.
    switch (side)
    {
    case DockSide::Top: zone.top = client.top; zone.bottom += kDropBand; break;
    case DockSide::Bottom: zone.bottom = client.bottom; zone.top -= kDropBand; break;
    case DockSide::Left: zone.left = client.left; zone.right += kDropBand; break;
    default: zone.right = client.right; zone.left -= kDropBand; break;
    }
    if (!::PtInRect(&zone, screen))
      continue;
    // The row under the cursor, at the dragged rectangle's place along the side.
    if (IsHorizontalSide(side))
      *dockRect = {dragged.left, screen.y, dragged.left, screen.y + 1};
    else
      *dockRect = {screen.x, dragged.top, screen.x + 1, dragged.top};
    return side;
  }
  return DockSide::Floating;
}

std::vector<CDockSite::BarPlace> CDockSite::GetPlaces() const
{
  std::vector<BarPlace> places;
  for (CControlBar *bar : _bars)
  {
    if (!bar->_hWnd || bar->GetDlgCtrlID() == 0)
      continue;
    BarPlace place;
    place.id = UINT(bar->GetDlgCtrlID());
    place.visible = bar->IsVisible();
    place.place = bar->_place;
    place.floatPos = bar->_floatPos.x == CW_USEDEFAULT ? POINT{0, 0} : bar->_floatPos;
    place.floatSize = bar->_floatSize;
    if (bar->_place == DockSide::Floating)
      if (CMiniDockFrameWnd *mini = MiniFrameOf(bar); mini && mini->_hWnd)
      {
        RECT rect;
        mini->GetWindowRect(&rect);
        place.floatPos = {rect.left, rect.top};
      }
    if (bar->_place <= DockSide::Right)
    {
      const std::vector<Row> &rows = _side[int(bar->_place)].rows;
      for (size_t r = 0; r < rows.size(); ++r)
        for (const Docked &docked : rows[r].bars)
          if (docked.bar == bar)
          {
            place.row = int(r);
            place.pos = docked.pos;
          }
    }
    places.push_back(place);
  }
  return places;
}

void CDockSite::ApplyPlaces(const std::vector<BarPlace> &places)
{
  struct Target
  {
    CControlBar *bar;
    const BarPlace *place;
  };
  std::vector<Target> targets;
  for (const BarPlace &place : places)
    if (CControlBar *bar = GetBar(place.id))
    {
      targets.push_back({bar, &place});
      bar->_floatSize = place.floatSize;
      Detach(bar);
    }
  // Docked bars: the saved rows of each side follow the rows of bars the record does not
  // name, in their order, each row's bars by their offsets.
  for (DockSide side : kSides)
  {
    std::vector<Target> docked;
    for (const Target &target : targets)
      if (target.place->place == side)
        docked.push_back(target);
    std::stable_sort(docked.begin(), docked.end(), [](const Target &a, const Target &b) {
      return a.place->row != b.place->row ? a.place->row < b.place->row : a.place->pos < b.place->pos;
    });
    int lastRow = -1;
    for (const Target &target : docked)
    {
      bool fresh = target.place->row != lastRow;
      lastRow = target.place->row;
      int rows = int(_side[int(side)].rows.size());
      InsertInto(target.bar, side, fresh ? rows : rows - 1, fresh, target.place->pos);
    }
  }
  // A floating frame stays where the user can reach it, whatever the screens are now.
  int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  int right = left + std::max(::GetSystemMetrics(SM_CXVIRTUALSCREEN), 64) - 48;
  int bottom = top + std::max(::GetSystemMetrics(SM_CYVIRTUALSCREEN), 64) - 24;
  for (const Target &target : targets)
  {
    target.bar->ShowWindow(target.place->visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (target.place->place == DockSide::Floating)
    {
      POINT at = {std::clamp(int(target.place->floatPos.x), left, right),
                  std::clamp(int(target.place->floatPos.y), top, bottom)};
      Float(target.bar, at);
    }
  }
  _frame->RecalcLayout();
}
