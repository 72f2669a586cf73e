/*
 * Checks the counted base class RefCount and its holder Ref, mainly through a class that reports
 * its own destruction. An object starts with no holders, each Ref adds one, and the object is
 * deleted when the last Ref lets go. The tests cover copies of the object itself, assignments
 * between holders, moves and the sharing of memory cost.
 */
#include "base/Types/refCount.hpp"

#include <gtest/gtest.h>

namespace
{
// Counts its destructions, so a test can see exactly when the last release deletes it.
class Tracked : public RefCount
{
public:
  explicit Tracked(int *destroyed) : _destroyed(destroyed) {}
  ~Tracked() override { ++*_destroyed; }

private:
  // Points to a counter owned by the test, which must outlive the object. Copying a Tracked copies
  // the pointer, so both report to the same counter.
  int *_destroyed;
};
} // namespace

TEST(RefCount, CopyStartsWithoutHoldersWhateverTheSourceHas)
{
  int destroyed = 0;
  Ref<Tracked> source(new Tracked(&destroyed));
  Ref<Tracked> holders[4] = {source, source, source, source};
  // This copies the object, not the holder. If the source's count of 5 came along, the copy would
  // stand at 6 and its one holder could never delete it.
  Ref<Tracked> copy(new Tracked(*source));
  EXPECT_EQ(source->GetRefCount(), 5);
  EXPECT_EQ(copy->GetRefCount(), 1) << "only the new holder counts";

  Ref<Tracked> assigned(new Tracked(&destroyed));
  *assigned = *source;
  EXPECT_EQ(assigned->GetRefCount(), 1) << "assignment keeps the target's own holders";
  EXPECT_EQ(destroyed, 0);
}

TEST(RefCount, TheLastReleaseOfTheLastHolderDeletesTheObject)
{
  int destroyed = 0;
  Tracked *object = new Tracked(&destroyed);
  {
    Ref<Tracked> first(object);
    {
      Ref<Tracked> second = first;
      EXPECT_EQ(object->GetRefCount(), 2);
    }
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(Ref, AssignmentToItselfOrToTheHeldPointerChangesNothing)
{
  int destroyed = 0;
  Ref<Tracked> holder(new Tracked(&destroyed));
  Tracked *object = holder.GetRef();

  Ref<Tracked> &alias = holder;
  holder = alias;
  EXPECT_EQ(holder.GetRef(), object);
  EXPECT_EQ(object->GetRefCount(), 1);

  // The holder is the only one, so releasing the old pointer before adding the new hold would
  // delete the object it is about to keep.
  holder = object;
  EXPECT_EQ(object->GetRefCount(), 1);

  // Assigning a holder of the same object, while it is the only other holder, must not
  // let the count touch 0 in between.
  Ref<Tracked> other(object);
  holder = other;
  other.Free();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->GetRefCount(), 1);
}

TEST(Ref, ReassignmentReleasesTheOldObjectAndFreeReportsTheCount)
{
  int destroyedA = 0, destroyedB = 0;
  Ref<Tracked> holder(new Tracked(&destroyedA));
  Ref<Tracked> keep(new Tracked(&destroyedB));
  holder = keep;
  EXPECT_EQ(destroyedA, 1);
  EXPECT_EQ(keep->GetRefCount(), 2);
  EXPECT_EQ(holder.Free(), 1);
  EXPECT_TRUE(holder.IsNull());
  EXPECT_EQ(holder.Free(), 0) << "freeing an empty holder does nothing";
  holder = nullptr;
  EXPECT_TRUE(holder.IsNull());
  EXPECT_TRUE(keep.NotNull());

  // A move hands over the hold without changing the count, so Free on the new holder is the last
  // release and deletes the object.
  Ref<Tracked> moved(std::move(keep));
  EXPECT_TRUE(keep.IsNull());
  EXPECT_EQ(moved->GetRefCount(), 1);
  EXPECT_EQ(moved.Free(), 0);
  EXPECT_EQ(destroyedB, 1);
}

namespace
{
class Sized : public RefCount
{
public:
  double GetMemoryUsed() const override { return 60; }

private:
  // Fills the object up to exactly 40 bytes. With the 60 it reports on top, the total is 100, and
  // four holders are charged 25 each.
  char _payload[40 - sizeof(RefCount)] = {};
};
} // namespace

TEST(Ref, ChargesEachHolderItsShareOfTheObjectsMemory)
{
  static_assert(sizeof(Sized) == 40);
  Ref<Sized> a(new Sized), b(a), c(a), d(a);
  EXPECT_DOUBLE_EQ(a.GetMemoryUsed(), 25.0);
  EXPECT_DOUBLE_EQ(Ref<Sized>().GetMemoryUsed(), 0.0);
}
