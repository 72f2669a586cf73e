#pragma once
// Texture names chosen by the user with option 1038 ("Autoconvert GIF & TGA textures"): a
// ".tga" or ".gif" file is converted by the texture converter to ".paa" or ".pac" beside it,
// and the new name is used.

#include <string>

struct AutoConvertResult
{
  // The (possibly changed) path made relative to the texture root.
  std::string name;
  // A conversion was due but the converter is not loaded: the caller says so once.
  bool converterMissing = false;
};

// An empty path gives the empty name. With convert set and the extension ".tga" or ".gif"
// (any case) the extension becomes ".paa" or ".pac" and the converter is called with the
// new name, the old one and -1.
AutoConvertResult AutoConvertTexture(const char *path, const char *root, bool convert);
