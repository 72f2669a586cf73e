// The input-variable lines of a calculator program, as the input dialog shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line: the variable (0 for A) of a line that begins, after blanks, with a letter
// (either case) and a colon, with the rest of the line as its label (every character of
// code 32 or below a blank); -1 for any other line, shown as a separator.
struct CalcInputRow
{
  int32_t variable = -1;
  std::string label;
};
CalcInputRow ParseCalcInputLine(std::string_view line);

// The lines of a text as a line reader gives them: none for an empty text, and a last
// line end adds no empty line.
std::vector<std::string> SplitCalcInputLines(std::string_view text);

// The inputs of the program editor's "Set Varibles": one line "%c:Varible %c:" per letter.
std::string CalcAllVariablesInputs();

// A value as an input field shows it (three decimals), and a field's text as it is read
// (a decimal comma taken as a point; 0 when it holds no number; kept finite).
std::string FormatCalcInput(float value);
float ParseCalcInput(std::string text);
