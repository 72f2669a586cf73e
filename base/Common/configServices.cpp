/*
 * Backs the replaceable configuration services with defaults and publishes a pointer to each. The
 * default objects and the pointers are constant-initialised, so code that runs during another
 * unit's static initialisation can already call through them. The free functions at the end read
 * the preprocessor pointer on each call, so replacing it redirects them too; with the default in
 * place they end in one block copy from stream to stream.
 */
#include "base/Common/configServices.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/QStream/qfBank.hpp"
#include "base/QStream/serializeBin.hpp"

#include <new>

namespace
{
constinit ServiceDefault<EvaluatorFunctions> GDefaultEvaluator;
constinit ServiceDefault<PreprocessorFunctions> GDefaultPreprocessor;
constinit ServiceDefault<SumCalculatorFunctions> GDefaultSumCalculator;
constinit ServiceDefault<LocalizeStringFunctions> GDefaultLocalize;

// Copies the input to the output in blocks; false when a read failed part way (the
// output keeps what was read).
bool CopyText(QIStream &in, QOStream &out)
{
  char block[4096];
  while (!in.Eof() && !in.Fail())
  {
    QFileSize got = in.Read(block, sizeof(block));
    if (got > 0) out.Write(block, got);
  }
  // Both the end of the input and a failure leave the loop; the error state tells them apart.
  return in.GetError() == LSOK;
}
} // namespace

constinit EvaluatorFunctions *GEvaluatorFunctions = &GDefaultEvaluator.object;
constinit PreprocessorFunctions *GPreprocessorFunctions = &GDefaultPreprocessor.object;
constinit SumCalculatorFunctions *GSumCalculatorFunctions = &GDefaultSumCalculator.object;
constinit LocalizeStringFunctions *GLocalizeStringFunctions = &GDefaultLocalize.object;
constinit LocalizeStringFunctions *GScriptLocalizeStringFunctions = &GDefaultLocalize.object;

void Evaluator::LoadState(SerializeBinStream &stream)
{
  uint32_t count = 0;
  QFileSize before = stream.IsLoading() ? stream.TellG() : 0;
  stream.Transfer(count);
  // A count of 0 could also be the initial value left by a short read, so the position must have
  // moved by the count's four bytes as well.
  if (stream.IsLoading() && (count != 0 || stream.TellG() != before + 4)) stream.SetError(LSStructure);
}

void Evaluator::SaveState(SerializeBinStream &stream)
{
  // LoadState accepts just this form, a lone zero count, so the two must change together.
  uint32_t count = 0;
  stream.Transfer(count);
}

Evaluator *EvaluatorFunctions::CreateEvaluator(intptr_t)
{
  // A failed allocation gives null instead of an exception.
  return new (std::nothrow) Evaluator;
}

SumCalculator *SumCalculatorFunctions::CreateCalculator()
{
  return new (std::nothrow) SumCalculator;
}

RString LocalizeStringFunctions::Localize(const char *text)
{
  return RString(text);
}

bool PreprocessorFunctions::PreprocessFromBank(QOStream &out, QFBank &bank, const char *name, int32_t)
{
  if (!bank.FileExists(name)) return false;
  QIFStreamB in;
  if (!in.OpenBankEntry(bank, name)) return false;
  return CopyText(in, out);
}

bool PreprocessorFunctions::PreprocessFromFile(QOStream &out, const char *path, int32_t)
{
  if (!QIFStreamB::FileExist(path)) return false;
  QIFStreamB in;
  in.AutoOpen(path);
  return CopyText(in, out);
}

bool PreprocessFromFile(QOStream &out, const char *path)
{
  return GPreprocessorFunctions->PreprocessFromFile(out, path, 1);
}

bool PreprocessFromBank(QOStream &out, QFBank &bank, const char *name)
{
  return GPreprocessorFunctions->PreprocessFromBank(out, bank, name, 1);
}
