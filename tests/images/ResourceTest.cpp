/*
 * Pins down the engine's memory clearing, growing array and reference-counted resource manager,
 * including their results at the edges. The array tests tell old storage from new by filling
 * elements with marker values and looking for them after growth or Clear. The manager tests run
 * over a fake object whose load can be made to fail by name and whose destructor writes to a
 * shared log. That log is emptied before each manager test, so it shows just what the test itself
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/include/DynArray.h"
#include "Engine/include/MemZero.h"
#include "Engine/include/ResourceMng.h"

namespace {

struct Record {
  int32_t a;
  int32_t b;
};

TEST(MemZero, ClearsExactlyTheBytesAskedForAtAnyAlignment) {
  // Starts 0 to 3 cover each offset within a four-byte word; counts 0 to 9 run from nothing at all
  // to two words and a byte.
  for (size_t start = 0; start < 4; ++start) {
    for (size_t count = 0; count <= 9; ++count) {
      unsigned char bytes[16];
      memset(bytes, 0xAB, sizeof(bytes));
      MemZero(bytes + start, count);
      for (size_t i = 0; i < sizeof(bytes); ++i) {
        // Bytes on both sides of the range must still hold 0xAB, which catches a clear that runs
        // over at either end.
        const bool inside = i >= start && i < start + count;
        EXPECT_EQ(bytes[i], inside ? 0 : 0xAB) << "start " << start << " count " << count << " byte " << i;
      }
    }
  }
}

// The new capacity comes from the count that is needed, not from the old capacity: 257 + 257 * 3 /
// 8 + 32 = 257 + 96 + 32 = 385, with the division rounded down. In the same way 386 gives 386 +
// 144 + 32 = 562.
TEST(DynArray, GrowsByThreeEighthsAndThirtyTwoWithTheNewElementsZero) {
  DynArray<Record> array;
  EXPECT_EQ(array.GetCapacity(), 256);
  // The capacity after each growth and the count that first no longer fitted.
  const struct {
    int count;
    int capacity;
  } growths[] = {{257, 385}, {386, 562}, {563, 806}, {807, 1141}};
  int added = 0;
  for (const auto& growth : growths) {
    // Stops when the array is exactly full, so that the Add after the loop is the one that has to
    // grow it.
    while (added < growth.count - 1) {
      Record* r = array.Get(array.Add());
      r->a = r->b = -1;  // later growth must not leave these alone
      ++added;
    }
    EXPECT_EQ(array.GetCapacity(), growth.count - 1);
    EXPECT_EQ(array.Add(), growth.count - 1);
    ++added;
    EXPECT_EQ(array.GetCapacity(), growth.capacity);
    const Record* fresh = array.Get(growth.count - 1);
    EXPECT_EQ(fresh->a, 0);
    EXPECT_EQ(fresh->b, 0);
    EXPECT_EQ(array.Get(growth.count - 2)->a, -1);
  }
  EXPECT_EQ(array.GetCount(), 807);
}

TEST(DynArray, GrowthZeroesEveryNewElementUpToTheCapacity) {
  DynArray<Record> array;
  // The 7s stay in the storage after Clear, so the growth at the 257th Add has old contents to
  // carry over and new elements to zero.
  for (int i = 0; i < 256; ++i) array.Get(array.Add())->a = 7;
  array.Clear();
  for (int i = 0; i < 257; ++i) array.Add();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(array.Get(i)->a, 7);
  // Elements 256 to 384 exist only past count; add them to look at them.
  while (array.GetCount() < array.GetCapacity()) array.Add();
  EXPECT_EQ(array.GetCapacity(), 385);
  for (int i = 256; i < 385; ++i) EXPECT_EQ(array.Get(i)->a, 0) << i;
}

TEST(DynArray, ClearKeepsTheStorageAndAddHandsBackTheOldContents) {
  DynArray<Record> array;
  Record* first = array.Get(array.Add());
  first->a = 11;
  first->b = 22;
  array.Clear();
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 256);
  EXPECT_EQ(array.Add(), 0);
  EXPECT_EQ(array.Get(0)->a, 11);
  EXPECT_EQ(array.Get(0)->b, 22);
}

TEST(DynArray, StartsAtTheCapacityAskedForAndFreesToNothing) {
  DynArray<Record> hulls(4096);
  EXPECT_EQ(hulls.GetCapacity(), 4096);
  hulls.Add();
  // Unlike Clear, Free gives up the storage as well, so the capacity drops to 0.
  hulls.Free();
  EXPECT_EQ(hulls.GetCount(), 0);
  EXPECT_EQ(hulls.GetCapacity(), 0);
}

TEST(DynArray, SortOrdersTheUsedElementsKeepingEqualOnesInOrder) {
  DynArray<Record> array;
  const int keys[] = {3, 1, 2, 1, 3};
  // The second field holds the order of insertion, which shows whether equal keys kept their
  // places: the two 1s went in as numbers 1 and 3 and must come out that way round.
  for (int i = 0; i < 5; ++i) *array.Get(array.Add()) = {keys[i], i};
  array.Sort([](const Record* x, const Record* y) { return x->a - y->a; });
  const Record expected[] = {{1, 1}, {1, 3}, {2, 2}, {3, 0}, {3, 4}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(array.Get(i)->a, expected[i].a);
    EXPECT_EQ(array.Get(i)->b, expected[i].b);
  }
}

// A managed object whose load fails for names starting with "missing"; its destructor logs
// its name.
std::vector<std::string> destroyed;

struct FakeObject {
  char name[256] = {};
  bool Load(const char* from) {
    // The name is stored before the result is known, so that the destructor can log an object
    // whose load failed.
    snprintf(name, sizeof(name), "%s", from);
    return strncmp(from, "missing", 7) != 0;
  }
  ~FakeObject() { destroyed.push_back(name); }
};

class ResourceMngTest : public testing::Test {
 protected:
  void SetUp() override { destroyed.clear(); }
  // The manager leaves held objects alone when it goes; the test lets go of them first.
  void TearDown() override {
    // GetCount also grows when a slot is reused, so it can exceed the slots in use; GetRefCount
    // gives 0 for a handle without a slot, and the inner loop then does nothing.
    for (int i = 0; i < mng.GetCount(); ++i) {
      while (mng.GetRefCount(i) > 0) mng.Release(i);
    }
    mng.PurgeSlots();
  }
  ResourceMng<FakeObject> mng;
};

TEST_F(ResourceMngTest, OneSlotPerNameWithoutRegardToCaseAndCountedReferences) {
  const int first = mng.Add("models/Box");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(mng.Add("MODELS/box"), first);
  EXPECT_EQ(mng.GetRefCount(first), 2);
  // The object was loaded once, with the first caller's spelling.
  EXPECT_STREQ(mng.Get(first)->name, "models/Box");
  EXPECT_EQ(mng.Add("models/other"), 1);
  EXPECT_EQ(mng.Find("models/OTHER"), 1);
  EXPECT_EQ(mng.Find("models/none"), -1);
}

TEST_F(ResourceMngTest, AnObjectIsDestroyedOnlyByAPurgeOnceNobodyHoldsIt) {
  const int box = mng.Add("box");
  mng.Add("box");
  // Two Adds and one Release leave one reference, enough to keep the object through the purge.
  mng.Release(box);
  mng.PurgeSlots();
  EXPECT_TRUE(destroyed.empty());
  mng.Release(box);
  EXPECT_EQ(mng.GetRefCount(box), 0);
  EXPECT_NE(mng.Get(box), nullptr);  // still loaded until the purge
  mng.Release(box);                  // at 0 already: stays 0
  EXPECT_EQ(mng.GetRefCount(box), 0);
  mng.PurgeSlots();
  EXPECT_EQ(destroyed, std::vector<std::string>{"box"});
  EXPECT_EQ(mng.Get(box), nullptr);
  EXPECT_EQ(mng.Find("box"), -1);
}

TEST_F(ResourceMngTest, AFailedLoadGivesMinusOneAndItsSlotIsReusedWithAFreshCount) {
  EXPECT_EQ(mng.Add("a"), 0);
  EXPECT_EQ(mng.Add("missing"), -1);
  EXPECT_EQ(mng.GetCount(), 2);  // the slot stays counted
  EXPECT_EQ(mng.GetRefCount(1), 0);
  EXPECT_EQ(destroyed, std::vector<std::string>{"missing"});
  EXPECT_EQ(mng.Add("b"), 1);
  EXPECT_EQ(mng.GetCount(), 3);  // every new slot adds one, even when one was free
  EXPECT_EQ(mng.GetRefCount(1), 1);
}

TEST_F(ResourceMngTest, APurgedSlotComesBackWithOneReferenceNotItsOldCount) {
  // A shutdown and a fresh start: everything released and purged, then loaded again.
  const int a = mng.Add("a");
  mng.Add("a");
  mng.Add("a");
  for (int i = 0; i < 3; ++i) mng.Release(a);
  mng.PurgeSlots();
  const int again = mng.Add("c");
  EXPECT_EQ(again, a);
  EXPECT_EQ(mng.GetRefCount(again), 1);
  mng.Release(again);
  mng.PurgeSlots();
  EXPECT_EQ(mng.Get(again), nullptr);
}

TEST_F(ResourceMngTest, HandlesThatNameNoSlotAreRefusedQuietly) {
  mng.Add("a");
  for (int handle : {-1, 1, 512, -512}) {
    EXPECT_EQ(mng.Get(handle), nullptr) << handle;
    // A refused handle must not touch a neighbour either: the count of slot 0 is still 1 after the
    // loop.
    mng.Release(handle);
    EXPECT_EQ(mng.GetRefCount(handle), 0) << handle;
  }
  EXPECT_EQ(mng.GetRefCount(0), 1);
  EXPECT_EQ(mng.Find(nullptr), -1);
}

}  // namespace
