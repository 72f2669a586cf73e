// Carrying out uninstall log lines: files, folders, registry keys and the Game Explorer
// entry that an installation made.
#pragma once

#include "installer/setupPlatform.hpp"
#include "installer/setupString.hpp"

#include <string_view>

// One line "K:text" (single-byte text in the system code page, at most 999 characters of
// text are used): F deletes
// the file when it exists, D removes the folder when it is empty (after leaving it as the
// current folder), K and C delete the key of HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT when
// it has no subkeys, G removes the game from the Game Explorer; other kinds, lines of two
// characters or fewer and lines without ':' second are passed over. Failures are silent.
void ExecuteLogLine(std::string_view line);
// The same for a line's kind and text, as wide text.
void ExecuteLogLine(char16_t kind, const WString &text);

// Deletes the key, its values with it, when it opens and has no subkeys.
void DeleteEmptyKey(RegistryRoot root, const WString &key);

// "{GUID}:library path": removes the game from the Game Explorer through that library.
// Nothing happens without ':' or with a GUID that does not read.
void RemoveGameExplorerEntry(WStringView text);
