// GeoList: the kernel's one container, a doubly linked list of untyped data pointers. A list owns
// its nodes, never its elements: ListFree leaves the elements alone, ListFreeWith frees them with
// the element's free routine. Process-wide live counters of headers and nodes serve leak checks.
//
// A long list that is searched again and again without changing (a loop's edges while its links
// are built) gets a position index, so ListFind and ListIndexOf stop walking it. Every change
// made through these functions renews the list's stamp, which retires the index; code that
// rewires nodes or their data by hand must therefore go through a list function before the next
// search.
#pragma once

#include <cstdint>

namespace orvel {

struct GeoListNode {
  GeoListNode* prev;  // null at the front
  GeoListNode* next;  // null at the back
  void* data;
};

struct GeoList {
  GeoListNode* first;  // null when empty
  GeoListNode* last;
  int count;
  uint64_t stamp;  // renewed by every change; 0 only for a header not made by ListNew
};

using ListFn = void (*)(void* data);
using ListPred = bool (*)(void* data);
using ListMapFn = void* (*)(void* data);
using ListOrderFn = bool (*)(void* left, void* right);

/// List headers made and not yet freed (counted even when the allocation failed).
int LiveListCount();
/// List nodes made and not yet freed.
int LiveNodeCount();

// Creation and destruction.
GeoList* ListNew();
GeoListNode* NewListNode();
void ListClear(GeoList* list);
void ListFree(GeoList* list);
void ListFreeWith(GeoList* list, ListFn destroy);
void FreeListHeader(GeoList* list);
void FreeListNode(GeoListNode* node);

// Access; a null list or node gives null, or 0 for counts. Every walk of the kernel takes these
// steps, so they are defined here, where the walk can inline them.
inline GeoListNode* ListFirst(const GeoList* list) { return list ? list->first : nullptr; }
inline GeoListNode* ListLast(const GeoList* list) { return list ? list->last : nullptr; }
inline GeoListNode* ListNext(const GeoListNode* node) { return node ? node->next : nullptr; }
inline GeoListNode* ListPrev(const GeoListNode* node) { return node ? node->prev : nullptr; }
inline GeoListNode* ListSecond(const GeoList* list) { return ListNext(ListFirst(list)); }
inline int ListCount(const GeoList* list) { return list ? list->count : 0; }
inline void* ListData(const GeoListNode* node) { return node ? node->data : nullptr; }
inline void* ListFirstData(const GeoList* list) { return ListData(ListFirst(list)); }
inline void* ListLastData(const GeoList* list) { return ListData(ListLast(list)); }
/// The next node, or the list's first when node is last (node must not be null).
inline GeoListNode* ListNextCyclic(const GeoListNode* node, const GeoList* list) {
  return node->next ? node->next : ListFirst(list);
}
inline GeoListNode* ListPrevCyclic(const GeoListNode* node, const GeoList* list) {
  return node->prev ? node->prev : ListLast(list);
}

// Insertion: each returns the new node, or null (list unchanged) when no node is available.
GeoListNode* ListAppend(GeoList* list, void* data);
/// After node; at the front when node is null.
GeoListNode* ListInsertAfter(GeoList* list, GeoListNode* node, void* data);
/// Before node; at the back when node is null.
GeoListNode* ListInsertBefore(GeoList* list, GeoListNode* node, void* data);
GeoListNode* ListAdd(GeoList* list, void* data, bool front);

// Removal (elements are never freed unless a destroy routine is given).
void ListRemoveNode(GeoList* list, GeoListNode* node);
void ListRemoveFirst(GeoList* list);
void ListRemoveLast(GeoList* list);
bool ListRemove(GeoList* list, void* data);
/// Removes from `from` (the first node when null) up to, not including, `to` (the end when null).
void ListRemoveRange(GeoList* list, GeoListNode* from, GeoListNode* to);
void ListRemoveRangeWith(GeoList* list, GeoListNode* from, GeoListNode* to, ListFn destroy);
/// As ListRemoveRange, each element first appended to out (a new list when null); returns out.
GeoList* ListMoveRange(GeoList* list, GeoListNode* from, GeoListNode* to, GeoList* out);

// Reordering.
GeoList* ListReverse(GeoList* list);
/// Starts the list at node, keeping the cyclic order; null when node is null.
GeoList* ListRotateTo(GeoList* list, GeoListNode* node);
void ListMoveToFront(GeoList* list, GeoListNode* node);
void ListMoveToBack(GeoList* list, GeoListNode* node);
void ListSwapData(GeoListNode* a, GeoListNode* b);
/// Stable bubble sort of the data; inOrder(left, right) true means the pair is in order.
void ListSort(GeoList* list, ListOrderFn inOrder);

// Searching and mapping.
/// The first node holding data, or null.
GeoListNode* ListFind(const GeoList* list, const void* data);
/// Position (0-based) of the first node holding data, or -1.
int ListIndexOf(const GeoList* list, const void* data);
void ListForEach(const GeoList* list, ListFn fn);
bool ListAll(const GeoList* list, ListPred pred);
GeoList* ListMap(const GeoList* list, ListMapFn fn);
/// Moves all nodes of src behind dst's without allocating; src is left empty.
GeoList* ListConcat(GeoList* dst, GeoList* src);

}  // namespace orvel
