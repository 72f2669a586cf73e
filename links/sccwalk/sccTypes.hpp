#pragma once
// The small types through which the document meets the source-control walks: what a
// general plug-in answers about its files, and what the user chose for a check-in. No
// model header comes with them.

#include <cstdint>
#include <string>

class LODObject;

// What source control asks of a general plug-in.
class ISccDependencyPlugin
{
public:
  // The files the plug-in's data for the model needs, relative to the texture root or
  // full paths: called with names null it gives the byte size of the array of text
  // pointers it fills (0: none); called with an array of that size it fills it and gives
  // the count. The texts stay valid until the call returns.
  virtual int32_t ListDependencies(const char *, const LODObject &, const char **) { return 0; }
  // "Get Latest Version" got the model's files; the plug-in gets its own.
  virtual void OnGetLatestVersion() {}

protected:
  ~ISccDependencyPlugin() = default;
};

// What the user chose in the check-in dialog.
struct SccCheckInChoice
{
  std::string comment;
  bool keepCheckedOut = false;
  bool withDependencies = true;
};
