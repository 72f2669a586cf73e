#pragma once
// The rules of the proxy name dialog that need no window: the stored history of names,
// completion while typing, the deletion of a line, and the names the Browse button
// turns into paths and back. The dialog (proxyNameDlg_win) applies them to its combo box.

#include <string>
#include <string_view>
#include <vector>

// The names of a stored history: each name is ended by '|'; text after the last
// separator is not a name ("a|b" lists only a).
std::vector<std::string> SplitProxyHistory(std::string_view stored);

// The history to store: the chosen name first, then every line that differs from it
// (ASCII case ignored), each ended by '|'. No length limit.
std::string JoinProxyHistory(std::string_view chosen, const std::vector<std::string> &lines);

// Completion after an edit. It applies when the text grew (longer than the text before)
// and the caret is at its end: the first line that begins with the text (ASCII case
// ignored) completes it. The typed text is kept as typed; the line's remaining part is
// added behind it (the dialog selects that part, so that typing on replaces it).
// Returns the line's index, -1 when nothing completes.
int FindProxyCompletion(const std::vector<std::string> &lines, std::string_view before, std::string_view now,
                        size_t caret);

// Emptying the text while the list is dropped down, with a line selected whose text is
// the text before the edit, deletes that line: true when it does.
bool ShouldDeleteProxyLine(std::string_view before, std::string_view now, bool droppedDown,
                           const std::string *selectedLine);

// The file Browse starts with for a name: a leading backslash removed, the data root in
// front and ".p3d" behind. Empty for an empty name.
std::string ProxyPathOfName(std::string_view root, std::string_view name);

// The name of a file Browse chose: the data root taken off the front (ASCII case
// ignored), a backslash put in front when missing, the extension (the last four
// characters) removed. A file outside the data root keeps its full path, without the
// extension, since no name relative to the root reaches it.
std::string ProxyNameOfPath(std::string_view root, std::string_view path);
