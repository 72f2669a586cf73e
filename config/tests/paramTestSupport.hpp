#pragma once
#include "config/ParamFile/paramFile.hpp"

#include <string>

// Parses a text into the root through a plain memory stream.
inline int32_t ParseText(ParamFile &file, const std::string &text)
{
  QIStrStream in(text.data(), QFileSize(text.size()));
  return file.ParseStream(in);
}

inline std::string SaveTextOf(const ParamFile &file, const char *eol = "\r\n")
{
  QOStrStream out;
  file.SaveText(out, 0, eol);
  return std::string(out.GetData(), out.GetWrittenSize());
}

inline std::string SaveBinOf(ParamFile &file)
{
  QOStrStream out;
  file.SaveBinStream(out);
  return std::string(out.GetData(), out.GetWrittenSize());
}

inline int32_t LoadBinFrom(ParamFile &file, const std::string &bytes)
{
  QIStrStream in(bytes.data(), QFileSize(bytes.size()));
  return file.LoadBinStream(in);
}
