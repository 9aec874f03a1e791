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
/// GeoAlloc of a record whose size the caller knows again when it frees it (GeoFreeSized): a
/// block of that size released before on this thread is handed out again (keeping nothing of
/// its contents). Counted live as GeoAlloc's blocks.
void* GeoAllocSized(int size);
/// Releases a block of size bytes (null ignored), counted as GeoFree: kept for GeoAllocSized
/// while few of its size are kept, else freed. Size must be the block's own.
void GeoFreeSized(void* p, int size);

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
