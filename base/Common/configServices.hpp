#pragma once

#include "base/Interfaces/iEvaluator.hpp"
#include "base/QStream/qStream.hpp"
#include "base/Strings/rString.hpp"

class QFBank;

// Preprocessing of configuration text; the default copies the text unchanged.
class PreprocessorFunctions
{
public:
  constexpr PreprocessorFunctions() = default;
  virtual ~PreprocessorFunctions() = default;
  // False when the bank does not hold the file, or when reading it failed part way.
  virtual bool PreprocessFromBank(QOStream &out, QFBank &bank, const char *name, int32_t option);
  // False when the file does not exist, or when reading it failed part way.
  virtual bool PreprocessFromFile(QOStream &out, const char *path, int32_t option);
};

// Check sums over configuration content; the default sum is always 0.
class SumCalculator
{
public:
  virtual ~SumCalculator() = default;
  virtual void Reset() {}
  virtual void Add(const void *, int32_t) {}
  virtual uint32_t GetResult() const { return 0; }
};

class SumCalculatorFunctions
{
public:
  constexpr SumCalculatorFunctions() = default;
  virtual ~SumCalculatorFunctions() = default;
  virtual SumCalculator *CreateCalculator();
};

// Localisation of texts; the default returns the text unchanged.
class LocalizeStringFunctions
{
public:
  constexpr LocalizeStringFunctions() = default;
  virtual ~LocalizeStringFunctions() = default;
  virtual RString Localize(const char *text);
};

extern constinit PreprocessorFunctions *GPreprocessorFunctions;
extern constinit SumCalculatorFunctions *GSumCalculatorFunctions;
// Configuration values beginning with "$STR".
extern constinit LocalizeStringFunctions *GLocalizeStringFunctions;
// Script texts beginning with an at sign.
extern constinit LocalizeStringFunctions *GScriptLocalizeStringFunctions;

// The current preprocessor with the option 1.
bool PreprocessFromFile(QOStream &out, const char *path);
bool PreprocessFromBank(QOStream &out, QFBank &bank, const char *name);
