// The installer's copy worker without the wizard's tick, against the system's own tools in
// the same run: a 200 MB gzip file and a 200 MB gzip bank entry against `gzip -dc`, a 1 GB
// plain file against `cp` (without and with its CRC line), 10,000 small files (the worker
// alone, the install states 10 to 12 ticked every 100 ms as the copy page ticks them, and
// `cp -r`), and the CRC-32 on its own. The data are made in a temporary folder when the benchmark that needs
// them first runs, and removed at the end.
#include "base/Debugging/crc32.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupString.hpp"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t GzipBytes = size_t(200) << 20;
constexpr size_t PlainBytes = size_t(1) << 30;
constexpr int SmallFiles = 10000;

// Text-like data: words of a 2000-word vocabulary, so gzip packs it about 3 to 1.
void FillText(std::vector<char> &data, uint32_t seed)
{
  std::mt19937 random(seed);
  std::vector<std::string> words;
  for (int i = 0; i < 2000; ++i)
  {
    std::string word;
    for (int n = 2 + int(random() % 9); n > 0; --n) word += char('a' + random() % 26);
    words.push_back(word);
  }
  size_t at = 0;
  while (at < data.size())
  {
    const std::string &word = words[std::min<size_t>(random() % 2000, random() % 2000)];
    for (char c : word)
      if (at < data.size()) data[at++] = c;
    if (at < data.size()) data[at++] = random() % 12 == 0 ? '\n' : ' ';
  }
}

// Each benchmark's data are made when it first runs, so one benchmark run alone makes
// only its own.
struct Fixture
{
  fs::path folder;
  std::string gzipFile, plainFile, bankFile, smallFolder;
  uint32_t plainCrc = 0;

  Fixture()
  {
    // The worker's messages, so that looking them up logs nothing.
    std::string table = "LANGUAGE,English\n";
    for (const char *id : {"SETUP_STR_ERR_FILE_READ", "SETUP_STR_ERR_CREATE_FILE", "SETUP_STR_ERR_FILE_WRITE",
                           "SETUP_STR_ERR_FILE_CRC", "SETUP_STR_BIN_FILE_NOT_FOUND"})
      table += std::string(id) + ",error %1\n";
    QIStrStream in(table.data(), QFileSize(table.size()));
    SetStringtableLanguage("English");
    GetStringtable().Load("global", in, 0, true);
    folder = fs::temp_directory_path() / ("vx_setup_copy_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  ~Fixture() { fs::remove_all(folder); }

  void MakeGzip()
  {
    if (!gzipFile.empty()) return;
    std::vector<char> data(GzipBytes);
    FillText(data, 1);
    gzipFile = (folder / "data.gz").string();
    gzFile out = gzopen(gzipFile.c_str(), "wb6");
    for (size_t at = 0; at < data.size(); at += 1 << 20)
      gzwrite(out, data.data() + at, unsigned(std::min<size_t>(1 << 20, data.size() - at)));
    gzclose(out);

    // The same member as the one entry of a bank: name, headers, then the data.
    std::string member;
    {
      std::FILE *in = std::fopen(gzipFile.c_str(), "rb");
      char block[1 << 16];
      for (size_t n; (n = std::fread(block, 1, sizeof(block), in)) > 0;) member.append(block, n);
      std::fclose(in);
    }
    std::string bank = std::string("data.gz") + '\0';
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) bank += char((v >> (8 * i)) & 0xFF);
    };
    for (uint32_t v : {0u, 0u, 0u, 0u, uint32_t(member.size())}) u32(v);
    bank += '\0';
    for (int i = 0; i < 5; ++i) u32(0);
    bank += member;
    bankFile = (folder / "setup01.bin").string();
    std::FILE *b = std::fopen(bankFile.c_str(), "wb");
    std::fwrite(bank.data(), 1, bank.size(), b);
    std::fclose(b);
  }

  void MakePlain()
  {
    if (!plainFile.empty()) return;
    std::vector<char> data(GzipBytes);
    FillText(data, 2);
    plainFile = (folder / "plain.bin").string();
    std::FILE *plain = std::fopen(plainFile.c_str(), "wb");
    Crc32 crc;
    for (size_t written = 0; written < PlainBytes; written += data.size())
    {
      size_t n = std::min(data.size(), PlainBytes - written);
      std::fwrite(data.data(), 1, n, plain);
      crc.Add(data.data(), n);
    }
    plainCrc = crc.GetValue();
    std::fclose(plain);
  }

  // The start of the plain file's text: file i holds 1000 + i % 1000 bytes from 100 i on.
  void MakeSmall()
  {
    if (!smallFolder.empty()) return;
    std::vector<char> data(size_t(100) * SmallFiles + 2000);
    FillText(data, 2);
    fs::create_directories(folder / "small");
    smallFolder = (folder / "small").string();
    for (int i = 0; i < SmallFiles; ++i)
    {
      std::FILE *small = std::fopen((folder / "small" / (std::to_string(i) + ".txt")).c_str(), "wb");
      std::fwrite(data.data() + i * 100, 1, 1000 + i % 1000, small);
      std::fclose(small);
    }
  }
};

Fixture &Data()
{
  static Fixture fixture;
  return fixture;
}

WString Wide(const std::string &path)
{
  return Utf8ToWide(path);
}

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// User and system time of this process (every thread) or of its waited-for children.
double CpuSeconds(int who)
{
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double TimeCommand(const std::string &command)
{
  auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return 0;
  return Seconds(start);
}

// One file through StartCopy and the worker thread, as the install's copy state does.
void CopyOne(CSetupObject &setup, const WString &source, const WString &target, int8_t part = -1, bool hasCrc = false,
             uint32_t crc = 0)
{
  CSetupFileItem item;
  item._part = part;
  if (!setup.StartCopy({}, target, source, crc, hasCrc, item)) std::abort();
  setup.WaitForCopy();
  if (!setup._errorText.empty()) std::abort();
}

// The fastest of the iterations on each side, so a busy machine's slow run counts less.
struct Best
{
  double ours = 1e30, peer = 1e30;
  void Take(double o, double p)
  {
    ours = std::min(ours, o);
    peer = std::min(peer, p);
  }
};

void Report(benchmark::State &state, const Best &best, double units, const char *rate)
{
  state.counters["ours_s"] = best.ours;
  state.counters["peer_s"] = best.peer;
  state.counters["ratio"] = best.peer > 0 ? best.ours / best.peer : 0;
  state.counters[rate] = units / best.ours;
}

// Dirty pages of earlier writes are flushed first, so neither side pays for the other's.
void Settle()
{
  if (std::system("sync") != 0) std::abort();
}

// The gzip file (part -1, zlib's gz reader) or the same member as a bank entry (part 1,
// the installer's gzip stream), against gzip -dc into a file.
void BM_Gzip(benchmark::State &state)
{
  Fixture &data = Data();
  data.MakeGzip();
  const int8_t part = int8_t(state.range(0));
  const fs::path target = data.folder / "out.bin";
  Best best;
  for (auto _ : state)
  {
    CSetupObject setup;
    setup._sourceFolder = AddTrailingBackslash(Wide(data.folder.string()));
    setup._dataFolder = setup._sourceFolder;
    setup._bankEntriesLoaded = true;
    setup._bankEntries = {{u"data.gz", 0, 1}};
    Settle();
    auto start = Clock::now();
    CopyOne(setup, u"data.gz", Wide(target.string()), part);
    double ours = Seconds(start);
    Settle();
    double peer = TimeCommand("gzip -dc '" + data.gzipFile + "' > '" + (data.folder / "peer.bin").string() + "'");
    best.Take(ours, peer);
    fs::remove(target);
    fs::remove(data.folder / "peer.bin");
  }
  Report(state, best, double(GzipBytes) / 1e6, "MB/s");
}

// Without a CRC line the worker only copies; with one it also sums every byte.
void BM_PlainFile(benchmark::State &state)
{
  Fixture &data = Data();
  data.MakePlain();
  const bool hasCrc = state.range(0) != 0;
  const fs::path target = data.folder / "out.bin";
  Best best;
  for (auto _ : state)
  {
    CSetupObject setup;
    setup._sourceFolder = AddTrailingBackslash(Wide(data.folder.string()));
    Settle();
    auto start = Clock::now();
    CopyOne(setup, u"plain.bin", Wide(target.string()), -1, hasCrc, data.plainCrc);
    double ours = Seconds(start);
    fs::remove(target);
    Settle();
    double peer = TimeCommand("cp '" + data.plainFile + "' '" + target.string() + "'");
    best.Take(ours, peer);
    fs::remove(target);
  }
  Report(state, best, double(PlainBytes) / 1e6, "MB/s");
}

// The small files through the install's copy states, driven as the wizard's copy page
// drives them: Advance on a tick every 100 ms, from state 10 until the copy is done.
double CopySmallFilesByStates(const WString &source, const WString &target)
{
  CSetupObject setup;
  setup._sourceFolder = source;
  setup._installFolder = target;
  for (int i = 0; i < SmallFiles; ++i)
  {
    auto item = std::make_unique<CSetupFileItem>();
    item->_source = item->_target = Wide(std::to_string(i) + ".txt");
    setup._fileItems.push_back(std::move(item));
  }
  const auto start = Clock::now();
  auto tick = start;
  setup._state = 10;
  while (setup._state != 12)
  {
    setup.Advance();
    if (!setup._errorText.empty() || setup._state == 100) std::abort();
    tick += std::chrono::milliseconds(100);
    if (setup._state != 12) std::this_thread::sleep_until(tick);
  }
  setup.Advance(); // state 12 waits for the last file
  return Seconds(start);
}

// Each side copies the same 10,000 files: the worker alone (StartCopy and the worker,
// file after file), the install states, and `cp -r`.
void BM_SmallFiles(benchmark::State &state)
{
  Fixture &data = Data();
  data.MakeSmall();
  const fs::path out = data.folder / "small_out";
  const WString source = AddTrailingBackslash(Wide(data.smallFolder));
  const WString target = AddTrailingBackslash(Wide(out.string()));
  double worker = 1e30, states = 1e30, peer = 1e30, workerCpu = 1e30, peerCpu = 1e30;
  for (auto _ : state)
  {
    {
      CSetupObject setup;
      setup._sourceFolder = source;
      Settle();
      const double cpu = CpuSeconds(RUSAGE_SELF);
      auto start = Clock::now();
      for (int i = 0; i < SmallFiles; ++i)
      {
        WString name = Wide(std::to_string(i) + ".txt");
        CopyOne(setup, name, target + name);
      }
      worker = std::min(worker, Seconds(start));
      workerCpu = std::min(workerCpu, CpuSeconds(RUSAGE_SELF) - cpu);
    }
    fs::remove_all(out);
    Settle();
    states = std::min(states, CopySmallFilesByStates(source, target));
    fs::remove_all(out);
    Settle();
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    peer = std::min(peer, TimeCommand("cp -r '" + data.smallFolder + "' '" + out.string() + "'"));
    peerCpu = std::min(peerCpu, CpuSeconds(RUSAGE_CHILDREN) - cpu);
    fs::remove_all(out);
  }
  // CPU time: the worker's includes both threads, also the moments each waits looking at
  // the other's flag.
  state.counters["worker_cpu_s"] = workerCpu;
  state.counters["cp_cpu_s"] = peerCpu;
  state.counters["worker_s"] = worker;
  state.counters["states_s"] = states;
  state.counters["cp_s"] = peer;
  state.counters["states_per_worker"] = states / worker;
  state.counters["worker_per_cp"] = peer > 0 ? worker / peer : 0;
  state.counters["files/s"] = double(SmallFiles) / worker;
}

void BM_Crc32(benchmark::State &state)
{
  std::vector<char> data(size_t(64) << 20);
  FillText(data, 3);
  for (auto _ : state)
  {
    Crc32 crc;
    crc.Add(data.data(), data.size());
    benchmark::DoNotOptimize(crc.GetValue());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gzip)->Arg(-1)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFile)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFiles)->Iterations(2)->Unit(benchmark::kMillisecond);
} // namespace
