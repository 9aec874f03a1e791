// GeoList edge cases, the object pools' live counting and caching, and the order in which
// released records are handed out again.
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "KernelTest.h"

namespace orvel {
namespace list_pool_test {

using Lists = KernelTest;

int gA = 1, gB = 2, gC = 3, gD = 4, gX = 9;

std::vector<int> Values(const GeoList* list) {
  std::vector<int> v;
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n)) v.push_back(*static_cast<int*>(ListData(n)));
  return v;
}

GeoList* MakeList(std::initializer_list<int*> items) {
  GeoList* l = ListNew();
  for (int* p : items) ListAppend(l, p);
  return l;
}

TEST_F(Lists, NullListsAreTolerated) {
  EXPECT_EQ(ListCount(nullptr), 0);
  EXPECT_EQ(ListFirst(nullptr), nullptr);
  EXPECT_EQ(ListData(nullptr), nullptr);
  ListFree(nullptr);
  ListForEach(nullptr, [](void*) { FAIL(); });
  EXPECT_TRUE(ListAll(nullptr, [](void*) { return false; }));
}

TEST_F(Lists, InsertionAtEitherEnd) {
  const ListPtr l(MakeList({&gA, &gB}));
  ListInsertAfter(l.get(), nullptr, &gX);
  EXPECT_EQ(Values(l.get()), (std::vector<int>{9, 1, 2}));
  ListRemoveFirst(l.get());
  ListInsertBefore(l.get(), nullptr, &gX);
  EXPECT_EQ(Values(l.get()), (std::vector<int>{1, 2, 9}));
  EXPECT_EQ(ListCount(l.get()), 3);
}

TEST_F(Lists, RemovingTheOnlyNodeEmptiesTheList) {
  const ListPtr l(MakeList({&gA}));
  ListRemoveNode(l.get(), ListFirst(l.get()));
  EXPECT_EQ(l->first, nullptr);
  EXPECT_EQ(l->last, nullptr);
  EXPECT_EQ(l->count, 0);
}

TEST_F(Lists, RotateReverseConcat) {
  const ListPtr l(MakeList({&gA, &gB, &gC, &gD}));
  ListRotateTo(l.get(), ListFind(l.get(), &gC));
  EXPECT_EQ(Values(l.get()), (std::vector<int>{3, 4, 1, 2}));
  ListReverse(l.get());
  EXPECT_EQ(Values(l.get()), (std::vector<int>{2, 1, 4, 3}));
  EXPECT_EQ(ListPrev(ListFirst(l.get())), nullptr);
  const ListPtr src(MakeList({&gA, &gB, &gC}));
  ListConcat(l.get(), src.get());
  EXPECT_EQ(ListCount(l.get()), 7);
  EXPECT_EQ(ListCount(src.get()), 0);
  EXPECT_EQ(src->first, nullptr);
}

TEST_F(Lists, SortIsStable) {
  const ListPtr l(MakeList({&gC, &gA, &gD, &gB}));
  ListSort(l.get(), [](void* a, void* b) { return *static_cast<int*>(a) <= *static_cast<int*>(b); });
  EXPECT_EQ(Values(l.get()), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Lists, PoolWithoutCacheIsACountedAllocator) {
  ObjectPool pool;
  void* r = PoolGet(&pool, 16);
  EXPECT_EQ(pool.live, 1);
  PoolPut(r, &pool, nullptr);
  EXPECT_EQ(pool.live, 0);
  EXPECT_EQ(pool.slots, nullptr);
}

TEST_F(Lists, PoolCachesUntilTheLastRecordReturns) {
  ObjectPool pool;
  pool.capacity = 2;
  static int destroyed;
  destroyed = 0;
  auto destroy = [](void*) { ++destroyed; };
  void* a = PoolGet(&pool, 16);
  void* b = PoolGet(&pool, 16);
  void* c = PoolGet(&pool, 16);
  ASSERT_NE(pool.slots, nullptr);
  PoolPut(a, &pool, destroy);
  PoolPut(b, &pool, destroy);
  EXPECT_EQ(pool.slots[0], a);
  EXPECT_EQ(pool.slots[1], b);
  void* again = PoolGet(&pool, 16);
  EXPECT_EQ(again, a);  // reused from the cache
  PoolPut(again, &pool, destroy);
  PoolPut(c, &pool, destroy);
  EXPECT_EQ(pool.live, 0);
  EXPECT_EQ(pool.slots, nullptr);
  EXPECT_EQ(destroyed, 4 + 2);  // every put, then each cached record once more
}

// Records given back in any order are handed out again lowest address first, so the records an
// operation makes one after another lie one after another, in the order its walks visit them
// (a list of released blocks hands them out in the scattered order they came back in).
TEST_F(Lists, ReleasedRecordsComeBackInAddressOrder) {
  if (!ORVEL_KEEP_SPARE_BLOCKS) GTEST_SKIP() << "every block goes back to the C library here";
  std::mt19937 random(7);
  for (int size : {24, 48, 80}) {
    SCOPED_TRACE(size);
    constexpr int kCount = 5000;  // more than one slab holds
    std::vector<void*> made(kCount);
    for (void*& p : made) p = GeoAllocSized(size);
    std::shuffle(made.begin(), made.end(), random);
    for (void* p : made) GeoFreeSized(p, size);
    for (void*& p : made) p = GeoAllocSized(size);
    EXPECT_TRUE(std::is_sorted(made.begin(), made.end(), std::less<void*>()));
    // Blocks of a slab lie size bytes apart.
    int adjacent = 0;
    for (int i = 1; i < kCount; ++i)
      adjacent += static_cast<char*>(made[i]) - static_cast<char*>(made[i - 1]) == size;
    EXPECT_GE(adjacent, kCount * 9 / 10);
    // GeoFree takes them back as GeoFreeSized does.
    for (int i = 0; i < kCount; ++i) {
      if (i % 2) GeoFree(made[i]);
      else GeoFreeSized(made[i], size);
    }
  }
}

// Minor page faults so far, of the process or (RUSAGE_THREAD) of this thread.
long MinorFaults(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_minflt;
}

// Records of several MiB given back and made again reuse their pages: an operation repeated
// after another as large does not fault its memory in afresh each time.
TEST_F(Lists, RecordsMadeAgainFindTheirPagesInPlace) {
  if (!ORVEL_KEEP_SPARE_BLOCKS) GTEST_SKIP() << "every block goes back to the C library here";
  constexpr int kSize = 136;  // a size of no kernel record, which other tests may have churned
  constexpr int kCount = (6 << 20) / kSize;
  std::vector<void*> made(kCount);
  auto makeAll = [&] {
    for (void*& p : made) {
      p = GeoAllocSized(kSize);
      std::memset(p, 1, kSize);
    }
  };
  makeAll();
  for (void* p : made) GeoFreeSized(p, kSize);
  const long before = MinorFaults();
  makeAll();
  const long faults = MinorFaults() - before;
  for (void* p : made) GeoFreeSized(p, kSize);
  EXPECT_LT(faults, 64) << "pages of 6 MiB are 1536";
}

// The slabs a smaller operation fills after a large one keep their pages, in whatever order the
// large one gave its records back. Keeping the slabs that emptied first instead, a large
// operation given back from its top down or in scattered order would leave low slabs released,
// and each smaller one after it would fault their pages in afresh.
TEST_F(Lists, SmallerOperationAfterLargeOneFindsItsPagesInPlace) {
  if (!ORVEL_KEEP_SPARE_BLOCKS) GTEST_SKIP() << "every block goes back to the C library here";
  enum class Order { Made, Reversed, Shuffled };
  for (Order order : {Order::Made, Order::Reversed, Order::Shuffled}) {
    SCOPED_TRACE(static_cast<int>(order));
    long faults = -1;
    // A thread of its own starts with no slabs, whatever other tests left on this one.
    std::thread([&] {
      constexpr int kSize = 136;
      std::vector<void*> large((24 << 20) / kSize);  // three times the empty slabs kept
      for (void*& p : large) {
        p = GeoAllocSized(kSize);
        std::memset(p, 1, kSize);
      }
      if (order == Order::Reversed) std::reverse(large.begin(), large.end());
      if (order == Order::Shuffled) std::shuffle(large.begin(), large.end(), std::mt19937(3));
      for (void* p : large) GeoFreeSized(p, kSize);
      std::vector<void*> small((4 << 20) / kSize);
      const long before = MinorFaults(RUSAGE_THREAD);
      for (void*& p : small) {
        p = GeoAllocSized(kSize);
        std::memset(p, 1, kSize);
      }
      faults = MinorFaults(RUSAGE_THREAD) - before;
      for (void* p : small) GeoFreeSized(p, kSize);
    }).join();
    EXPECT_LT(faults, 64) << "pages of 4 MiB are 1024";
  }
}

}  // namespace list_pool_test
}  // namespace orvel
