// The GeoList operations.
#include "geomkernel/numerics/GeoList.h"

#include <atomic>
#include <unordered_map>
#include <vector>

#include "geomkernel/numerics/GeoAlloc.h"

namespace orvel {

namespace {
int gLiveLists = 0;
int gLiveNodes = 0;

// Stamps come from one counter, so a header freed and made again at the same address never
// shows an index the stamp of its former life. A thread takes them from it a block at a time:
// one atomic step per block instead of one per change of a list.
std::atomic<uint64_t> gStamp{0};
// ListSwapData is given nodes without their list: it retires every index at once.
std::atomic<uint64_t> gSwapStamp{0};

constexpr uint64_t kStampBlock = 1024;
struct StampBlock {
  uint64_t next = 0;
  uint64_t end = 0;
};
constinit thread_local StampBlock gStamps;

void Touch(GeoList* list) {
  StampBlock& block = gStamps;
  if (block.next == block.end) {
    block.next = gStamp.fetch_add(kStampBlock, std::memory_order_relaxed) + 1;
    block.end = block.next + kStampBlock;
  }
  list->stamp = block.next++;
}

void SwapData(GeoListNode* a, GeoListNode* b) {
  void* t = a->data;
  a->data = b->data;
  b->data = t;
}

// Shorter lists are walked: the walk is as cheap as keeping an index.
constexpr int kIndexMinCount = 32;
// Searches of one unchanged list before it is worth indexing; a list changed between searches
// (a link list being filled) stays on the walk and pays only the bookkeeping.
constexpr int kIndexAfterSearches = 4;
constexpr int kIndexSlots = 8;

struct PositionIndex {
  const GeoList* list = nullptr;
  uint64_t stamp = 0;
  uint64_t swapStamp = 0;
  uint64_t lastUse = 0;
  int searches = 0;
  bool built = false;
  std::vector<GeoListNode*> nodes;                 // in list order
  std::unordered_map<const void*, int> position;  // of the first node holding each element
};

struct PositionIndexes {
  PositionIndex slots[kIndexSlots];
  uint64_t clock = 0;
};

thread_local PositionIndexes gIndexes;

// The index of the list when it is current and built, else null (after counting the search).
const PositionIndex* IndexFor(const GeoList* list) {
  if (list->stamp == 0) return nullptr;
  PositionIndexes& all = gIndexes;
  uint64_t swaps = gSwapStamp.load(std::memory_order_relaxed);
  PositionIndex* slot = nullptr;
  for (PositionIndex& s : all.slots) {
    if (s.list == list) {
      slot = &s;
      break;
    }
    if (!slot || s.lastUse < slot->lastUse) slot = &s;
  }
  slot->lastUse = ++all.clock;
  if (slot->list != list || slot->stamp != list->stamp || slot->swapStamp != swaps) {
    slot->list = list;
    slot->stamp = list->stamp;
    slot->swapStamp = swaps;
    slot->searches = 0;
    slot->built = false;
  }
  if (slot->built) return slot;
  if (++slot->searches < kIndexAfterSearches) return nullptr;
  slot->nodes.clear();
  slot->position.clear();
  slot->nodes.reserve(list->count);
  slot->position.reserve(list->count);
  int i = 0;
  for (GeoListNode* n = list->first; n; n = n->next, ++i) {
    slot->nodes.push_back(n);
    slot->position.emplace(n->data, i);  // keeps the first
  }
  slot->built = true;
  return slot;
}

// Position of data by walking: the definition the index reproduces.
int WalkIndexOf(const GeoList* list, const void* data, GeoListNode** node) {
  int i = 0;
  for (GeoListNode* n = ListFirst(list); n; n = n->next, ++i) {
    if (n->data == data) {
      if (node) *node = n;
      return i;
    }
  }
  if (node) *node = nullptr;
  return -1;
}

int IndexOf(const GeoList* list, const void* data, GeoListNode** node) {
  if (list && list->count >= kIndexMinCount) {
    if (const PositionIndex* ix = IndexFor(list)) {
      auto it = ix->position.find(data);
      if (node) *node = it == ix->position.end() ? nullptr : ix->nodes[it->second];
      return it == ix->position.end() ? -1 : it->second;
    }
  }
  return WalkIndexOf(list, data, node);
}

// Unlinks a node that is known to be in the list and frees it.
void Unlink(GeoList* list, GeoListNode* node) {
  Touch(list);
  if (node->prev) node->prev->next = node->next; else list->first = node->next;
  if (node->next) node->next->prev = node->prev; else list->last = node->prev;
  --list->count;
  FreeListNode(node);
}
}  // namespace

int LiveListCount() { return gLiveLists; }
int LiveNodeCount() { return gLiveNodes; }

// The counters count only what was really allocated, so a failed allocation cannot leave a
// leak check off by one.
GeoList* ListNew() {
  auto* list = static_cast<GeoList*>(GeoAllocSized(sizeof(GeoList)));
  if (!list) return nullptr;
  ++gLiveLists;
  list->first = list->last = nullptr;
  list->count = 0;
  Touch(list);
  return list;
}

GeoListNode* NewListNode() {
  auto* n = static_cast<GeoListNode*>(GeoAllocSized(sizeof(GeoListNode)));
  if (n) ++gLiveNodes;
  return n;
}

void FreeListNode(GeoListNode* node) {
  if (!node) return;
  --gLiveNodes;
  GeoFreeSized(node, sizeof(GeoListNode));
}

void FreeListHeader(GeoList* list) { GeoFreeSized(list, sizeof(GeoList)); }

void ListClear(GeoList* list) {
  Touch(list);
  GeoListNode* n = list->first;
  while (n) {
    GeoListNode* next = n->next;
    FreeListNode(n);
    n = next;
  }
  list->first = list->last = nullptr;
  list->count = 0;
}

void ListFree(GeoList* list) {
  if (!list) return;
  ListClear(list);
  FreeListHeader(list);
  --gLiveLists;
}

void ListFreeWith(GeoList* list, ListFn destroy) {
  if (!list) return;
  ListForEach(list, destroy);
  ListFree(list);
}

GeoListNode* ListInsertAfter(GeoList* list, GeoListNode* node, void* data) {
  GeoListNode* n = NewListNode();
  if (!n) return nullptr;
  Touch(list);
  n->data = data;
  if (!node) {
    n->prev = nullptr;
    n->next = list->first;
    if (list->first) list->first->prev = n; else list->last = n;
    list->first = n;
  } else {
    n->prev = node;
    n->next = node->next;
    if (node->next) node->next->prev = n; else list->last = n;
    node->next = n;
  }
  ++list->count;
  return n;
}

GeoListNode* ListInsertBefore(GeoList* list, GeoListNode* node, void* data) {
  if (!node) return ListInsertAfter(list, list->last, data);
  return ListInsertAfter(list, node->prev, data);
}

GeoListNode* ListAppend(GeoList* list, void* data) { return ListInsertBefore(list, nullptr, data); }

GeoListNode* ListAdd(GeoList* list, void* data, bool front) {
  return front ? ListInsertAfter(list, nullptr, data) : ListInsertBefore(list, nullptr, data);
}

void ListRemoveFirst(GeoList* list) {
  if (list && list->first) Unlink(list, list->first);
}

void ListRemoveLast(GeoList* list) {
  if (list && list->last) Unlink(list, list->last);
}

void ListRemoveNode(GeoList* list, GeoListNode* node) {
  if (!list || !node) return;
  Unlink(list, node);
}

bool ListRemove(GeoList* list, void* data) {
  GeoListNode* n = ListFind(list, data);
  if (!n) return false;
  Unlink(list, n);
  return true;
}

void ListRemoveRangeWith(GeoList* list, GeoListNode* from, GeoListNode* to, ListFn destroy) {
  GeoListNode* n = from ? from : ListFirst(list);
  while (n && n != to) {
    GeoListNode* next = n->next;
    if (destroy) destroy(n->data);
    Unlink(list, n);
    n = next;
  }
}

void ListRemoveRange(GeoList* list, GeoListNode* from, GeoListNode* to) {
  ListRemoveRangeWith(list, from, to, nullptr);
}

GeoList* ListMoveRange(GeoList* list, GeoListNode* from, GeoListNode* to, GeoList* out) {
  if (!out) out = ListNew();
  if (!out) return nullptr;
  GeoListNode* n = from ? from : ListFirst(list);
  while (n && n != to) {
    GeoListNode* next = n->next;
    ListAppend(out, n->data);
    Unlink(list, n);
    n = next;
  }
  return out;
}

GeoList* ListReverse(GeoList* list) {
  if (!list || list->count < 2) return list;
  Touch(list);
  for (GeoListNode* n = list->first; n;) {
    GeoListNode* next = n->next;
    n->next = n->prev;
    n->prev = next;
    n = next;
  }
  GeoListNode* t = list->first;
  list->first = list->last;
  list->last = t;
  return list;
}

GeoList* ListRotateTo(GeoList* list, GeoListNode* node) {
  if (!node) return nullptr;
  if (node == list->first) return list;
  Touch(list);
  // Join the ends into a ring and cut it in front of node.
  list->last->next = list->first;
  list->first->prev = list->last;
  list->last = node->prev;
  list->last->next = nullptr;
  node->prev = nullptr;
  list->first = node;
  return list;
}

void ListMoveToFront(GeoList* list, GeoListNode* node) {
  if (!list || !node || list->first == node) return;
  Touch(list);
  node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev; else list->last = node->prev;
  node->prev = nullptr;
  node->next = list->first;
  list->first->prev = node;
  list->first = node;
}

void ListMoveToBack(GeoList* list, GeoListNode* node) {
  if (!list || !node || list->last == node) return;
  Touch(list);
  if (node->prev) node->prev->next = node->next; else list->first = node->next;
  node->next->prev = node->prev;
  node->next = nullptr;
  node->prev = list->last;
  list->last->next = node;
  list->last = node;
}

void ListSwapData(GeoListNode* a, GeoListNode* b) {
  gSwapStamp.fetch_add(1, std::memory_order_relaxed);
  SwapData(a, b);
}

namespace {
template <typename InOrder>
void BubbleSort(GeoList* list, InOrder inOrder) {
  if (!list) return;
  Touch(list);
  for (int pass = 0; pass < list->count - 1; ++pass) {
    bool swapped = false;
    for (GeoListNode* n = list->first; n && n->next; n = n->next) {
      if (!inOrder(n->data, n->next->data)) {
        SwapData(n, n->next);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}
}  // namespace

void ListSort(GeoList* list, ListOrderFn inOrder) { BubbleSort(list, inOrder); }

GeoListNode* ListFind(const GeoList* list, const void* data) {
  GeoListNode* n = nullptr;
  IndexOf(list, data, &n);
  return n;
}

int ListIndexOf(const GeoList* list, const void* data) { return IndexOf(list, data, nullptr); }

void ListForEach(const GeoList* list, ListFn fn) {
  for (GeoListNode* n = ListFirst(list); n;) {
    GeoListNode* next = n->next;  // fn may free the element, never the node
    fn(n->data);
    n = next;
  }
}

bool ListAll(const GeoList* list, ListPred pred) {
  for (GeoListNode* n = ListFirst(list); n; n = n->next)
    if (!pred(n->data)) return false;
  return true;
}

GeoList* ListMap(const GeoList* list, ListMapFn fn) {
  if (!list) return nullptr;
  GeoList* out = ListNew();
  if (!out) return nullptr;
  for (GeoListNode* n = list->first; n; n = n->next) ListAppend(out, fn(n->data));
  return out;
}

GeoList* ListConcat(GeoList* dst, GeoList* src) {
  if (!src || !src->first) return dst;
  Touch(dst);
  Touch(src);
  if (dst->last) {
    dst->last->next = src->first;
    src->first->prev = dst->last;
  } else {
    dst->first = src->first;
  }
  dst->last = src->last;
  dst->count += src->count;
  src->first = src->last = nullptr;
  src->count = 0;
  return dst;
}

}  // namespace orvel
