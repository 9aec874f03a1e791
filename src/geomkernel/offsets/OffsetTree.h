// The offset tree of contour-parallel pocketing: a node holds a chain of nested offset levels
// (outermost first) as long as each inward offset yields one region; where an offset splits,
// each piece becomes a child node. The pocketing driver builds one tree per region, settles
// where every loop starts, emits the loops with their linking moves into a Toolpath and frees
// the tree.
//
// A loop's `parent` field names its source loop: the loop just outside it (the previous loop of
// its node, or for a node's first loop the parent node's last loop).
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

struct OffsetTreeNode {
  GeoList* loops;     // GeoLoop*, owned, outermost first
  GeoList* children;  // OffsetTreeNode*, owned, or null
  GeoList* cleanups;  // GeoLoop*, owned, or null: clean-up paths
  OffsetTreeNode* parent;
  GeoLoop* entryLoop;  // root only: the loop where cutting begins, or null
  GeoPoint connection;  // where the tool enters this node from its parent
};

/// All fields null, connection (0, 0); null when out of memory.
OffsetTreeNode* NewOffsetTreeNode();
/// Frees the children, the loops and clean-up paths and the node; null is ignored. Iterative,
/// so a deep tree cannot exhaust the stack.
void FreeOffsetTree(OffsetTreeNode* node);
/// Appends the loop; its source becomes the node's previous last loop. False on failure.
bool OffsetTreeAddLoop(OffsetTreeNode* node, GeoLoop* loop);
/// Appends the child; its parent becomes the node, the source of its first loop the node's
/// last loop. False on failure.
bool OffsetTreeAddChild(OffsetTreeNode* node, OffsetTreeNode* child);
/// Sets the parent of every child of the node to it (after its lists were moved).
void ReparentOffsetTreeNode(OffsetTreeNode* node);

}  // namespace orvel
