// The input-variable lines of a calculator program.
#include "tools/calc/calcInputs.hpp"

#include "tools/calc/calcProgram.hpp"

#include "base/Strings/leadingDecimal.hpp"

#include <cstdio>

// Turns the input text of a program into rows for the variables A to Z, and field values into text
// and back. The lines cut by SplitCalcInputLines can go one by one to ParseCalcInputLine, which
// leaves the variable at -1 for a line without a letter and colon. No function here keeps state
// between calls.
CalcInputRow ParseCalcInputLine(std::string_view line)
{
  CalcInputRow row;
  size_t at = 0;
  while (at < line.size() && static_cast<unsigned char>(line[at]) <= 32) ++at;
  if (at + 1 >= line.size() || line[at + 1] != ':') return row;
  char letter = line[at];
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return row;
  // "f:Faktor" gives variable 5 and label "Faktor".
  row.variable = letter - 'A';
  row.label.assign(line.substr(at + 2));
  for (char &c : row.label)
    if (static_cast<unsigned char>(c) <= 32) c = ' ';
  return row;
}

std::vector<std::string> SplitCalcInputLines(std::string_view text)
{
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();)
  {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    // Stepping past the line end gives one line for "a\n" but three for "a\n\nb", the middle one
    // empty.
    at = end + 1;
  }
  return lines;
}

std::string CalcAllVariablesInputs()
{
  std::string text;
  for (char c = 'A'; c <= 'Z'; ++c)
  {
    char line[32];
    std::snprintf(line, sizeof line, "%c:Varible %c:\n", c, c);
    text += line;
  }
  return text;
}

std::string FormatCalcInput(float value)
{
  char text[64];
  // The largest float takes 39 digits before the point, so sign, decimals and closing zero still
  // fit in 64.
  std::snprintf(text, sizeof text, "%.3f", double(value));
  return text;
}

float ParseCalcInput(std::string text)
{
  size_t comma = text.find(',');
  // Only the first comma is changed: "1,5" reads as 1.5.
  if (comma != std::string::npos) text[comma] = '.';
  return FiniteCalcValue(LeadingDecimal(text.c_str()));
}
