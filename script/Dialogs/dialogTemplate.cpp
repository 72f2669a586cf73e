// The byte writer of script dialog templates.
#include "script/Dialogs/dialogTemplate.hpp"

#include <atomic>

namespace
{
// Shared by all templates in the process. The setter replaces null with the default, so the stored
// pointer is never null and Text calls it unchecked.
std::atomic<DialogTextConverter> GConverter{Cp1252ToUtf16};

// Code page 1252's characters 0x80 to 0x9F; the five it leaves undefined map to
// themselves, as the platform's conversion maps them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

void SetDialogTextConverter(DialogTextConverter converter)
{
  GConverter.store(converter ? converter : Cp1252ToUtf16);
}

void Cp1252ToUtf16(const char *text, std::u16string &out)
{
  // Read as unsigned so that bytes from 0x80 up do not turn negative. 0x80 becomes 0x20AC through
  // the table, while 0xE9 lies past it and stays 0x00E9.
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c)
    out.push_back(*c >= 0x80 && *c < 0xA0 ? Cp1252High[*c - 0x80] : char16_t(*c));
}

void ScriptDialogTemplate::Word(uint16_t value)
{
  // Low byte first by shifting, so the output does not depend on the host's byte order.
  _bytes.push_back(uint8_t(value));
  _bytes.push_back(uint8_t(value >> 8));
}

void ScriptDialogTemplate::Dword(uint32_t value)
{
  Word(uint16_t(value));
  Word(uint16_t(value >> 16));
}

void ScriptDialogTemplate::Text(const char *text)
{
  std::u16string wide;
  GConverter.load()(text ? text : "", wide);
  for (char16_t c : wide) Word(uint16_t(c));
  Word(0);
}

void ScriptDialogTemplate::Align()
{
  while (_bytes.size() % 4) _bytes.push_back(0);
}

void ScriptDialogTemplate::WriteHeader(int16_t width, int16_t height, const char *title)
{
  // Clearing both lets one template object be written again from the start.
  _bytes.clear();
  _itemCount = 0;
  Dword(DialogStyle);
  Dword(0);
  // Placeholder for the item count at CountOffset, after two 4-byte fields; Finish fills it in.
  Word(0);
  Word(0);
  Word(0);
  Word(uint16_t(width));
  Word(uint16_t(height));
  Word(0);
  Word(0);
  Text(title);
  Word(8);
  Text("MS Sans Serif");
  Align();
}

void ScriptDialogTemplate::WriteItem(uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy, uint16_t id,
                                     uint16_t classAtom, const char *className, const char *text)
{
  Dword(style | ChildVisible);
  Dword(0);
  Word(uint16_t(x));
  Word(uint16_t(y));
  Word(uint16_t(cx));
  Word(uint16_t(cy));
  Word(id);
  // The 0xFFFF word tells the dialog manager that a class atom follows instead of a class name.
  if (classAtom)
  {
    Word(0xFFFF);
    Word(classAtom);
  }
  else
    Text(className);
  Text(text);
  // No creation data follows. The padding after it puts the next item on the 4-byte boundary the
  // platform requires.
  Word(0);
  Align();
  ++_itemCount;
}

void ScriptDialogTemplate::Finish(uint32_t style)
{
  // Overwrites bytes in place, so WriteHeader must have run first.
  for (int i = 0; i < 4; ++i) _bytes[StyleOffset + i] = uint8_t(style >> (8 * i));
  _bytes[CountOffset] = uint8_t(_itemCount);
  _bytes[CountOffset + 1] = uint8_t(_itemCount >> 8);
}
