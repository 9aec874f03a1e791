// Offset trimming: the raw offset pieces of a loop, cut at their crossings, keep the spans that
// lie at the offset distance from their source. The spans are classified as link
// classification does (loops/LinkClassify.h), but by whether a span lies at the offset distance
// ("outside", code 1, then means a valid piece of the offset).
#pragma once

#include <memory>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

class EdgeBoxTree;

/// The source loop of an offset, asked many times how far points lie from it: its edges in a
/// box tree by place, so that the edges near a point are found whatever the loop's shape (the
/// turns of a spiral lie side by side, far apart along the loop), and, made when first needed,
/// in a tree in loop order for the nearest-point walk the offset test follows where candidates
/// tie. The loop must stay still while this is in use.
class OffsetSource {
 public:
  explicit OffsetSource(const GeoLoop* loop);
  ~OffsetSource();
  OffsetSource(const OffsetSource&) = delete;
  OffsetSource& operator=(const OffsetSource&) = delete;

  const GeoLoop* loop() const { return loop_; }
  int size() const { return static_cast<int>(edges_.size()); }
  GeoEdge* edge(int i) const { return edges_[static_cast<size_t>(i)]; }
  const BoxTree& byPlace() const { return byPlace_; }
  const EdgeBoxTree& inLoopOrder() const;

 private:
  const GeoLoop* loop_;
  std::vector<GeoEdge*> edges_;
  BoxTree byPlace_;
  mutable std::unique_ptr<EdgeBoxTree> inLoopOrder_;
};

void TrimRawOffsetLinks(const GeoLoop* source, double distance, const OffsetParams* params,
                        GeoList* pieces);
/// TrimRawOffsetLinks after its search for crossings: the pieces' links are cleaned,
/// classified by the distance test and given end links, and the removed ones purged.
void TrimLinkedOffsetPieces(const GeoLoop* source, double distance, const OffsetParams* params,
                            GeoList* pieces);
/// The loop that trimming and tracing the raw offset pieces of a closed source give when they
/// are one convex piece (a convex loop offset outwards) whose ends lie at the offset distance:
/// the piece crosses itself nowhere and is traced whole, its edges moved to the new loop
/// (TraceWholeLoop; its signed area into *area when asked). So too the lines of a convex
/// polygon shrunk (offset inwards, the loop turned clockwise) when every side keeps a length
/// between its corners: they are trimmed there and traced whole, clockwise. Null, and the
/// pieces untouched, otherwise.
GeoLoop* TraceConvexOffsetPiece(const GeoLoop* source, double distance, const OffsetParams* params,
                                GeoList* pieces, double* area = nullptr);
bool IsAtOffsetDistance(const GeoLoop* source, double distance, const OffsetParams* params,
                        const GeoPoint& p);
/// The same test with the nearest point found through a box tree of the source loop.
bool IsAtOffsetDistance(const EdgeBoxTree& source, double distance, const OffsetParams* params,
                        const GeoPoint& p);
/// The same test, the same answers, asked of an indexed source: the candidates near p settle it
/// where they agree, and the nearest-point walk only where they do not.
bool IsAtOffsetDistance(const OffsetSource& source, double distance, const OffsetParams* params,
                        const GeoPoint& p);

}  // namespace orvel
