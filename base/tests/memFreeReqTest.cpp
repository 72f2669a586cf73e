/*
 * Tests a process-wide registry of objects that give memory back on request. The caches enter the
 * registry in their constructor; a test then asks the registry or one cache for bytes and checks
 * the returned total, the units given, or the log of calls. The log vector is declared ahead of
 * the caches that point to it, so it outlives them. The totals are exact, so they hold only while
 * no other object in the process is registered.
 */
#include "base/FreeOnDemand/memFreeReq.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A cache of equal units that records every call the registry makes on it.
class Cache : public MemoryFreeOnDemandHelper
{
public:
  Cache(std::string name, float priority, size_t units, size_t unitSize, std::vector<std::string> *calls)
      : _name(std::move(name)), _priority(priority), _units(units), _unitSize(unitSize), _calls(calls)
  {
    // Called from the body, when the members are set, so a virtual call during registration
    // already finds the priority and the log.
    RegisterFreeOnDemandMemory(this);
  }

  size_t FreeOne() override
  {
    _calls->push_back(_name + ".FreeOne");
    // Returning 0 says there is nothing left; without this check the unsigned count would wrap
    // round. The call is logged first, so a fruitless one shows too.
    if (_units == 0) return 0;
    --_units;
    ++freedUnits;
    return _unitSize;
  }
  size_t FreeAll() override
  {
    _calls->push_back(_name + ".FreeAll");
    return MemoryFreeOnDemandHelper::FreeAll();
  }
  float Priority() override { return _priority; }
  RString GetDebugName() const override { return RString(_name.c_str()); }
  size_t MemoryControlled() override
  {
    _calls->push_back(_name + ".MemoryControlled");
    return _units * _unitSize;
  }

  int freedUnits = 0;

private:
  std::string _name;
  float _priority;
  size_t _units;
  size_t _unitSize;
  // Not owned, and shared by the caches of a test, so the log shows the order of calls across
  // objects.
  std::vector<std::string> *_calls;
};

// Keeps the calls that end in the suffix and cuts it off: "one.FreeAll" becomes "one". Call order
// is preserved.
std::vector<std::string> Only(const std::vector<std::string> &calls, const std::string &suffix)
{
  std::vector<std::string> found;
  for (const std::string &call : calls)
    if (call.size() > suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(call.substr(0, call.size() - suffix.size()));
  return found;
}
} // namespace

TEST(MemoryFreeOnDemand, TheRegistryKeepsAscendingPriorityAndRegistrationOrder)
{
  std::vector<std::string> calls;
  Cache first("two-first", 2, 1, 10, &calls);
  Cache one("one", 1, 1, 10, &calls);
  Cache second("two-second", 2, 1, 10, &calls);
  {
    Cache gone("gone", 0, 1, 10, &calls);
  }
  EXPECT_TRUE(first.IsRegistered());
  EXPECT_EQ(FreeOnDemandAllMemory(), 30u);
  EXPECT_EQ(Only(calls, ".FreeAll"), (std::vector<std::string>{"one", "two-first", "two-second"}))
      << "an ended object has left the registry";
}

TEST(MemoryFreeOnDemand, ARequestForNothingCallsNoObject)
{
  std::vector<std::string> calls;
  Cache cache("cache", 1, 5, 100, &calls);
  EXPECT_EQ(FreeOnDemandMemory(0), 0u);
  // A negative amount must count as nothing, not turn into a huge unsigned request.
  EXPECT_EQ(FreeOnDemandMemory(-5), 0u);
  EXPECT_TRUE(calls.empty());
}

TEST(MemoryFreeOnDemand, ObjectsGiveInProportionToTheirShareOfThePriorities)
{
  // Shares of the target 896: 224 for priority 1, 672 for priority 3. The first object
  // gives until its bytes per share fall to the second's, wins the tie as the earlier
  // one in the registry, and the second gives the last unit.
  std::vector<std::string> calls;
  Cache low("low", 1, 12, 64, &calls);
  Cache high("high", 3, 12, 64, &calls);
  // Each holds 768 bytes. After 8 units low is at 256/224, equal to high's 768/672; low gives a
  // ninth and high the tenth, 10 * 64 = 640.
  EXPECT_EQ(FreeOnDemandMemory(640), 640u);
  EXPECT_EQ(low.freedUnits, 9);
  EXPECT_EQ(high.freedUnits, 1);
}

TEST(MemoryFreeOnDemand, ARequestBeyondEverythingFreesUntilNothingIsLeft)
{
  std::vector<std::string> calls;
  Cache a("a", 1, 3, 100, &calls);
  Cache b("b", 2, 2, 50, &calls);
  Cache empty("empty", 1, 0, 100, &calls);
  // 3 * 100 + 2 * 50 = 400, all there is.
  EXPECT_EQ(FreeOnDemandMemory(1000000), 400u);
  EXPECT_EQ(a.freedUnits, 3);
  EXPECT_EQ(b.freedUnits, 2);
  EXPECT_EQ(Only(calls, ".FreeOne").size(), 5u + 0) << "the total reached 0, at most 1 byte above the target";
  EXPECT_EQ(FreeOnDemandMemory(10), 0u);
}

TEST(MemoryFreeOnDemand, ManyObjectsSpillTheWorkListToTheHeap)
{
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<Cache>> caches;
  for (int i = 0; i < 200; ++i)
    caches.push_back(std::make_unique<Cache>("c" + std::to_string(i), 1, 2, 10, &calls));
  EXPECT_EQ(FreeOnDemandMemory(2000), 2000u);
  for (const auto &cache : caches) EXPECT_EQ(cache->freedUnits, 1) << "equal objects give in turn";
}

TEST(MemoryFreeOnDemandHelper, FreeGivesUnitsUntilTheRequestIsMet)
{
  std::vector<std::string> calls;
  Cache cache("cache", 1, 10, 30, &calls);
  EXPECT_EQ(cache.Free(0), 0u);
  // 31 bytes take two units of 30. After the next two, six are left, the 180 of FreeAll.
  EXPECT_EQ(cache.Free(31), 60u);
  EXPECT_EQ(cache.Free(60), 60u);
  EXPECT_EQ(cache.FreeAll(), 180u);
  EXPECT_EQ(cache.Free(1), 0u);
}
