// The conformance programs, scaled up, run as the console runner runs them (a host
// scope, the core tables and the string and stream commands), against two bounds in the same run: the bare tokenizer pass
// over the text the reader must read (each hot piece once per pass of its loop: the
// reader re-reads loop bodies by design), and the same programs in Lua 5.4 and CPython 3
// (outside the build: run as programs that time themselves, so process start is left
// out; the median of five runs). Every side is timed in processor time, so that the
// ratios hold on a busy machine. Counters: ns per loop iteration of each, and the ratios
// x_bound, x_lua and x_python (ours divided by theirs), and x_form_text: the compiled
// forms' peak size over the size of the texts they were made from.
#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/scriptServices.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Piece
{
  std::string text;
  double count;
};

struct Program
{
  const char *name;
  int64_t n;
  std::string text;
  double iterations;
  std::vector<Piece> hot;
};

std::string Replace(std::string text, const std::string &n)
{
  for (size_t at; (at = text.find("%N")) != std::string::npos;) text.replace(at, 2, n);
  return text;
}

int64_t CollatzSteps(int64_t n)
{
  int64_t total = 0;
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t v = i; v != 1; ++total) v = v % 2 == 0 ? v / 2 : 3 * v + 1;
  return total;
}

int64_t SieveMarks(int64_t n)
{
  int64_t marks = 0;
  std::vector<bool> composite(size_t(n + 1));
  for (int64_t i = 2; i * i <= n; ++i)
    if (!composite[size_t(i)])
      for (int64_t j = i * i; j <= n; j += i, ++marks) composite[size_t(j)] = true;
  return marks;
}

double FibCalls(int n)
{
  double a = 1, b = 1;
  for (int i = 1; i < n; ++i) std::swap(a, b), b += a;
  return 2 * b - 1;
}

const std::vector<Program> &Programs()
{
  static const std::vector<Program> programs = [] {
    std::vector<Program> list;
    {
      const char *body = " _s = _s + (_i mod 97) + floor (_i / 1000) ";
      int64_t n = 200000;
      list.push_back({"p1", n,
                      Replace("private [\"_s\",\"_i\"]; _s = 0; for \"_i\" from 1 to %N do {" + std::string(body) +
                                  "}; _s",
                              std::to_string(n)),
                      double(n),
                      {{body, double(n)}}});
    }
    {
      int64_t n = 3000;
      double steps = double(CollatzSteps(n));
      const char *cond = "_v != 1";
      const char *inner = " if (_v mod 2 == 0) then {_v = _v / 2} else {_v = 3 * _v + 1}; _k = _k + 1 ";
      const char *then = "_v = _v / 2";
      const char *outer = " _v = _n; _k = 0; while {_v != 1} do {...}; _t = _t + _k ";
      list.push_back({"p2", n,
                      Replace("private [\"_n\",\"_v\",\"_k\",\"_t\"]; _t = 0; for \"_n\" from 1 to %N do { _v = _n; "
                              "_k = 0; while {_v != 1} do { if (_v mod 2 == 0) then {_v = _v / 2} else {_v = 3 * _v "
                              "+ 1}; _k = _k + 1 }; _t = _t + _k }; _t",
                              std::to_string(n)),
                      steps + double(n),
                      {{cond, steps + double(n)}, {inner, steps}, {then, steps}, {outer, double(n)}}});
    }
    {
      int64_t n = 200000;
      double marks = double(SieveMarks(n));
      list.push_back({"p3", n,
                      Replace("private [\"_n\",\"_s\",\"_i\",\"_j\",\"_c\"]; _n = %N; _s = []; _s resize (_n + 1); "
                              "for \"_i\" from 2 to _n do { _s set [_i, true] }; for \"_i\" from 2 to sqrt _n do { if "
                              "(_s select _i) then { for \"_j\" from (_i * _i) to _n step _i do { _s set [_j, false] } "
                              "} }; _c = 0; for \"_i\" from 2 to _n do { if (_s select _i) then { _c = _c + 1 } }; _c",
                              std::to_string(n)),
                      2.0 * double(n) + marks,
                      {{" _s set [_i, true] ", double(n)},
                       {" _s set [_j, false] ", marks},
                       {" if (_s select _i) then { _c = _c + 1 } ", double(n)}}});
    }
    {
      int n = 22;
      double calls = FibCalls(n);
      const char *body = " private \"_n\"; _n = _this; if (_n < 2) then {_n} else { ((_n - 1) call _fib) + ((_n - 2) "
                         "call _fib) } ";
      list.push_back({"p4", n,
                      Replace("_fib = {" + std::string(body) + "}; %N call _fib", std::to_string(n)),
                      calls,
                      {{body, calls}, {"((_n - 1) call _fib) + ((_n - 2) call _fib)", calls / 2}}});
    }
    {
      int64_t n = 3000;
      const char *body = " _k = try { if (_i == 17) then { throw [\"bad\", _i] }; _i call _cl } catch { \"caught\" }; "
                         "_x2 = [\"fizz\",\"one\",\"other\",\"caught\"] find _k; _cnt set [_x2, (_cnt select _x2) + 1] ";
      const char *choice = " switch (_this mod 3) do { case 0: {\"fizz\"}; case 1: {\"one\"}; default {\"other\"}; } ";
      list.push_back({"p5", n,
                      Replace("private [\"_cl\",\"_cnt\",\"_i\",\"_k\",\"_x2\"]; _cl = {" + std::string(choice) +
                                  "}; _cnt = [0,0,0,0]; for \"_i\" from 0 to %N - 1 do {" + body + "}; _cnt",
                              std::to_string(n)),
                      double(n),
                      {{body, double(n)}, {choice, double(n)}, {"if (_i == 17) then { throw [\"bad\", _i] }; _i call _cl", double(n)}}});
    }
    {
      // The sentence N times: every character through "@", every word through the
      // linear search of the names.
      int64_t n = 200;
      const char *sentence = "the quick brown fox jumps over the lazy dog the end ";
      double characters = double(n) * double(std::strlen(sentence));
      const char *perCharacter = " _c = _t @ _i; if (_c == \" \") then { if (count _w > 0) then { _ws set [count _ws, "
                                 "_w]; _w = \"\" } } else { _w = _w + _c } ";
      const char *perWord = " _k = _nm find _x; if (_k < 0) then { _nm set [count _nm, _x]; _ct set [count _ct, 1] } "
                            "else { _ct set [_k, (_ct select _k) + 1] } ";
      list.push_back({"p6", n,
                      Replace("private [\"_t\",\"_ws\",\"_w\",\"_i\",\"_c\",\"_nm\",\"_ct\",\"_k\",\"_b\",\"_r\"]; _t = "
                              "\"\"; for \"_r\" from 1 to %N do { _t = _t + \"" +
                                  std::string(sentence) +
                                  "\" }; _ws = []; _w = \"\"; for \"_i\" from 0 to (count _t) - 1 do {" + perCharacter +
                                  "}; _nm = []; _ct = []; {" + perWord +
                                  "} forEach _ws; _b = 0; for \"_i\" from 1 to (count _ct) - 1 do { if ((_ct select "
                                  "_i) > (_ct select _b)) then { _b = _i } }; [count _ws, count _nm, toupper (_nm "
                                  "select _b), _ct select _b]",
                              std::to_string(n)),
                      characters + 11.0 * double(n),
                      {{perCharacter, characters}, {perWord, 11.0 * double(n)}}});
    }
    {
      // The four lines doubled N times into one memory stream, scanned line by line.
      int64_t n = 14;
      double lines = 4.0 * double(int64_t(1) << n);
      const char *body = " eatWS _s; if (eof _s) exitWith {}; if (testNumber _s) then { _tot = _tot + parseNumber (_s "
                         "get 0); _cnt = _cnt + 1 }; getLine _s ";
      list.push_back({"p8", n,
                      Replace("private [\"_s\",\"_tot\",\"_cnt\",\"_n\",\"_t\",\"_r\"]; _t = CEsc \"12 apples\\n7 "
                              "pears\\n  30 plums\\nnone\\n\"; for \"_r\" from 1 to %N do { _t = _t + _t }; _s = "
                              "openMemoryStream _t; _tot = 0; _cnt = 0; for \"_n\" from 1 to 4 * 2 ^ %N + 1 do {" +
                                  std::string(body) + "}; [_cnt, _tot]",
                              std::to_string(n)),
                      lines,
                      {{body, lines}}});
    }
    {
      int64_t n = 20000;
      list.push_back({"p9", n,
                      Replace("private [\"_d\",\"_i\",\"_sum\",\"_u\"]; _d = []; for \"_i\" from 0 to %N - 1 do { _d "
                              "set [_i, (_i * 7) mod 101] }; _sum = 0; {_sum = _sum + _x} forEach _d; _u = []; { if "
                              "!(_x in _u) then { _u set [count _u, _x] } } forEach _d; [{_x > 50} count _d, _sum, "
                              "count _u]",
                              std::to_string(n)),
                      4.0 * double(n),
                      {{" _d set [_i, (_i * 7) mod 101] ", double(n)},
                       {"_sum = _sum + _x", double(n)},
                       {" if !(_x in _u) then { _u set [count _u, _x] } ", double(n)},
                       {"_x > 50", double(n)}}});
    }
    {
      // Quadratic by the language's "+": every pass copies the text built so far.
      int64_t n = 20000;
      const char *body = " _s = _s + str (_i mod 10) ";
      list.push_back({"p10", n,
                      Replace("_s = \"\"; for \"_i\" from 1 to %N do {" + std::string(body) +
                                  "}; [count _s, _s @ [0, 10]]",
                              std::to_string(n)),
                      double(n),
                      {{body, double(n)}}});
    }
    {
      // Loops nested two deep: the inner loop's body, and the inner loop itself made
      // again at every pass of the outer one.
      int64_t n = 500;
      const char *body = " _s = _s + ((_i * _j) mod 7) ";
      list.push_back({"p11", n,
                      Replace("private [\"_s\",\"_i\",\"_j\"]; _s = 0; for \"_i\" from 1 to %N do { for \"_j\" "
                              "from 1 to %N do {" +
                                  std::string(body) + "} }; _s",
                              std::to_string(n)),
                      double(n) * double(n),
                      {{body, double(n) * double(n)}}});
    }
    return list;
  }();
  return programs;
}

bool IsWordChar(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// The floor of reading: words, numbers, quoted texts and symbols split and folded into
// a checksum, nothing looked up.
int64_t Tokenize(const char *p)
{
  int64_t tokens = 0, sum = 0;
  while (*p)
  {
    char c = *p;
    if (c == ' ' || c == '\n' || c == ';' || c == '(' || c == ')' || c == '{' || c == '}')
    {
      ++p;
      continue;
    }
    ++tokens;
    if (IsWordChar(c))
      while (IsWordChar(*p)) sum += *p++ | 0x20;
    else if (c == '"')
    {
      for (++p; *p && *p != '"'; ++p)
      {
      }
      if (*p) ++p;
    }
    else
      ++p;
  }
  benchmark::DoNotOptimize(sum);
  return tokens;
}

// Processor time of the process in ns.
double CpuNow()
{
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

double Median(std::vector<double> values)
{
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The bound in ns for one run of the program.
double TokenizerBound(const Program &program)
{
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run)
  {
    double start = CpuNow();
    for (const Piece &piece : program.hot)
      for (double i = 0; i < piece.count; ++i) benchmark::DoNotOptimize(Tokenize(piece.text.c_str()));
    runs.push_back(CpuNow() - start);
  }
  return Median(runs);
}

// A peer's own time for the program in ns (median of five), or 0 when it cannot run.
double PeerTime(const char *interpreter, const char *name, const char *extension, int64_t n)
{
  std::string command = std::string(interpreter) + " " VX_SCRIPT_PEERS_DIR "/" + name + extension + " " +
                        std::to_string(n) + " 2>/dev/null";
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run)
  {
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[512] = {};
    bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    if (pclose(pipe) != 0 || !got) return 0;
    const char *blank = std::strrchr(line, ' ');
    const char *tab = std::strrchr(line, '\t');
    const char *last = blank > tab ? blank : tab;
    if (!last) return 0;
    runs.push_back(std::atof(last + 1));
  }
  return Median(runs);
}

void BM_Program(benchmark::State &state)
{
  const Program &program = Programs()[size_t(state.range(0))];
  GameState script;
  RegisterStringCommands(script);
  RegisterStreamCommands(script);
  GameVarSpace host;
  script.BeginContext(&host);
  std::vector<double> runs;
  ResetCompiledCodePeaks();
  for (auto _ : state)
  {
    double start = CpuNow();
    GameValue result = script.EvaluateMultiple(program.text.c_str());
    runs.push_back(CpuNow() - start);
    benchmark::DoNotOptimize(result);
    if (script.GetLastError()) state.SkipWithError("the program failed");
  }
  script.EndContext();
  CompiledCodeStats sizes = GetCompiledCodeStats();
  double ours = Median(runs);
  // VX_SCRIPT_BENCH_OURS set: only the script is timed, so that a profile of the run
  // holds nothing else.
  bool oursOnly = std::getenv("VX_SCRIPT_BENCH_OURS") != nullptr;
  double bound = oursOnly ? 0 : TokenizerBound(program);
  double lua = oursOnly ? 0 : PeerTime("lua5.4", program.name, ".lua", program.n);
  double python = oursOnly ? 0 : PeerTime("python3", program.name, ".py", program.n);
  state.SetLabel(program.name);
  state.counters["ns/iteration"] = ours / program.iterations;
  state.counters["bound_ns/iteration"] = bound / program.iterations;
  state.counters["x_bound"] = bound > 0 ? ours / bound : 0;
  state.counters["x_lua"] = lua > 0 ? ours / lua : 0;
  state.counters["x_python"] = python > 0 ? ours / python : 0;
  // The compiled forms at their largest against the texts they were made from.
  state.counters["x_form_text"] =
      sizes.peakTextBytes > 0 ? double(sizes.peakFormBytes) / double(sizes.peakTextBytes) : 0;
}
} // namespace

BENCHMARK(BM_Program)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(5);
