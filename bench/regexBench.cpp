// The regular expressions of the stream tests matched at the front of 1e5 lines, against
// PCRE2 (interpreted, no JIT; a peer outside the build, compiled in when found) and
// std::regex on the same patterns and the same spans, all in the same run. Counters (ns
// per match, the least of nine passes in the thread's processor time, the engines taking
// turns, so that other work on the machine counts as little as it can): ours with the program compiled once, ours
// through the per-thread cache (a lookup before every match, as the stream commands
// do), PCRE2 and std::regex, and the ratios x_pcre2 (ours / PCRE2) and x_cache (cached
// / compiled once). A second benchmark matches (ab)* over 1e3 to 1e6 bytes and fits the
// growth of the time: its exponent. A third matches patterns of the "too complex" kind
// (a*a*a*b and its neighbours, which backtrack over the same bytes again and again) over
// 1e2 to 1e5 bytes of "a": the time until the match gives up with "Expression too
// complex", per size, and its exponent.
#include "script/Services/regExp.hpp"

#include <benchmark/benchmark.h>

// g++ 12 warns falsely about the std::function members inside libstdc++'s <regex>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#ifdef VX_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

#include <cmath>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace
{
struct Line
{
  size_t start;
  size_t length; // with its line feed
};

struct Corpus
{
  std::string text;
  std::vector<Line> lines;
};

// 1e5 lines of what scripts scan: numbers in their forms, names, plain text, blank and
// CR LF lines.
const Corpus &Lines()
{
  static const Corpus corpus = [] {
    Corpus c;
    const char *forms[] = {"12.5e3 apples", "-42 pears", "name_7 = 3", "  plain text follows here",
                           "+.5", "3.25", "x", "identifier_with_digits_123 rest", "\r", "7E-2 units",
                           "if (a) then {b}", "-.75e+1"};
    uint32_t state = 61;
    for (int i = 0; i < 100000; ++i)
    {
      state = state * 1103515245u + 12345u;
      const char *form = forms[(state >> 16) % (sizeof forms / sizeof forms[0])];
      size_t start = c.text.size();
      c.text += form;
      c.text += '\n';
      c.lines.push_back({start, c.text.size() - start});
    }
    return c;
  }();
  return corpus;
}

// The patterns as the stream tests compile them, "^" in front; getLine's two patterns
// run one after the other, the second where the first ended.
struct Pattern
{
  const char *name;
  const char *first;
  const char *second;
};

const Pattern Patterns[] = {
    {"testNumber", "^[-+]?[0-9]*[.]?[0-9]+([Ee][-+]?[0-9]+)?", nullptr},
    {"testNumberInt", "^[-+]?[0-9]+", nullptr},
    {"testIdentifier", "^[_a-zA-Z][_a-zA-Z0-9]*", nullptr},
    {"getLine", "^[^\\r\\n]*", "^[\\r]*[\\n]"},
};

// The processor time of the calling thread in ns.
double ThreadNanoseconds()
{
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The time of one run in ns, kept when it is the least so far (0: none yet).
template <class Run>
void KeepLeast(double &least, Run run)
{
  double start = ThreadNanoseconds();
  run();
  double took = ThreadNanoseconds() - start;
  if (least == 0 || took < least) least = took;
}

int64_t OursOnce(const RegExpProgram *first, const RegExpProgram *second)
{
  const Corpus &c = Lines();
  RegExpMatcher matcher;
  int64_t sum = 0;
  for (const Line &line : c.lines)
  {
    RegExpTextSource source(c.text.data() + line.start, int64_t(line.length));
    if (!matcher.Match(first, 0, &source)) continue;
    int64_t length = matcher.GetLength();
    sum += length;
    if (second && matcher.Match(second, length, &source)) sum += matcher.GetLength();
  }
  return sum;
}

int64_t OursCached(const Pattern &pattern)
{
  const Corpus &c = Lines();
  RegExpMatcher matcher;
  int64_t sum = 0;
  for (const Line &line : c.lines)
  {
    RegExpTextSource source(c.text.data() + line.start, int64_t(line.length));
    Ref<RegExpProgram> first = RegExpCompileCached(pattern.first);
    if (!matcher.Match(first.GetRef(), 0, &source)) continue;
    int64_t length = matcher.GetLength();
    sum += length;
    if (!pattern.second) continue;
    Ref<RegExpProgram> second = RegExpCompileCached(pattern.second);
    if (matcher.Match(second.GetRef(), length, &source)) sum += matcher.GetLength();
  }
  return sum;
}

int64_t StdRegex(const std::regex &first, const std::regex *second)
{
  const Corpus &c = Lines();
  std::cmatch match;
  int64_t sum = 0;
  for (const Line &line : c.lines)
  {
    const char *begin = c.text.data() + line.start;
    const char *end = begin + line.length;
    if (!std::regex_search(begin, end, match, first, std::regex_constants::match_continuous)) continue;
    int64_t length = match.length(0);
    sum += length;
    if (second && std::regex_search(begin + length, end, match, *second, std::regex_constants::match_continuous))
      sum += match.length(0);
  }
  return sum;
}

#ifdef VX_HAVE_PCRE2
pcre2_code *Pcre2Compile(const char *pattern)
{
  int error;
  PCRE2_SIZE offset;
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
}

int64_t Pcre2(pcre2_code *first, pcre2_code *second, pcre2_match_data *data)
{
  const Corpus &c = Lines();
  int64_t sum = 0;
  for (const Line &line : c.lines)
  {
    PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(c.text.data() + line.start);
    if (pcre2_match(first, subject, line.length, 0, 0, data, nullptr) < 0) continue;
    PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
    int64_t length = int64_t(ovector[1] - ovector[0]);
    sum += length;
    if (second && pcre2_match(second, subject + length, line.length - size_t(length), 0, 0, data, nullptr) >= 0)
      sum += int64_t(ovector[1] - ovector[0]);
  }
  return sum;
}
#endif

void BM_StreamPatterns(benchmark::State &state)
{
  const Pattern &pattern = Patterns[state.range(0)];
  Ref<RegExpProgram> first = RegExpProgram::Compile(pattern.first);
  Ref<RegExpProgram> second = pattern.second ? RegExpProgram::Compile(pattern.second) : Ref<RegExpProgram>();
  double once = 0, cached = 0, peer = 0, standard = 0;
  int64_t sumOnce = 0, sumCached = 0, sumPeer = 0, sumStandard = 0;
#ifdef VX_HAVE_PCRE2
  pcre2_code *peerFirst = Pcre2Compile(pattern.first);
  pcre2_code *peerSecond = pattern.second ? Pcre2Compile(pattern.second) : nullptr;
  pcre2_match_data *data = pcre2_match_data_create_from_pattern(peerFirst, nullptr);
#endif
  std::regex standardFirst(pattern.first);
  std::regex standardSecond(pattern.second ? pattern.second : "x");
  for (auto _ : state)
  {
    // The engines take turns, so that a change in the machine's load meets them alike.
    for (int round = 0; round < 9; ++round)
    {
      KeepLeast(once, [&] { sumOnce = OursOnce(first.GetRef(), second.GetRef()); });
      KeepLeast(cached, [&] { sumCached = OursCached(pattern); });
#ifdef VX_HAVE_PCRE2
      KeepLeast(peer, [&] { sumPeer = Pcre2(peerFirst, peerSecond, data); });
#endif
      if (round < 3)
        KeepLeast(standard, [&] { sumStandard = StdRegex(standardFirst, pattern.second ? &standardSecond : nullptr); });
    }
  }
#ifdef VX_HAVE_PCRE2
  pcre2_match_data_free(data);
  pcre2_code_free(peerSecond);
  pcre2_code_free(peerFirst);
#endif
  double lines = double(Lines().lines.size());
  once /= lines;
  cached /= lines;
  peer /= lines;
  standard /= lines;
  if (sumCached != sumOnce || sumStandard != sumOnce || (peer > 0 && sumPeer != sumOnce))
    state.SkipWithError("the engines matched different lengths");
  state.SetLabel(std::string(pattern.name) + (peer > 0 ? "" : " (PCRE2 not installed: libpcre2-dev)"));
  state.counters["ns_match"] = once;
  state.counters["ns_cached"] = cached;
  state.counters["ns_pcre2"] = peer;
  state.counters["ns_std_regex"] = standard;
  state.counters["x_pcre2"] = peer > 0 ? once / peer : 0;
  state.counters["x_pcre2_cached"] = peer > 0 ? cached / peer : 0;
  state.counters["x_cache"] = cached / once;
  state.counters["x_std_regex"] = once / standard;
}

// The slope of log time over log size, by least squares.
double GrowthExponent(const std::vector<double> &logN, const std::vector<double> &logT)
{
  double mx = 0, my = 0;
  for (size_t i = 0; i < logN.size(); ++i) mx += logN[i], my += logT[i];
  mx /= double(logN.size());
  my /= double(logT.size());
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < logN.size(); ++i) sxy += (logN[i] - mx) * (logT[i] - my), sxx += (logN[i] - mx) * (logN[i] - mx);
  return sxy / sxx;
}

// (ab)* over a text of n bytes, whole: time against n.
void BM_RepeatedGroupGrowth(benchmark::State &state)
{
  Ref<RegExpProgram> program = RegExpProgram::Compile("^(ab)*$");
  std::vector<double> logN, logT;
  RegExpMatcher matcher;
  for (auto _ : state)
  {
    logN.clear();
    logT.clear();
    for (int64_t n = 1000; n <= 1000000; n *= 10)
    {
      std::string text;
      for (int64_t i = 0; i < n / 2; ++i) text += "ab";
      bool whole = true;
      double took = 0;
      for (int run = 0; run < 7; ++run)
        KeepLeast(took, [&] {
          RegExpTextSource source(text.c_str());
          whole = matcher.Match(program.GetRef(), 0, &source) && matcher.GetLength() == n && whole;
        });
      if (!whole) state.SkipWithError("(ab)* did not match the whole text");
      logN.push_back(std::log(double(n)));
      logT.push_back(std::log(took));
      state.counters["ns_per_byte_" + std::to_string(n)] = took / double(n);
    }
  }
  state.counters["exponent"] = GrowthExponent(logN, logT);
}
// Patterns that match nothing in a run of "a" and backtrack over it: as the stream tests
// compile them ("^" in front) and one tried at every position.
const char *const TooComplexPatterns[] = {"^a*a*a*b", "a*a*a*b", "^(a|a)*b", "^a*a*a*a*a*b"};

void BM_TooComplexGrowth(benchmark::State &state)
{
  const char *pattern = TooComplexPatterns[state.range(0)];
  Ref<RegExpProgram> program = RegExpProgram::Compile(pattern);
  RegExpMatcher matcher;
  std::vector<double> logN, logT;
  for (auto _ : state)
  {
    logN.clear();
    logT.clear();
    for (int64_t n = 100; n <= 100000; n *= 10)
    {
      std::string text(size_t(n), 'a');
      double took = 0;
      int32_t error = 0;
      for (int run = 0; run < 3; ++run)
        KeepLeast(took, [&] {
          RegExpTextSource source(text.c_str());
          matcher.Match(program.GetRef(), 0, &source);
          error = matcher.GetError();
        });
      // 1 where the match gave up with the error, 0 where it ended as a plain miss (a
      // short text, or a required byte the text lacks).
      state.counters["too_complex_" + std::to_string(n)] = error == RegExpTooComplex ? 1 : 0;
      logN.push_back(std::log(double(n)));
      logT.push_back(std::log(took));
      state.counters["ms_" + std::to_string(n)] = took / 1e6;
      state.counters["steps_" + std::to_string(n)] = double(matcher.GetSteps());
    }
  }
  state.counters["exponent"] = GrowthExponent(logN, logT);
  state.SetLabel(pattern);
}
} // namespace

BENCHMARK(BM_StreamPatterns)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RepeatedGroupGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TooComplexGrowth)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);
