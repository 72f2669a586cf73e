// "getLine" over 10 MB of lines through the command's own function (no interpreter), from
// a memory stream and from a file opened with "openFile", against a memchr line split of
// the same bytes into texts (the floor: find each line end, copy the line out), all in
// the same run. Ours and the split: the least of the passes in the thread's processor
// time, so that other work on the machine counts as little as it can. Python's splitlines
// and Lua's gmatch over the same file are reported beside it (outside the build: programs
// that read the file and time their own split in processor time, the median of five
// runs). Counters: ns per line of each, and the ratios x_memchr (ours / the split; the
// goal is 3 or less), x_python and x_lua.
#include "script/Evaluator/gameState.hpp"
#include "script/Services/scriptServices.hpp"
#include "script/Services/streamCommands.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct Corpus
{
  std::string text;
  std::string path;
  int64_t lines = 0;
};

// 10 MB of lines of 0 to 120 bytes of printable text, each ending in a line
// feed, written once to a file in the temporary folder.
const Corpus &Lines()
{
  static const Corpus corpus = []
  {
    Corpus c;
    uint32_t state = 62;
    while (c.text.size() < 10u << 20)
    {
      state = state * 1103515245u + 12345u;
      int length = int((state >> 16) % 121);
      for (int i = 0; i < length; ++i) c.text += char('!' + (i * 7 + int(state >> 24)) % 94);
      c.text += '\n';
      ++c.lines;
    }
    c.path = (std::filesystem::temp_directory_path() / "vx-streamBench-lines.txt").string();
    FILE *file = std::fopen(c.path.c_str(), "wb");
    if (!file || std::fwrite(c.text.data(), 1, c.text.size(), file) != c.text.size()) std::abort();
    std::fclose(file);
    return c;
  }();
  return corpus;
}

// The thread's processor time in ns.
double ThreadNow()
{
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

double Least(const std::vector<double> &values)
{
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The floor: every line found with memchr and copied into a text of its own.
// Measured once for both benchmarks.
double SplitTime(const std::string &text)
{
  static double least = 0;
  if (least > 0) return least;
  std::vector<double> runs;
  for (int run = 0; run < 15; ++run)
  {
    double start = ThreadNow();
    int64_t total = 0;
    for (const char *p = text.data(), *end = p + text.size(); p < end;)
    {
      const char *stop = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
      if (!stop) stop = end;
      std::string line(p, stop);
      benchmark::DoNotOptimize(line.data());
      total += int64_t(line.size());
      p = stop + 1;
    }
    benchmark::DoNotOptimize(total);
    runs.push_back(ThreadNow() - start);
  }
  return least = Least(runs);
}

// A peer's own time for the split in ns (median of five), or 0 when it cannot
// run.
double PeerTime(const char *interpreter, const char *program, const std::string &path, int64_t lines)
{
  std::string command =
      std::string(interpreter) + " " VX_SCRIPT_PEERS_DIR "/" + program + " \"" + path + "\" 2>/dev/null";
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run)
  {
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[256] = {};
    bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    if (pclose(pipe) != 0 || !got) return 0;
    // "lines time": a peer that split differently is not compared.
    long long count = 0;
    double time = 0;
    if (std::sscanf(line, "%lld %lf", &count, &time) != 2 || count != lines) return 0;
    runs.push_back(time);
  }
  return Median(runs);
}

// Opens the stream anew for every pass and reads it line by line to its end;
// the reading is timed.
template <class Open> void ReadLines(benchmark::State &state, Open open)
{
  const Corpus &corpus = Lines();
  GameState script;
  RegisterStreamCommands(script);
  GameVarSpace host;
  script.BeginContext(&host);
  std::vector<double> runs;
  for (auto _ : state)
  {
    // Opening copies the memory stream's 10 MB into fresh pages: not the
    // reading, left out.
    GameValue stream = open(script, corpus);
    double start = ThreadNow();
    int64_t lines = 0;
    for (;;)
    {
      GameValue line = StreamCommands::GetLine(&script, stream);
      if (StreamCommands::Eof(&script, stream).GetBool()) break;
      benchmark::DoNotOptimize(line.GetData());
      ++lines;
    }
    runs.push_back(ThreadNow() - start);
    if (lines != corpus.lines) state.SkipWithError("the lines read are not the lines written");
  }
  script.EndContext();
  double ours = Least(runs);
  double split = SplitTime(corpus.text);
  double python = PeerTime("python3", "lines.py", corpus.path, corpus.lines);
  double lua = PeerTime("lua5.4", "lines.lua", corpus.path, corpus.lines);
  double perLine = double(corpus.lines);
  state.counters["ns/line"] = ours / perLine;
  state.counters["memchr_ns/line"] = split / perLine;
  state.counters["x_memchr"] = split > 0 ? ours / split : 0;
  state.counters["x_python"] = python > 0 ? ours / python : 0;
  state.counters["x_lua"] = lua > 0 ? ours / lua : 0;
}

void BM_GetLineMemory(benchmark::State &state)
{
  ReadLines(state, [](GameState &script, const Corpus &corpus)
            { return StreamCommands::OpenMemoryStream(&script, GameValue(RString(corpus.text.c_str()))); });
}

void BM_GetLineFile(benchmark::State &state)
{
  ReadLines(state,
            [](GameState &script, const Corpus &corpus)
            {
              GameArrayType arguments;
              arguments.Add(GameValue(RString(corpus.path.c_str())));
              arguments.Add(GameValue(1.0f));
              return StreamCommands::OpenFile(&script, GameValue(arguments));
            });
}
} // namespace

BENCHMARK(BM_GetLineMemory)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_GetLineFile)->Unit(benchmark::kMillisecond)->Iterations(9);
