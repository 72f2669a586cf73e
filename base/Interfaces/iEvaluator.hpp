#pragma once

#include "base/Strings/rString.hpp"

#include <cstdint>

class SerializeBinStream;

// Evaluates the expressions of configuration files. A configuration file creates one
// through the evaluator service when it first needs it and deletes it with itself.
class Evaluator
{
public:
  virtual ~Evaluator() = default;
  virtual void Begin() {}
  virtual void End() {}
  // The default state is one 32-bit count of 0; any other count cannot be taken and
  // fails the load through the serialiser's error.
  virtual void LoadState(SerializeBinStream &stream);
  virtual void SaveState(SerializeBinStream &stream);
  virtual void Reserved() {}
  virtual float EvaluateFloat(const char *) { return 0.0f; }
  virtual float EvaluateExpression(const RString &) { return 0.0f; }
  virtual RString EvaluateString(const char *text) { return RString(text); }
  virtual void Execute(const char *) {}
  virtual void SetVariable(const char *, float, int32_t, int32_t) {}
};

// The evaluator service; the default makes evaluators that evaluate nothing.
class EvaluatorFunctions
{
public:
  constexpr EvaluatorFunctions() = default;
  virtual ~EvaluatorFunctions() = default;
  // A new evaluator owned by the caller; the context is the configuration loader's.
  virtual Evaluator *CreateEvaluator(intptr_t context);
};

extern constinit EvaluatorFunctions *GEvaluatorFunctions;
