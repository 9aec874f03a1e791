// Offset-tree nodes: creation, release (iterative) and the add operations.
#include "geomkernel/offsets/OffsetTree.h"

#include <vector>

#include "geomkernel/numerics/GeoAlloc.h"

namespace orvel {

namespace {

// Builds and releases a tree of loop chains, keeping two sets of links in step: each added child
// points to its node, and loops point to the loop just outside them. Loop links are set once, at
// the moment of adding, so a child needs its first loop, and the node its last, before the two are
// joined.
void FreeNodes(OffsetTreeNode* root, bool withLoops) {
  std::vector<OffsetTreeNode*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    OffsetTreeNode* n = stack.back();
    stack.pop_back();
    // The children go on the stack before their list is freed, since the list is the way to reach
    // them.
    for (GeoListNode* c = ListFirst(n->children); c; c = ListNext(c))
      stack.push_back(static_cast<OffsetTreeNode*>(ListData(c)));
    ListFree(n->children);
    if (withLoops) {
      FreeLoopList(n->loops);
      FreeLoopList(n->cleanups);
    } else {
      ListFree(n->loops);
      ListFree(n->cleanups);
    }
    GeoFree(n);
  }
}

}  // namespace

OffsetTreeNode* NewOffsetTreeNode() {
  auto* n = static_cast<OffsetTreeNode*>(GeoAlloc(sizeof(OffsetTreeNode)));
  if (!n) return nullptr;
  n->loops = nullptr;
  n->children = nullptr;
  n->cleanups = nullptr;
  n->parent = nullptr;
  n->entryLoop = nullptr;
  n->connection = GeoPoint{0, 0};
  return n;
}

void FreeOffsetTree(OffsetTreeNode* node) {
  FreeNodes(node, true);
}

bool OffsetTreeAddLoop(OffsetTreeNode* node, GeoLoop* loop) {
  if (!node || !loop) return false;
  if (!node->loops) node->loops = ListNew();
  if (!node->loops) return false;
  // Read before the append; afterwards the last loop would be the new one, which would become its
  // own parent.
  GeoLoop* prev = static_cast<GeoLoop*>(ListLastData(node->loops));
  if (!ListAppend(node->loops, loop)) return false;
  if (prev) loop->parent = prev;
  return true;
}

bool OffsetTreeAddChild(OffsetTreeNode* node, OffsetTreeNode* child) {
  if (!node || !child) return false;
  if (!node->children) node->children = ListNew();
  if (!node->children || !ListAppend(node->children, child)) return false;
  child->parent = node;
  GeoLoop* first = static_cast<GeoLoop*>(ListFirstData(child->loops));
  // A node without loops has no last loop to name as the source.
  if (first) first->parent = static_cast<GeoLoop*>(ListLastData(node->loops));
  return true;
}

// Only the children's node pointers change; the parent fields of their loops stay as they were.
void ReparentOffsetTreeNode(OffsetTreeNode* node) {
  for (GeoListNode* c = ListFirst(node->children); c; c = ListNext(c))
    static_cast<OffsetTreeNode*>(ListData(c))->parent = node;
}

}  // namespace orvel
