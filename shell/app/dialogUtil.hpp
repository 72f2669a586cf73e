#pragma once
// Small helpers of the editor's dialogs: number fields that accept a decimal comma, and
// the folder browser that bars and dialogs open.

#include "classlib/window.hpp"

// For every listed control of the dialog that exists (the list ends with 0): the first
// ',' of its text becomes '.', the edit selection is kept and the caret scrolled into
// view. Run before a dialog reads its float fields, so "1,5" reads as 1.5.
void ReplaceDecimalComma(CWnd *dialog, const int *controlIds);
// The text with its first ',' turned into '.'; true when there was one.
bool ReplaceFirstComma(char *text);

// The platform's folder browser over the owner, limited to file-system folders, with an
// empty title. The chosen folder's path, in a buffer that every call shares (valid until
// the next call); null when cancelled or when the choice has no file-system path.
const char *BrowseForFolder(CWnd *owner);
