/*
 * Exercises the default services reached through global pointers: an evaluator that computes
 * nothing, a sum that stays zero, localisation that hands its text back, and preprocessing that
 * copies its input unchanged. The preprocessing tests write a temporary file or bank, run the copy
 * into a memory stream, compare the bytes and then remove the file.
 */
#include "base/Common/configServices.hpp"
#include "base/QStream/qfBank.hpp"
#include "base/QStream/serializeBin.hpp"
#include "base/tests/support/bankWriter.hpp"
#include "base/tests/support/faultyFileServer.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <memory>

TEST(ConfigServices, DefaultEvaluatorEvaluatesNothing)
{
  std::unique_ptr<Evaluator> evaluator(GEvaluatorFunctions->CreateEvaluator(0));
  ASSERT_TRUE(evaluator);
  EXPECT_EQ(evaluator->EvaluateFloat("1 + 2"), 0.0f);
  EXPECT_STREQ(evaluator->EvaluateString("1 + 2"), "1 + 2");
  EXPECT_EQ(evaluator->EvaluateExpression(RString("3*4")), 0.0f);

  QOStrStream out;
  SerializeBinStream save(&out);
  evaluator->SaveState(save);
  // The saved state is four zero bytes, and the same four bytes must load again without an error.
  EXPECT_EQ(std::string(out.GetData(), out.GetWrittenSize()), std::string(4, '\0'));
  QIStrStream in(out.GetData(), 4);
  SerializeBinStream load(&in);
  evaluator->LoadState(load);
  EXPECT_EQ(load.GetError(), SerializeBinStream::EOK);

  // The first state has the right length but is not zero; the second is two bytes short. The
  // explicit lengths keep the zero bytes, at which a plain C string would end.
  for (std::string state : {std::string("\x01\0\0\0", 4), std::string("\0\0", 2)})
  {
    QIStrStream other(state.data(), QFileSize(state.size()));
    SerializeBinStream bad(&other);
    evaluator->LoadState(bad);
    EXPECT_NE(bad.GetError(), SerializeBinStream::EOK) << "a state it cannot take fails the load";
  }
}

TEST(ConfigServices, DefaultSumAndLocalisation)
{
  std::unique_ptr<SumCalculator> sum(GSumCalculatorFunctions->CreateCalculator());
  sum->Add("abc", 3);
  EXPECT_EQ(sum->GetResult(), 0u);
  EXPECT_STREQ(GLocalizeStringFunctions->Localize("$STR_x"), "$STR_x");
  EXPECT_TRUE(GScriptLocalizeStringFunctions->Localize("").IsEmpty());
}

TEST(ConfigServices, PreprocessingCopiesFilesByteForByte)
{
  // An empty file must succeed with empty output, unlike the missing file below, which fails.
  for (size_t size : {size_t(0), size_t(4096), size_t(10000)})
  {
    std::string name = TempFileName("config");
    std::string data = PatternBytes(size);
    WriteWholeFile(name, data);
    QOStrStream out;
    EXPECT_TRUE(PreprocessFromFile(out, name.c_str())) << size;
    EXPECT_EQ(std::string(out.GetData(), out.GetWrittenSize()), data) << size;
    FileRemove(name.c_str());
  }
  QOStrStream out;
  EXPECT_FALSE(PreprocessFromFile(out, TempFileName("missing").c_str()));
  EXPECT_EQ(out.GetWrittenSize(), 0u);
}

TEST(ConfigServices, ReadErrorDuringPreprocessingIsAFailure)
{
  std::string name = TempFileName("broken");
  WriteWholeFile(name, PatternBytes(30000));
  FaultyFileServer server;
  server.readErrorAt = 20000;
  QOStrStream out;
  EXPECT_FALSE(PreprocessFromFile(out, name.c_str()));
  // The error at 20000 lies in the read after the first 16384 bytes, so that read adds nothing,
  // not even the bytes before the error.
  EXPECT_EQ(out.GetWrittenSize(), 16384u) << "the output keeps what was read";
  FileRemove(name.c_str());
}

TEST(ConfigServices, PreprocessingFromABank)
{
  BankWriter writer;
  writer.Add("config.cpp", "class A {};");
  std::string base = TempFileName("bank");
  WriteWholeFile(base + ".pbo", writer.Bytes());
  {
    // The inner scope destroys the bank before its file is removed. Open takes the name without
    // the ".pbo" that the file carries.
    QFBank bank;
    ASSERT_TRUE(bank.Open(base.c_str()));
    QOStrStream out;
    EXPECT_TRUE(PreprocessFromBank(out, bank, "config.cpp"));
    EXPECT_EQ(std::string(out.GetData(), out.GetWrittenSize()), "class A {};");
    QOStrStream none;
    EXPECT_FALSE(PreprocessFromBank(none, bank, "other.cpp"));
  }
  FileRemove((base + ".pbo").c_str());
}
