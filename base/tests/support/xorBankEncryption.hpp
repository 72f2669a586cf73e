#pragma once

#include "base/QStream/qfBank.hpp"

// A bank decoder for tests and fuzzing: every byte XOR 0x5A.
class XorBankEncryption : public IBankEncryption
{
public:
  static constexpr char Key = 0x5A;
  bool Decode(char *destination, QFileSize size, QIStream &in) override
  {
    for (QFileSize i = 0; i < size; ++i)
    {
      int c = in.Get();
      if (c < 0) return false;
      destination[i] = char(c ^ Key);
    }
    return true;
  }
  static IBankEncryption *Create(void *) { return new XorBankEncryption; }
};
