// Calculator programs: the ".clc" file with its three program texts, input-variable
// lines, option flags and variable values, and the folder the programs live in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The messages of the calculator's roads.
constexpr const char *CalcParseErrorText = "Parse Error (before selected character)";
constexpr const char *CalcLoopCapText = "The calculator program was stopped after 10000000 loop steps.";
// String-table text "Unable to load file. Load error.".
constexpr int32_t CalcLoadErrorId = 148;

class CalcProgram
{
public:
  // Larger files are refused.
  static constexpr uint64_t MaxFileSize = 1 << 20;

  // Lines of a letter, a colon and a label, such as F:Faktor.
  std::string _inputs;
  // The programs run once, once per point and once per face vertex.
  std::string _init;
  std::string _points;
  std::string _faces;
  bool _relativeToPin = false;
  bool _wrapU = false;
  bool _wrapV = false;
  // The variables A to Z.
  float _values[26] = {};

  // The texts hold line ends as "\n"; the file has CR LF where the texts have "\n", as
  // a text-mode stream of the platform writes them.
  // Writes the file through a temporary one, so that a failed write leaves the old file;
  // false when it cannot be written.
  [[nodiscard]] bool Save(const char *path) const;
  // False when the file cannot be read, is larger than MaxFileSize, does not begin with
  // the line "Morphek2_program", has a flag that is no whole number or a text without its
  // closing "~". Values missing at the end read 0; values beyond the float range are
  // kept finite (FiniteCalcValue).
  [[nodiscard]] bool Load(const char *path);
  std::string ToBytes() const;
  [[nodiscard]] bool FromBytes(std::string_view bytes);
  // Whether a text holds "~", which the file cannot hold.
  bool HasSectionMark() const;
};

// A value as a program keeps it: finite, so that the file can hold it and read it back.
// Values beyond the float range become the largest float of their sign, NaN 0.
float FiniteCalcValue(double value);

// The folder of the programs, ending with a backslash: the current folder when it was
// first asked for, kept for the program's run.
const std::string &CalcProgramFolder();
// Forgets the folder, so that the next use takes the current folder again (tests).
void ForgetCalcProgramFolder();
// The file of a program name: a name with a "." as it stands, any other with ".clc".
std::string CalcProgramPath(const std::string &name);
// The titles (names without ".clc") of the programs in the folder, in the folder's order.
std::vector<std::string> CalcProgramTitles();
