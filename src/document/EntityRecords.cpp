// File layout table of the entity kinds and the typed views of the shape kinds.
#include "document/EntityRecords.h"

namespace orvel {

// Ties the raw 64 geometry bytes of an entity record to their meaning: the table tells how many
// leading bytes a kind stores in the drawing file and which words hold text-pool indices, and the
// Get and Set pairs turn the shape kinds' bytes into named fields and back. A pair must use the
// same slots on both sides, and its fields must lie within the stored bytes, or they are lost on
// saving. The setters leave the bytes behind their fields as they were.
KindLayout LayoutOfKind(int kind) {
  auto layout = [](int bytes, std::initializer_list<int> byteOffsets) {
    KindLayout k;
    k.known = true;
    k.storedBytes = bytes;
    for (int off : byteOffsets) k.stringWords[k.stringSlotCount++] = off / 4;
    return k;
  };
  switch (kind) {
    case kEntityPoint: return layout(16, {});
    case kEntityLine: return layout(32, {});
    case kEntityCircle:
    case kEntityArc: return layout(40, {});
    case kEntitySymbol: return layout(36, {32});
    case kEntityEllipse: return layout(56, {});
    case kEntityCurve:
    case kEntityHatching: return layout(64, {});
    case kEntityLinearDim:
    case kEntityChamferDim:
    case kEntityAngleDim: return layout(52, {40, 44, 48});
    case kEntityRadiusDim:
    case kEntityDiameterDim: return layout(44, {32, 36, 40});
    case kEntityCoordinateDim: return layout(24, {16, 20});
    case kEntityAutoDim:
    case kEntityProgressiveXDim:
    case kEntityProgressiveYDim: return layout(48, {36, 40, 44});
    case kEntityNote:
    case kEntityLeaderNote: return layout(20, {16});
    case kEntityArrow:
    case kEntityArrowOneBend:
    case kEntityArrowTwoBends: return layout(32, {});
    case kEntityBalloon: return layout(28, {20, 24});
    // known stays false and StringWords is empty, so a loop over the strings of such a kind does
    // nothing.
    default: return KindLayout{};
  }
}

PointGeometry GetPoint(const EntityGeometry& g) { return {g.D(0), g.D(1)}; }
void SetPoint(EntityGeometry& g, const PointGeometry& p) { g.SetD(0, p.x); g.SetD(1, p.y); }

LineGeometry GetLine(const EntityGeometry& g) { return {g.D(0), g.D(1), g.D(2), g.D(3)}; }
void SetLine(EntityGeometry& g, const LineGeometry& l) {
  g.SetD(0, l.x1); g.SetD(1, l.y1); g.SetD(2, l.x2); g.SetD(3, l.y2);
}

ArcGeometry GetArc(const EntityGeometry& g) { return {g.D(0), g.D(1), g.D(2), g.D(3), g.D(4)}; }
void SetArc(EntityGeometry& g, const ArcGeometry& a) {
  g.SetD(0, a.cx); g.SetD(1, a.cy); g.SetD(2, a.r); g.SetD(3, a.start); g.SetD(4, a.end);
}

// The name index is word 8, byte 32, right behind the four doubles; it must match the offset in
// the symbol's layout.
SymbolGeometry GetSymbol(const EntityGeometry& g) { return {g.D(0), g.D(1), g.D(2), g.D(3), g.I(8)}; }
void SetSymbol(EntityGeometry& g, const SymbolGeometry& s) {
  g.SetD(0, s.x); g.SetD(1, s.y); g.SetD(2, s.angle); g.SetD(3, s.scale); g.SetI(8, s.name);
}

EllipseGeometry GetEllipse(const EntityGeometry& g) {
  return {g.D(0), g.D(1), g.D(2), g.D(3), g.D(4), g.D(5), g.D(6)};
}
void SetEllipse(EntityGeometry& g, const EllipseGeometry& e) {
  g.SetD(0, e.cx); g.SetD(1, e.cy); g.SetD(2, e.rotation); g.SetD(3, e.a);
  g.SetD(4, e.b); g.SetD(5, e.start); g.SetD(6, e.end);
}

}  // namespace orvel
