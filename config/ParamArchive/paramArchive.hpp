#pragma once
// Program objects stored as classes of a class database and read back. One member
// function of an object, Serialize, names its members; the same function saves them in
// the save direction and loads them in the load direction. Every member has a minimum
// archive version below which it is neither written nor read; members with a default
// are not written while they hold it and take it back when they are missing.
//
// Every transfer returns 0 for success, or an error code of the current database
// service: its no-entry code for a member or nested class that is missing when loading
// (or cannot be made when saving), its bad-value code for an enumeration name that
// matches no value. A failing transfer first records the member's context name as the
// serialisation error context.
#include "config/ParamArchive/classDb.hpp"

#include <cstdint>
#include <memory>
#include <type_traits>

class ParamArchive;

// An object that can be archived.
class SerializeClass
{
public:
  virtual ~SerializeClass() = default;
  // True when the object holds only default values and need not be written.
  virtual bool IsDefaultValue(ParamArchive &) const { return false; }
  virtual int32_t Serialize(ParamArchive &ar) = 0;
  // Called instead of Serialize when loading finds no class for the object.
  virtual void LoadDefaultValues(ParamArchive &) {}
};

// One name of an enumeration; a table ends with a pair whose name is null or empty.
struct EnumName
{
  int32_t value;
  const char *name;
};

class ParamArchive
{
protected:
  std::unique_ptr<ClassEntry> _entry;
  int32_t _version = -1;
  int32_t _pass = 0;
  void *_params = nullptr;
  bool _saving = false;

public:
  // The pass of a load that reads plain members; other passes only visit nested objects.
  static constexpr int32_t PassFirst = 1;
  static constexpr int32_t PassSecond = 2;

  ParamArchive() = default;
  virtual ~ParamArchive() = default;
  ParamArchive(const ParamArchive &) = delete;
  ParamArchive &operator=(const ParamArchive &) = delete;

  bool IsSaving() const { return _saving; }
  bool IsLoading() const { return !_saving; }
  int32_t GetArVersion() const { return _version; }
  int32_t GetPass() const { return _pass; }
  void SetPass(int32_t pass) { _pass = pass; }
  void *GetParams() const { return _params; }
  void SetParams(void *params) { _params = params; }
  // The class being read or written; null before the archive is opened.
  ClassEntry *GetClassEntry() const { return _entry.get(); }

  int32_t Serialize(const char *name, bool &value, int32_t minVersion);
  int32_t Serialize(const char *name, int32_t &value, int32_t minVersion);
  int32_t Serialize(const char *name, uint8_t &value, int32_t minVersion);
  int32_t Serialize(const char *name, float &value, int32_t minVersion);
  int32_t Serialize(const char *name, RString &value, int32_t minVersion);

  int32_t Serialize(const char *name, bool &value, int32_t minVersion, bool defValue);
  int32_t Serialize(const char *name, int32_t &value, int32_t minVersion, int32_t defValue);
  int32_t Serialize(const char *name, uint8_t &value, int32_t minVersion, uint8_t defValue);
  int32_t Serialize(const char *name, float &value, int32_t minVersion, float defValue);
  int32_t Serialize(const char *name, RString &value, int32_t minVersion, const char *defValue);

  // An enumeration stored by the name of its value.
  int32_t SerializeEnum(const char *name, int32_t &value, int32_t minVersion, const EnumName *names);
  template <class Enum>
    requires std::is_enum_v<Enum>
  int32_t SerializeEnum(const char *name, Enum &value, int32_t minVersion, const EnumName *names)
  {
    int32_t number = int32_t(value);
    int32_t result = SerializeEnum(name, number, minVersion, names);
    value = Enum(number);
    return result;
  }

  // A nested object as a nested class. Not written while it holds its default values;
  // a missing class loads the object's defaults.
  int32_t Serialize(const char *name, SerializeClass &value, int32_t minVersion);
  // The same, but the class is always written and a missing class is an error.
  int32_t SerializeStrict(const char *name, SerializeClass &value, int32_t minVersion);

  // Gives the child the nested class of that name (made when saving, found when
  // loading) and this archive's version, direction, pass and parameters; true when the
  // child has a class.
  bool OpenSubArchive(const char *name, ParamArchive &child, bool guaranteedUnique = false);
  void CloseSubArchive(ParamArchive &child);
  // Takes over the entry with the version, direction, pass and parameters of another
  // archive.
  void AssignSubArchive(const ParamArchive &other, std::unique_ptr<ClassEntry> entry);

  // The number of members of the current class; loading only.
  int32_t GetEntryCount() const;
  // Always true when saving.
  bool HasEntry(const char *name) const;

  // The process-wide (per thread) name of the member whose transfer failed last.
  static const RString &GetErrorContext();
  // Names the member of the current class (the class alone for an empty name).
  void UpdateErrorContext(const char *name);
  static void ClearErrorContext();

private:
  // A member that is missing when loading, or cannot be written: names it as the error
  // context and gives the no-entry code.
  int32_t Missing(const char *name, bool *missing);
  template <class Type>
  int32_t TransferPlain(const char *name, Type &value, int32_t minVersion, bool *missing);
  int32_t TransferObject(const char *name, SerializeClass &value, int32_t minVersion, bool strict);
  template <class Type, class Default>
  int32_t TransferDefault(const char *name, Type &value, int32_t minVersion, const Default &defValue);
};

// An archive that builds a new database and saves it.
class ParamArchiveSave : public ParamArchive
{
  Ref<ClassDb> _db;
  bool _saved = false;

public:
  explicit ParamArchiveSave(int32_t version, void *params = nullptr);
  ~ParamArchiveSave() override;

  bool SaveFile(const char *name, bool binarized = false, bool signature = false);
  bool SaveStream(QOStream &out, bool binarized = false, bool signature = false);
  // Loads content into the database to be saved (the version member is written anew).
  bool LoadFile(const char *name, bool binarized = false, bool signature = false, intptr_t evaluatorContext = 0);
  bool LoadStream(QIStream &in, bool binarized = false, bool signature = false, intptr_t evaluatorContext = 0);
  bool IsSaved() const { return _saved; }
  ClassDb *GetDb() const { return _db.GetRef(); }

private:
  bool Saved(bool result);
  void AddVersion();
};

// An archive that reads a database loaded from the text form.
class ParamArchiveLoad : public ParamArchive
{
  Ref<ClassDb> _db;
  bool _loaded = false;

public:
  ParamArchiveLoad();
  ParamArchiveLoad(const char *name, void *params = nullptr, intptr_t evaluatorContext = 0);
  ParamArchiveLoad(QIStream &in, void *params = nullptr, intptr_t evaluatorContext = 0);
  // Reads what another archive holds, sharing its database.
  explicit ParamArchiveLoad(const ParamArchiveSave &other);
  explicit ParamArchiveLoad(const ParamArchiveLoad &other);
  ~ParamArchiveLoad() override { Close(); }

  bool LoadFile(const char *name, intptr_t evaluatorContext = 0);
  bool LoadStream(QIStream &in, intptr_t evaluatorContext = 0);
  void Close();
  bool IsLoaded() const { return _loaded; }
  ClassDb *GetDb() const { return _db.GetRef(); }

private:
  void Share(ClassDb *db, int32_t version);
  void Open();
  bool Loaded(bool result);
};

// An archive that reads a class entry handed to it.
class ParamArchiveLoadEntry : public ParamArchive
{
  bool _loaded = true;

public:
  ParamArchiveLoadEntry(std::unique_ptr<ClassEntry> entry, void *params = nullptr);
  bool IsLoaded() const { return _loaded; }
};

// Reports a transfer statement of an archived class that failed.
void ReportSerializeError(const char *statement);

// Runs one transfer statement of a Serialize function; a failure is reported with the
// statement's text and returned.
#define VX_SERIALIZE(statement)                \
  do                                           \
  {                                            \
    if (int32_t vxErr_ = (statement))          \
    {                                          \
      ReportSerializeError(#statement);        \
      return vxErr_;                           \
    }                                          \
  } while (false)
