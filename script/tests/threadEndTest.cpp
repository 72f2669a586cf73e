// Threads that use the per-thread state of streams, archives and script values, started and
// ended many times, leave a sound heap behind.
#include "base/QStream/serializeBin.hpp"
#include "config/ParamArchive/paramArchive.hpp"
#include "platform/globalHeap.hpp"
#include "script/Evaluator/gameDataKinds.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// LZSS coding keeps its large encoder per thread.
void CompressBlock()
{
  std::vector<unsigned char> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (unsigned char)(i % 13);
  QOStrStream out;
  SerializeBinStream save(&out);
  save.SaveCompressed(data.data(), QFileSize(data.size()));
  EXPECT_GT(out.GetWrittenSize(), 0);
}

// A failed archive read names the member in the thread's error context.
void FailArchiveRead()
{
  QOStrStream text;
  ParamArchiveSave save(1);
  ASSERT_TRUE(save.SaveStream(text));
  QIStrStream in(text.GetData(), text.GetWrittenSize());
  ParamArchiveLoad load(in);
  int32_t missing = 0;
  EXPECT_NE(load.Serialize("missing", missing, 1), 0);
  EXPECT_FALSE(ParamArchive::GetErrorContext().IsEmpty());
}

// Script values recycle their blocks per thread; a scalar's array is the thread's empty one.
void UseValues()
{
  GameArrayType items;
  for (int i = 0; i < 40; ++i) items.Add(GameValue(float(i)));
  GameValue array(items);
  GameValue scalar(1.0f);
  EXPECT_EQ(scalar.GetArray().Size(), 0);
  EXPECT_EQ(array.GetArray().Size(), 40);
}

struct Case
{
  const char *name;
  void (*work)();
};

const Case Cases[] = {
  {"lzss encoder", CompressBlock},
  {"archive error context", FailArchiveRead},
  {"script values", UseValues},
  {"all at once", [] {
     CompressBlock();
     FailArchiveRead();
     UseValues();
   }},
};

TEST(ThreadEnd, PerThreadStateEndsWithItsThreadAndLeavesTheHeapSound)
{
  for (const Case &c : Cases)
  {
    for (int i = 0; i < 50; ++i) std::thread(c.work).join();
    EXPECT_TRUE(Platform::HeapsAreSound()) << c.name;
  }
}
} // namespace
