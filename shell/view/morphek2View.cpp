// The editor's view: the open model's name, levels and status text.
#include "document/doc/morphek2Doc.hpp"

#include "shell/view/morphek2View.hpp"

#include <cstdio>
#include <cstring>
#include <string>

VX_IMPLEMENT_DYNCREATE(CMorphek2View)

void CMorphek2View::OnDraw(HDC dc)
{
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  auto *document = static_cast<CMorphek2Doc *>(GetDocument());
  if (!document)
    return;
  const LODObject *model = document->GetModel();
  char text[512];
  std::snprintf(text, sizeof text, "%s: %d level(s)", static_cast<const char *>(document->GetTitle()),
                int(model->NLevels()));
  ::SetBkMode(dc, TRANSPARENT);
  ::TextOutA(dc, 8, 8, text, int(std::strlen(text)));
  int y = 28;
  for (int32_t i = 0; i < model->NLevels(); ++i)
  {
    std::snprintf(text, sizeof text, "%g: %d points, %d faces", double(model->Resolution(i)),
                  int(model->Level(i)->NPoints()), int(model->Level(i)->NFaces()));
    ::TextOutA(dc, 24, y, text, int(std::strlen(text)));
    y += 18;
  }
  std::string status = document->GetStatusText();
  ::TextOutA(dc, 8, y + 8, status.c_str(), int(status.size()));
}
