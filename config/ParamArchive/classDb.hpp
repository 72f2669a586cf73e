#pragma once
// The class database: a small interface over a tree of named classes holding named
// values and arrays. The object archive is written against it alone, so archived
// classes can live in any database. The base classes are the "null" database: loads and
// saves succeed doing nothing, lookups find nothing, additions are discarded.
#include "base/QStream/qStream.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"

#include <cstdint>
#include <memory>

// One element of an array member, read-only.
class ClassArrayItem
{
public:
  virtual ~ClassArrayItem() = default;
  virtual float GetFloat() const { return 0; }
  virtual int32_t GetInt() const { return 0; }
  virtual RString GetValue() const { return RString(); }
  virtual bool GetBool() const { return false; }
};

// A class, array or value of a database. Every entry or item it hands out is a new
// object that the caller owns.
class ClassEntry
{
public:
  virtual ~ClassEntry() = default;

  virtual int32_t GetEntryCount() const { return 0; }
  virtual std::unique_ptr<ClassEntry> GetEntry(int32_t) const { return nullptr; }
  // The member of that name, or null when there is none.
  virtual std::unique_ptr<ClassEntry> FindEntry(const char *) const { return nullptr; }
  virtual float GetFloat() const { return 0; }
  virtual int32_t GetInt() const { return 0; }
  virtual RString GetValue() const { return RString(); }
  virtual bool GetBool() const { return false; }
  // The class and the member (when one is named) as messages name them.
  virtual RString GetContext(const char *) const { return RString(); }
  virtual void ReserveValues(int32_t) {}
  virtual void AddValue(const char *) {}
  virtual void AddValue(int32_t) {}
  virtual void AddValue(float) {}
  virtual int32_t GetSize() const { return 0; }
  virtual std::unique_ptr<ClassArrayItem> GetItem(int32_t) const { return std::make_unique<ClassArrayItem>(); }
  // The new (or emptied) array member, or null when it cannot be made.
  virtual std::unique_ptr<ClassEntry> AddArray(const char *) { return std::make_unique<ClassEntry>(); }
  // The new (or existing) class member, or null when it cannot be made.
  virtual std::unique_ptr<ClassEntry> AddClass(const char *, bool) { return std::make_unique<ClassEntry>(); }
  virtual void Add(const char *, int32_t) {}
  virtual void Add(const char *, float) {}
  virtual void Add(const char *, const char *) {}
  virtual void Compact() {}
};

// A database: its root class, loaded from and saved to files and streams. Shared by
// counted references; a new database has no reference yet.
class ClassDb : public RefCount
{
public:
  virtual std::unique_ptr<ClassEntry> GetRoot() { return std::make_unique<ClassEntry>(); }
  virtual bool LoadStream(QIStream &, bool /*binarized*/, bool /*signature*/, intptr_t /*evaluatorContext*/) { return true; }
  virtual bool LoadFile(const char *, bool /*binarized*/, bool /*signature*/, intptr_t /*evaluatorContext*/) { return true; }
  virtual bool SaveStream(QOStream &, bool /*binarized*/, bool /*signature*/) { return true; }
  virtual bool SaveFile(const char *, bool /*binarized*/, bool /*signature*/) { return true; }
  virtual void Clear() {}
};

// The factory service of databases, with the error codes that archives over its
// databases return.
class ClassDbFunctions
{
public:
  constexpr ClassDbFunctions() = default;
  virtual ~ClassDbFunctions() = default;
  // A new database with no reference yet.
  virtual ClassDb *CreateDb() { return new ClassDb; }
  // The code for a member that is missing (or cannot be made).
  virtual int32_t GetNoEntryError() const { return 0; }
  // The code for a value that cannot be read.
  virtual int32_t GetBadValueError() const { return 0; }

  ClassDbFunctions(const ClassDbFunctions &) = delete;
  ClassDbFunctions &operator=(const ClassDbFunctions &) = delete;
};

// The current factory: databases over configuration trees for the whole run.
extern constinit ClassDbFunctions *GClassDbFunctions;
