// Loads arbitrary bytes as a bank and reads every entry it lists: headers, properties,
// encoded header lists and packed entries of any content must load or fail, never
// crash, allocate without bound or read outside the bank.
#include "base/QStream/qfBank.hpp"
#include "base/tests/support/xorBankEncryption.hpp"

#include <vector>

namespace
{
// The reports of a bad bank are expected; they are not the finding.
class QuietFrame : public AppFrameFunctions
{
public:
  void Log(const char *, va_list) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static QuietFrame quiet;
  static bool registered = [] {
    GAppFrameFunctions = &quiet;
    RegisterBankEncryption("xor", XorBankEncryption::Create);
    return true;
  }();
  (void)registered;

  Ref<FileBufferMemory> file = new FileBufferMemory(QFileSize(size));
  if (size) std::memcpy(file->GetWritableData(), data, size);
  QFBank bank;
  if (!bank.OpenBuffer("fuzz.pbo", file.GetRef()) || !bank.Load()) return 0;
  std::vector<RString> names;
  std::vector<uint32_t> storedSizes;
  bank.ForEachEntry([&](const BankFileEntry &entry) {
    names.push_back(entry.name);
    storedSizes.push_back(entry.compressedMagic == BankStored ? entry.length : UINT32_MAX);
  });
  char chunk[512];
  for (size_t i = 0; i < names.size(); ++i)
  {
    const RString &name = names[i];
    Ref<IFileBuffer> buffer = bank.Read(name);
    if (!buffer) continue;
    // A stored entry reads whole or not at all: a cut bank never passes for a whole one.
    if (storedSizes[i] != UINT32_MAX && buffer->GetSize() != storedSizes[i]) __builtin_trap();
    QIStreamDataSource in;
    in.SetSource(buffer.GetRef());
    while (in.Read(chunk, sizeof(chunk)) == sizeof(chunk)) {}
    Ref<IFileBuffer> part = bank.Read(name, 3, 7);
  }
  return 0;
}
