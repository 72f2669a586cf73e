#pragma once
// A test-only matcher: the node walk of regular expressions in its plain recursive form,
// with no budget and no side tables (sets are searched in the program's operands). The
// real matcher must give the same answers on every program it walks.

#include "script/Services/regExp.hpp"

#include <cstdint>

class RegExpOracle
{
public:
  // As RegExpMatcher::Match without flags, for a program that compiled.
  bool Match(const RegExpProgram &program, int64_t start, RegExpSource &source);
  int64_t GetStart(int32_t group) const { return _start[group]; }
  int64_t GetEnd(int32_t group) const { return _end[group]; }
  // Set when the walk met a node it does not know.
  bool Damaged() const { return _damaged; }

private:
  bool Try(int64_t at);
  bool Walk(int32_t scan);
  int64_t Repeat(int32_t node);
  int32_t Next(int32_t node) const;

  const unsigned char *_code = nullptr;
  RegExpSource *_source = nullptr;
  int64_t _bol = 0;
  int64_t _input = 0;
  int64_t _start[RegExpProgram::MaxCaptures] = {};
  int64_t _end[RegExpProgram::MaxCaptures] = {};
  bool _damaged = false;
};
