#pragma once
// How the instance-file readers take members of a configuration class: a member that is
// missing is reported once by the configuration layer ("No entry") and reads as empty or
// 0; a member of the wrong kind reads the same way without a second report, so text that
// other tools wrote never stops a reader.

#include "config/ParamFile/paramFile.hpp"

namespace ObjectToolsRead
{
// The member by name, base classes included; the error entry when it is missing.
inline ParamEntryPtr Member(const ParamEntry &cls, const char *name) { return cls >> name; }

inline bool IsDefinedClass(const ParamEntry &entry) { return entry.IsClass() && entry.IsDefined() && !entry.IsError(); }
inline bool IsPlainValue(const ParamEntry &entry) { return !entry.IsClass() && !entry.IsArray() && !entry.IsError(); }

inline int32_t ArraySize(const ParamEntry &entry) { return entry.IsArray() ? entry.GetSize() : 0; }
inline RString ElementText(const ParamEntry &array, int32_t i) { return array[i].GetValue(); }
inline float ElementFloat(const ParamEntry &array, int32_t i) { return array[i].GetFloat(); }

inline RString MemberText(const ParamEntry &cls, const char *name)
{
  ParamEntryPtr entry = Member(cls, name);
  return IsPlainValue(*entry) ? entry->GetValue() : RString();
}
inline float MemberFloat(const ParamEntry &cls, const char *name)
{
  ParamEntryPtr entry = Member(cls, name);
  return IsPlainValue(*entry) ? entry->GetFloat() : 0.0f;
}

// visit(name, class) for each text of the class's list member whose entry in the class
// (base classes included) is a class, in list order; other names are passed over.
template <class Visit>
void ForEachListedClass(const ParamEntry &cls, const char *list, Visit &&visit)
{
  ParamEntryPtr names = Member(cls, list);
  int32_t n = ArraySize(*names);
  for (int32_t i = 0; i < n; ++i)
  {
    RString name = ElementText(*names, i);
    ParamEntryPtr entry = name.IsEmpty() ? ParamEntryPtr() : cls.FindEntry(name);
    if (entry && IsDefinedClass(*entry)) visit(name, *entry);
  }
}
} // namespace ObjectToolsRead
