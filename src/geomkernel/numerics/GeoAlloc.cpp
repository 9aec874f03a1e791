// GeoAlloc and the object pools.
#include "geomkernel/numerics/GeoAlloc.h"

#include <sys/mman.h>

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace orvel {

namespace slab_alloc {
constinit thread_local SlabClass gClasses[kSizes + 1];
int gLiveBlocks = 0;
std::uintptr_t gArenaBegin = 0;
std::uintptr_t gArenaEnd = 0;

namespace {
// Address space reserved for slabs: far more than any drawing's kernel records need. Pages are
// committed slab by slab as they are carved.
constexpr std::size_t kArenaBytes = std::size_t(1) << 34;
std::once_flag gArenaOnce;
std::atomic<std::uintptr_t> gArenaNext{0};

void ReserveArena() {
  void* p = mmap(nullptr, kArenaBytes + kSlabBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return;
  const std::uintptr_t a = (reinterpret_cast<std::uintptr_t>(p) + kSlabBytes - 1) & ~(kSlabBytes - 1);
  gArenaNext.store(a, std::memory_order_relaxed);
  gArenaEnd = a + kArenaBytes;
  gArenaBegin = a;
}

// At a thread's end its slabs are orphaned: their blocks are no longer handed out, and blocks of
// them given back later are not reused.
struct ThreadSlabs {
  bool used = false;
  ~ThreadSlabs() {
    for (SlabClass& c : gClasses) {
      for (int i = 0; i < c.count; ++i) c.slabs[i]->owner = nullptr;
      std::free(c.slabs);
      c = SlabClass{};
    }
  }
};
thread_local ThreadSlabs gThreadSlabs;

Slab* CarveSlab(SlabClass* c, int size) {
  std::call_once(gArenaOnce, ReserveArena);
  if (gArenaBegin == 0) return nullptr;
  if (c->count == c->room) {
    const int room = c->room ? 2 * c->room : 16;
    auto** grown = static_cast<Slab**>(std::realloc(c->slabs, sizeof(Slab*) * std::size_t(room)));
    if (!grown) return nullptr;
    c->slabs = grown;
    c->room = room;
  }
  const std::uintptr_t a = gArenaNext.fetch_add(kSlabBytes, std::memory_order_relaxed);
  if (a + kSlabBytes > gArenaEnd) return nullptr;
  void* p = reinterpret_cast<void*>(a);
  if (mprotect(p, kSlabBytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
  gThreadSlabs.used = true;
  auto* s = static_cast<Slab*>(p);
  s->owner = c;
  s->size = size;
  s->capacity = int((kSlabBytes - kSlabHeader) / std::size_t(size));
  s->freeCount = s->capacity;
  s->released = 0;
  s->divisor = uint32_t(((uint64_t(1) << 32) + uint64_t(size) - 1) / uint64_t(size));
  for (int w = 0; w < kSlabWords; ++w) {
    const int first = w * 64;
    const int left = s->capacity - first;
    s->freeBits[w] = left >= 64 ? ~uint64_t(0) : left > 0 ? (uint64_t(1) << left) - 1 : 0;
  }
  for (int k = 0; k < kSlabWords / 64; ++k) {
    s->freeWords[k] = 0;
    for (int w = 0; w < 64; ++w)
      if (s->freeBits[k * 64 + w]) s->freeWords[k] |= uint64_t(1) << w;
  }
  // Slabs are carved at rising addresses, so appending keeps a thread's slabs in address order.
  s->index = c->count;
  c->slabs[c->count++] = s;
  ++c->empty;
  return s;
}
}  // namespace

void* AllocSlow(SlabClass* c, int size) {
  for (int i = c->current; i < c->count; ++i) {
    if (c->slabs[i]->freeCount > 0) {
      c->current = i;
      return TakeBlock(c->slabs[i]);
    }
  }
  c->current = c->count;
  Slab* s = CarveSlab(c, size);
  if (!s) return GeoAlloc(size);
  c->current = s->index;
  return TakeBlock(s);
}

void SlabTaken(Slab* s) {
  if (s->released) s->released = 0;
  else --s->owner->empty;
}

void SlabEmptied(Slab* s) {
  SlabClass* c = s->owner;
  ++c->empty;
  // The lowest slabs keep their pages: blocks are handed out lowest first, so those are the
  // slabs the next operation fills. Keeping whichever slabs emptied first instead let a large
  // operation given back from its top down or in scattered order leave low slabs released, and
  // every smaller operation after it faulted their pages in afresh each time.
  if (s->index < kKeptEmptySlabs) return;
  // The header stays where it is; the pages of the blocks come back zeroed when next touched.
  const std::size_t page = 4096;
  const std::size_t from = (kSlabHeader + page - 1) / page * page;
  madvise(reinterpret_cast<char*>(s) + from, kSlabBytes - from, MADV_DONTNEED);
  s->released = 1;
  --c->empty;
}
}  // namespace slab_alloc

namespace {
using slab_alloc::gLiveBlocks;
constexpr int kEmptyBlockSize = 32;
}  // namespace

void* GeoAlloc(int size) {
  if (size < 0) return nullptr;
  void* p = std::malloc(size == 0 ? kEmptyBlockSize : static_cast<size_t>(size));
  if (p) ++gLiveBlocks;
  return p;
}

void* GeoRealloc(void* p, int size) {
  if (!p) return GeoAlloc(size);
  if (size < 0) return nullptr;
  return std::realloc(p, size == 0 ? kEmptyBlockSize : static_cast<size_t>(size));
}

void GeoFree(void* p) {
  if (!p) return;
  if (slab_alloc::IsSlabBlock(p)) {
    slab_alloc::FreeSlabBlock(p);
    return;
  }
  --gLiveBlocks;
  std::free(p);
}

int GeoLiveBlockCount() { return gLiveBlocks; }

void** AllocPoolSlots(int n) {
  if (n <= 0) return nullptr;
  auto** slots = static_cast<void**>(GeoAlloc(n * static_cast<int>(sizeof(void*))));
  if (!slots) return nullptr;
  for (int i = 0; i < n; ++i) slots[i] = nullptr;
  return slots;
}

void FreePoolSlots(void*** slots, int n, PoolDestroyFn destroy) {
  if (!slots || !*slots) return;
  for (int i = 0; i < n; ++i) {
    void* r = (*slots)[i];
    if (!r) continue;
    if (destroy) destroy(r);
    GeoFree(r);
  }
  GeoFree(*slots);
  *slots = nullptr;
}

void* PoolGetSlow(ObjectPool* pool, int size) {
  if (pool->live == 0) pool->slots = AllocPoolSlots(pool->capacity);
  // A pool that is asked for two sizes keeps none of its records aside.
  pool->recordSize = pool->recordSize == 0 || pool->recordSize == size ? size : -1;
  ++pool->live;
  if (pool->slots) {
    for (int i = 0; i < pool->capacity; ++i) {
      if (void* r = pool->slots[i]) {
        pool->slots[i] = nullptr;
        return r;
      }
    }
  }
  void* r = pool->recordSize > 0 ? GeoAllocSized(size) : GeoAlloc(size);
  if (!r && --pool->live == 0) FreePoolSlots(&pool->slots, pool->capacity, nullptr);
  return r;
}

void PoolKeepOrFree(void* record, ObjectPool* pool, PoolDestroyFn destroy) {
  --pool->live;
  if (pool->live == 0) {
    FreePoolSlots(&pool->slots, pool->capacity, destroy);
    GeoFreeSized(record, pool->recordSize);
    return;
  }
  if (pool->slots) {
    for (int i = 0; i < pool->capacity; ++i) {
      if (!pool->slots[i]) {
        pool->slots[i] = record;
        return;
      }
    }
  }
  GeoFreeSized(record, pool->recordSize);
}

}  // namespace orvel
