/*
 * Checks AutoArray and QSort against fixed capacities and against what std::vector and std::sort
 * give. Many tests store Live records, whose shared count shows a slot that was constructed or
 * destroyed once too often or too seldom; it must be back at 0 when a test ends, because later
 * tests compare it with absolute numbers. The death tests run their statement in a child process
 * and match the message it stops with.
 */
#include "base/Containers/autoArray.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
// A record whose live instances are counted, so a test sees every slot that comes alive
// or dies, also while elements change place.
struct Live
{
  static inline int count = 0;
  std::string text;
  Live() { ++count; }
  Live(std::string t) : text(std::move(t)) { ++count; }
  Live(const Live &other) : text(other.text) { ++count; }
  // The source of a move stays alive and counted until its own destructor runs.
  Live(Live &&other) noexcept : text(std::move(other.text)) { ++count; }
  // Assignment changes the value of an object that already lives, so it leaves the count alone.
  Live &operator=(const Live &) = default;
  Live &operator=(Live &&) = default;
  ~Live() { --count; }
  bool operator==(const Live &other) const { return text == other.text; }
};

// It has no initialisers, so zeros in new slots must come from the array's traits.
struct UVPair
{
  float u, v;
};
} // namespace

// The specialisation must be declared before the first use of AutoArray<UVPair>, which would
// otherwise instantiate the general traits.
template <>
struct ArrayTraits<UVPair> : ArrayTraitsZeroFilled<UVPair>
{
};

// Each growing Resize asks for one slot more than the capacity. The step is half the capacity but
// at least 32: 0, 32, 64, 96, then 96 + 48 = 144.
TEST(AutoArray, ResizeGrowsByTheFixedCapacityRule)
{
  AutoArray<Live> array;
  EXPECT_EQ(array.MaxSize(), 0);
  EXPECT_EQ(array.Data(), nullptr);
  array.Resize(1);
  EXPECT_EQ(array.MaxSize(), 32);
  array.Resize(33);
  EXPECT_EQ(array.MaxSize(), 64);
  EXPECT_EQ(Live::count, 33);
  array.Resize(10);
  EXPECT_EQ(array.MaxSize(), 64) << "shrinking the count keeps the storage";
  EXPECT_EQ(Live::count, 10) << "the slots past the new count die";
  array.Resize(65);
  EXPECT_EQ(array.MaxSize(), 96);
  array.Resize(97);
  EXPECT_EQ(array.MaxSize(), 144);
  array.Clear();
  EXPECT_EQ(Live::count, 0);
}

// From 96 on, half the capacity exceeds 32, so the steps grow: 96 + 48 = 144, 144 + 72 = 216, up
// to 486 + 243 = 729, which holds the 500 elements.
TEST(AutoArray, AddGrowsByHalfTheCapacityAndAtLeast32)
{
  AutoArray<int> array;
  std::vector<int> capacities;
  for (int i = 0; i < 500; ++i)
  {
    int before = array.MaxSize();
    EXPECT_EQ(array.Add(i), i);
    if (array.MaxSize() != before) capacities.push_back(array.MaxSize());
  }
  EXPECT_EQ(capacities, (std::vector<int>{32, 64, 96, 144, 216, 324, 486, 729}));
  for (int i = 0; i < 500; ++i) ASSERT_EQ(array[i], i);
}

// The argument refers to a slot in the storage that Add is about to replace. With 32 of 32 slots
// in use, the value must be taken before the old storage is given up.
TEST(AutoArray, AddOfAnOwnElementSurvivesTheGrowth)
{
  AutoArray<std::string> array;
  array.Resize(1);
  array.Resize(32);
  ASSERT_EQ(array.MaxSize(), 32);
  // A text of 100 characters lies on the heap in the common string implementations, so a read
  // after its release is more likely to show.
  array[5] = std::string(100, 'q');
  array.Add(array[5]);
  EXPECT_EQ(array.MaxSize(), 64);
  EXPECT_EQ(array[32], std::string(100, 'q'));
}

// A large array grows in the room after its storage: no element moves, none is copied,
// and the elements keep their values.
TEST(AutoArray, LargeArrayGrowsWithoutMovingItsElements)
{
  AutoArray<Live> array;
  array.Resize(20000);
  for (int i = 0; i < 20000; ++i) array[i].text = std::to_string(i);
  Live *storage = array.Data();
  int live = Live::count;
  // Cuts the capacity to the count, so that the next Add has to grow.
  array.Compact();
  ASSERT_EQ(array.MaxSize(), 20000);
  array.Add(Live("last"));
  EXPECT_GT(array.MaxSize(), 20000);
  EXPECT_EQ(array.Data(), storage);
  // The temporary given to Add dies at the end of its statement, so just one more record is alive.
  EXPECT_EQ(Live::count, live + 1);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(array[i].text, std::to_string(i));
  EXPECT_EQ(array[20000].text, "last");
}

TEST(AutoArray, DeleteRemovesOneElementAndKeepsTheCapacity)
{
  AutoArray<Live> array;
  array.Add(Live("only"));
  EXPECT_EQ(Live::count, 1);
  array.Delete(0);
  EXPECT_EQ(Live::count, 0) << "the deleted element is destroyed";
  EXPECT_EQ(array.Size(), 0);
  EXPECT_EQ(array.MaxSize(), 32);

  for (const char *t : {"a", "b", "c", "d"}) array.Add(Live(t));
  // Removing "b" keeps the order of the rest: "c" moves from slot 2 to 1 and "d" from 3 to 2.
  array.Delete(1);
  ASSERT_EQ(array.Size(), 3);
  EXPECT_EQ(array[0].text, "a");
  EXPECT_EQ(array[1].text, "c");
  EXPECT_EQ(array[2].text, "d");
}

TEST(AutoArrayDeathTest, DeleteOutsideTheElementsStops)
{
  // The index equal to the count is the first one outside: with one element, Delete(1) must stop.
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        AutoArray<int> array;
        array.Add(1);
        array.Delete(array.Size());
      },
      testing::HasSubstr("Array index out of range"));
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        AutoArray<int> array;
        array.Delete(-1);
      },
      testing::HasSubstr("Array index out of range"));
}

TEST(AutoArray, CopyIntoAnEmptyArrayTakesExactlyTheRoomNeeded)
{
  Live source[5] = {Live("1"), Live("2"), Live("3"), Live("4"), Live("5")};
  {
    AutoArray<Live> array;
    array.Copy(source, 5);
    // Unlike growth by Add or Resize, the copy takes 5 slots and not 32.
    EXPECT_EQ(array.MaxSize(), 5);
    EXPECT_EQ(array.Size(), 5);
    EXPECT_EQ(array[4].text, "5");
    array.Copy(source, 2);
    EXPECT_EQ(array.Size(), 2);
    EXPECT_EQ(array.MaxSize(), 5);
    // The five records of the source and the two left in the array; the second copy destroyed the
    // other three.
    EXPECT_EQ(Live::count, 7);
  }
  EXPECT_EQ(Live::count, 5);
}

// Plain values copy in one move; the result and the capacity are those of the copy one
// element at a time, whether the array grows, shrinks or keeps its size.
TEST(AutoArray, PlainValuesCopyAsElementByElement)
{
  struct Case
  {
    int32_t before, capacity, n;
  };
  // In order: nothing into nothing, growth from empty, growth within the capacity, a shrink,
  // growth past the capacity, and a full array made empty.
  const Case cases[] = {{0, 0, 0}, {0, 0, 300}, {10, 32, 20}, {50, 64, 20}, {20, 32, 200}, {200, 200, 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.before << " in " << c.capacity << " take " << c.n);
    std::vector<UVPair> source(size_t(c.n));
    for (int32_t i = 0; i < c.n; ++i) source[size_t(i)] = UVPair{float(i), float(-i)};
    AutoArray<UVPair> array;
    array.Realloc(c.capacity);
    array.Resize(c.before);
    // The value 7 marks the old elements, so one that survives the copy shows.
    for (int32_t i = 0; i < c.before; ++i) array[i] = UVPair{7, 7};
    array.Copy(source.data(), c.n);
    EXPECT_EQ(array.Size(), c.n);
    // For 20 in 32 taking 200 the larger is 200; for 50 in 64 taking 20 the capacity stays 64.
    EXPECT_EQ(array.MaxSize(), std::max(c.capacity, c.n)) << "a short capacity becomes exactly n";
    for (int32_t i = 0; i < c.n; ++i) EXPECT_TRUE(array[i].u == float(i) && array[i].v == float(-i)) << i;
    // Slots that come alive again read as zero, as after any shrink.
    array.Resize(c.n + 5);
    // In the case that goes from 50 to 20, slots 20 to 24 held 7 before the copy, so zeros here
    // prove that they were cleared again.
    for (int32_t i = c.n; i < c.n + 5; ++i) EXPECT_TRUE(array[i].u == 0 && array[i].v == 0) << i;
    AutoArray<int32_t> ints, copy;
    for (int32_t i = 0; i < c.n; ++i) ints.Add(i * 3);
    copy = ints;
    ASSERT_EQ(copy.Size(), c.n);
    for (int32_t i = 0; i < c.n; ++i) EXPECT_EQ(copy[i], i * 3);
  }
}

TEST(AutoArray, ClearAndCompactGiveStorageBack)
{
  AutoArray<int> array;
  for (int i = 0; i < 40; ++i) array.Add(i);
  // Forty adds leave a capacity of 64, which this cuts to 40.
  array.Compact();
  EXPECT_EQ(array.MaxSize(), 40);
  EXPECT_EQ(array[39], 39);
  array.Reserve(10, 100);
  EXPECT_EQ(array.MaxSize(), 40) << "a capacity inside the range is kept";
  // The capacity of 40 is below the lower bound, so it goes straight to the upper one, 100, and
  // not to 50.
  array.Reserve(50, 100);
  EXPECT_EQ(array.MaxSize(), 100);
  array.Reserve(10, 60);
  EXPECT_EQ(array.MaxSize(), 60) << "a capacity above the range is cut to its top";
  array.Clear();
  EXPECT_EQ(array.MaxSize(), 0);
  EXPECT_EQ(array.Data(), nullptr);
  EXPECT_EQ(array.Size(), 0);
}

TEST(AutoArray, ZeroFilledElementsReadAsZero)
{
  AutoArray<UVPair> array;
  array.Resize(3);
  array[1] = {1.5f, 2.5f};
  // Slot 1 dies while it holds 1.5 and 2.5. The next Resize brings it back and also passes the
  // first capacity of 32, so the zeros must hold across new storage too.
  array.Resize(1);
  array.Resize(40);
  for (int i = 0; i < 40; ++i)
  {
    EXPECT_EQ(array[i].u, 0.0f);
    EXPECT_EQ(array[i].v, 0.0f);
  }
}

TEST(AutoArray, InsertGapMovesTheFollowingElementsUp)
{
  AutoArray<std::string> array;
  for (const char *t : {"a", "b", "c"}) array.Add(t);
  // A gap of two at index 1 sends "b" to slot 3 and "c" to slot 4.
  array.InsertGap(1, 2);
  ASSERT_EQ(array.Size(), 5);
  EXPECT_EQ(array[1], "") << "holders in the gap start empty";
  array[1] = "x";
  array[2] = "y";
  // An index equal to the count is allowed and appends.
  array.Insert(5, "z");
  std::vector<std::string> got(array.begin(), array.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "x", "y", "b", "c", "z"}));
  EXPECT_EQ(array.Find("b"), 3);
  EXPECT_EQ(array.Find("q"), -1);
}

// Applies each random operation to the array and to a vector of texts, then compares size,
// contents and the number of live records after every step, so a failure points at the operation
// that caused it.
TEST(AutoArray, MatchesStdVectorUnderRandomOperations)
{
  // The fixed seed repeats the same steps on each run, so a failing step can be reached again.
  std::mt19937 random(1234);
  AutoArray<Live> array;
  std::vector<std::string> model;
  for (int step = 0; step < 20000; ++step)
  {
    int op = int(random() % 10);
    // The lengths run from 1 to 32, which covers texts kept inside the string object as well as
    // texts on the heap.
    std::string text = std::to_string(random() % 1000) + std::string(random() % 30, 'x');
    switch (op)
    {
    case 0:
    case 1:
    case 2:
      array.Add(Live(text));
      model.push_back(text);
      break;
    case 3:
      if (!model.empty())
      {
        int i = int(random() % model.size());
        array.Delete(i);
        model.erase(model.begin() + i);
      }
      break;
    case 4:
    {
      int n = int(random() % 200);
      array.Resize(n);
      model.resize(size_t(n));
      break;
    }
    case 5:
    {
      // The range includes the count itself, so insertion at the end is tried too.
      int i = int(random() % (model.size() + 1));
      array.Insert(i, Live(text));
      model.insert(model.begin() + i, text);
      break;
    }
    case 6:
      array.Compact();
      ASSERT_EQ(array.MaxSize(), array.Size());
      break;
    case 7:
    {
      // The copy must own its elements, since the array is cleared before it is filled again. The
      // copy dies with this block, ahead of the live count check below.
      AutoArray<Live> copy(array);
      array.Clear();
      array = copy;
      break;
    }
    case 8:
    {
      // Leaves the array moved-from and then assigns to it, which must bring back the same
      // elements.
      AutoArray<Live> moved(std::move(array));
      array = std::move(moved);
      break;
    }
    default:
      if (!model.empty())
      {
        int i = int(random() % model.size());
        array[i].text = text;
        model[size_t(i)] = text;
      }
    }
    ASSERT_EQ(array.Size(), int(model.size()));
    ASSERT_LE(array.Size(), array.MaxSize());
    ASSERT_EQ(Live::count, array.Size()) << "every slot below the count is alive, none above it";
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(array[int(i)].text, model[i]) << "step " << step;
  }
  array.Clear();
  EXPECT_EQ(Live::count, 0);
}

TEST(AutoArray, LocalStorageServesTheFirstRequestWhole)
{
  AutoArray<int, MemAllocLocal<int, 256>> array;
  array.Add(7);
  EXPECT_EQ(array.MaxSize(), 256) << "the whole inline buffer is the capacity";
  EXPECT_TRUE(array.GetAllocator().IsBufferInUse());
  // These 256 adds follow the first one and make 257 elements, one more than the inline buffer
  // holds. The growth step is half of 256, which gives 384.
  for (int i = 1; i < 257; ++i) array.Add(i);
  EXPECT_FALSE(array.GetAllocator().IsBufferInUse()) << "growing moved the elements to the heap";
  EXPECT_EQ(array.MaxSize(), 256 + 128);
  EXPECT_EQ(array[0], 7);
  EXPECT_EQ(array[256], 256);
  array.Resize(4);
  array.Compact();
  EXPECT_TRUE(array.GetAllocator().IsBufferInUse()) << "a request that fits takes the buffer again";
  EXPECT_EQ(array.MaxSize(), 256);
  EXPECT_EQ(array[3], 3);
  array.Clear();
  EXPECT_FALSE(array.GetAllocator().IsBufferInUse());
}

namespace
{
// An allocator whose every request through New fails.
class NoMemory : public MemFunctions
{
public:
  void *New(size_t) override { return nullptr; }
};
} // namespace

TEST(AutoArrayDeathTest, RunningOutOfMemoryStops)
{
  // The replaced global allocator exists only in the child process, so the other tests keep
  // theirs.
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        static NoMemory noMemory;
        GMemFunctions = &noMemory;
        AutoArray<int> array;
        array.Add(1);
      },
      testing::HasSubstr("Out of memory"));
}

namespace
{
// Compares instead of subtracting, because a - b can overflow for values far apart.
int CompareInts(const int &a, const int &b)
{
  return a < b ? -1 : a > b ? 1 : 0;
}

// Takes the values by copy, so the caller's input stays unsorted and can be used again.
void ExpectSortsLikeStdSort(std::vector<int> values)
{
  std::vector<int> expected = values;
  std::sort(expected.begin(), expected.end());
  QSort(values.data(), int32_t(values.size()), CompareInts);
  ASSERT_EQ(values, expected);
}

// McIlroy's adversary: builds, while the sort runs, an input on which a middle-element
// quicksort makes every partition as lopsided as it can. Values start as "gas" and are
// frozen to ascending solid values when the comparison must decide between two of them.
std::vector<int> AdversarialInput(int n)
{
  // The value n means gas. Solid values count up from 0 and stay below n, so a frozen element
  // orders before all gas.
  std::vector<int> value(static_cast<size_t>(n), n);
  // The sort moves these indices and not the values, so value[i] still belongs to input position i
  // when the sort is done.
  std::vector<int> index(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) index[size_t(i)] = i;
  int gas = n, solid = 0, candidate = 0;
  auto compare = [&](const int &x, const int &y) {
    if (value[size_t(x)] == gas && value[size_t(y)] == gas)
    {
      // The candidate is the gas element met in an earlier comparison, probably the pivot.
      // Freezing it puts it below all the remaining gas, so nearly everything lands on one side of
      // it.
      if (x == candidate)
        value[size_t(x)] = solid++;
      else
        value[size_t(y)] = solid++;
    }
    if (value[size_t(x)] == gas)
      candidate = x;
    else if (value[size_t(y)] == gas)
      candidate = y;
    // Both values lie between 0 and n, so the difference cannot overflow.
    return value[size_t(x)] - value[size_t(y)];
  };
  QSort(index.data(), n, compare);
  // Elements still gas take the numbers left over, which makes the result a permutation of 0 to n
  // - 1.
  for (int &v : value)
    if (v == gas) v = solid++;
  return value;
}
} // namespace

TEST(QSort, SortsLikeStdSortOnRandomAndPatternedInput)
{
  std::mt19937 random(99);
  for (int n : {0, 1, 2, 7, 8, 9, 10, 31, 100, 1000, 20000})
  {
    std::vector<int> values(static_cast<size_t>(n));
    // At 20000 elements, fewer than 1000 possible values force many duplicates.
    for (int &v : values) v = int(random() % 1000);
    ExpectSortsLikeStdSort(values);
    for (int i = 0; i < n; ++i) values[size_t(i)] = i;
    ExpectSortsLikeStdSort(values);
    std::reverse(values.begin(), values.end());
    ExpectSortsLikeStdSort(values);
    // Rises and then falls: for n = 10 it is 0 1 2 3 4 5 4 3 2 1.
    for (int i = 0; i < n; ++i) values[size_t(i)] = std::min(i, n - i); // organ pipe
    ExpectSortsLikeStdSort(values);
    std::fill(values.begin(), values.end(), 5);
    ExpectSortsLikeStdSort(values);
  }
}

TEST(QSort, AnAdversarialOrderNeitherOverflowsItsStackNorMissorts)
{
  // On this input the partitions are as uneven as the middle pivot allows; a sort that
  // kept the smaller side waiting would need far more than its fixed stack.
  for (int n : {200, 2000, 20000})
  {
    // The input is built by running QSort itself, so it follows a change in the way the sort picks
    // its pivot.
    std::vector<int> input = AdversarialInput(n);
    ExpectSortsLikeStdSort(input);
  }
}

TEST(QSort, SortsStringHoldersThroughTheArray)
{
  AutoArray<std::string> array;
  for (const char *t : {"pear", "apple", "fig", "kiwi", "plum", "date", "lime", "yuzu", "sloe", "nut", "bean"})
    array.Add(t);
  // The comparison answers a negative, zero or positive number, unlike Less and Greater below,
  // which answer true or false.
  QSort(array, [](const std::string &a, const std::string &b) { return a.compare(b); });
  std::vector<std::string> got(array.begin(), array.end());
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(got.front(), "apple");
}

TEST(QSort, LessAndGreaterOrderUnsigned32BitValuesForSortAndSearch)
{
  // Values above 2^31 must order as unsigned: a signed reading would put them first.
  std::mt19937 random(5);
  // The values on both sides of the sign bit are fixed, and 0x80000000 appears twice to give the
  // search a duplicate.
  std::vector<uint32_t> values = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 7, 0x80000000u};
  for (int i = 0; i < 300; ++i) values.push_back(uint32_t(random()));

  std::vector<uint32_t> ascending = values, expected = values;
  QSort(ascending.data(), int32_t(ascending.size()), Less());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ascending, expected);
  EXPECT_EQ(ascending.back(), 0xFFFFFFFFu);

  std::vector<uint32_t> descending = values;
  QSort(descending.data(), int32_t(descending.size()), Greater());
  // Equal integers cannot be told apart, so the reversed ascending order is the one correct
  // descending order.
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(descending, expected);

  // The same objects search what they sorted.
  auto at = std::lower_bound(ascending.begin(), ascending.end(), 0x80000000u, Less());
  ASSERT_NE(at, ascending.end());
  EXPECT_EQ(*at, 0x80000000u);
  // lower_bound stops at the first of the equal values, so its neighbour must already be the
  // smaller 0x7FFFFFFF.
  EXPECT_EQ(*(at - 1), 0x7FFFFFFFu);
  // A binary search needs the order its range was sorted by, so the descending values are searched
  // with Greater.
  EXPECT_TRUE(std::binary_search(descending.begin(), descending.end(), 7u, Greater()));
  EXPECT_FALSE(std::binary_search(descending.begin(), descending.end(), 6u, Greater()));
  EXPECT_TRUE(Less()(1, 0x80000000u) && !Less()(0x80000000u, 0x80000000u));
  // Equal values must give false in both, because the standard algorithms require a strict order.
  EXPECT_TRUE(Greater()(0xFFFFFFFFu, 0) && !Greater()(3, 3));
}
