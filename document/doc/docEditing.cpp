// The document's share of the views' editing: drawing the active level into a view and
// the region selections and free-hand transform the mouse tools ask for.
#include "document/doc/docCore.hpp"

#include "document/drawing/c3dc.hpp"

bool DocumentCore::Draw(C3DC &, int32_t)
{
  return true;
}

void DocumentCore::SelectInRectangle(C3DC &, bool, bool, bool, const DrawRect &)
{
}

void DocumentCore::SelectFaceAtPoint(C3DC &, float, float, bool, bool, bool)
{
}

void DocumentCore::SelectPainted(C3DC &, bool, bool)
{
}

void DocumentCore::SetFreeHandPreview(const G3dMatrix &m)
{
  _freeHandMatrix = m;
  _freeHandPreview = true;
}

void DocumentCore::ApplyFreeHandTransform(bool)
{
  _freeHandPreview = false;
}
