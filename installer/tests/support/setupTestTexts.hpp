// A localisation table for the installer's tests: each message of the copy worker and
// the logs reads "<its id>: %1", so a test sees both which message and which path.
#pragma once

#include "base/QStream/qStream.hpp"
#include "installer/Stringtable/stringtable.hpp"

#include <string>

inline void LoadCopyMessageTexts()
{
  ClearStringtables();
  SetStringtableLanguage("English");
  std::string table = "LANGUAGE,English\n";
  for (const char *id : {"SETUP_STR_ERR_FILE_CRC", "SETUP_STR_ERR_FILE_READ", "SETUP_STR_ERR_FILE_WRITE",
                         "SETUP_STR_ERR_CREATE_FILE", "SETUP_STR_BIN_FILE_NOT_FOUND", "SETUP_STR_ERR_FILE_NOT_FOUND",
                         "SETUP_STR_UNABLE_CREATE_PATH"})
    table += std::string(id) + "," + id + ": %1\n";
  QIStrStream in(table.data(), QFileSize(table.size()));
  GetStringtable().Load("global", in, 0, true);
}
