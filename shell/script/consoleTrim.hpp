#pragma once
// What the script console drops before it appends output, so that its text stays within
// the edit control's limit.

#include <cstddef>
#include <string>

constexpr size_t ConsoleTextLimit = 65000;

struct ConsoleTrim
{
  // Characters to delete from the start of the console's text.
  size_t _dropFromText = 0;
  // Characters to leave out from the start of the incoming output.
  size_t _dropFromIncoming = 0;
};

// While the text and the incoming output exceed the limit, the first third of the text's
// lines goes (up to the start of the line at a third of the line count); where that cut
// would be at the start (one long line, or fewer than three), the first third of the
// characters goes. Output longer than the limit on its own keeps its last characters.
ConsoleTrim PlanConsoleTrim(const std::string &text, size_t incoming, size_t limit = ConsoleTextLimit);
