// The kernel's memory layer: every kernel record is allocated through GeoAlloc, and the most
// frequent record types go through an ObjectPool that may cache freed records and counts the
// live ones. The live counters exist for leak checks: after any balanced sequence of kernel
// calls they are back where they started.
#pragma once

#include <cstddef>

namespace orvel {

/// A plain heap block of `size` bytes (32 when size is 0); null when out of memory.
void* GeoAlloc(int size);
/// Resizes a GeoAlloc block; null (block unchanged) when out of memory.
void* GeoRealloc(void* p, int size);
/// Releases a GeoAlloc block; null is ignored.
void GeoFree(void* p);
/// Number of GeoAlloc blocks made and not yet freed (leak checks only).
int GeoLiveBlockCount();

// An offset or Boolean of a large region makes and drops kernel records (list nodes and
// headers, curves, edges, lines, arcs) by the tens of thousands, faster than the C library's
// small-block caches hold them: released records of a size are kept on a list of their own and
// handed out again. Under AddressSanitizer every block goes back to the library, so that a use
// after release is still caught. The lists are kept here so that taking and giving back a block
// costs a few instructions where it is done.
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

namespace spare_blocks {
// Sizes kept: whole multiples of the granule, so that any block of a size serves every request
// of it, up to the largest record.
constexpr int kGranule = 8;
constexpr int kSizes = 32;
// Blocks kept per size at the most: what one large operation turns over, without holding much
// memory after it.
constexpr int kPerSize = 1 << 14;

struct SpareList {
  void* head = nullptr;
  int count = 0;
};
extern constinit thread_local SpareList gLists[kSizes + 1];
/// The live count GeoLiveBlockCount reports.
extern int gLiveBlocks;

inline SpareList* ListFor(int size) {
  if (!ORVEL_KEEP_SPARE_BLOCKS || size <= 0 || size % kGranule != 0 || size > kGranule * kSizes)
    return nullptr;
  return &gLists[size / kGranule];
}
}  // namespace spare_blocks

/// GeoAlloc of a record whose size the caller knows again when it frees it (GeoFreeSized): a
/// block of that size released before on this thread is handed out again (keeping nothing of
/// its contents). Counted live as GeoAlloc's blocks.
inline void* GeoAllocSized(int size) {
  spare_blocks::SpareList* spares = spare_blocks::ListFor(size);
  if (!spares || !spares->head) return GeoAlloc(size);
  void* p = spares->head;
  spares->head = *static_cast<void**>(p);
  --spares->count;
  ++spare_blocks::gLiveBlocks;
  return p;
}
/// Releases a block of size bytes (null ignored), counted as GeoFree: kept for GeoAllocSized
/// while few of its size are kept, else freed. Size must be the block's own.
inline void GeoFreeSized(void* p, int size) {
  if (!p) return;
  spare_blocks::SpareList* spares = spare_blocks::ListFor(size);
  if (!spares || spares->count >= spare_blocks::kPerSize) {
    GeoFree(p);
    return;
  }
  *static_cast<void**>(p) = spares->head;
  spares->head = p;
  ++spares->count;
  --spare_blocks::gLiveBlocks;
}

/// Called on a record before it is cached or freed (frees what the record owns).
using PoolDestroyFn = void (*)(void* record);

/// One pool per pooled record type: the slot cache (null while no record of the type is live),
/// its capacity (0: a plain counted allocator) and the number of live records.
struct ObjectPool {
  void** slots = nullptr;
  int capacity = 0;
  int live = 0;
  int recordSize = 0;  // of its records, once one was made
};

/// A record from the pool's cache, or a new GeoAlloc block; counts it live. A cached record
/// keeps its old contents.
void* PoolGet(ObjectPool* pool, int size);
/// Destroys the record and caches or frees it; when the last live record returns the cache
/// is emptied and released. Null is ignored.
void PoolPut(void* record, ObjectPool* pool, PoolDestroyFn destroy);
/// A zeroed array of n pointers; null when n <= 0 or out of memory.
void** AllocPoolSlots(int n);
/// Destroys and frees every cached record, then the array, and nulls the slot pointer.
void FreePoolSlots(void*** slots, int n, PoolDestroyFn destroy);

}  // namespace orvel
