// GeoAlloc and the object pools.
#include "geomkernel/numerics/GeoAlloc.h"

#include <cstdlib>

namespace orvel {

namespace spare_blocks {
constinit thread_local SpareList gLists[kSizes + 1];
int gLiveBlocks = 0;
}  // namespace spare_blocks

namespace {
using spare_blocks::gLiveBlocks;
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
