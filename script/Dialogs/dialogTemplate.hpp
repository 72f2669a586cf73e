#pragma once
// The in-memory dialog template of a script dialog, written byte for byte in the platform's
// DLGTEMPLATE and DLGITEMTEMPLATE layout (little-endian, texts in UTF-16), so that the same
// bytes come out of both trees and the window half hands them to the dialog manager as they
// are.

#include <cstdint>
#include <string>
#include <vector>

// Converts a single-byte text to UTF-16 (no terminating zero added). The default reads
// code page 1252; the window half installs the thread's ANSI code page.
using DialogTextConverter = void (*)(const char *text, std::u16string &out);
void SetDialogTextConverter(DialogTextConverter converter);
void Cp1252ToUtf16(const char *text, std::u16string &out);

// Predefined class atoms of the dialog manager.
enum : uint16_t
{
  DialogClassButton = 0x80,
  DialogClassEdit = 0x81,
  DialogClassStatic = 0x82,
  DialogClassListBox = 0x83,
  DialogClassComboBox = 0x85,
};

class ScriptDialogTemplate
{
  std::vector<uint8_t> _bytes;
  uint16_t _itemCount = 0;

public:
  // Styles of the template header and the bits every item gets.
  static constexpr uint32_t DialogStyle = 0x10C80854;
  static constexpr uint32_t MinimizeBox = 0x20000;
  static constexpr uint32_t ChildVisible = 0x50000000;
  static constexpr size_t StyleOffset = 0;
  static constexpr size_t CountOffset = 8;

  // Starts the template: the header with no items yet, the font "MS Sans Serif" at 8
  // points, padded to a multiple of 4.
  void WriteHeader(int16_t width, int16_t height, const char *title);
  // One item, padded to a multiple of 4. A class atom (classAtom != 0) or a class name.
  void WriteItem(uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy, uint16_t id, uint16_t classAtom,
                 const char *className, const char *text);
  // Patches the item count and the final dialog style into the header.
  void Finish(uint32_t style);

  uint16_t GetItemCount() const { return _itemCount; }
  const std::vector<uint8_t> &GetBytes() const { return _bytes; }

private:
  void Word(uint16_t value);
  void Dword(uint32_t value);
  void Text(const char *text);
  void Align();
};
