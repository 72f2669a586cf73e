// The editor's view: the open model's name and levels.
#include "shell/view/morphek2View.hpp"

#include "shell/frame/morphek2Doc.hpp"

#include <cstdio>
#include <cstring>

VX_IMPLEMENT_DYNCREATE(CMorphek2View)

void CMorphek2View::OnDraw(HDC dc)
{
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  auto *document = static_cast<CMorphek2Doc *>(GetDocument());
  if (!document)
    return;
  const auto &levels = document->GetLevels();
  char text[512];
  std::snprintf(text, sizeof text, "%s: %d level(s)", static_cast<const char *>(document->GetTitle()),
                int(levels.size()));
  ::SetBkMode(dc, TRANSPARENT);
  ::TextOutA(dc, 8, 8, text, int(std::strlen(text)));
  int y = 28;
  for (const CMorphek2Doc::LevelSummary &level : levels)
  {
    std::snprintf(text, sizeof text, "%g: %d points, %d faces", double(level.resolution), int(level.points),
                  int(level.faces));
    ::TextOutA(dc, 24, y, text, int(std::strlen(text)));
    y += 18;
  }
}
