// GeoAlloc and the object pools.
#include "geomkernel/numerics/GeoAlloc.h"

#include <cstdlib>

namespace orvel {

// An offset or Boolean of a large region makes and drops kernel records (list nodes and
// headers, curves, edges, lines, arcs) by the tens of thousands, faster than the C library's
// small-block caches hold them: released records of a size are kept on a list of their own and
// handed out again. Under AddressSanitizer every block goes back to the library, so that a use
// after release is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_KEEP_SPARE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_KEEP_SPARE_BLOCKS 0
#endif
#endif
#ifndef ORVEL_KEEP_SPARE_BLOCKS
#define ORVEL_KEEP_SPARE_BLOCKS 1
#endif

namespace {
int gLiveBlocks = 0;
constexpr int kEmptyBlockSize = 32;

// Sizes kept: whole multiples of the granule, so that any block of a size serves every request
// of it, up to the largest record.
constexpr int kSpareGranule = 8;
constexpr int kSpareSizes = 32;
// Blocks kept per size at the most: what one large operation turns over, without holding much
// memory after it.
constexpr int kSparesPerSize = 1 << 14;

struct SpareList {
  void* head = nullptr;
  int count = 0;
};
thread_local SpareList gSpares[kSpareSizes + 1];

SpareList* SparesFor(int size) {
  if (!ORVEL_KEEP_SPARE_BLOCKS || size <= 0 || size % kSpareGranule != 0 ||
      size > kSpareGranule * kSpareSizes)
    return nullptr;
  return &gSpares[size / kSpareGranule];
}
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
  --gLiveBlocks;
  std::free(p);
}

int GeoLiveBlockCount() { return gLiveBlocks; }

void* GeoAllocSized(int size) {
  SpareList* spares = SparesFor(size);
  if (!spares || !spares->head) return GeoAlloc(size);
  void* p = spares->head;
  spares->head = *static_cast<void**>(p);
  --spares->count;
  ++gLiveBlocks;
  return p;
}

void GeoFreeSized(void* p, int size) {
  if (!p) return;
  SpareList* spares = SparesFor(size);
  if (!spares || spares->count >= kSparesPerSize) {
    GeoFree(p);
    return;
  }
  *static_cast<void**>(p) = spares->head;
  spares->head = p;
  ++spares->count;
  --gLiveBlocks;
}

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

void* PoolGet(ObjectPool* pool, int size) {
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

void PoolPut(void* record, ObjectPool* pool, PoolDestroyFn destroy) {
  if (!record) return;
  if (destroy) destroy(record);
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
