#pragma once
// Reading and writing the text fields of the property dialogs: whole numbers as "%d"
// reads them, decimals as "%f" does (decimal forms only), and the three states of a
// check box that shows several items at once.

#include <cstdint>
#include <string>

enum class CheckState : int8_t
{
  Unchecked,
  Checked,
  Mixed,
};

// The whole number at the start of text after blanks (optional sign, digits); false when
// there is none. A value past the 32-bit range is clamped.
bool ReadWholeField(const char *text, int32_t &out);
// The decimal number at the start of text after blanks; false when there is none.
bool ReadDecimalField(const char *text, float &out);
// text formatted like printf with one number: the fields' texts.
std::string FormatField(const char *format, double value);
std::string FormatField(const char *format, int32_t value);
// Merging one more item's text into a field: a field that differs becomes empty.
inline void MergeFieldText(std::string &field, const std::string &text)
{
  if (field != text) field.clear();
}
