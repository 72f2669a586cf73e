#pragma once
// Helpers of the script engine's tests.

#include "base/Common/configServices.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Localisation for tests: answers the texts of its table and the key itself for any
// other key. Installed for its lifetime.
class TableLocalization : public LocalizeStringFunctions
{
  std::map<std::string, std::string> _texts;
  LocalizeStringFunctions *_previous;

public:
  explicit TableLocalization(std::initializer_list<std::pair<const char *, const char *>> texts)
      : _previous(GScriptLocalizeStringFunctions)
  {
    for (const auto &[key, text] : texts) _texts[key] = text;
    GScriptLocalizeStringFunctions = this;
  }
  ~TableLocalization() override { GScriptLocalizeStringFunctions = _previous; }
  TableLocalization(const TableLocalization &) = delete;
  TableLocalization &operator=(const TableLocalization &) = delete;

  RString Localize(const char *key) override
  {
    auto found = _texts.find(key);
    return RString(found == _texts.end() ? key : found->second.c_str());
  }
};

// Lets `limit` statements through, then stops every statement list, as an abort from the
// run window does; counts the statements offered.
class StopAfter : public IScriptDebugger
{
public:
  int statements = 0;
  int limit = 0;
  bool OnStatement(GameState *) override { return ++statements <= limit; }
  bool OnMessage(GameState *, const char *) override { return true; }
  bool OnBreak(GameState *) override { return true; }
  bool OnError(GameState *, const char *) override { return true; }
  bool OnAssignment(GameState *, const char *, const GameValue &, bool) override { return true; }
};

// A state with the engine's types but none of the core operators, for tests of the
// tables themselves.
class BareState : public GameState
{
public:
  BareState()
  {
    ClearRegistrations();
    for (int32_t i = 0; i < CoreTypeCount; ++i) AddType(CoreTypes()[i]);
  }
};

// One row of the corpus: how the text runs ("run" or "check"), the text, the text of
// its result ("<null>" for an empty value), the error code and the error offset ("-"
// when there is no error).
struct CorpusCase
{
  int line = 0;
  std::string mode;
  std::string text;
  std::string expected;
  int code = 0;
  std::string offset;
};

inline std::vector<CorpusCase> ReadCorpus(const char *path)
{
  std::vector<CorpusCase> cases;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int number = 0;
  while (std::getline(in, line))
  {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    CorpusCase c;
    c.line = number;
    if (fields.size() == 5)
    {
      c.mode = fields[0];
      c.text = fields[1];
      c.expected = fields[2];
      c.code = std::atoi(fields[3].c_str());
      c.offset = fields[4];
    }
    cases.push_back(c);
  }
  return cases;
}

// Runs the statement list in a new state's local scope, as a host runs it (so local
// names work at the top), and answers "result|code|offset".
inline std::string RunText(const std::string &text, bool checking = false)
{
  GameState state;
  GameVarSpace scope;
  state.BeginContext(&scope);
  state.GetContext()->_checking = checking;
  GameValue result = state.EvaluateMultiple(text.c_str());
  int code = state.GetLastError();
  std::string offset = code ? std::to_string(state.GetErrorPosition()) : "-";
  state.EndContext();
  return std::string(result.GetText().Data()) + "|" + std::to_string(code) + "|" + offset;
}


// Runs every case of a corpus file and checks its result, error code and offset; with
// VX_DUMP_CORPUS set, also prints what each case gave.
inline void ExpectCorpus(const char *path)
{
  std::vector<CorpusCase> cases = ReadCorpus(path);
  ASSERT_GE(cases.size(), 100u) << path << " holds the corpus";
  bool dump = std::getenv("VX_DUMP_CORPUS") != nullptr;
  for (const CorpusCase &c : cases)
  {
    ASSERT_TRUE(c.mode == "run" || c.mode == "check") << "line " << c.line << " has five tab-separated fields";
    std::string actual = RunText(c.text, c.mode == "check");
    if (dump) std::printf("%s\t%s\n", c.text.c_str(), actual.c_str());
    EXPECT_EQ(actual, c.expected + "|" + std::to_string(c.code) + "|" + c.offset)
        << "line " << c.line << ": " << c.text;
  }
}
