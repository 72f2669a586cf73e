// Preprocessing a generated 10 MB script with object-like and function-like macros,
// conditional sections, comments and includes, against GNU cpp -P on the same files (a
// child process writing to /dev/null) and against the floor of the default preprocessing
// service, which copies the text unchanged.
#include "base/Common/configServices.hpp"
#include "config/PreprocC/preproc.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
// Shell commands below take this path unquoted, so it must hold no spaces or shell characters.
const char *const Folder = "/tmp/vx_bench_preproc";

// Four headers of definitions, then statements that use them, included in turn.
std::map<std::string, std::string> MakeFiles()
{
  std::map<std::string, std::string> files;
  for (int h = 0; h < 4; ++h)
  {
    std::string header = "// definitions " + std::to_string(h) + "\n";
    // The number h * 50 + i runs from 0 to 199 over the four headers with no gap or repeat (header
    // 3, i = 49 gives 199), which the % 200 in the statements below relies on.
    for (int i = 0; i < 50; ++i)
    {
      std::string n = std::to_string(h * 50 + i);
      header += "#define CONST" + n + " " + n + "\n";
      header += "#define ADD" + n + "(a,b) ((a) + (b) * CONST" + n + ")\n";
      header += "#define NAME" + n + "(x) \"item_\" #x\n";
    }
    files["defs" + std::to_string(h) + ".h"] = header;
  }
  std::string part;
  // The size is tested before each round, so the part ends at 1 MiB or just past it; ten includes
  // of it make about 10 MB.
  for (int line = 0; part.size() < (size_t(1) << 20); ++line)
  {
    std::string n = std::to_string(line % 200);
    std::string m = std::to_string((line * 7) % 200);
    part += "    _value" + std::to_string(line) + " = ADD" + n + "(CONST" + m + ", _count) + 3.5; /* step */\n";
    part += "    hint format [\"%1\", NAME" + n + "(first)]; // show it\n";
    if (line % 16 == 0) part += "#ifdef VERBOSE\n    diag_log \"verbose\";\n#else\n    _quiet = true;\n#endif\n";
  }
  files["part.h"] = part;
  std::string main;
  for (int h = 0; h < 4; ++h) main += "#include \"defs" + std::to_string(h) + ".h\"\n";
  for (int i = 0; i < 10; ++i) main += "#include \"part.h\"\n";
  files["main.txt"] = main;
  return files;
}

const std::map<std::string, std::string> &Files()
{
  static const std::map<std::string, std::string> files = MakeFiles();
  return files;
}

size_t TotalSize()
{
  size_t size = 0;
  // The part is stored once but included ten times, so it counts tenfold; the rates are of source
  // bytes taken in, not of output.
  for (auto &[name, text] : Files()) size += name == "part.h" ? 10 * text.size() : text.size();
  return size;
}

class BenchPreproc final : public Preproc
{
public:
  QIStream *OpenFile(const char *name) override
  {
    auto found = Files().find(name);
    if (found == Files().end()) return nullptr;
    // The text stays in the static map, which is not changed once built, so it outlives the
    // stream. CloseFile deletes what is allocated here.
    return new QIStrStream(found->second.data(), QFileSize(found->second.size()));
  }
  void CloseFile(QIStream *stream) override { delete stream; }
};

void WriteFiles()
{
  std::string mkdir = std::string("mkdir -p ") + Folder;
  if (std::system(mkdir.c_str()) != 0) return;
  for (auto &[name, text] : Files())
  {
    FILE *file = std::fopen((std::string(Folder) + "/" + name).c_str(), "wb");
    if (!file) continue;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // The flat form of the whole text, for the copying floor.
  std::string flat;
  // The map is sorted by name, so the headers come out in the order main.txt includes them.
  // main.txt holds only include lines and is left out; the part follows ten times below.
  for (auto &[name, text] : Files())
    if (name != "main.txt") flat += name == "part.h" ? std::string() : text;
  for (int i = 0; i < 10; ++i) flat += Files().at("part.h");
  FILE *file = std::fopen((std::string(Folder) + "/flat.txt").c_str(), "wb");
  if (!file) return;
  std::fwrite(flat.data(), 1, flat.size(), file);
  std::fclose(file);
}

void BM_Preproc(benchmark::State &state)
{
  size_t written = 0;
  for (auto _ : state)
  {
    BenchPreproc preproc;
    QOStrStream out;
    if (!preproc.Process(out, "main.txt")) state.SkipWithError("preprocessing failed");
    written = out.GetWrittenSize();
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * TotalSize()));
  state.counters["output_MB"] = double(written) / (1 << 20);
}
BENCHMARK(BM_Preproc)->Unit(benchmark::kMillisecond);

void BM_CppChildProcess(benchmark::State &state)
{
  WriteFiles();
  // The && keeps cpp from running in another folder when cd fails; -undef and -nostdinc keep
  // predefined macros and system headers out of the work.
  std::string command = std::string("cd ") + Folder + " && cpp -P -undef -nostdinc -I. main.txt > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cpp failed or is missing");
  state.SetBytesProcessed(int64_t(state.iterations() * TotalSize()));
}
// The work happens in a child process, so this process's own processor time would miss it; wall
// time is used instead.
BENCHMARK(BM_CppChildProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The default preprocessing service over the same bytes, flattened into one file.
void BM_DefaultServiceCopy(benchmark::State &state)
{
  WriteFiles();
  std::string path = std::string(Folder) + "/flat.txt";
  for (auto _ : state)
  {
    QOStrStream out;
    if (!PreprocessFromFile(out, path.c_str())) state.SkipWithError("copy failed");
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * TotalSize()));
}
BENCHMARK(BM_DefaultServiceCopy)->Unit(benchmark::kMillisecond);
} // namespace
