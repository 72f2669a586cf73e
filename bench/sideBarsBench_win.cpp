// The side bars' refill after an edit, timed under Wine: the animation list with 10,000
// phases and the named selections with 2,048 selections, each against inserting the same
// rows (texts, pictures, values) into a bare list view of the same style. No Google
// Benchmark exists for the Windows build, so this small harness times the refills with
// the performance counter and prints the medians and their ratios (the goal: within 3x).
// The model's headers come before the Windows headers, whose macros they would meet.
#include "model/lodObject.hpp"
#include "model/proxy.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/bars/animListBar.hpp"
#include "shell/bars/barRules.hpp"
#include "shell/bars/selectionList.hpp"
#include "shell/res/resource.h"

#include "classlib/frameWnd.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
double Now()
{
  static const double unit = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 / double(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * unit;
}

double MedianMs(int runs, const std::function<void()> &refill)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i)
  {
    double t0 = Now();
    refill();
    times.push_back(Now() - t0);
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[size_t(runs / 2)];
}

// A list view as the bar's template makes it, in the frame.
HWND BareList(CFrameWnd &frame, DWORD style, std::initializer_list<std::pair<const char *, int>> columns)
{
  HWND list = ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SHAREIMAGELISTS | style,
                                0, 0, 200, 300, frame._hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(static_cast<HIMAGELIST>(GBarImages)));
  int i = 0;
  for (const auto &[title, width] : columns)
  {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char *>(title);
    column.cx = width;
    column.iSubItem = i;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(i++), LPARAM(&column));
  }
  return list;
}

void Insert(HWND list, int row, const char *text, int image, LPARAM data, const char *second)
{
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  item.pszText = const_cast<char *>(text);
  item.iImage = image;
  item.lParam = data;
  ::SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item));
  if (second)
  {
    item.mask = LVIF_TEXT;
    item.iSubItem = 1;
    item.pszText = const_cast<char *>(second);
    ::SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(row), LPARAM(&item));
  }
}
} // namespace

int main(int argc, char **argv)
{
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  GBarImages.CreateFromBitmap(IDB_OPTION_IMAGES, 16, RGB(255, 0, 255));
  auto *frame = new CFrameWnd;
  if (!frame->CreateEx(0, CWnd::RegisterWndClass(0), "sideBarsBench", WS_OVERLAPPEDWINDOW, RECT{0, 0, 800, 600},
                       nullptr, 0))
    return 1;
  CAnimListBar animations;
  CSelectionList selections;
  if (!animations.Create(frame) || !selections.Create(frame))
    return 1;

  // 10,000 phases of an eight-point level; 2,048 selections, every fourth a proxy with a folder.
  LODObject model(0.0f);
  ObjectData &level = *model.Active();
  level.ReservePoints(8);
  for (int32_t i = 0; i < 10000; ++i)
  {
    AnimationPhase phase(&level);
    phase.Redefine(&level);
    level.AppendAnimation(phase, 0.001f * float(i));
  }
  level.GetSelection()->Validate();
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
  {
    std::string name = i % 4 ? "selection " + std::to_string(i) : "proxy:\\data\\trees\\oak." + std::to_string(i);
    level.SaveNamedSel(name.c_str());
  }
  std::printf("Side bar refills under Wine, median of %d\n", runs);

  double bar = MedianMs(runs, [&] { animations.FillList(&level, 0.0f); });
  HWND bareAnimations = BareList(*frame, LVS_REPORT | LVS_SHOWSELALWAYS, {{"Keyframe time", 100}, {"Phase", 50}});
  double bare = MedianMs(runs, [&] {
    ::SendMessageA(bareAnimations, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(bareAnimations, LVM_DELETEALLITEMS, 0, 0);
    char time[64], index[16];
    for (int32_t i = 0; i < level.NAnimations(); ++i)
    {
      std::snprintf(time, sizeof time, "%.6f", double(level.GetAnimation(i)->GetTime()));
      std::snprintf(index, sizeof index, "%d", int(i));
      Insert(bareAnimations, i, time, 3, i, index);
    }
    ::SendMessageA(bareAnimations, WM_SETREDRAW, TRUE, 0);
  });
  std::printf("animation list, %d phases: bar %8.2f ms, bare list view %8.2f ms (%.2fx)\n", int(level.NAnimations()),
              bar, bare, bar / bare);

  bar = MedianMs(runs, [&] { selections.FillList(&model); });
  HWND bareSelections = BareList(*frame, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, {{"", 100}});
  bare = MedianMs(runs, [&] {
    ::SendMessageA(bareSelections, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(bareSelections, LVM_DELETEALLITEMS, 0, 0);
    for (int32_t slot = 0, row = 0; slot < ObjectData::MaxNamedSel; ++slot)
      if (const char *name = level.NamedSelName(slot))
        Insert(bareSelections, row++, SelectionListText(name, GetProxyPrefix()).c_str(), 1, slot, nullptr);
    ::SendMessageA(bareSelections, WM_SETREDRAW, TRUE, 0);
  });
  std::printf("named selections, %d selections: bar %8.2f ms, bare list view %8.2f ms (%.2fx)\n",
              ObjectData::MaxNamedSel, bar, bare, bar / bare);
  frame->DestroyWindow();
  return 0;
}
