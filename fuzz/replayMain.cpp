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
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The replay holds the targets to the memory a fuzzing run allows them (scripts/fuzz.sh):
// an input that makes a reader take more than that is a finding here too, not a slow
// pass. Read by AddressSanitizer at start-up; without it the function is never called.
extern "C" const char *__asan_default_options()
{
  return "hard_rss_limit_mb=3072";
}

int main(int argc, char **argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s MAX_LEN FOLDER...\n", argv[0]);
    return 2;
  }
  const uintmax_t maxLen = std::strtoull(argv[1], nullptr, 10);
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
    // Exactly the input's bytes, so that a read past its end is caught as in libFuzzer.
    std::error_code error;
    std::vector<uint8_t> input(std::min(std::filesystem::file_size(path, error), maxLen));
    std::ifstream file(path, std::ios::binary);
    if (error || !file.read(reinterpret_cast<char *>(input.data()), std::streamsize(input.size())))
    {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      return 2;
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
