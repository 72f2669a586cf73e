// The Matrix value: text form, equality and the type's creator.
#include "script/Model/matrixValue.hpp"

#include <cstdio>
#include <string>

RString GdMatrix::GetText() const
{
  // A number can take over 40 characters in this form, so the text has no fixed bound.
  std::string text;
  char number[64];
  for (int i = 0; i < 12; ++i)
  {
    text += i % 3 == 0 ? "[" : ",";
    std::snprintf(number, sizeof number, "%f", double(Element(i)));
    text += number;
    if (i % 3 == 2) text += "]";
  }
  return RString(text.c_str());
}

bool GdMatrix::IsEqualTo(const GameData *other) const
{
  const GdMatrix &matrix = *static_cast<const GdMatrix *>(other);
  for (int i = 0; i < 12; ++i)
    if (!(Element(i) == matrix.Element(i))) return false;
  return true;
}

GameData *CreateMatrixData() { return new GdMatrix; }
