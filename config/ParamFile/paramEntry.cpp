// Entry kinds, values, arrays, lookup with inheritance and the modifying operations.
#include "config/ParamFile/paramFile.hpp"

#include "base/Strings/asciiCase.hpp"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

// Holds the configuration tree in memory: text and number values, arrays, and classes that inherit
// members from a base. A lookup goes through FindMember, which searches a class and its base
// chain, reads in a member that is still unloaded, and returns a pointer holding a load lock.
// Operations that a kind of entry does not support fall to the ParamEntry defaults, which report
// an error and return a neutral value. Nested classes lock their parent and base, so links must be
// released before classes are deleted. The member list, name bits and name index of a class have
// to change together.
ParamEntryAllVisible GParamEntryAllVisible;

// ---- lock-holding pointers

ParamClassPtr::ParamClassPtr(ParamClass *cls) : _cls(cls)
{
  // Each pointer accounts for one load lock, given back in Free. ~ParamClass is fatal for a class
  // that is still locked, so a pointer must not outlive the class.
  if (_cls) _cls->LockLoad();
}

ParamClassPtr &ParamClassPtr::operator=(const ParamClassPtr &source)
{
  // The new class is locked before the old one is let go: if both pointers hold the same class,
  // its lock count does not touch zero in between.
  if (source._cls) source._cls->LockLoad();
  Free();
  _cls = source._cls;
  return *this;
}

void ParamClassPtr::Free()
{
  if (_cls) _cls->UnlockLoad();
  _cls = nullptr;
}

// The lock is on the owner, not on the entry: a value or an array lives as long as the class that
// holds it, and deleting it from that class leaves this pointer dangling.
ParamEntryPtr::ParamEntryPtr(ParamClass *owner, ParamEntry *entry) : _owner(owner), _entry(entry)
{
  if (_owner) _owner->LockLoad();
}

ParamEntryPtr &ParamEntryPtr::operator=(const ParamEntryPtr &source)
{
  if (source._owner) source._owner->LockLoad();
  Free();
  _owner = source._owner;
  _entry = source._entry;
  return *this;
}

void ParamEntryPtr::Free()
{
  if (_owner) _owner->UnlockLoad();
  _owner = nullptr;
  _entry = nullptr;
}

ParamEntryPtr ParamEntryPtr::operator>>(const char *name) const
{
  // A lookup through an empty pointer goes to GParamEntryError, so a chain such as a >> "b" >> "c"
  // does not follow a null pointer after a miss.
  if (!_entry) return ParamEntryPtr(&GParamEntryError, &GParamEntryError) >> name;
  return (*_entry) >> name;
}

// ---- numbers

namespace
{
// Space plus the range from tab to carriage return, which also covers line feed, vertical tab and
// form feed. Unlike isspace it does not depend on the locale.
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
} // namespace

// Gives the length of the number at the start of the text, leading spaces included, or 0 if there
// is no digit. "12abc" gives 2, ".5" gives 2 and "." gives 0. A caller that wants the whole text
// to be a number tests that the character at this length is the closing zero.
size_t DecimalPrefix(const char *text)
{
  const char *p = text;
  while (IsSpace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  const char *digits = p;
  while (IsDigit(*p)) ++p;
  bool any = p != digits;
  if (*p == '.')
  {
    const char *fraction = ++p;
    while (IsDigit(*p)) ++p;
    any = any || p != fraction;
  }
  if (!any) return 0;
  if (*p == 'e' || *p == 'E')
  {
    // The exponent counts only if a digit follows: "2e+" gives 1, and the rest is left over as
    // text.
    const char *e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (IsDigit(*e))
    {
      while (IsDigit(*e)) ++e;
      p = e;
    }
  }
  return size_t(p - text);
}

namespace
{
// The value of a text that DecimalPrefix reads whole, when the double nearest to it comes
// from one exact operation: at most 15 significant digits (exact in a double) scaled by a
// power of ten up to 1e22 (exact too), so the one rounding of the product or quotient is
// the rounding strtod makes. Anything else is left to strtod.
bool QuickDecimal(const char *text, double &value)
{
  static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char *p = text;
  while (IsSpace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint64_t mantissa = 0;
  int digits = 0, scale = 0;
  auto take = [&](char c) {
    // Leading zeros use up none of the 15 digits, even behind the point, where the scale still
    // counts them: "0.00012" becomes mantissa 12 with scale -5.
    if (digits == 0 && c == '0') return true;
    if (++digits > 15) return false;
    mantissa = mantissa * 10 + uint64_t(c - '0');
    return true;
  };
  for (; IsDigit(*p); ++p)
    if (!take(*p)) return false;
  if (*p == '.')
    for (++p; IsDigit(*p); ++p, --scale)
      if (!take(*p)) return false;
  if (*p == 'e' || *p == 'E')
  {
    ++p;
    bool down = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int exponent = 0;
    // The limit keeps a long exponent from overflowing the int; such numbers go to strtod.
    for (; IsDigit(*p); ++p)
      if ((exponent = exponent * 10 + (*p - '0')) > 1000) return false;
    // Adds to the places already counted behind the point: "1.25e3" has mantissa 125 and scale -2
    // + 3 = 1, which gives 1250.
    scale += down ? -exponent : exponent;
  }
  double magnitude;
  // Zero is zero at any scale, so it skips the range test. Negative scales divide by the positive
  // power, because a value such as 1e-5 is not exact in a double and would add a second rounding.
  if (mantissa == 0) magnitude = 0.0;
  else if (scale >= 0 && scale <= 22) magnitude = double(mantissa) * Powers[scale];
  else if (scale < 0 && scale >= -22) magnitude = double(mantissa) / Powers[-scale];
  else return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

RString FormatBounded(const char *format, double value)
{
  // The longest text asked for in this file is "%f" of a float: a sign, 39 digits, the point and
  // six decimals, well inside the buffer. Anything longer would be cut off, not overrun it.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, value);
  return RString(buffer);
}
} // namespace

// Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
// NaN gives 0.
int32_t RoundToInt(double value)
{
  if (std::isnan(value)) return 0;
  double r = std::nearbyint(value);
  // The limits are tested before the cast, since converting a double outside the range of int32_t
  // is undefined.
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return int32_t(r);
}

// The whole text must be the prefix and hex digits, without a sign or spaces. Only the low 32 bits
// are kept, so "0xFFFFFFFF" and "0x1FFFFFFFF" both give -1.
bool ScanHex(const char *text, int32_t &value)
{
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  uint32_t v = 0;
  const char *p = text + 2;
  if (!*p) return false;
  for (; *p; ++p)
  {
    int c = static_cast<unsigned char>(*p), d;
    if (IsDigit(c)) d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * 16 + uint32_t(d);
  }
  value = int32_t(v);
  return true;
}

// Takes leading spaces and a sign but nothing behind the digits; a text that is not decimal gets a
// second try as hex. On failure value is left unchanged.
bool ScanInt(const char *text, int32_t &value)
{
  if (!*text) return false;
  const char *p = text;
  while (IsSpace(static_cast<unsigned char>(*p))) ++p;
  const char *q = p;
  if (*q == '+' || *q == '-') ++q;
  if (IsDigit(*q))
  {
    const char *end = q;
    while (IsDigit(*end)) ++end;
    if (!*end)
    {
      // The limits of a 32-bit strtol whatever the width of long.
      int64_t v = 0;
      // Digits stop counting once v reaches 2^40. That is far outside 32 bits, so the clamp below
      // still gives the right limit, and v cannot overflow however long the text is: "99999999999"
      // gives INT32_MAX.
      for (const char *d = q; d < end; ++d)
        if (v < INT64_C(1) << 40) v = v * 10 + (*d - '0');
      if (*p == '-') v = -v;
      value = int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
      return true;
    }
  }
  return ScanHex(text, value);
}

// Turns "db" and a number into a factor of 10^(x / 20): "db-20" gives about 0.1, and a bare "db"
// gives 1. Characters behind the number are logged and otherwise ignored.
bool ScanDecibel(const char *text, float &value)
{
  if (text[0] != 'd' || text[1] != 'b') return false;
  const char *rest = text + 2;
  size_t n = DecimalPrefix(rest);
  float x = n ? float(std::strtod(rest, nullptr)) : 0.0f;
  if (rest[n]) DiagLog("invalid db value %s", text);
  // The exponent is narrowed to float before pow, which affects the last bits of the result;
  // computing it in double would change values and anything summed from them.
  float exponent = float(double(x) * double(0.05f));
  float result = float(std::pow(10.0, double(exponent)));
  // Like any other number, one that a float cannot hold stays text.
  if (!std::isfinite(result)) return false;
  value = result;
  return true;
}

// The number must fill the text, so "1.5 " with a space behind it is not one. A number too large
// for a float fails at once, without the try as decibels.
bool ScanFloat(const char *text, float &value)
{
  if (!*text) return false;
  size_t n = DecimalPrefix(text);
  if (n && !text[n])
  {
    double exact;
    float v = float(QuickDecimal(text, exact) ? exact : std::strtod(text, nullptr));
    // A number too large for a float would not survive writing and reading back.
    if (std::isfinite(v))
    {
      value = v;
      return true;
    }
    return false;
  }
  return ScanDecibel(text, value);
}

// Six significant digits, for showing only: 1234567 becomes 1.23457e+06. FloatToStoredText is the
// form that reads back exactly.
RString FloatToText(float value) { return FormatBounded("%g", value); }
RString IntToText(int32_t value) { return FormatInt(value); }

// The text a float is stored as: "%f", six decimals, wherever that reads back to the same
// float. Where six decimals would lose the value (1e-7 would become 0.000000, a large
// value its last digits), the shortest "%g" form that reads back exactly is stored
// instead: a configuration saved and read again keeps its numbers.
RString FloatToStoredText(float value)
{
  RString fixed = FormatBounded("%f", value);
  float back;
  // Compared by bits, so that -0 and 0 count as different and the sign of a zero is not lost. A
  // value that is not finite has no number form and is returned as printed.
  if (!std::isfinite(value) || (ScanFloat(fixed, back) && std::memcmp(&back, &value, 4) == 0)) return fixed;
  // Nine significant digits are enough to tell any two floats apart, so a finite value finds an
  // exact form by the last round; 1e-7 is already exact at the first, as "1e-07".
  for (int precision = 6; precision <= 9; ++precision)
  {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, double(value));
    if (ScanFloat(buffer, back) && std::memcmp(&back, &value, 4) == 0) return RString(buffer);
  }
  return FormatBounded("%.9g", value);
}

// Letters are ASCII only, whatever the locale. Null and empty text pass, so a caller that needs a
// name has to test for that itself.
bool IsWordName(const char *name)
{
  for (const char *p = name ? name : ""; *p; ++p)
  {
    int c = static_cast<unsigned char>(*p);
    if (!(IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
  }
  return true;
}

// ---- value kinds

namespace
{
Evaluator *FileEvaluator(ParamFile *file) { return file ? file->GetEvaluator() : nullptr; }
} // namespace

RString ParamRawValue::GetValue() const
{
  // A text that begins with "$STR" is a key: "$STR_X" is looked up as "STR_X", without the dollar
  // sign. The stored text stays the key, so each call asks again.
  if (std::strncmp(_value.Data(), "$STR", 4) == 0)
    return BankedRString(GLocalizeStringFunctions->Localize(_value.Data() + 1)).GetRString();
  return _value.GetRString();
}

float ParamRawValue::GetFloat() const
{
  float f;
  int32_t i;
  // Float first, then integer, which is what catches hex: "0x10" stops being a decimal after its
  // first digit, but ScanInt reads it as 16. What is neither goes to the file's evaluator as an
  // expression.
  if (ScanFloat(_value, f)) return f;
  if (ScanInt(_value, i)) return float(i);
  if (Evaluator *evaluator = FileEvaluator(_file)) return evaluator->EvaluateFloat(_value);
  DiagWarning("Cannot evaluate '%s' - no file", _value.Data());
  return 0;
}

void ParamValueString::MakeString() const
{
  // One lock for every value: a value's string is made once, so waits are rare and short.
  static std::mutex making;
  // A second thread can arrive here after the first has made the string; it then finds _pooled
  // empty and leaves _text alone.
  std::lock_guard<std::mutex> hold(making);
  if (const char *pooled = _pooled.load(std::memory_order_relaxed))
  {
    _text = RString(pooled);
    // Stored only after _text is complete, with release order: a reader that loads null with
    // acquire order, as GetLength does, then sees the finished string.
    _pooled.store(nullptr, std::memory_order_release);
  }
}

// Measures a pooled text where it lies, so asking for the length does not make the string.
int32_t ParamValueString::GetLength() const
{
  const char *pooled = _pooled.load(std::memory_order_acquire);
  return pooled ? int32_t(std::strlen(pooled)) : _text.GetLength();
}

int32_t ParamRawValue::GetInt() const
{
  float f;
  int32_t i;
  // Integer first, the reverse of GetFloat, so that 16777217, which a float cannot hold, keeps all
  // its digits. "3.7" fails here, is read as a float and rounds to 4 with a log line.
  if (ScanInt(_value, i)) return i;
  if (ScanFloat(_value, f))
  {
    DiagLog("Warning: rounding float value %g", double(f));
    return RoundToInt(f);
  }
  if (Evaluator *evaluator = FileEvaluator(_file)) return RoundToInt(evaluator->EvaluateFloat(_value));
  DiagWarning("Cannot evaluate '%s' - no file", _value.Data());
  return 0;
}

void ParamRawValue::SetValue(float value)
{
  // A value that cannot be written as a number is stored as 0, not as "inf" or "nan".
  if (!std::isfinite(value))
  {
    DiagError("Setting invalid value %s", FormatBounded("%f", value).Data());
    _value.Set("0");
    return;
  }
  _value.Set(FloatToStoredText(value));
}

void ParamRawValue::SaveValueText(QOStream &out) const { WriteQuotedText(out, _value); }

void ParamRawValue::CheckValue(SumCalculator &sum) const
{
  DiagAssert(_file);
  // The stored text is summed, not the localized or evaluated one, so the sum is the same in every
  // language.
  sum.Add(_value.Data(), _value.GetLength());
}

// Evaluated anew on each call; nothing is cached, so the result follows the current state of the
// evaluator. An expression without a file has no evaluator and gives an empty text with a warning.
RString ParamRawValueExpression::GetValue() const
{
  Evaluator *evaluator = FileEvaluator(_file);
  if (!evaluator)
  {
    DiagWarning("Cannot evaluate '%s' - no file", _value.Data());
    return RString();
  }
  evaluator->Begin();
  BankedRString result(evaluator->EvaluateString(_value));
  evaluator->End();
  return result.GetRString();
}

float ParamRawValueExpression::GetFloat() const
{
  if (Evaluator *evaluator = FileEvaluator(_file)) return evaluator->EvaluateFloat(_value);
  DiagWarning("Cannot evaluate '%s' - no file", _value.Data());
  return 0;
}

void ParamRawValueExpression::SaveValueText(QOStream &out) const
{
  // The at sign sets an expression apart from a plain text, which is written in the same quotes.
  out.Put('@');
  WriteQuotedText(out, _value);
}

void ParamRawValueFloat::SetValue(const char *value)
{
  // Kept unchanged: only callers outside the readers set text into a number.
  DiagLog("Float value set as string %s", value ? value : "");
}

void ParamRawValueInt::SetValue(const char *value) { DiagWarning("Int value set as string %s", value ? value : ""); }

void ParamRawValueFloat::SaveValueText(QOStream &out) const { out.WriteString(FloatToStoredText(_value)); }
void ParamRawValueInt::SaveValueText(QOStream &out) const { out.WriteString(IntToText(_value)); }

// Writes one line such as x=5; where the raw kind decides how the value looks: quoted, quoted
// behind an at sign, or a bare number.
template <class Raw>
void ParamValueSpec<Raw>::SaveText(QOStream &out, int32_t indent, const char *eol) const
{
  WriteIndent(out, indent);
  out.WriteString(_name.Data());
  out.Put('=');
  Raw::SaveValueText(out);
  out.Put(';');
  out.WriteString(eol);
}

// The SaveText body above stands in this source file, so a new kind of value needs a line here as
// well.
template class ParamValueSpec<ParamRawValue>;
template class ParamValueSpec<ParamRawValueFloat>;
template class ParamValueSpec<ParamRawValueInt>;
template class ParamValueSpec<ParamRawValueExpression>;

// ---- base entry: kind errors

ParamEntry::ParamEntry(const char *name) : _name(name && *name ? name : nullptr) {}
ParamEntry::~ParamEntry() = default;

// For member x of class B inside A, the text grows as ".x", "B.x", "/B.x", "A/B.x", and so on up
// to the name of the root.
RString ParamEntry::GetContext(const char *member) const
{
  // Built back to front: the member, then each owner's name and separator.
  std::string text = member ? member : "";
  bool first = member != nullptr;
  const ParamEntry *entry = this;
  while (entry)
  {
    text.insert(0, first ? "." : "/");
    text.insert(0, entry->_name.Data());
    first = false;
    // The parent without a load lock: naming a class must not reorder the release list.
    const ParamClass *cls = entry->GetClassInterface();
    // Only a class leads on to a parent, so the path of a value or an array stops at its own name
    // unless the owning class is asked with the member's name.
    entry = cls ? cls->GetParentClass() : nullptr;
    // More than enough for the 511 characters that are kept, so the walk need not reach the root
    // of a very deep tree.
    if (text.size() > 2048) break;
  }
  // Long paths keep their end: the member and its nearest classes say the most.
  if (text.size() > 511) text.erase(0, text.size() - 511);
  return RString(text.c_str());
}

void ParamEntry::KindError(const char *format, const char *accessed) const
{
  RString context = GetContext();
  // Both texts are passed whatever the format: printf-style formatting ignores an argument the
  // format does not use, so messages with one %s can share this call.
  DiagErrorLevel(3, format, context.Data(), accessed ? accessed : "");
}

namespace
{
const char *const NotValue = "'%s' is not a value";
const char *const NotClassAccessed = "'%s' is not a class ('%s' accessed)";
const char *const NotClass = "'%s' is not a class.";
const char *const NotArray = "'%s' is not an array.";

// For the lookups whose callers use the result without a test, such as operator>> and GetEntry.
// The Find methods return an empty pointer instead, which the caller has to test.
ParamEntryPtr ErrorPair() { return ParamEntryPtr(&GParamEntryError, &GParamEntryError); }
} // namespace

// From here on come the defaults for entries of the wrong kind. Each kind overrides what it
// supports; what is left reports the entry's path and returns zero, empty or null, so a mistake in
// the data does not stop the program here.
ParamEntry *ParamEntry::CloneValue() const { return KindError(NotValue), nullptr; }
RString ParamEntry::GetValue() const { return KindError(NotValue), RString(); }
float ParamEntry::GetFloat() const { return KindError(NotValue), 0.0f; }
int32_t ParamEntry::GetInt() const { return KindError(NotValue), 0; }
bool ParamEntry::GetBool() const { return KindError(NotValue), false; }
RString ParamEntry::GetValueRaw() const { return KindError(NotValue), RString(); }
void ParamEntry::SetValue(int32_t, int32_t) { KindError("SetValue: '%s' not an array"); }
void ParamEntry::SetValue(int32_t, float) { KindError("SetValue: '%s' not an array"); }
void ParamEntry::SetValue(int32_t, const char *) { KindError("SetValue: '%s' not an array"); }
void ParamEntry::SetValue(int32_t) { KindError(NotValue); }
void ParamEntry::SetValue(float) { KindError(NotValue); }
void ParamEntry::SetValue(const char *) { KindError(NotValue); }
void ParamEntry::Add(const char *name, int32_t) { KindError(NotClassAccessed, name); }
void ParamEntry::Add(const char *name, float) { KindError(NotClassAccessed, name); }
void ParamEntry::Add(const char *name, const char *) { KindError(NotClassAccessed, name); }
ParamClassPtr ParamEntry::AddClass(const char *name, bool, bool) { return KindError(NotClassAccessed, name), ParamClassPtr(); }
ParamEntryPtr ParamEntry::AddArray(const char *name) { return KindError(NotClassAccessed, name), ParamEntryPtr(); }
void ParamEntry::Clear() { KindError(NotArray); }
void ParamEntry::Delete(const char *name) { KindError(NotClassAccessed, name); }
void ParamEntry::AddValue(const char *) { KindError(NotArray); }
void ParamEntry::AddValue(int32_t) { KindError(NotArray); }
void ParamEntry::AddValue(float) { KindError(NotArray); }
IParamArrayValue *ParamEntry::AddArrayValue() { return KindError(NotArray), nullptr; }
int32_t ParamEntry::GetEntryCount() const { return KindError(NotClass), 0; }
ParamEntryPtr ParamEntry::GetEntry(int32_t) const { return KindError(NotClass), ErrorPair(); }
const IParamArrayValue &ParamEntry::operator[](int32_t) const
{
  KindError("[]: '%s' not an array");
  // A reference has to refer to something, so the shared empty element stands in.
  return EmptyArrayValue();
}
int32_t ParamEntry::GetSize() const { return KindError("Size: '%s' not an array"), 0; }
void ParamEntry::DeleteValue(int32_t) { KindError("DeleteValue: '%s' not an array"); }
ParamEntryPtr ParamEntry::FindEntryNoInheritance(const char *name, const IParamVisibleTest &) const
{
  return KindError(NotClassAccessed, name), ParamEntryPtr();
}
ParamEntryPtr ParamEntry::FindEntry(const char *name, const IParamVisibleTest &) const
{
  return KindError(NotClassAccessed, name), ParamEntryPtr();
}
bool ParamEntry::CheckVisible(const char *name, const IParamVisibleTest &) const
{
  return KindError(NotClassAccessed, name), false;
}
ParamEntryPtr ParamEntry::FindClassPath(const char *, const IParamVisibleTest &) const
{
  return KindError(NotClassAccessed, ""), ParamEntryPtr();
}
ParamEntryPtr ParamEntry::operator>>(const char *name) const { return KindError(NotClassAccessed, name), ErrorPair(); }
void ParamEntry::BuildEntryIndex() { KindError(NotClass); }
bool ParamEntry::CheckEntryUpToDate(const char *name, bool) { return KindError(NotClassAccessed, name), true; }
ParamClassPtr ParamEntry::GetParent() const { return KindError(NotClassAccessed, ""), ParamClassPtr(); }
ParamClassPtr ParamEntry::GetBase() const { return KindError(NotClassAccessed, ""), ParamClassPtr(); }
// The one default that says nothing: a kind without a text form of its own is silently left out of
// the output.
void ParamEntry::SaveText(QOStream &, int32_t, const char *) const {}

// ---- array elements

const IParamArrayValue *IParamArrayValue::GetItem(int32_t) const { return nullptr; }
int32_t IParamArrayValue::GetItemCount() const { return DiagErrorLevel(3, "Value not an array."), 0; }
void IParamArrayValue::AddValue(const char *) { DiagErrorLevel(3, "Value not an array."); }
void IParamArrayValue::AddValue(int32_t) { DiagErrorLevel(3, "Value not an array."); }
void IParamArrayValue::AddValue(float) { DiagErrorLevel(3, "Value not an array."); }
IParamArrayValue *IParamArrayValue::AddArrayValue() { return DiagErrorLevel(3, "Value not an array."), nullptr; }

// The three overloads return an element that nobody owns yet; it has to be appended to an array or
// held in a Ref. The type of the argument decides the kind of element, and so also the kind byte
// written in the binary form.
IParamArrayValue *CreateArrayValue(const char *text)
{
  auto *value = new ParamArrayValueSpec<ParamRawValue>;
  value->ParamRawValue::SetValue(text);
  return value;
}

IParamArrayValue *CreateArrayValue(float value)
{
  auto *element = new ParamArrayValueSpec<ParamRawValueFloat>;
  element->ParamRawValueFloat::SetValue(value);
  return element;
}

IParamArrayValue *CreateArrayValue(int32_t value)
{
  auto *element = new ParamArrayValueSpec<ParamRawValueInt>;
  element->ParamRawValueInt::SetValue(value);
  return element;
}

// Created on the first call and shared by every caller until the program ends, which is why it is
// given out as const.
const IParamArrayValue &EmptyArrayValue()
{
  static Ref<IParamArrayValue> empty(CreateArrayValue(""));
  return *empty;
}

void ParamRawArray::SetFileAll(ParamFile *file)
{
  for (Ref<IParamArrayValue> &value : _values) value->SetFile(file);
}

void ParamRawArray::CheckValues(SumCalculator &sum) const
{
  for (const Ref<IParamArrayValue> &value : _values) value->CalculateCheckValue(sum);
}

const IParamArrayValue *ParamArrayValueArray::GetItem(int32_t index) const
{
  // Out of range gives the empty element without a message, unlike ParamArray::operator[], which
  // reports it.
  if (index < 0 || index >= Count()) return &EmptyArrayValue();
  return Item(index);
}

void ParamArrayValueArray::AddValue(const char *value) { Append(CreateArrayValue(value)); }
void ParamArrayValueArray::AddValue(int32_t value) { Append(CreateArrayValue(value)); }
void ParamArrayValueArray::AddValue(float value) { Append(CreateArrayValue(value)); }
IParamArrayValue *ParamArrayValueArray::AddArrayValue()
{
  auto *nested = new ParamArrayValueArray;
  Append(nested);
  return nested;
}

// ---- arrays

size_t ParamArray::GetContentSize() const
{
  // Counts the reserved slots, not just those in use, since the figure is about memory held.
  size_t size = size_t(_values.MaxSize()) * sizeof(void *);
  for (const Ref<IParamArrayValue> &value : _values) size += value->GetOwnSize();
  return size;
}

// Adding an element changes an existing entry, so arrays refuse it from PAAddOnly upwards;
// add-only allows new members in a class, not longer arrays. The comparisons rely on the access
// modes being ordered from free to strict.
bool ParamArray::CheckAccess() const
{
  if (_access >= PAReadOnly) DiagWarning("Attempt to modify read-only item %s", _name.Data());
  else if (_access == PAAddOnly) DiagWarning("Attempt to modify add-only item %s", _name.Data());
  return _access < PAAddOnly;
}

void ParamArray::AddValue(const char *value)
{
  if (CheckAccess()) Append(CreateArrayValue(value));
}
void ParamArray::AddValue(int32_t value)
{
  if (CheckAccess()) Append(CreateArrayValue(value));
}
void ParamArray::AddValue(float value)
{
  if (CheckAccess()) Append(CreateArrayValue(value));
}
IParamArrayValue *ParamArray::AddArrayValue()
{
  // The caller gets null when access is refused and must test for it before filling the nested
  // array.
  if (!CheckAccess()) return nullptr;
  auto *nested = new ParamArrayValueArray;
  Append(nested);
  return nested;
}

// Gaps are filled with empty texts up to this many elements at once; a larger index is
// refused rather than filling memory on a caller's mistake.
static constexpr int32_t MaxArrayGap = 1 << 20;

// Null has two meanings, told apart by the caller through Count(). In an array of 2, index 4 adds
// two empty texts, the count becomes 4, and the caller sees index == Count() and appends its
// value. After a refusal the index is negative or beyond the count, so nothing is added.
IParamArrayValue *ParamArray::ElementForSet(int32_t index)
{
  if (index < 0 || index - Count() > MaxArrayGap)
  {
    DiagErrorLevel(3, "Config: '%s' array does not have %d entries.", _name.Data(), index + 1);
    return nullptr;
  }
  while (Count() < index) Append(CreateArrayValue(""));
  return index < Count() ? _values[index].GetRef() : nullptr;
}

void ParamArray::SetValue(int32_t index, int32_t value)
{
  // An existing element keeps its kind and takes the value through its own SetValue; only a new
  // element gets the kind of the argument.
  if (IParamArrayValue *element = ElementForSet(index)) element->SetValue(value);
  else if (index == Count()) Append(CreateArrayValue(value));
}

void ParamArray::SetValue(int32_t index, float value)
{
  if (IParamArrayValue *element = ElementForSet(index)) element->SetValue(value);
  else if (index == Count()) Append(CreateArrayValue(value));
}

void ParamArray::SetValue(int32_t index, const char *value)
{
  if (IParamArrayValue *element = ElementForSet(index)) element->SetValue(value);
  else if (index == Count()) Append(CreateArrayValue(value));
}

const IParamArrayValue &ParamArray::operator[](int32_t index) const
{
  if (index < 0 || index >= Count())
  {
    DiagErrorLevel(3, "Config: '%s' array does not have %d entries.", _name.Data(), index + 1);
    return EmptyArrayValue();
  }
  return *_values[index];
}

void ParamArray::DeleteValue(int32_t index)
{
  // An index outside the array is ignored without a message.
  if (index >= 0 && index < Count()) _values.Delete(index);
}

void ParamArray::SaveText(QOStream &out, int32_t indent, const char *eol) const
{
  WriteIndent(out, indent);
  out.WriteString(_name.Data());
  out.WriteString("[]=");
  SaveBody(out, indent, eol);
  out.Put(';');
  out.WriteString(eol);
}

// ---- classes

// ---- the member name index

int32_t ParamEntryIndex::Find(const char *name) const
{
  const Record &record = _map.Get(name);
  // The map answers a miss with its null record, which becomes -1 here, the same answer as a scan
  // without an index.
  return _map.IsNull(record) ? -1 : record.position;
}

void ParamEntryIndex::Add(const char *name, int32_t position)
{
  uint32_t hash = MapClassTraitsNoCase<Record>::CalculateHashValue(name);
  Record &record = _map.Find(name, hash);
  // A name already present gets the new position instead of a second record. ParamClass::Delete
  // depends on this to renumber the members behind the one removed.
  if (_map.NotNull(record)) return void(record.position = position);
  int32_t bucket;
  _map.AddAbsent(Record{RString(name), position}, hash, bucket);
}

// ---- classes

ParamClass::~ParamClass()
{
  // Member classes hold locks on this class (as parent or base): drop them first. After
  // a release of the whole subtree (as every owner does before deleting) this is one
  // test per member, not another walk of the subtree.
  for (const ParamEntry *entry : _entries)
  {
    auto *cls = const_cast<ParamClass *>(entry->GetClassInterface());
    if (cls && (cls->_parent || cls->_base)) cls->ReleaseLinks();
  }
  // The class gives back its own locks on parent and base before its own count is judged; a count
  // left over after that comes from a pointer or a derived class still in use elsewhere.
  SetParent(nullptr);
  SetBase(nullptr);
  if (_loadCount != 0)
  {
    DiagLog("Class %s destroyed with lock count %d", _name.Data(), _loadCount);
    DiagFatal("Class destroyed, but still locked");
  }
  LeaveReleaseList();
  DiagAssert(!IsInList());
  _source = nullptr;
  DeleteMembers();
  // Whoever holds the soft link finds a null target from now on, not a pointer to a deleted class.
  if (_softLink) _softLink->target = nullptr;
}

// Clears the list, the name bits and the index in one go: FindEntryIndex trusts the index if there
// is one, so a stale index would give positions in an empty list.
void ParamClass::DeleteMembers()
{
  for (ParamEntry *entry : _entries) delete entry;
  _entries.Clear();
  _nameBits = 0;
  delete _index;
  _index = nullptr;
}

void ParamClass::DropMembers()
{
  // All links are dropped before the first member is deleted. Where B is derived from its sibling
  // A, deleting A while B still held its lock would be fatal.
  for (const ParamEntry *entry : _entries)
    if (const ParamClass *cls = entry->GetClassInterface()) const_cast<ParamClass *>(cls)->ReleaseLinks();
  DeleteMembers();
}

// New members go in through here, not straight into _entries, so that the bits and the index
// follow. The index is built once the class reaches IndexedClassSize members and is kept up from
// then on.
void ParamClass::AppendMember(ParamEntry *entry)
{
  int32_t position = _entries.Add(entry);
  _nameBits |= NameBit(entry->GetName());
  if (_index) _index->Add(entry->GetName(), position);
  else if (_entries.Size() >= IndexedClassSize) BuildIndex();
}

void ParamClass::BuildEntryIndex()
{
  // A class that may be unloaded is read back with an index of its own making.
  DiagAssert(!NeedsRestoring());
  BuildIndex();
}

void ParamClass::BuildIndex()
{
  auto *index = new ParamEntryIndex(_entries.Size());
  for (int32_t i = 0; i < _entries.Size(); ++i) index->Add(_entries[i]->GetName(), i);
  delete _index;
  _index = index;
}

void ParamClass::ReserveEntries(int32_t count)
{
  // Only ever grows the list, so a caller's low estimate does no harm.
  if (count > _entries.MaxSize()) _entries.Realloc(count);
}

void ParamClass::SetParent(ParamClass *parent)
{
  // Locked before the old parent is released, so setting the same parent again does not let its
  // count fall to zero.
  if (parent) parent->LockLoad();
  if (_parent) _parent->UnlockLoad();
  _parent = parent;
}

void ParamClass::SetBase(ParamClass *base)
{
  // A class that was its own base would hold a lock on itself that nothing releases before its
  // destructor checks the count.
  DiagAssert(base != this);
  if (base) base->LockLoad();
  if (_base) _base->UnlockLoad();
  _base = base;
}

// Works from the innermost classes outwards. Afterwards the classes still exist but know neither
// parent nor base, so neither inherited lookups nor full paths work any more: this is a step
// before deletion.
void ParamClass::ReleaseLinks()
{
  for (const ParamEntry *entry : _entries)
    if (const ParamClass *cls = entry->GetClassInterface()) const_cast<ParamClass *>(cls)->ReleaseLinks();
  SetBase(nullptr);
  SetParent(nullptr);
}

ParamFile *ParamClass::FindRootFile()
{
  ParamClass *cls = this;
  while (cls->_parent) cls = cls->_parent;
  return cls->GetRootFile();
}

size_t ParamClass::GetContentSize() const
{
  size_t size = size_t(_entries.MaxSize()) * sizeof(void *);
  for (const ParamEntry *entry : _entries) size += entry->GetOwnSize() + entry->GetContentSize();
  return size;
}

void ParamClass::SetAccessModeDeep(int32_t mode)
{
  _access = mode;
  for (ParamEntry *entry : _entries) entry->SetAccessModeDeep(mode);
}

void ParamClass::SetFile(ParamFile *file)
{
  for (ParamEntry *entry : _entries) entry->SetFile(file);
}

int32_t ParamClass::FindEntryIndex(const char *name) const
{
  if (_index) return _index->Find(name);
  // A clear bit proves that no member has this name, so most misses end without a scan; a set bit
  // only says that one may.
  if (!(_nameBits & NameBit(name))) return -1;
  // Most members differ from the name in their first letter: that test comes first.
  char first = ToLowerAscii(*name);
  for (int32_t i = 0; i < _entries.Size(); ++i)
  {
    const char *member = _entries[i]->GetName().Data();
    if (ToLowerAscii(*member) == first && CompareNoCaseAscii(member, name) == 0) return i;
  }
  return -1;
}

// With parents set, the search moves outwards one enclosing class at a time and covers the base
// chain of each; without bases it looks only at the members of the classes themselves.
ParamEntryPtr ParamClass::FindMember(const char *name, bool parents, bool bases, const IParamVisibleTest &test) const
{
  const ParamClass *cls = this;
  while (cls)
  {
    // Members of this class, then its base chain (never a base's parents).
    for (const ParamClass *c = cls; c; c = bases ? c->_base : nullptr)
    {
      int32_t index = c->FindEntryIndex(name);
      if (index < 0) continue;
      ParamEntry *member = c->_entries[index];
      // A hidden member does not end the search: a visible one with the same name further down the
      // base chain is still found.
      if (!test.IsVisible(*c, *member))
      {
        DiagLog("Entry %s in %s is not visible", name, c->_name.Data());
        continue;
      }
      // Restoring can put a newly read class in place of the placeholder, so the pointer fetched
      // before it is out of date and is read again.
      c->RestoreEntry(index);
      member = c->_entries[index];
      // A class found is locked itself; for a value or an array the lock goes to the class that
      // holds it, which may be a base of the one asked.
      if (ParamClass *memberClass = member->GetClassInterface()) return ParamEntryPtr(memberClass, memberClass);
      return ParamEntryPtr(const_cast<ParamClass *>(c), member);
    }
    cls = parents ? cls->_parent : nullptr;
  }
  return ParamEntryPtr();
}

ParamEntryPtr ParamClass::FindEntryNoInheritance(const char *name, const IParamVisibleTest &test) const
{
  DiagAssert(name && *name);
  return FindMember(name, false, false, test);
}

ParamEntryPtr ParamClass::FindEntry(const char *name, const IParamVisibleTest &test) const
{
  DiagAssert(name && *name);
  return FindMember(name, false, true, test);
}

bool ParamClass::CheckVisible(const char *name, const IParamVisibleTest &test) const
{
  int32_t index = FindEntryIndex(name);
  if (index >= 0)
  {
    if (test.IsVisible(*this, *_entries[index])) return true;
    DiagLog("Entry %s in %s is not visible", name, _name.Data());
  }
  if (_base) return _base->CheckVisible(name, test);
  if (_parent) return _parent->CheckVisible(name, test);
  return false;
}

// Returns the deepest class reached, not a failure: "A/B/C" without a C gives B, and an empty or
// null path gives this class. A caller that needs the full path has to check where it arrived.
ParamEntryPtr ParamClass::FindClassPath(const char *path, const IParamVisibleTest &test) const
{
  ParamEntryPtr current(const_cast<ParamClass *>(this), const_cast<ParamClass *>(this));
  std::string rest = path ? path : "";
  size_t start = 0;
  while (start <= rest.size())
  {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    // An empty part ends the walk, so "A//B" stops at A.
    if (part.empty()) break;
    ParamEntryPtr next = current->GetClassInterface()->FindMember(part.c_str(), false, true, test);
    if (!next || !next->IsClass()) break;
    current = next;
    start = end + 1;
  }
  return current;
}

ParamEntryPtr ParamClass::operator>>(const char *name) const
{
  ParamEntryPtr found = (name && *name) ? FindMember(name, false, true, GParamEntryAllVisible) : ParamEntryPtr();
  if (found)
  {
    if (found->IsClass()) return found;
    // The value may lie in a base, but the pointer locks the class that was asked. That is enough,
    // since each class holds a lock on its base.
    return ParamEntryPtr(const_cast<ParamClass *>(this), found.GetPointer());
  }
  RString context = GetContext(name);
  // A miss is an error here and yields the error entry; FindEntry is the call for members that may
  // be absent.
  DiagErrorLevel(3, "No entry '%s'.", context.Data());
  return ErrorPair();
}

ParamEntryPtr ParamClass::GetEntry(int32_t index) const
{
  if (index < 0 || index >= _entries.Size()) return KindError(NotClass), ErrorPair();
  // Comes before the entry is read from the list, because a placeholder is replaced in its slot.
  RestoreEntry(index);
  return ParamEntryPtr(const_cast<ParamClass *>(this), _entries[index]);
}

void ParamClass::AddUnique(ParamEntry *entry)
{
  // A second member of the same name would be out of reach for lookups and is refused when the
  // file is read back, so this is fatal; the callers look for the name first.
  if (FindEntryIndex(entry->GetName()) >= 0) DiagFatal("Guaranteed unique Entry already exists");
  AppendMember(entry);
}

void ParamClass::ReportModifyRefused(const char *name) const
{
  if (_access <= PAReadWrite) return;
  RString context = GetContext(name);
  if (_access == PAAddOnly) DiagLog("Trying to modify add-only entry %s", context.Data());
  else DiagLog("Trying to modify read-only entry %s", context.Data());
}

bool ParamClass::RefuseName(const char *name) const
{
  // A name the text form cannot carry would be written as different structure.
  if (IsWordName(name)) return false;
  RString context = GetContext();
  DiagErrorLevel(3, "'%s': '%s' is not a valid name", context.Data(), name);
  return true;
}

void ParamClass::Add(const char *name, int32_t value)
{
  if (RefuseName(name)) return;
  int32_t index = FindEntryIndex(name);
  // The entry stays at its position with its kind, and its own SetValue decides what becomes of
  // the new value.
  if (index >= 0) return _entries[index]->SetValue(value);
  auto *entry = new ParamValueInt(name);
  entry->ParamRawValueInt::SetValue(value);
  AddUnique(entry);
}

void ParamClass::Add(const char *name, float value)
{
  if (RefuseName(name)) return;
  int32_t index = FindEntryIndex(name);
  if (index >= 0) return _entries[index]->SetValue(value);
  auto *entry = new ParamValueFloat(name);
  entry->ParamRawValueFloat::SetValue(value);
  AddUnique(entry);
}

void ParamClass::Add(const char *name, const char *value)
{
  // Read-only refuses the call outright, while add-only still lets a new name through and is
  // refused further down, when the name turns out to exist.
  if (_access >= PAReadOnly) return ReportModifyRefused(name);
  if (RefuseName(name)) return;
  int32_t index = FindEntryIndex(name);
  if (index >= 0)
  {
    if (_access >= PAAddOnly) return ReportModifyRefused(name);
    return _entries[index]->SetValue(value);
  }
  auto *entry = new ParamValueText(name);
  entry->ParamRawValue::SetValue(value);
  AddUnique(entry);
}

ParamClassPtr ParamClass::AddClass(const char *name, bool guaranteedUnique, bool declaration)
{
  // Add-only passes: both creating a class and handing back an existing one leave present members
  // as they are.
  if (_access > PAAddOnly) return ReportModifyRefused(name), ParamClassPtr();
  if (RefuseName(name)) return ParamClassPtr();
  // A caller that vouches for the name saves this lookup, but AddUnique still checks, and a wrong
  // promise ends there as a fatal error.
  if (!guaranteedUnique)
  {
    int32_t index = FindEntryIndex(name);
    if (index >= 0)
    {
      // A member of another kind comes from data, not from a caller's mistake.
      RestoreEntry(index);
      ParamClass *cls = _entries[index]->GetClassInterface();
      if (!cls) return _entries[index]->KindError(NotClass), ParamClassPtr();
      return ParamClassPtr(cls);
    }
  }
  ParamClass *cls = declaration ? new ParamClassDecl(name) : new ParamClass(name);
  cls->SetParent(this);
  AddUnique(cls);
  return ParamClassPtr(cls);
}

ParamEntryPtr ParamClass::AddArray(const char *name)
{
  if (_access >= PAReadOnly) return ReportModifyRefused(name), ParamEntryPtr();
  if (RefuseName(name)) return ParamEntryPtr();
  int32_t index = FindEntryIndex(name);
  if (index >= 0)
  {
    ParamEntry *entry = _entries[index];
    if (!entry->IsArray()) return entry->KindError(NotArray), ParamEntryPtr();
    // An array already present is reused after a Clear, so the caller's elements do not pile up on
    // the old ones and the name stays unique.
    entry->Clear();
    return ParamEntryPtr(this, entry);
  }
  auto *array = new ParamArray(name);
  AddUnique(array);
  return ParamEntryPtr(this, array);
}

void ParamClass::Delete(const char *name)
{
  int32_t index = FindEntryIndex(name);
  if (index < 0) return;
  ParamEntry *entry = _entries[index];
  // An unloaded member holds no links; a loaded one drops its own and its subtree's.
  if (const ParamClass *cls = static_cast<const ParamEntry *>(entry)->GetClassInterface())
    const_cast<ParamClass *>(cls)->ReleaseLinks();
  _entries.Delete(index);
  if (_index)
  {
    // The index stores positions, so the members behind the gap are entered again one lower: after
    // removing 2 of 0 to 4, the old 3 and 4 become 2 and 3. The name bits keep the bit of the
    // removed name, which costs at most a needless scan.
    _index->Remove(entry->GetName());
    for (int32_t i = index; i < _entries.Size(); ++i) _index->Add(_entries[i]->GetName(), i);
  }
  // Last, because the name was still needed above. A class that serves as the base of another is
  // still locked and cannot be deleted this way; its destructor ends in the fatal error.
  delete entry;
}

void ParamClass::CalculateCheckValue(SumCalculator &sum) const
{
  // Plain members count only in a class whose own mode is at least PAReadOnlyChecked, but nested
  // classes are visited in any case, since one of them can be checked inside a class that is not.
  bool checked = _access >= PAReadOnlyChecked;
  RestoreAll();
  for (const ParamEntry *entry : _entries)
    if (checked || entry->IsClass()) entry->CalculateCheckValue(sum);
  if (!checked) return;
  // The name of the class and that of its base are part of the sum, so giving a checked class
  // another base changes it even if the members stay the same.
  sum.Add(_name.Data(), _name.GetLength());
  if (_base) sum.Add(_base->_name.Data(), _base->_name.GetLength());
}

bool ParamClass::HasCheckedContent() const
{
  if (_access >= PAReadOnlyChecked) return true;
  for (const ParamEntry *entry : _entries)
    if (entry->IsClass() && entry->HasCheckedContent()) return true;
  return false;
}

void ParamClass::InheritAccess()
{
  // A mode of the class's own wins. Otherwise the base is asked, then each enclosing class from
  // the inside out, with that class's base right after it; if none has a mode set, the default
  // stays.
  if (_access != PADefault) return;
  if (_base && _base->_access >= 0)
  {
    _access = _base->_access;
    return;
  }
  for (const ParamClass *p = _parent; p; p = p->_parent)
  {
    if (p->_access >= 0) return void(_access = p->_access);
    if (p->_base && p->_base->_access >= 0) return void(_access = p->_base->_access);
  }
}

// Declarations and deletions are classes by kind but have no body, so asking for their members is
// reported with wording of its own, and gives 0 or the error entry.
int32_t ParamClassDecl::GetEntryCount() const { return KindError("class '%s' is not defined"), 0; }
ParamEntryPtr ParamClassDecl::GetEntry(int32_t) const { return KindError("class '%s' is not defined"), ErrorPair(); }
ParamEntryPtr ParamClassDecl::operator>>(const char *name) const
{
  return KindError("class '%s' is not defined ('%s' accessed)", name), ErrorPair();
}
int32_t ParamClassDelete::GetEntryCount() const { return KindError("class '%s' is not defined"), 0; }
ParamEntryPtr ParamClassDelete::GetEntry(int32_t) const
{
  return KindError("class '%s' is not defined"), ErrorPair();
}
ParamEntryPtr ParamClassDelete::operator>>(const char *name) const
{
  return KindError("class '%s' is not defined ('%s' accessed)", name), ErrorPair();
}

// ---- root

ParamFile::~ParamFile()
{
  // Clears while the object is still a ParamFile; the ParamClass destructor that runs afterwards
  // finds no members, parent or base.
  Clear();
  // Each class leaves the release list in its own destructor, so an entry still here would mean
  // that a class has outlived its file.
  DiagAssert(_releaseList.Size() == 0);
}

void ParamFile::CreateEvaluator(intptr_t context)
{
  Evaluator *evaluator = GEvaluatorFunctions->CreateEvaluator(context);
  // The old evaluator is deleted unless the factory hands back the very same object, which would
  // otherwise be kept as a dangling pointer.
  if (evaluator != _evaluator) delete _evaluator;
  _evaluator = evaluator;
}

void ParamFile::Clear()
{
  // Links, then members, then the pool: members must be unlocked to be deleted, and their blocks
  // must be returned before the file lets go of the pool. The evaluator goes after the values that
  // refer to it through the file.
  ReleaseLinks();
  DeleteMembers();
  // The blocks of the tree are back; elements still held elsewhere keep the pool.
  if (_pool) std::exchange(_pool, nullptr)->Detach();
  _reading = false;
  // The name goes too, so callers that clear in order to load again set it afterwards.
  _name = BankedRString();
  delete _evaluator;
  _evaluator = nullptr;
  AttachSource(nullptr);
  _access = PADefault;
}

void ParamFile::Delete(const char *name) { ParamClass::Delete(name); }

void ParamFile::SaveText(QOStream &out, int32_t indent, const char *eol) const
{
  // Placeholders are read in first, so that the text holds the whole tree. The root writes just
  // its members, without a class header or its own name.
  RestoreAll();
  for (const ParamEntry *entry : _entries) entry->SaveText(out, indent, eol);
}
