#pragma once
// The editor's options: 39 texts addressed by the ids 1000 to 1038. An option's name is
// the string-table text of its id; the first character of the name gives its type and is
// not shown. Every value is held and stored as text, in the profile section "CCONFIG"
// under the option's whole name (type character included).
//
// Readers never fail: a value that does not parse gives the caller's default. Scripts
// and plug-ins read and write options by id too, so an id outside the table reads as
// the empty text (or the default) and cannot be written.

#include "shell/app/profileAccess.hpp"

#include <cstdint>
#include <string>

enum class OptionType : uint8_t
{
  Check,          // '#': "On" (string 222) when set, empty when not
  Number,         // '0': a whole number in decimal
  Text,           // '$'
  Folder,         // '\\'
  Colour,         // 'C': eight hexadecimal digits of a 0x00BBGGRR colour
  Program,        // '%': the path of a program
  SourceControl,  // 'S': auxiliary path, user, project name and local path joined by '*'
  Unknown,
};

constexpr int32_t FirstOptionId = 1000;
constexpr int32_t OptionCount = 39;
constexpr int32_t OptionIdOnText = 222;
constexpr const char *OptionSection = "CCONFIG";

// The option ids that other parts of the editor name.
enum OptionId : int32_t
{
  OptExternalViewer = 1000,
  OptDllFolder = 1001,
  OptTexturePath = 1002,
  OptSourceSafe = 1003,
  OptStartInFourViews = 1008,
  OptBackgroundColor = 1020,
  OptLastOpenFolder = 1023,
  OptLastSaveAsFolder = 1024,
  OptAutoConvertTextures = 1038,
};

OptionType OptionTypeOfName(const char *name);
// The name of the option as the string table holds it (type character first); empty for
// an id outside the table.
const char *OptionName(int32_t id);
inline bool IsOptionId(int32_t id) { return id >= FirstOptionId && id < FirstOptionId + OptionCount; }

// The whole text (blanks around it allowed) must be a decimal whole number of 32 bits,
// or hexadecimal digits of at most 32 bits; otherwise false and the value is untouched.
bool ParseOptionInt(const char *text, int32_t &value);
bool ParseOptionHex(const char *text, uint32_t &value);
// Whether a typed text may become the value of an option of the type (numbers and
// colours must parse).
bool IsValidOptionText(OptionType type, const char *text);

class OptionStore
{
public:
  OptionStore() = default;
  virtual ~OptionStore() = default;
  OptionStore(const OptionStore &) = delete;
  OptionStore &operator=(const OptionStore &) = delete;

  // Where Load and Save read and write; null keeps the values in memory only.
  void SetProfile(IProfileAccess *profile) { _profile = profile; }

  const char *GetString(int32_t id) const;
  bool GetBool(int32_t id) const { return *GetString(id) != 0; }
  int32_t GetInt(int32_t id, int32_t defaultValue) const;
  // Option 1020 as hexadecimal; white when it does not parse.
  uint32_t GetBackgroundColor() const;
  OptionType GetType(int32_t id) const { return OptionTypeOfName(OptionName(id)); }
  // Sets the value; with save, writes all options. False for an id outside the table.
  bool SetString(const char *text, int32_t id, bool save);
  // Stores the folder of the path (without its file name) in the option and writes all
  // options.
  bool StoreLastFolder(int32_t id, const char *path);

  // Reads or writes all 39 values; a missing value reads as the empty text.
  void Load();
  bool Save() const;

protected:
  std::string _values[OptionCount];
  IProfileAccess *_profile = nullptr;
};

// The process-wide options, set at start-up (null before and after).
extern constinit OptionStore *GOptions;
