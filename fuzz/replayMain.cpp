// Runs a fuzz target over its committed corpus without libFuzzer, as libFuzzer's own
// replay does: the empty input first, then every file of the folders named, in name
// order, each cut to the target's input cap. The sanitizers of the tree that links it
// report what fails; a target that returns normally for every input passes.
//   NAME MAX_LEN FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s MAX_LEN FOLDER...\n", argv[0]);
    return 2;
  }
  const size_t maxLen = std::strtoull(argv[1], nullptr, 10);
  std::vector<std::filesystem::path> inputs;
  for (int i = 2; i < argc; ++i)
  {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(argv[i], error))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    if (error)
    {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
      return 2;
    }
  }
  std::sort(inputs.begin(), inputs.end());

  uint8_t none = 0;
  LLVMFuzzerTestOneInput(&none, 0);
  for (const auto &path : inputs)
  {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.eof() && file.fail())
    {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      return 2;
    }
    if (bytes.size() > maxLen) bytes.resize(maxLen);
    // A copy of its own, so that a read past the input's end is caught as in libFuzzer.
    std::vector<uint8_t> input(bytes);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
