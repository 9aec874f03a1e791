// The kernel's memory layer: every kernel record is allocated through GeoAlloc, and the most
// frequent record types go through an ObjectPool that may cache freed records and counts the
// live ones. The live counters exist for leak checks: after any balanced sequence of kernel
// calls they are back where they started.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

/// A plain heap block of `size` bytes (32 when size is 0); null when out of memory.
void* GeoAlloc(int size);
/// Resizes a GeoAlloc block; null (block unchanged) when out of memory.
void* GeoRealloc(void* p, int size);
/// Releases a GeoAlloc or GeoAllocSized block; null is ignored.
void GeoFree(void* p);
/// Number of GeoAlloc blocks made and not yet freed (leak checks only).
int GeoLiveBlockCount();

// An offset or Boolean of a large region makes and drops kernel records (list nodes and
// headers, curves, edges, lines, arcs) by the tens of thousands, faster than the C library's
// small-block caches hold them, and then walks them along its lists. Records of one size are
// therefore carved from slabs of their own, and a request takes the free block of lowest address
// (the lowest slab first, then the lowest word of its map): after an operation has given its
// records back, the next one lays its records out again in the order it makes them, which is the
// order its walks visit them, instead of in the scattered order of a list of released blocks.
// The slabs lie in one reserved range of addresses, so any block can be told for a slab
// block by its address and GeoFree serves both kinds. Under AddressSanitizer every block goes
// back to the library, so that a use after release is still caught. Taking and giving back a
// block costs a few instructions where it is done.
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

namespace slab_alloc {
// Sizes kept: whole multiples of the granule, so that any block of a size serves every request
// of it, up to the largest record.
constexpr int kGranule = 8;
constexpr int kSizes = 32;
constexpr std::size_t kSlabBytes = std::size_t(1) << 16;  // a power of two: slabs are aligned to it
// Empty slabs of a size kept with their memory, the lowest ones: what one large operation turns
// over, so that repeating it finds its pages in place, without holding much memory after it
// (empty slabs above these give their pages back and keep only their header).
constexpr int kKeptEmptySlabs = int((std::size_t(8) << 20) / kSlabBytes);
constexpr int kSlabWords = int(kSlabBytes / kGranule / 64);

struct SlabClass;

// A slab's header; its blocks follow at kSlabHeader.
struct Slab {
  SlabClass* owner;  // the class of the thread that carved it; null once that thread has ended
  int size;
  int capacity;   // blocks
  int freeCount;  // blocks free
  int index;      // in the owner's slabs
  int released;   // 1 while its blocks' pages are given back
  uint32_t divisor;  // ceil(2^32 / size): a block's number from its offset without dividing
  uint64_t freeWords[kSlabWords / 64];  // bit w set where freeBits[w] has a free block
  uint64_t freeBits[kSlabWords];
};
constexpr std::size_t kSlabHeader = (sizeof(Slab) + 63) / 64 * 64;

// A thread's slabs of one size, in address order.
struct SlabClass {
  Slab** slabs = nullptr;
  int count = 0;
  int room = 0;
  int current = 0;  // no slab below this one has a free block
  int empty = 0;    // slabs with every block free that hold their pages
};
extern constinit thread_local SlabClass gClasses[kSizes + 1];
/// The live count GeoLiveBlockCount reports.
extern int gLiveBlocks;
/// The reserved range the slabs lie in (both 0 until the first slab is made).
extern std::uintptr_t gArenaBegin;
extern std::uintptr_t gArenaEnd;

inline SlabClass* ClassFor(int size) {
  if (!ORVEL_KEEP_SPARE_BLOCKS || size <= 0 || size % kGranule != 0 || size > kGranule * kSizes)
    return nullptr;
  return &gClasses[size / kGranule];
}

inline bool IsSlabBlock(const void* p) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  return a >= gArenaBegin && a < gArenaEnd;
}

/// GeoAllocSized past the current slab: finds or carves a slab with room.
void* AllocSlow(SlabClass* c, int size);
/// An empty slab that is about to hand out a block.
void SlabTaken(Slab* s);

/// The lowest free block of a slab that has one.
inline void* TakeBlock(Slab* s) {
  static_assert(kSlabWords / 64 == 2);
  const int k = s->freeWords[0] ? 0 : 1;
  const int w = k * 64 + __builtin_ctzll(s->freeWords[k]);
  const uint64_t bits = s->freeBits[w];
  s->freeBits[w] = bits & (bits - 1);
  if (s->freeBits[w] == 0) s->freeWords[k] &= ~(uint64_t(1) << (w & 63));
  if (s->freeCount-- == s->capacity) SlabTaken(s);
  ++gLiveBlocks;
  const std::size_t i = std::size_t(w) * 64 + std::size_t(__builtin_ctzll(bits));
  return reinterpret_cast<char*>(s) + kSlabHeader + i * std::size_t(s->size);
}

/// A slab that has just become empty: its pages go back unless it is among the lowest kept.
void SlabEmptied(Slab* s);

inline void FreeSlabBlock(void* p) {
  Slab* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabBytes - 1));
  --gLiveBlocks;
  SlabClass* c = s->owner;
  // A block given back on another thread than the one that carved its slab is not reused: the
  // slab's map belongs to that thread.
  if (c != &gClasses[s->size / kGranule]) return;
  const uint64_t offset = uint64_t(static_cast<char*>(p) - reinterpret_cast<char*>(s) - kSlabHeader);
  const uint64_t i = (offset * s->divisor) >> 32;
  const int w = int(i >> 6);
  s->freeBits[w] |= uint64_t(1) << (i & 63);
  s->freeWords[w >> 6] |= uint64_t(1) << (w & 63);
  if (s->index < c->current) c->current = s->index;
  if (++s->freeCount == s->capacity) SlabEmptied(s);
}
}  // namespace slab_alloc

/// GeoAlloc of a record whose size the caller knows again when it frees it (GeoFreeSized): the
/// free block of that size with the lowest address is handed out (keeping nothing of its
/// contents). Counted live as GeoAlloc's blocks.
inline void* GeoAllocSized(int size) {
  slab_alloc::SlabClass* c = slab_alloc::ClassFor(size);
  if (!c) return GeoAlloc(size);
  if (c->current < c->count) {
    slab_alloc::Slab* s = c->slabs[c->current];
    if (s->freeCount > 0) return slab_alloc::TakeBlock(s);
  }
  return slab_alloc::AllocSlow(c, size);
}
/// Releases a block of size bytes (null ignored), counted as GeoFree.
inline void GeoFreeSized(void* p, int size) {
  if (!p) return;
  if (slab_alloc::IsSlabBlock(p)) slab_alloc::FreeSlabBlock(p);
  else GeoFree(p);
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

/// PoolGet past the plain case (first record, a cache, a second size).
void* PoolGetSlow(ObjectPool* pool, int size);
/// PoolPut after destroy, past the plain case (last record, a cache); destroy is for the
/// cached records freed with the last one.
void PoolKeepOrFree(void* record, ObjectPool* pool, PoolDestroyFn destroy);

/// A record from the pool's cache, or a new GeoAlloc block; counts it live. A cached record
/// keeps its old contents.
inline void* PoolGet(ObjectPool* pool, int size) {
  // Records are made and dropped by the hundred thousand in an offset: while others of the same
  // size are live and nothing is cached, a record is just a block of its size.
  if (pool->live > 0 && !pool->slots && pool->recordSize == size) {
    void* r = GeoAllocSized(size);
    if (r) ++pool->live;
    return r;
  }
  return PoolGetSlow(pool, size);
}
/// Destroys the record and caches or frees it; when the last live record returns the cache
/// is emptied and released. Null is ignored.
inline void PoolPut(void* record, ObjectPool* pool, PoolDestroyFn destroy) {
  if (!record) return;
  if (destroy) destroy(record);
  if (pool->live > 1 && !pool->slots) {
    --pool->live;
    GeoFreeSized(record, pool->recordSize);
    return;
  }
  PoolKeepOrFree(record, pool, destroy);
}
/// A zeroed array of n pointers; null when n <= 0 or out of memory.
void** AllocPoolSlots(int n);
/// Destroys and frees every cached record, then the array, and nulls the slot pointer.
void FreePoolSlots(void*** slots, int n, PoolDestroyFn destroy);

}  // namespace orvel
