#pragma once
// The class database over configuration trees: archives are stored in the
// configuration language, as text or in the binarized form.
#include "config/ParamArchive/classDb.hpp"
#include "config/ParamFile/paramFile.hpp"

// An element of a configuration array. It holds no reference: it reads the element
// while the array that holds it is unchanged.
class ParamClassArrayItem final : public ClassArrayItem
{
  const IParamArrayValue *_value;

public:
  explicit ParamClassArrayItem(const IParamArrayValue &value) : _value(&value) {}
  float GetFloat() const override { return _value->GetFloat(); }
  int32_t GetInt() const override { return _value->GetInt(); }
  RString GetValue() const override { return _value->GetValue(); }
  bool GetBool() const override { return _value->GetInt() != 0; }
};

// A class, array or value of a configuration tree; it keeps the class that holds it
// loaded until it is deleted.
class ParamClassEntry final : public ClassEntry
{
  ParamEntryPtr _entry;

public:
  explicit ParamClassEntry(const ParamEntryPtr &entry) : _entry(entry) {}
  ParamEntry &Entry() const { return *_entry; }

  int32_t GetEntryCount() const override { return _entry->GetEntryCount(); }
  std::unique_ptr<ClassEntry> GetEntry(int32_t index) const override;
  std::unique_ptr<ClassEntry> FindEntry(const char *name) const override;
  float GetFloat() const override { return _entry->GetFloat(); }
  int32_t GetInt() const override { return _entry->GetInt(); }
  RString GetValue() const override { return _entry->GetValue(); }
  bool GetBool() const override { return _entry->GetBool(); }
  RString GetContext(const char *member) const override { return _entry->GetContext(member); }
  void ReserveValues(int32_t count) override;
  void AddValue(const char *value) override { _entry->AddValue(value); }
  void AddValue(int32_t value) override { _entry->AddValue(value); }
  void AddValue(float value) override { _entry->AddValue(value); }
  int32_t GetSize() const override { return _entry->GetSize(); }
  std::unique_ptr<ClassArrayItem> GetItem(int32_t index) const override;
  std::unique_ptr<ClassEntry> AddArray(const char *name) override;
  std::unique_ptr<ClassEntry> AddClass(const char *name, bool guaranteedUnique) override;
  void Add(const char *name, int32_t value) override { _entry->Add(name, value); }
  void Add(const char *name, float value) override { _entry->Add(name, value); }
  void Add(const char *name, const char *value) override { _entry->Add(name, value); }
  void Compact() override { _entry->Compact(); }
};

// A database that owns one configuration tree.
class ParamClassDb final : public ClassDb
{
  ParamFile _file;

public:
  ParamFile &File() { return _file; }

  std::unique_ptr<ClassEntry> GetRoot() override;
  bool LoadStream(QIStream &in, bool binarized, bool signature, intptr_t evaluatorContext) override;
  bool LoadFile(const char *name, bool binarized, bool signature, intptr_t evaluatorContext) override;
  bool SaveStream(QOStream &out, bool binarized, bool signature) override;
  bool SaveFile(const char *name, bool binarized, bool signature) override;
  void Clear() override { _file.Clear(); }
};

class ParamClassDbFunctions final : public ClassDbFunctions
{
public:
  constexpr ParamClassDbFunctions() = default;
  ClassDb *CreateDb() override { return new ParamClassDb; }
  int32_t GetNoEntryError() const override { return 10; }
  int32_t GetBadValueError() const override { return 3; }
};
