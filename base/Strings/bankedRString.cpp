/*
 * Defines the two global string banks and their destructor, which logs texts still held elsewhere
 * before dropping the bank's references.
 */
#include "base/Strings/bankedRString.hpp"

constinit RStringBank GRStringBank;
constinit RStringBankNoCase GRStringBankNoCase;

template <class Traits>
RStringBankT<Traits>::~RStringBankT()
{
  SharedStringLockScope lock;
  DiagLog("RStringBank destruct");
  int32_t size = this->NTables();
  for (int32_t t = 0; t < this->NTables(); ++t)
  {
    for (const RStringBankEntry &entry : this->GetTable(t))
      if (const RString &text = entry.text; text.GetRefCount() > 1) DiagLog("Error: String %s late release (%d)", text.Data(), text.GetRefCount());
    if (this->NTables() != size)
    {
      size = this->NTables();
      // The loop's increment makes this 0, so a table count that changed during the walk restarts
      // it.
      t = -1;
    }
  }
  this->Clear();
}

template class RStringBankT<MapClassTraits<RString>>;
template class RStringBankT<MapClassTraitsNoCase<RString>>;
