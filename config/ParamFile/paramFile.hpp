#pragma once
// Configuration trees: classes of named members (values, arrays, nested classes,
// declarations and deletion records), read from the text language or the binarized
// form and written back in either. Every access through the common entry interface
// answers on every kind: the wrong kind reports a level-3 error and yields a neutral
// result, so a chain of lookups on missing data degrades into reports, never a crash.
#include "base/Common/configServices.hpp"
#include "base/Containers/autoArray.hpp"
#include "base/Interfaces/iEvaluator.hpp"
#include "base/QStream/qStream.hpp"
#include "base/QStream/qfBank.hpp"
#include "base/Containers/listBidir.hpp"
#include "base/Containers/hashMap.hpp"
#include "base/FreeOnDemand/memFreeReq.hpp"
#include "base/QStream/serializeBin.hpp"
#include "base/Strings/bankedRString.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"
#include "config/ParamFile/paramPool.hpp"
#include <algorithm>
#include <atomic>
#include <cstdint>

class ParamEntry;
class ParamClass;
class ParamFile;
class ParamArray;
class IParamArrayValue;
struct ParamFileContext;

enum ParamAccess : int32_t
{
  PADefault = -1,
  PAReadWrite = 0,
  PAAddOnly = 1,
  PAReadOnly = 2,
  PAReadOnlyChecked = 3
};

// Deepest nesting of classes and arrays that the readers accept: deeper input is
// reported as damaged rather than exhausting the stack.
constexpr int32_t ParamMaxDepth = 256;

// Which members a lookup may see.
class IParamVisibleTest
{
public:
  virtual bool IsVisible(const ParamClass &cls, const ParamEntry &member) const = 0;
  virtual bool IsRootVisible(const ParamClass &cls) const = 0;

protected:
  ~IParamVisibleTest() = default;
};

class ParamEntryAllVisible final : public IParamVisibleTest
{
public:
  bool IsVisible(const ParamClass &, const ParamEntry &) const override { return true; }
  bool IsRootVisible(const ParamClass &) const override { return true; }
};
extern ParamEntryAllVisible GParamEntryAllVisible;

class ParamClassPlaceholder;

// Owner names compare by identity, so they are banked in lower case.
BankedRString ParamOwnerName(const char *name);

// Where classes came from: the owner's name, the file, and for classes read from a
// binarized file the means to read a class body again at its recorded offset. Only a
// source that allows unloading lets its classes be replaced by placeholders.
class IParamClassSource : public RefCount
{
public:
  // Whether that range of the source is available now (a request to preload it if not).
  virtual bool ReadRange(int32_t offset, int32_t size) = 0;
  // Reads the class body at the class's source offset into the empty class.
  virtual void LoadClass(ParamClass &cls, const char *name) = 0;
  // The base name stored with the class the placeholder stands for; false when the data
  // is not available yet.
  virtual bool ReadBaseName(BankedRString &name, const ParamClassPlaceholder &placeholder) = 0;
  // The root whose release list the source's classes join.
  virtual ParamFile *GetFile() const { return nullptr; }
  // Lower case and banked, so that owners compare by identity.
  virtual RString GetOwnerName() const = 0;
  virtual RString GetContextName() const { return GetOwnerName() + ":" + GetFileName(); }
  virtual RString GetFileName() const = 0;
  virtual void SetOwnerName(const char *name) = 0;
  virtual bool CanUnload() const = 0;
  // True when the source knows a binarized version of 8 or later; then fills the context.
  virtual bool CanStream(ParamFileContext &context) = 0;
  // Keeps the version and string table of a load for later loads of single classes.
  virtual void SetLoadContext(const ParamFileContext &context) = 0;
};

// A source that knows its owner's name; the kinds below add the rest.
class ParamClassOwner : public IParamClassSource
{
protected:
  BankedRString _owner;

public:
  explicit ParamClassOwner(const char *owner) { SetOwnerName(owner); }
  RString GetOwnerName() const override { return _owner; }
  void SetOwnerName(const char *name) override;
};

// Classes of this source stay loaded.
class ParamClassOwnerNoUnload : public ParamClassOwner
{
public:
  explicit ParamClassOwnerNoUnload(const char *owner) : ParamClassOwner(owner) {}
  bool ReadRange(int32_t, int32_t) override { return true; }
  void LoadClass(ParamClass &cls, const char *name) override;
  bool ReadBaseName(BankedRString &name, const ParamClassPlaceholder &placeholder) override;
  RString GetFileName() const override { return "(no unload)"; }
  bool CanUnload() const override { return false; }
  bool CanStream(ParamFileContext &) override { return false; }
  void SetLoadContext(const ParamFileContext &) override {}
};

// Another source seen as one that never unloads: classes read from text or from a file
// too old to stream keep the other source's owner and file names.
class ParamClassOwnerIndirectNoUnload final : public IParamClassSource
{
  Ref<IParamClassSource> _source;

public:
  explicit ParamClassOwnerIndirectNoUnload(IParamClassSource *source) : _source(source) {}
  bool ReadRange(int32_t, int32_t) override { return true; }
  void LoadClass(ParamClass &cls, const char *name) override;
  bool ReadBaseName(BankedRString &name, const ParamClassPlaceholder &placeholder) override;
  RString GetOwnerName() const override { return _source->GetOwnerName(); }
  RString GetFileName() const override { return RString("(", _source->GetFileName()) + " - no unload)"; }
  void SetOwnerName(const char *name) override;
  bool CanUnload() const override { return false; }
  bool CanStream(ParamFileContext &) override { return false; }
  void SetLoadContext(const ParamFileContext &) override {}
};

// A source named after an entry.
class ParamClassOwnerEntry final : public ParamClassOwnerNoUnload
{
  RString _entryContext;

public:
  ParamClassOwnerEntry(const char *owner, const ParamEntry &entry);
  RString GetFileName() const override { return RString("entry-", _entryContext); }
};

// A binarized file whose classes can be unloaded and read back from the open file.
class ParamClassOwnerFilename final : public ParamClassOwner
{
  ParamFile *_file;
  QIFStreamB _in;
  RString _fileName;
  // The cached load context: version, and the string table of files that have one.
  int32_t _version = -1;
  AutoArray<RString> _strings;

public:
  ParamClassOwnerFilename(const char *owner, ParamFile *file, const char *fileName);
  bool ReadRange(int32_t offset, int32_t size) override;
  void LoadClass(ParamClass &cls, const char *name) override;
  bool ReadBaseName(BankedRString &name, const ParamClassPlaceholder &placeholder) override;
  ParamFile *GetFile() const override { return _file; }
  RString GetFileName() const override { return _fileName; }
  bool CanUnload() const override { return true; }
  bool CanStream(ParamFileContext &context) override;
  void SetLoadContext(const ParamFileContext &context) override;

private:
  // The context of a read through the copy of the file stream; false when the file's
  // header cannot be used.
  bool OpenContext(ParamFileContext &context, SerializeBinStream &f, const ParamEntry &what);
};

// A class pointer holding one load lock on the class.
class ParamClassPtr
{
  ParamClass *_cls = nullptr;

public:
  ParamClassPtr() = default;
  ParamClassPtr(ParamClass *cls);
  ParamClassPtr(const ParamClassPtr &source) : ParamClassPtr(source._cls) {}
  ParamClassPtr &operator=(const ParamClassPtr &source);
  ~ParamClassPtr() { Free(); }
  void Free();
  ParamClass *GetClass() const { return _cls; }
  ParamClass *operator->() const { return _cls; }
  ParamClass &operator*() const { return *_cls; }
  bool IsNull() const { return _cls == nullptr; }
  explicit operator bool() const { return _cls != nullptr; }
};
using ConstParamClassPtr = ParamClassPtr;

// What a lookup found: the entry, and the class that holds it load-locked.
class ParamEntryPtr
{
  ParamClass *_owner = nullptr;
  ParamEntry *_entry = nullptr;

public:
  ParamEntryPtr() = default;
  ParamEntryPtr(ParamClass *owner, ParamEntry *entry);
  ParamEntryPtr(const ParamEntryPtr &source) : ParamEntryPtr(source._owner, source._entry) {}
  ParamEntryPtr &operator=(const ParamEntryPtr &source);
  ~ParamEntryPtr() { Free(); }
  void Free();
  ParamEntry *GetPointer() const { return _entry; }
  ParamClass *GetOwner() const { return _owner; }
  ParamEntry *operator->() const { return _entry; }
  ParamEntry &operator*() const { return *_entry; }
  bool IsNull() const { return _entry == nullptr; }
  explicit operator bool() const { return _entry != nullptr; }
  ParamEntryPtr operator>>(const char *name) const;
};

// The common interface of every entry kind. The base answers with kind errors. Entries
// that a read of a file makes come from the file's pool (paramPool.hpp).
class ParamEntry : public ParamPooled
{
protected:
  BankedRString _name;

public:
  explicit ParamEntry(const char *name = nullptr);
  virtual ~ParamEntry();
  ParamEntry(const ParamEntry &) = delete;
  ParamEntry &operator=(const ParamEntry &) = delete;

  const BankedRString &GetName() const { return _name; }
  // A member keeps the name it was added with: its class's lookups rely on it.
  void SetName(const char *name) { _name = BankedRString(name && *name ? name : nullptr); }
  // Takes a name banked already (an entry made without a name): no bank lookup.
  void SetBankedName(const BankedRString &name) { _name = name; }
  void SetBankedName(BankedRString &&name) { _name = std::move(name); }
  // Owning classes' names and this one's, "/" after each, or "." before a member name.
  RString GetContext(const char *member = nullptr) const;

  // Takes the source, offset and size of another class.
  virtual void CopySourceFrom(const ParamEntry &entry);
  virtual void SetSource(IParamClassSource *source, bool deep);
  virtual bool IsClass() const { return false; }
  virtual bool IsDefined() const { return true; }
  virtual bool IsDelete() const { return false; }
  virtual ParamClass *GetClassInterface() { return nullptr; }
  // The read-only form answers null for an unloaded class instead of stopping.
  virtual const ParamClass *GetClassInterface() const { return nullptr; }
  virtual ParamClassPlaceholder *GetPlaceholderInterface() { return nullptr; }
  virtual const ParamClassPlaceholder *GetPlaceholderInterface() const { return nullptr; }
  // Makes the class resident and drops its source, with its members when deep.
  virtual void DisableStreaming(bool deep);
  virtual bool IsArray() const { return false; }
  virtual bool IsTextValue() const { return false; }
  virtual bool IsFloatValue() const { return false; }
  virtual bool IsIntValue() const { return false; }
  virtual bool IsExpression() const { return false; }
  virtual bool IsError() const { return false; }

  virtual size_t GetOwnSize() const = 0;
  virtual size_t GetContentSize() const { return 0; }
  virtual void SetAccessMode(int32_t) {}
  virtual void SetAccessModeDeep(int32_t) {}
  virtual int32_t GetAccessMode() const { return PADefault; }
  virtual IParamClassSource *GetSource() const;
  // The owner name and the context name of the class's source.
  virtual RString GetSourceName() const;
  virtual RString GetSourceContextName() const;
  // Whether the class and each class above it are visible in their parents.
  virtual bool VisitParents(const IParamVisibleTest &test) const;

  virtual ParamEntry *CloneValue() const;
  virtual RString GetValue() const;
  virtual float GetFloat() const;
  virtual int32_t GetInt() const;
  virtual bool GetBool() const;
  int32_t GetInteger() const { return GetInt(); }
  virtual RString GetValueRaw() const;
  RString GetText() const { return GetValue(); }
  virtual void SetValue(int32_t index, int32_t value);
  virtual void SetValue(int32_t index, float value);
  virtual void SetValue(int32_t index, const char *value);
  virtual void SetValue(int32_t value);
  virtual void SetValue(float value);
  virtual void SetValue(const char *value);
  virtual void SetFile(ParamFile *file) = 0;

  virtual void Add(const char *name, int32_t value);
  virtual void Add(const char *name, float value);
  virtual void Add(const char *name, const char *value);
  virtual ParamClassPtr AddClass(const char *name, bool guaranteedUnique = false, bool declaration = false);
  virtual ParamEntryPtr AddArray(const char *name);
  virtual void Clear();
  virtual void Delete(const char *name);
  virtual void AddValue(const char *value);
  virtual void AddValue(int32_t value);
  virtual void AddValue(float value);
  virtual IParamArrayValue *AddArrayValue();
  virtual int32_t GetEntryCount() const;
  virtual ParamEntryPtr GetEntry(int32_t index) const;
  // Builds the member name index of a class.
  virtual void BuildEntryIndex();
  virtual const IParamArrayValue &operator[](int32_t index) const;
  virtual int32_t GetSize() const;
  virtual void DeleteValue(int32_t index);
  virtual ParamEntryPtr FindEntryNoInheritance(const char *name,
                                               const IParamVisibleTest &test = GParamEntryAllVisible) const;
  virtual ParamEntryPtr FindEntry(const char *name, const IParamVisibleTest &test = GParamEntryAllVisible) const;
  virtual bool CheckVisible(const char *name, const IParamVisibleTest &test = GParamEntryAllVisible) const;
  virtual ParamEntryPtr FindClassPath(const char *path, const IParamVisibleTest &test = GParamEntryAllVisible) const;
  virtual ParamEntryPtr operator>>(const char *name) const;
  // Whether the member class and what it needs are loaded or can be read at once.
  virtual bool CheckEntryUpToDate(const char *name, bool bases);
  virtual ParamClassPtr GetParent() const;
  virtual ParamClassPtr GetBase() const;

  virtual void SaveText(QOStream &out, int32_t indent, const char *eol) const;
  virtual void SerializeBin(SerializeBinStream &f) = 0;
  virtual void Compact() {}
  // Room for at least that many class members or array elements.
  virtual void ReserveEntries(int32_t) {}
  virtual void ReserveValues(int32_t) {}
  virtual void CalculateCheckValue(SumCalculator &sum) const = 0;
  virtual bool HasCheckedContent() const { return false; }

  // Reports a wrong-kind access at level 3 with this entry's context name.
  void KindError(const char *format, const char *accessed = nullptr) const;
};

// An element of an array: a scalar or a nested array, shared by reference count.
class IParamArrayValue : public RefCount, public ParamPooled
{
public:
  virtual RString GetValue() const = 0;
  virtual RString GetValueRaw() const = 0;
  virtual float GetFloat() const = 0;
  virtual int32_t GetInt() const = 0;
  virtual void SetValue(int32_t value) = 0;
  virtual void SetValue(float value) = 0;
  virtual void SetValue(const char *value) = 0;
  virtual void SetFile(ParamFile *file) = 0;
  virtual bool IsTextValue() const { return false; }
  virtual bool IsFloatValue() const { return false; }
  virtual bool IsIntValue() const { return false; }
  virtual bool IsArrayValue() const { return false; }
  virtual bool IsExpression() const { return false; }
  virtual size_t GetOwnSize() const = 0;
  virtual void SaveText(QOStream &out, int32_t indent, const char *eol) const = 0;
  virtual void SerializeBin(SerializeBinStream &f) = 0;
  virtual const IParamArrayValue *GetItem(int32_t index) const;
  virtual int32_t GetItemCount() const;
  virtual void CalculateCheckValue(SumCalculator &sum) const = 0;
  virtual void AddValue(const char *value);
  virtual void AddValue(int32_t value);
  virtual void AddValue(float value);
  virtual IParamArrayValue *AddArrayValue();
};

// Number rules of the configuration texts. Only decimal and 0x forms are numbers:
// no hexadecimal floats, infinities or NaN, whatever the C library accepts.
// Length of the longest decimal number at the start of the text (after white space),
// 0 when there is none: sign, digits, fraction, exponent; no other forms.
size_t DecimalPrefix(const char *text);
bool ScanInt(const char *text, int32_t &value);
bool ScanHex(const char *text, int32_t &value);
bool ScanFloat(const char *text, float &value);
bool ScanDecibel(const char *text, float &value);
// Nearest integer, halves to even, clamped to 32 bits (NaN gives 0).
int32_t RoundToInt(double value);
// The texts of number values read as text ("%g", "%d").
RString FloatToText(float value);
RString IntToText(int32_t value);
// The written form of a float: "%f" when that reads back to the same float, otherwise
// the shortest form that does.
RString FloatToStoredText(float value);
// The banked name "access", compared by identity with member names. Built among the
// program's start-up steps (config/ParamFile/startupSteps67to72.inl).
extern const BankedRString GParamAccessName;
inline const BankedRString &ParamAccessName() { return GParamAccessName; }
// Names that the text form can carry: letters, digits and underscores (possibly empty).
bool IsWordName(const char *name);

// The text of a text or expression value. A text that a read of the file put into the
// file's pool stays there (the value is a block of the same pool, so the text lasts as
// long as the value) until somebody asks for it as a string, which then keeps it; a text
// set later is a string of its own. Asking for the string is a read of the value, which
// threads may do at once: the string is made under a lock and published before the pooled
// text is let go, so a reader sees one or the other whole.
class ParamValueString
{
  mutable RString _text;
  mutable std::atomic<const char *> _pooled{nullptr};

  void MakeString() const;

public:
  ParamValueString() = default;
  ParamValueString(const ParamValueString &) = delete;
  ParamValueString &operator=(const ParamValueString &) = delete;

  const char *Data() const
  {
    const char *pooled = _pooled.load(std::memory_order_acquire);
    return pooled ? pooled : _text.Data();
  }
  operator const char *() const { return Data(); }
  int32_t GetLength() const;
  const RString &GetRString() const
  {
    if (_pooled.load(std::memory_order_acquire)) MakeString();
    return _text;
  }
  // Setting a value is a write: the caller has the tree to itself.
  void Set(const char *text)
  {
    _pooled.store(nullptr, std::memory_order_relaxed);
    _text = RString(text && *text ? text : nullptr);
  }
  void Set(const RString &text)
  {
    _pooled.store(nullptr, std::memory_order_relaxed);
    _text = text;
  }
  // A text of the pool that holds the value.
  void SetPooled(const char *text)
  {
    _text = RString();
    _pooled.store(*text ? text : nullptr, std::memory_order_release);
  }
  bool IsPooled() const { return _pooled.load(std::memory_order_acquire) != nullptr; }
};

// Value kinds: one record each, shared by member values and array elements.
class ParamRawValue
{
protected:
  ParamValueString _value;
  ParamFile *_file = nullptr;

public:
  static constexpr int32_t KindCode = 0;
  static constexpr bool Text = true, Float = false, Int = false, Expression = false;
  RString GetValue() const;
  RString GetValueRaw() const { return _value.GetRString(); }
  const char *GetValueText() const { return _value.Data(); }
  float GetFloat() const;
  int32_t GetInt() const;
  void SetValue(const char *value) { _value.Set(value); }
  void SetPooledValue(const char *value) { _value.SetPooled(value); }
  bool IsValuePooled() const { return _value.IsPooled(); }
  void SetValue(float value);
  void SetValue(int32_t value) { _value.Set(IntToText(value)); }
  void SetFile(ParamFile *file) { _file = file; }
  void SaveValueText(QOStream &out) const;
  void TransferValue(SerializeBinStream &f);
  void CheckValue(SumCalculator &sum) const;
  size_t ValueSize() const { return 0; }
};

class ParamRawValueFloat
{
protected:
  float _value = 0;

public:
  static constexpr int32_t KindCode = 1;
  static constexpr bool Text = false, Float = true, Int = false, Expression = false;
  RString GetValue() const { return FloatToText(_value); }
  RString GetValueRaw() const { return FloatToText(_value); }
  float GetFloat() const { return _value; }
  int32_t GetInt() const { return RoundToInt(_value); }
  void SetValue(const char *value);
  void SetValue(float value) { _value = value; }
  void SetValue(int32_t value) { _value = float(value); }
  void SetFile(ParamFile *) {}
  void SaveValueText(QOStream &out) const;
  void TransferValue(SerializeBinStream &f) { f.Transfer(_value); }
  void CheckValue(SumCalculator &sum) const { sum.Add(&_value, 4); }
};

class ParamRawValueInt
{
protected:
  int32_t _value = 0;

public:
  static constexpr int32_t KindCode = 2;
  static constexpr bool Text = false, Float = false, Int = true, Expression = false;
  RString GetValue() const { return IntToText(_value); }
  RString GetValueRaw() const { return IntToText(_value); }
  float GetFloat() const { return float(_value); }
  int32_t GetInt() const { return _value; }
  void SetValue(const char *value);
  void SetValue(float value) { _value = RoundToInt(value); }
  void SetValue(int32_t value) { _value = value; }
  void SetFile(ParamFile *) {}
  void SaveValueText(QOStream &out) const;
  void TransferValue(SerializeBinStream &f) { f.Transfer(_value); }
  void CheckValue(SumCalculator &sum) const { sum.Add(&_value, 4); }
};

class ParamRawValueExpression : public ParamRawValue
{
public:
  static constexpr int32_t KindCode = 4;
  static constexpr bool Text = true, Float = false, Int = false, Expression = true;
  RString GetValue() const;
  float GetFloat() const;
  int32_t GetInt() const { return RoundToInt(GetFloat()); }
  void SaveValueText(QOStream &out) const;
};

template <class Raw>
class ParamValueSpec final : public ParamEntry, public Raw
{
public:
  explicit ParamValueSpec(const char *name = nullptr) : ParamEntry(name) {}
  bool IsTextValue() const override { return Raw::Text; }
  bool IsFloatValue() const override { return Raw::Float; }
  bool IsIntValue() const override { return Raw::Int; }
  bool IsExpression() const override { return Raw::Expression; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  ParamEntry *CloneValue() const override
  {
    auto *copy = new ParamValueSpec(_name);
    if constexpr (Raw::Text) copy->Raw::SetValue(Raw::GetValueText());
    else copy->Raw::_value = Raw::_value;
    return copy;
  }
  RString GetValue() const override { return Raw::GetValue(); }
  RString GetValueRaw() const override { return Raw::GetValueRaw(); }
  float GetFloat() const override { return Raw::GetFloat(); }
  int32_t GetInt() const override { return Raw::GetInt(); }
  bool GetBool() const override { return Raw::GetInt() != 0; }
  void SetValue(int32_t value) override { Raw::SetValue(value); }
  void SetValue(float value) override { Raw::SetValue(value); }
  void SetValue(const char *value) override { Raw::SetValue(value); }
  using ParamEntry::SetValue;
  void SetFile(ParamFile *file) override { Raw::SetFile(file); }
  void SaveText(QOStream &out, int32_t indent, const char *eol) const override;
  void SerializeBin(SerializeBinStream &f) override;
  void CalculateCheckValue(SumCalculator &sum) const override { Raw::CheckValue(sum); }
};

template <class Raw>
class ParamArrayValueSpec final : public IParamArrayValue, public Raw
{
public:
  RString GetValue() const override { return Raw::GetValue(); }
  RString GetValueRaw() const override { return Raw::GetValueRaw(); }
  float GetFloat() const override { return Raw::GetFloat(); }
  int32_t GetInt() const override { return Raw::GetInt(); }
  void SetValue(int32_t value) override { Raw::SetValue(value); }
  void SetValue(float value) override { Raw::SetValue(value); }
  void SetValue(const char *value) override { Raw::SetValue(value); }
  void SetFile(ParamFile *file) override { Raw::SetFile(file); }
  bool IsTextValue() const override { return Raw::Text; }
  bool IsFloatValue() const override { return Raw::Float; }
  bool IsIntValue() const override { return Raw::Int; }
  bool IsExpression() const override { return Raw::Expression; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  void SaveText(QOStream &out, int32_t, const char *) const override { Raw::SaveValueText(out); }
  void SerializeBin(SerializeBinStream &f) override;
  void CalculateCheckValue(SumCalculator &sum) const override { Raw::CheckValue(sum); }
};

using ParamValueText = ParamValueSpec<ParamRawValue>;
using ParamValueFloat = ParamValueSpec<ParamRawValueFloat>;
using ParamValueInt = ParamValueSpec<ParamRawValueInt>;
using ParamValueExpression = ParamValueSpec<ParamRawValueExpression>;

// The element table of an array or of a nested array element.
class ParamRawArray
{
protected:
  AutoArray<Ref<IParamArrayValue>> _values;

public:
  int32_t Count() const { return _values.Size(); }
  const IParamArrayValue *Item(int32_t i) const { return _values[i].GetRef(); }
  void Append(IParamArrayValue *value) { _values.Add(Ref<IParamArrayValue>(value)); }
  void ClearValues() { _values.Clear(); }
  void SetFileAll(ParamFile *file);
  // Reads one array body; 0 done, 2 stream failure, 3 syntax error (reported).
  int32_t Parse(QIStream &in, ParamFile *file, int32_t depth = 0);
  void SaveBody(QOStream &out, int32_t indent, const char *eol) const;
  // Element count and elements; false when the data is damaged.
  bool TransferBody(SerializeBinStream &f, ParamFileContext &context, int32_t depth);
  void CheckValues(SumCalculator &sum) const;
};

class ParamArrayValueArray final : public IParamArrayValue, public ParamRawArray
{
public:
  RString GetValue() const override { return RString(); }
  RString GetValueRaw() const override { return RString(); }
  float GetFloat() const override { return 0; }
  int32_t GetInt() const override { return 0; }
  void SetValue(int32_t) override {}
  void SetValue(float) override {}
  void SetValue(const char *) override {}
  void SetFile(ParamFile *file) override { SetFileAll(file); }
  bool IsArrayValue() const override { return true; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  void SaveText(QOStream &out, int32_t indent, const char *eol) const override { SaveBody(out, indent, eol); }
  void SerializeBin(SerializeBinStream &f) override;
  const IParamArrayValue *GetItem(int32_t index) const override;
  int32_t GetItemCount() const override { return Count(); }
  void CalculateCheckValue(SumCalculator &sum) const override { CheckValues(sum); }
  void AddValue(const char *value) override;
  void AddValue(int32_t value) override;
  void AddValue(float value) override;
  IParamArrayValue *AddArrayValue() override;
};

// Element factories.
IParamArrayValue *CreateArrayValue(const char *text);
IParamArrayValue *CreateArrayValue(float value);
IParamArrayValue *CreateArrayValue(int32_t value);
// The shared element holding the empty text that reads past the end yield.
const IParamArrayValue &EmptyArrayValue();

class ParamArray final : public ParamEntry, public ParamRawArray
{
  int32_t _access = PADefault;

public:
  explicit ParamArray(const char *name = nullptr) : ParamEntry(name) {}
  bool IsArray() const override { return true; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  size_t GetContentSize() const override;
  void SetAccessMode(int32_t mode) override { _access = mode; }
  int32_t GetAccessMode() const override { return _access; }
  void SetFile(ParamFile *file) override { SetFileAll(file); }
  void AddValue(const char *value) override;
  void AddValue(int32_t value) override;
  void AddValue(float value) override;
  IParamArrayValue *AddArrayValue() override;
  void SetValue(int32_t index, int32_t value) override;
  void SetValue(int32_t index, float value) override;
  void SetValue(int32_t index, const char *value) override;
  using ParamEntry::SetValue;
  const IParamArrayValue &operator[](int32_t index) const override;
  int32_t GetSize() const override { return Count(); }
  void DeleteValue(int32_t index) override;
  void Clear() override { ClearValues(); }
  void Compact() override { _values.Realloc(_values.Size()); }
  void ReserveValues(int32_t count) override
  {
    if (count > _values.MaxSize()) _values.Realloc(count);
  }
  void SaveText(QOStream &out, int32_t indent, const char *eol) const override;
  void SerializeBin(SerializeBinStream &f) override;
  void CalculateCheckValue(SumCalculator &sum) const override { CheckValues(sum); }

private:
  bool CheckAccess() const;
  // The element at the index, after filling a gap; null when the index is refused.
  IParamArrayValue *ElementForSet(int32_t index);
};

// The name index of a class's members: name to position, without regard to case.
class IParamEntryIndex
{
public:
  virtual int32_t Find(const char *name) const = 0;
  virtual bool Remove(const char *name) = 0;
  virtual void Add(const char *name, int32_t position) = 0;
  virtual ~IParamEntryIndex() = default;
};

class ParamEntryIndex final : public IParamEntryIndex
{
  struct Record
  {
    RString name;
    int32_t position = -1;
    uint32_t hash = 0;
    const char *GetKey() const { return name.Data(); }
  };
  MapStringToClass<Record, AutoArray<Record>, MapClassTraitsNoCase<Record>> _map;

public:
  explicit ParamEntryIndex(int32_t reserve) { _map.Reserve(reserve); }
  int32_t Find(const char *name) const override;
  bool Remove(const char *name) override { return _map.Remove(name); }
  void Add(const char *name, int32_t position) override;
};

// The identity that soft links keep of a class: where it sits and where it came from.
struct ParamClassId
{
  ParamClassPtr parent;
  RString name;
  Ref<IParamClassSource> source;
};

// Shared by the soft links to one class; its target becomes null when the class goes.
class ParamClassSoftLinkRecord : public RefCount
{
public:
  ParamClass *target = nullptr;
};

class ISoftLinkParamClassTraits
{
public:
  virtual ParamClassId GetId() const = 0;
  virtual void LockLoad() = 0;
  virtual void UnlockLoad() = 0;
  virtual void LockLoadDeep() = 0;
  virtual void UnlockLoadDeep() = 0;

protected:
  ~ISoftLinkParamClassTraits() = default;
};

// A class: ordered members, base and parent (one load lock held on each), source, load
// count and access mode. A class that nothing holds and whose source can read it back
// sits in its root's release list and may be replaced by a placeholder in its parent;
// every member access through the class operations restores it first.
class ParamClass : public ParamEntry, public ISoftLinkParamClassTraits, public TLinkBidir<0>
{
  friend class ParamFile;
  friend class ParamClassPtr;
  friend class ParamEntryPtr;
  friend class ParamClassPlaceholder;

protected:
  IParamEntryIndex *_index = nullptr;
  AutoArray<ParamEntry *> _entries;
  ParamClass *_base = nullptr;
  ParamClass *_parent = nullptr;
  int32_t _access = PADefault;
  int32_t _loadCount = 0;
  Ref<IParamClassSource> _source;
  int32_t _sourceOffset = -1;
  uint32_t _sourceSize = 0;
  Ref<ParamClassSoftLinkRecord> _softLink;
  bool _deepBusy = false;
  // A bit for the first two letters (folded) of each member name that was ever added:
  // most lookups of a name the class does not hold end on one test instead of a walk
  // (classes with a name index do not need it).
  uint64_t _nameBits = 0;
  static uint64_t NameBit(const char *name)
  {
    unsigned first = static_cast<unsigned char>(ToLowerAscii(name[0]));
    unsigned second = first ? static_cast<unsigned char>(ToLowerAscii(name[1])) : 0;
    return uint64_t(1) << ((first * 7 + second) & 63);
  }

public:
  ParamClass() = default;
  explicit ParamClass(const char *name) : ParamEntry(name) {}
  ~ParamClass() override;

  bool IsClass() const override { return true; }
  ParamClass *GetClassInterface() override { return this; }
  const ParamClass *GetClassInterface() const override { return this; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  size_t GetContentSize() const override;
  void SetAccessMode(int32_t mode) override { _access = mode; }
  void SetAccessModeDeep(int32_t mode) override;
  int32_t GetAccessMode() const override { return _access; }
  int32_t GetLoadCount() const { return _loadCount; }
  // The parent and base without taking a load lock.
  ParamClass *GetParentClass() const { return _parent; }
  ParamClass *GetBaseClass() const { return _base; }
  int32_t GetSourceOffset() const { return _sourceOffset; }
  uint32_t GetSourceSize() const { return _sourceSize; }

  ParamClassId GetId() const override;
  void LockLoad() override;
  void UnlockLoad() override;
  void LockLoadDeep() override;
  void UnlockLoadDeep() override;
  // The record that soft links to this class share, made on first use.
  ParamClassSoftLinkRecord *GetSoftLinkRecord();
  // The class's address, for debug output of soft links.
  RString GetDebugName() const;

  void CopySourceFrom(const ParamEntry &entry) override;
  void SetSource(IParamClassSource *source, bool deep) override;
  void DisableStreaming(bool deep) override;
  IParamClassSource *GetSource() const override { return _source.GetRef(); }
  RString GetSourceName() const override;
  RString GetSourceContextName() const override;
  bool VisitParents(const IParamVisibleTest &test) const override;
  virtual ParamFile *GetRootFile() { return nullptr; }
  ParamFile *FindRootFile();
  // True when the class has a parent and its source can read it back.
  bool NeedsRestoring() const;
  bool IsInReleaseList() const { return IsInList(); }

  void SetFile(ParamFile *file) override;
  void Add(const char *name, int32_t value) override;
  void Add(const char *name, float value) override;
  void Add(const char *name, const char *value) override;
  ParamClassPtr AddClass(const char *name, bool guaranteedUnique = false, bool declaration = false) override;
  ParamEntryPtr AddArray(const char *name) override;
  void Delete(const char *name) override;
  int32_t GetEntryCount() const override { return _entries.Size(); }
  ParamEntryPtr GetEntry(int32_t index) const override;
  // The member at the position as it is, a placeholder when it is unloaded.
  const ParamEntry *GetMemberRaw(int32_t index) const { return _entries[index]; }
  bool HasEntryIndex() const { return _index != nullptr; }
  void BuildEntryIndex() override;
  ParamEntryPtr FindEntryNoInheritance(const char *name,
                                       const IParamVisibleTest &test = GParamEntryAllVisible) const override;
  ParamEntryPtr FindEntry(const char *name, const IParamVisibleTest &test = GParamEntryAllVisible) const override;
  bool CheckVisible(const char *name, const IParamVisibleTest &test = GParamEntryAllVisible) const override;
  ParamEntryPtr FindClassPath(const char *path, const IParamVisibleTest &test = GParamEntryAllVisible) const override;
  ParamEntryPtr operator>>(const char *name) const override;
  bool CheckEntryUpToDate(const char *name, bool bases) override;
  ParamClassPtr GetParent() const override { return ParamClassPtr(_parent); }
  ParamClassPtr GetBase() const override { return ParamClassPtr(_base); }
  void SaveText(QOStream &out, int32_t indent, const char *eol) const override;
  void SerializeBin(SerializeBinStream &f) override;
  void Compact() override { _entries.Realloc(_entries.Size()); }
  void ReserveEntries(int32_t count) override;
  void CalculateCheckValue(SumCalculator &sum) const override;
  bool HasCheckedContent() const override;

  int32_t FindEntryIndex(const char *name) const;
  ParamEntryPtr FindMember(const char *name, bool parents, bool bases, const IParamVisibleTest &test) const;
  void AddUnique(ParamEntry *entry);
  void ReportModifyRefused(const char *name) const;
  void SetParent(ParamClass *parent);
  void SetBase(ParamClass *base);
  // Drops the parent and base links of this class and of every loaded member class.
  void ReleaseLinks();
  // Deletes every member (a class whose body could not be read back stays empty).
  void DropMembers();
  // Replaces the placeholder at the position by the class read back from its source.
  void RestoreEntry(int32_t index) const;
  // Replaces the member class at the position by a placeholder.
  void UnloadEntry(int32_t index);
  // Restores every placeholder among the members.
  void RestoreAll() const;
  // How often the target is the base or the parent of this class or of a loaded class
  // below it.
  int32_t CountLinks(const ParamClass *target) const;
  // True when the class can be read back and nothing outside its own subtree holds it
  // or any loaded class below it.
  bool CanBeUnloaded() const;
  // Unloads the member classes that can be unloaded.
  void UnloadMembers();
  // Moves the class to the front of its root's release list when it is there.
  void TouchInList();
  // Statements into this class until its closing brace or the end of the input.
  int32_t Parse(QIStream &in, ParamFile *file, int32_t depth = 0);
  // The body of a binarized class; false when the data is damaged. The position is the
  // class's place in its parent (NotAMember while a body inside its parent's is read).
  static constexpr int32_t PositionUnknown = INT32_MIN, NotAMember = -1;
  bool TransferBody(SerializeBinStream &f, ParamFileContext &context, int32_t depth,
                    int32_t position = PositionUnknown);
  void ResolveBaseName(const char *name, int32_t position = PositionUnknown);
  // Takes the mode of the base or the nearest ancestor when none was set.
  void InheritAccess();

protected:
  void DeleteMembers();
  // Appends a member and records it in the name index.
  void AppendMember(ParamEntry *entry);
  void BuildIndex();
  // Classes of at least this many members keep a name index, so that adding and finding
  // members stays constant time however large a class grows.
  static constexpr int32_t IndexedClassSize = 32;
  // The parser's record of the case-folded hashes of a class's first members' names, so
  // that its test for a name already present compares texts only on a hash match.
  struct ParsedNameHashes
  {
    uint32_t hashes[IndexedClassSize];
    int32_t count = 0;
  };
  // Appends a member the parser built; a name already present is reported and dropped.
  // The hash is that of the member's name with letters folded.
  void AddParsed(ParamEntry *entry, ParamFile *file, QIStream &in, ParsedNameHashes &names, uint32_t hash);
  bool RefuseName(const char *name) const;
  // Whether the class may wait in its root's release list: it can be read back.
  bool CanJoinReleaseList() const { return NeedsRestoring() && _sourceOffset >= 0; }
  // Leaves and joins the release list of the root the source names.
  void LeaveReleaseList();
  void JoinReleaseList();
  bool CheckBaseLoaded(int32_t index, int32_t depth);
  bool MembersReadable(const ParamClass &cls, bool bases, int32_t depth) const;
  void LockLoadDeepOnce();
  void RestoreSiblingBases(int32_t index) const;
  void UnlockLoadDeepOnce();
};

// Stands in its parent's member table for a class that is not loaded: everything needed
// to read the class back.
class ParamClassPlaceholder final : public ParamEntry
{
  friend class ParamClass;
  Ref<IParamClassSource> _source;
  int32_t _sourceOffset = -1;
  uint32_t _sourceSize = 0;

public:
  ParamClassPlaceholder(const char *name, IParamClassSource *source, int32_t offset, uint32_t size)
      : ParamEntry(name), _source(source), _sourceOffset(offset), _sourceSize(size)
  {
  }
  bool IsClass() const override { return true; }
  ParamClass *GetClassInterface() override;
  const ParamClass *GetClassInterface() const override { return nullptr; }
  ParamClassPlaceholder *GetPlaceholderInterface() override { return this; }
  const ParamClassPlaceholder *GetPlaceholderInterface() const override { return this; }
  void SetSource(IParamClassSource *source, bool) override { _source = source; }
  IParamClassSource *GetSource() const override { return _source.GetRef(); }
  RString GetSourceName() const override;
  RString GetSourceContextName() const override;
  int32_t GetSourceOffset() const { return _sourceOffset; }
  uint32_t GetSourceSize() const { return _sourceSize; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  void SetFile(ParamFile *) override {}
  int32_t GetEntryCount() const override;
  void SerializeBin(SerializeBinStream &f) override;
  void CalculateCheckValue(SumCalculator &sum) const override;
};

class ParamClassDecl final : public ParamClass
{
public:
  explicit ParamClassDecl(const char *name) : ParamClass(name) {}
  bool IsDefined() const override { return false; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  int32_t GetEntryCount() const override;
  ParamEntryPtr GetEntry(int32_t index) const override;
  ParamEntryPtr operator>>(const char *name) const override;
  void SaveText(QOStream &out, int32_t indent, const char *eol) const override;
};

class ParamClassDelete final : public ParamClass
{
public:
  explicit ParamClassDelete(const char *name) : ParamClass(name) {}
  bool IsDefined() const override { return false; }
  bool IsDelete() const override { return true; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  int32_t GetEntryCount() const override;
  ParamEntryPtr GetEntry(int32_t index) const override;
  ParamEntryPtr operator>>(const char *name) const override;
  void SaveText(QOStream &out, int32_t indent, const char *eol) const override;
};

class ParamEntryError final : public ParamClass
{
public:
  bool IsError() const override { return true; }
  size_t GetOwnSize() const override { return sizeof(*this); }
};
// The process-wide error entry that failed lookups return, built among the program's
// start-up steps (config/ParamFile/startupSteps67to72.inl).
extern ParamEntryError GParamEntryError;

// The state of one binarized transfer.
struct ParamFileContext
{
  AutoArray<RString> _strings;
  int32_t _version = 8;
  Ref<IParamClassSource> _source;
  bool _loadEverything = true;
  int32_t _endOffset = -1;
  QIStream *_in = nullptr; // loads: the stream, to bound counts and offsets by its size
  // Loads: where entries and value texts go (null: the heap), and the cache that banks
  // each name of the load once (null: every name is banked on its own).
  ParamEntryPool *_pool = nullptr;
  class ParamNameCache *_names = nullptr;
  // Loads: the file whose evaluator the values read use (null: set afterwards).
  ParamFile *_file = nullptr;
  // What the cache knew of the last name read through it (loads of version 8): whether
  // it is a word, and its hash with letters folded.
  bool _nameKnown = false;
  bool _nameWord = false;
  uint32_t _nameHash = 0;

  bool CheckSignature(SerializeBinStream &f);
  bool LoadHeader(SerializeBinStream &f);
  // The causes a damaged file is reported with.
  static constexpr const char *UnknownEntryType = "Uknown entry type";
  static constexpr const char *FileStructureError = "FileStructure error";
  // Loads: whether the cause of the damage was reported (once per transfer).
  bool _damageReported = false;
  // Marks the transfer damaged; the load stops at the next check. The first cause is
  // reported as the text form reports a syntax error, with the file and where reading
  // stopped.
  void Damaged(SerializeBinStream &f, const char *cause = FileStructureError);
  // False once the transfer is damaged; data that ended inside a field is damage too.
  bool Ok(SerializeBinStream &f);
  QFileSize Remaining() const { return _in ? _in->GetDataSize() - std::min(_in->tellg(), _in->GetDataSize()) : 0; }
  bool TransferVersionedInt(int32_t &value, SerializeBinStream &f, int32_t minVersion);
  bool TransferTableString(BankedRString &text, SerializeBinStream &f);
  // The text of a text or expression value; loaded into the pool when the value is a
  // block of it.
  bool TransferValueText(ParamValueString &text, bool pooled, SerializeBinStream &f);
  // A zero-terminated text of the input, valid until the next read; false (damaged) when
  // the data ends before its zero.
  bool ReadText(SerializeBinStream &f, const char *&text, size_t &length);
  AutoArray<char> _textBuffer;
  bool TransferStringTable(SerializeBinStream &f);
  bool TransferRaw(int32_t &value, SerializeBinStream &f);
  bool TransferByte(uint8_t &value, SerializeBinStream &f)
  {
    if (f.IsSaving())
    {
      f.Transfer(value);
      return true;
    }
    int c = _in->Get();
    if (c < 0) return Damaged(f), false;
    value = uint8_t(c);
    return true;
  }
};

class ParamFile final : public ParamClass
{
  friend class ParamClass;
  Evaluator *_evaluator = nullptr;
  // Classes of the tree that nothing holds and that can be read back, the most recently
  // unlocked first.
  TListBidir<ParamClass> _releaseList;
  // The root's part in the process-wide release on demand, present while its source
  // can unload.
  class Releaser;
  Releaser *_releaser = nullptr;
  // Where the entries and value texts of the last read live, null when they are heap
  // blocks; entries come from it only while a read runs.
  ParamEntryPool *_pool = nullptr;
  bool _reading = false;

public:
  ParamFile() = default;
  ~ParamFile() override;
  ParamFile *GetRootFile() override { return this; }
  size_t GetOwnSize() const override { return sizeof(*this); }
  Evaluator *GetEvaluator() const { return _evaluator; }
  // The pool of the read that runs, null outside a read or when it uses the heap.
  ParamEntryPool *ReadPool() const { return _reading ? _pool : nullptr; }
  const ParamEntryPool *GetPool() const { return _pool; }
  void CreateEvaluator(intptr_t context);
  void Clear() override;
  void Delete(const char *name) override;
  void SaveText(QOStream &out, int32_t indent, const char *eol) const override;

  // A missing file answers 0 and leaves the root empty, named after the file.
  int32_t Parse(const char *name, IParamClassSource *source = nullptr, intptr_t evaluatorContext = 0);
  int32_t ParseStream(QIStream &in, IParamClassSource *source = nullptr, intptr_t evaluatorContext = 0);
  int32_t Save(const char *name) const;

  int32_t LoadBin(const char *name, intptr_t evaluatorContext = 0);
  int32_t LoadBinStream(QIStream &in, intptr_t evaluatorContext = 0);
  bool SaveBin(const char *name);
  bool SaveBinStream(QOStream &out);
  void SerializeBinFile(ParamFileContext &context, SerializeBinStream &f);
  // Gives the tree the source; the root takes part in release on demand only when the
  // source can unload.
  void AttachSource(IParamClassSource *source);
  // Takes part in release on demand only while the source can unload.
  void RegisterRelease(IParamClassSource *source);

  // Unloads the class that has waited longest in the release list; the bytes released
  // (at least 1), or 0 when the list is empty.
  size_t ReleaseOneClass();
  int32_t GetReleaseCount() const { return _releaseList.Size(); }
  // The root's name after its last backslash, or without a drive letter and colon.
  RString GetShortName() const;
  bool IsReleaseRegistered() const { return _releaser != nullptr; }
};

// Token readers of the text form.
using ParamTokenBuffer = AutoArray<char>;
void ReadWord(QIStream &in, ParamTokenBuffer &buffer);
bool ReadValueToken(QIStream &in, ParamTokenBuffer &buffer, const char *terminators, bool &quoted);
bool ParseLineDirective(QIStream &in);
void ReportSyntaxError(QIStream &in, const char *format, ...) VX_PRINTF_FORMAT(2, 3);
void ReportSyntaxWarning(QIStream &in, const char *format, ...) VX_PRINTF_FORMAT(2, 3);
void WriteIndent(QOStream &out, int32_t indent);
void WriteQuotedText(QOStream &out, const char *text);
