// Reads arbitrary bytes as a model file: damaged data must end as a failed or partial
// load, never as a crash, a hang or exhausted memory; whatever loads must write, read
// back and write again to the same bytes.
#include "model/lodObject.hpp"

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
std::string Write(const LODObject &stack)
{
  std::ostringstream out(std::ios::binary);
  if (LODObject::SaveData(out, true, stack, false) != 0) std::abort();
  return out.str();
}

LODObject Read(const std::string &bytes, int32_t expected)
{
  std::istringstream in(bytes, std::ios::binary);
  LODObject stack(0);
  if (LODObject::LoadData(in, stack) != expected) std::abort();
  return stack;
}

// Texture names keep their case in the older bodies and are lower-cased when a written
// model is read back: the first writing may differ from the second in letter case only.
std::string FoldCase(std::string bytes)
{
  for (char &c : bytes)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char *>(data), size), std::ios::binary);
  LODObject stack(0);
  int32_t result = LODObject::LoadData(in, stack);
  if (stack.NLevels() < 1 || stack.NLevels() > LODObject::MaxLevels) std::abort();
  if (result < 0) return 0;

  std::string first = Write(stack);
  std::string second = Write(Read(first, 0));
  if (FoldCase(first) != FoldCase(second)) std::abort();
  if (Write(Read(second, 0)) != second) std::abort();
  return 0;
}
