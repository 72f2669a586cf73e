#pragma once
// The option that names the source-control project ("Source Safe Database", 1003): four
// parts joined by '*', in the order auxiliary path, user, project name, local path.

#include <string>

class SccFunctions;

// The option's parts; a part the text does not reach is missing (null), which differs
// from an empty part.
struct SccOptionParts
{
  std::string parts[4];
  bool present[4] = {};

  const char *Part(int i) const { return present[i] ? parts[i].c_str() : nullptr; }
  const char *AuxPath() const { return Part(0); }
  const char *User() const { return Part(1); }
  const char *ProjectName() const { return Part(2); }
  const char *LocalPath() const { return Part(3); }
};

// Splits at the first three '*': the last part keeps any further '*'. A null text has
// no parts.
SccOptionParts SplitSccOption(const char *text);

// Opens the project from the option's text: Open with the parts, or, when select is set,
// the provider's picker starting from them (SelectProjectEx). True when that answered 0.
// No project, or an empty text without select, is a failure.
bool OpenSccProjectFromOption(SccFunctions *project, const char *text, bool select);

// The option's text for an open project: "%s*%s*%s*%s" of its auxiliary path, user,
// project name and local path (a missing text is empty).
std::string FormatSccOption(SccFunctions &project);
