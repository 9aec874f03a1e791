// Dimension block generation and leader arrowheads.
#include "importmodel/DxfDimension.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfText.h"
#include "importtext/ModelText.h"

namespace orvel {

namespace {

// Draws dimensions that came without a block and puts arrowheads on leaders. Generate works out
// the extension lines and the two tips of the dimension line, measures the text, picks an
// arrangement for text and arrows, and collects the resulting entities in a new block that the
// dimension then inserts. Arrow and tick shapes live in small helper blocks in the converter's
// Blocks, created on first need and looked up by name, so they must exist before a reference is
// made. A leader finds its arrow direction, loads itself as a spline, then sets up its own insert
// of an arrow block, which Invoke hands on after the leader itself.
constexpr const char* kArrowBlock = "_CLOSEDFILLED";
constexpr const char* kArrowTailBlock = "zkCLOSEDFILEDEXT";
constexpr const char* kTickBlock = "zkCLOSEDFILEDLINE";
constexpr const char* kLeaderArrowBlock = "Filled_arrow_for_leader";
constexpr const char* kLeaderArrowOwner = "#NewBlockID";

TFPoint Add(const TFPoint& a, const TFPoint& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
TFPoint Sub(const TFPoint& a, const TFPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TFPoint Mul(const TFPoint& a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }
double Dot(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// The measured value: fixed notation with 4 decimals of a value kept to 7 significant digits.
std::string DimensionText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6e", v);  // 7 significant digits
  const double rounded = std::strtod(buf, nullptr);
  // Tests the rounded value, while buf still holds the exponent form: 12345678 comes back as
  // "1.234568e+07", whereas 12.3456789 goes on to become "12.3457".
  if (std::fabs(rounded) >= 1e7) return buf;
  std::snprintf(buf, sizeof buf, "%.4f", rounded);
  return buf;
}

// An arrowhead SOLID: tip at the origin, pointing along +X, length 1, width 1/3.
TzkDXFSolid* ArrowSolid() {
  auto* s = new TzkDXFSolid;
  s->Point = {-1, 1.0 / 6, 0};
  s->Point1 = {0, 0, 0};
  // Repeats the first corner, which reduces the four-cornered solid to a triangle.
  s->Point2 = {-1, 1.0 / 6, 0};
  s->Point3 = {-1, -1.0 / 6, 0};
  return s;
}

TzkDXFLine* NewLine(const TFPoint& a, const TFPoint& b) {
  auto* l = new TzkDXFLine;
  l->Point = a;
  l->Point1 = b;
  return l;
}

// Adds an entity to a generated block with the by-block colour.
void AddGenerated(TzkDXFConverter* C, TzkDXFBlock* block, TzkDXFEntity* e) {
  e->SetColor(kColorByBlock);
  if (auto* o = dynamic_cast<TzkDXFObjectEntity*>(e)) o->Converter = C;
  if (C->OnCreate) C->OnCreate(e);
  C->Loads(e);
  // An entity the block does not accept is passed to the converter's Keep instead of being
  // dropped.
  if (!block->AddEntity(e)) C->Keep(e);
}

// Takes over the items: they are built by the caller before the name is checked, so they are
// deleted when the block already exists.
void EnsureAuxBlock(TzkDXFConverter* C, const char* name, std::initializer_list<TzkDXFEntity*> items) {
  if (C->BlockByName(name)) {
    for (TzkDXFEntity* e : items) delete e;
    return;
  }
  auto* block = new TzkDXFBlock;
  block->Name = name;
  block->Converter = C;
  for (TzkDXFEntity* e : items) AddGenerated(C, block, e);
  C->Loads(block);
  if (!C->Blocks->AddEntity(block)) C->Keep(block);
}

TzkDXFInsert* Reference(TzkDXFConverter* C, const char* block, const TFPoint& at, double angle,
                        double scale) {
  auto* r = new TzkDXFInsert;
  // Looked up by name, so EnsureAuxBlock has to run first for the generated arrow and tick blocks.
  r->Block = C->BlockByName(block);
  r->Point = at;
  r->SetAngle(angle);
  r->Scale = {scale, scale, scale};
  return r;
}

// Crossing parameter of segment a→b with the segment c→d; false when none in range.
bool Cross(const TFPoint& a, const TFPoint& b, const TFPoint& c, const TFPoint& d, TFPoint& out) {
  const double rx = b.X - a.X, ry = b.Y - a.Y, sx = d.X - c.X, sy = d.Y - c.Y;
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;
  // Both parameters run 0..1 along their segments, and the tolerance lets a hit on an end count.
  // For (0,0)→(4,0) against (1,-1)→(1,1), den is 8, t is 0.25 and u is 0.5, giving (1,0). Parallel
  // segments were ruled out above, as den would be zero.
  const double t = ((c.X - a.X) * sy - (c.Y - a.Y) * sx) / den;
  const double u = ((c.X - a.X) * ry - (c.Y - a.Y) * rx) / den;
  if (t < -1e-6 || t > 1 + 1e-6 || u < -1e-6 || u > 1 + 1e-6) return false;
  out = {a.X + t * rx, a.Y + t * ry, a.Z};
  return true;
}

}  // namespace

bool TzkDXFDimensionStyle::Assign(const TzkDXFDimensionStyle* Other) {
  if (!Other) return false;
  Name = Other->Name;
  ArrowSize = Other->ArrowSize;
  ExtLineExtension = Other->ExtLineExtension;
  ExtLineOffset = Other->ExtLineOffset;
  TextGap = Other->TextGap;
  TextHeight = Other->TextHeight;
  Reserved = Other->Reserved;
  return true;
}

void TzkDXFDimension::SetStyle(const TzkDXFDimensionStyle* S) {
  // Values are copied into the style the dimension already has; the pointer is not adopted, and
  // without a style of its own nothing happens.
  if (Style && S) Style->Assign(S);
}

void TzkDXFDimension::AssignEntity(TzkDXFEntity* E) {
  TzkDXFInsert::AssignEntity(E);
  auto* d = dynamic_cast<TzkDXFDimension*>(E);
  if (!d) return;
  DefPoint = d->DefPoint;
  ExtLine1Origin = d->ExtLine1Origin;
  ExtLine2Origin = d->ExtLine2Origin;
  TextPoint = d->TextPoint;
  DimType = d->DimType;
  SetStyle(d->Style.get());
}

void TzkDXFDimension::Loaded(TzkDXFConverter* C) {
  // Has to come before the insert's Loaded, which then works with the new block.
  if (!Block && C && C->ComputingExtents) Generate(C);
  TzkDXFInsert::Loaded(C);
}

void TzkDXFDimension::Generate(TzkDXFConverter* C) {
  TzkDXFDimensionStyle defaults;
  const TzkDXFDimensionStyle& st = Style ? *Style : defaults;
  std::string name = BlockName;
  if (name.empty()) name = kGeneratedDimensionPrefix + std::to_string(C->DimensionBlockCount++);
  // Also stops a second run, since the end of this method resets both points to the same value.
  if (TextPoint.X == DefPoint.X && TextPoint.Y == DefPoint.Y) return;
  // 128 is the DXF flag for text at a user-chosen position, so 128 and 129 are types 0 and 1 with
  // that flag.
  if (DimType != 0 && DimType != 1 && DimType != 128 && DimType != 129) return;
  if (!C->Blocks) return;
  if (C->Blocks->Name.empty()) C->Blocks->Name = "BLOCKS";
  EnsureAuxBlock(C, kArrowBlock, {ArrowSolid()});
  EnsureAuxBlock(C, kArrowTailBlock, {ArrowSolid(), NewLine({-1, 0, 0}, {-2, 0, 0})});
  EnsureAuxBlock(C, kTickBlock, {NewLine({0, -1.0 / 3, 0}, {0, -1, 0})});

  const bool user = DimType >= 128;
  TFPoint D10 = DefPoint, D13 = ExtLine1Origin, D14 = ExtLine2Origin, T11 = TextPoint;
  auto* text = new TzkDXFText;
  text->Converter = C;
  text->SetTextValue(DimensionText(DistanceF(D13, D14)));
  text->Height = st.TextHeight;
  text->Layer = Layer;
  // Loaded already here because the text box is measured below to centre the text.
  C->Loads(text);

  TFPoint ext2a = D14, ext2b = D10, ext1a = D13, ext1b = D13, tip1 = D13, tip2 = D14;
  const double F = DistanceF(D10, D14);
  if (F > 1e-6) {
    // The arcsine covers only -90 to 90 degrees, so s restores the sign of X. From D14 (0,0) to
    // D10 (-3,4), F is 5 and v becomes (-0.6, 0.8).
    const double a = std::asin(std::clamp((D10.Y - D14.Y) / F, -1.0, 1.0));
    const double s = D10.X >= D14.X ? 1 : -1;
    const TFPoint v{s * std::cos(a), std::sin(a), (D10.Z - D14.Z) / F};
    const double dot = Dot(Sub(D10, D14), Sub(D13, D14));
    // The distance D13 must travel along v to reach the dimension line: F less the projection of
    // D13 - D14 on v. With D14 (0,0), D10 (0,5) and D13 (10,2), dot is 10 and e is 3, so ext1b
    // lands on (10,5).
    const double e = std::fabs(dot) <= 1e-6 ? F : F - dot / F;
    ext1b = Add(D13, Mul(v, e));
    ext2a = Add(D14, Mul(v, st.ExtLineOffset));
    ext1a = Add(D13, Mul(v, st.ExtLineOffset));
    if (user && (D10.Y > D14.Y || (D10.Y < D14.Y && T11.X < D10.X))) {
      // Both feet onto the line through T11 parallel to the line through the feet.
      if (ext2b.X == ext1b.X) {
        ext2b.X = ext1b.X = T11.X;
      } else {
        const TFPoint dir = Sub(ext1b, ext2b);
        const double l = std::hypot(dir.X, dir.Y);
        const TFPoint n{-dir.Y / l, dir.X / l, 0};
        const double off = (T11.X - ext2b.X) * n.X + (T11.Y - ext2b.Y) * n.Y;
        ext2b = Add(ext2b, Mul(n, off));
        ext1b = Add(ext1b, Mul(n, off));
      }
    }
    // The tips sit back from the feet, so the extension lines run past the dimension line by
    // ExtLineExtension.
    tip2 = Sub(ext2b, Mul(v, st.ExtLineExtension));
    tip1 = Sub(ext1b, Mul(v, st.ExtLineExtension));
  } else if (DimType != 129) {
    // D10 and D14 coincide in this branch. The cross product is zero when T11 lies on the line
    // through D13 and D14.
    const double cross = (D14.X - D13.X) * (T11.Y - D13.Y) - (D14.Y - D13.Y) * (T11.X - D13.X);
    if (DimType == 0 && std::fabs(cross) > 1e-6) {
      // The dimension runs along D10–T11: D14 becomes the foot of D13 on that line.
      const TFPoint dir = Sub(T11, D10);
      const double l2 = dir.X * dir.X + dir.Y * dir.Y;
      // Projection of D13 on the line: D10 (0,0), T11 (5,0) and D13 (8,3) give t = 1.6 and a foot
      // at (8,0). The measured value becomes 8, so the text is renewed.
      const double t = l2 == 0 ? 0 : ((D13.X - D10.X) * dir.X + (D13.Y - D10.Y) * dir.Y) / l2;
      D14 = {D10.X + t * dir.X, D10.Y + t * dir.Y, D10.Z};
      text->DoNewText(DimensionText(DistanceF(D10, D14)));
      ext2a = ext2b = D10;
      const TFPoint along = Sub(D14, D13);
      const double l = DistanceF(D13, D14);
      const TFPoint u = l == 0 ? TFPoint{} : Mul(along, 1 / l);
      ext1a = Add(D13, Mul(u, st.ExtLineOffset));
      ext1b = Add(D14, Mul(u, st.ExtLineExtension));
      tip2 = D14;
      tip1 = D10;
    } else {
      ext2a = ext2b = D14;
      ext1a = ext1b = D13;
      tip2 = D14;
      tip1 = D13;
    }
  } else {
    tip2 = D14;
    tip1 = D13;
  }

  // The text at T11 (user position) or between the tips.
  auto boxOf = [&] { return text->GetBox(); };
  auto place = [&](const TFPoint& at) {
    TFRect b = boxOf();
    // Text is anchored at its left edge, so half the box width is taken off to centre it; a bad
    // box counts as width 0. The text is loaded again at the end so that its box follows the new
    // position.
    const double w = IsBadRect(b) ? 0 : b.Right - b.Left;
    text->Point = {at.X - w / 2, at.Y - st.TextHeight / 2, at.Z};
    if (user) text->Point.Y += (1 + 0.4 * (text->IsSHXBox ? 1 : 0)) * st.TextGap;
    C->Loads(text);
  };
  place(user ? T11 : Mul(Add(tip1, tip2), 0.5));

  // Crossings of the dimension line with the text box.
  TFRect tb = boxOf();
  if (!IsBadRect(tb) && text->IsSHXBox) {
    tb.Left -= st.TextGap;
    tb.Right += st.TextGap;
    tb.Top += st.TextGap;
    tb.Bottom -= st.TextGap;
  }
  TFPoint cross[2];
  int edges[2] = {-1, -1};
  int crossings = 0;
  if (!IsBadRect(tb)) {
    const TFPoint tl{tb.Left, tb.Top, 0}, tr{tb.Right, tb.Top, 0}, br{tb.Right, tb.Bottom, 0},
        bl{tb.Left, tb.Bottom, 0};
    const TFPoint sides[4][2] = {{tl, tr}, {tr, br}, {br, bl}, {bl, tl}};  // top, right, bottom, left
    for (int k = 0; k < 4 && crossings < 2; ++k)
      if (Cross(tip2, tip1, sides[k][0], sides[k][1], cross[crossings])) edges[crossings++] = k;
  }
  if (crossings == 2) {
    // In arrangement 0 cross[0] ends the piece from tip2 and cross[1] the piece from tip1, but
    // hits come in the order of the sides. For type 0 with tip2 at x = 0, tip1 at 10 and a box
    // from 4 to 6, the right side is found first, giving 6 and 4, and the next line swaps them.
    if (tip1.Y > tip2.Y && !(edges[0] == 1 && edges[1] == 3)) std::swap(cross[0], cross[1]);
    if (DimType == 0 && tip2.X < tip1.X && cross[0].X > cross[1].X) std::swap(cross[0], cross[1]);
  }
  double span;
  if (crossings == 2) {
    span = DistanceF(cross[0], cross[1]);
  } else {
    // Without two crossings the line is not broken: each piece runs to the opposite tip. The box
    // diagonal then serves as the room the text needs.
    cross[0] = tip1;
    cross[1] = tip2;
    span = IsBadRect(tb) ? 0 : std::hypot(tb.Right - tb.Left, tb.Top - tb.Bottom);
  }
  const double len = DistanceF(tip1, tip2);
  const double A = st.ArrowSize;
  // Of the lengths below four arrows, those up to three give 3 and the rest 1: with A = 2.5 a
  // length of 7 gives 3 and 9 gives 1.
  auto fallback = [&] { return 3 * A >= len ? 3 : 1; };
  int arrangement;
  // With A 2.5, span 6 and gap 0.5 the limit is 13: a length of 20 keeps text and arrows between
  // the tips, while 12 falls through to arrangement 2.
  if (len > 2 * A + span + 4 * st.TextGap) {
    arrangement = 0;
  } else if (4 * A > len) {
    arrangement = fallback();
  } else if (len > 1) {
    arrangement = 2;
  } else {
    // Reached for lengths of at most 1 that still hold four arrows.
    const double dx = tip1.X - tip2.X, dy = tip1.Y - tip2.Y;
    double ang = len == 0 ? 0 : Degree(std::asin(std::clamp(std::fabs(dy) / len, 0.0, 1.0)));
    if (dx < 0 && dy > 0) ang = 360 - ang;
    const bool steep = (ang >= 60 && ang <= 80) || (ang >= 100 && ang <= 120) ||
                       (ang >= 180 && ang <= 200) || (ang >= 240 && ang <= 260);
    arrangement = steep ? 2 : fallback();
  }
  // User-placed text whose X lies beyond both tips cannot break the line, so it gets a leader line
  // outside instead.
  if (DimType == 128 && arrangement == 0) {
    const double x = text->Point.X;
    if (!(x > std::min(tip1.X, tip2.X) && x < std::max(tip1.X, tip2.X))) arrangement = 1;
  }

  TFPoint piece2a = tip2, piece2b = tip2, piece1a = tip1, piece1b = tip1;
  const char* arrowBlock = kArrowBlock;
  std::vector<TzkDXFEntity*> leaderLines;
  // Extends the dimension line beyond the tip nearer to ref, by one arrow length or two in the
  // long form, and puts the text at its end. Directions more than 15 degrees off horizontal get an
  // extra horizontal piece of length A. When heading left, the text width is subtracted because
  // Point is the left edge. Coinciding tips fall back to +X.
  auto outside = [&](bool longForm) {
    const TFPoint ref = user ? T11 : D10;
    const bool tip1Nearer = DistanceF(tip1, ref) <= DistanceF(tip2, ref);
    const TFPoint from = tip1Nearer ? tip1 : tip2, other = tip1Nearer ? tip2 : tip1;
    const double l = DistanceF(from, other);
    const TFPoint out = l == 0 ? TFPoint{1, 0, 0} : Mul(Sub(from, other), 1 / l);
    const TFPoint end = Add(from, Mul(out, (longForm ? 2 : 1) * A));
    leaderLines.push_back(NewLine(from, end));
    const double angle = std::fabs(std::atan2(out.Y, out.X));
    const bool flat = angle <= M_PI / 12 || angle >= M_PI - M_PI / 12;
    TFRect b = boxOf();
    const double w = IsBadRect(b) ? 0 : b.Right - b.Left;
    const double sign = out.X < 0 ? -1 : 1;
    if (flat) {
      text->Point = {end.X + sign * st.TextGap - (sign < 0 ? w : 0), end.Y, end.Z};
    } else {
      const TFPoint end2{end.X + sign * A, end.Y, end.Z};
      leaderLines.push_back(NewLine(end, end2));
      text->Point = {end2.X + sign * st.TextGap - (sign < 0 ? w : 0), end2.Y, end2.Z};
    }
    text->Point.Y -= st.TextHeight / 2;
    C->Loads(text);
  };
  switch (arrangement) {
    case 0:
      piece2b = cross[0];
      piece1b = cross[1];
      break;
    case 1:
      outside(false);
      piece2b = tip1;
      piece1b = tip2;
      break;
    default: {  // 2 and 3: the arrows go outside
      // Both pieces keep zero length here; the visible line is the tail that kArrowTailBlock
      // carries behind its arrowhead.
      std::swap(tip1, tip2);
      piece2a = piece2b = tip2;
      piece1a = piece1b = tip1;
      arrowBlock = kArrowTailBlock;
      // Moves the text out when the tips leave less than span plus three gaps: length 7, span 6
      // and gap 0.5 leave 0, which is below 0.5.
      if (arrangement == 3 && len - (2 * st.TextGap + span) < st.TextGap) outside(true);
    }
  }
  // The text was made from the distance D13–D14, which can be slanted. D13 (10,2) and D14 (0,0)
  // gave 10.1980, but along a horizontal dimension line the value is 10.0000.
  if (DimType == 128) text->DoNewText(DimensionText(DistanceF(tip1, tip2)));

  const bool arrowsOutside = arrangement >= 2;
  const double dx = piece2a.X - piece1a.X, dy = piece2a.Y - piece1a.Y;
  double p;
  if (dx == 0) {
    const double l = std::hypot(dx, dy);
    p = l == 0 ? 0 : Degree(std::asin(dy / l));
  } else {
    p = Degree(std::atan(dy / dx));
    // The arctangent cannot tell opposite directions apart, so a negative dx adds half a turn.
    // With piece2a at (0,0) and piece1a at (10,0), p is 180 and the arrow at piece2a points to -X;
    // the other one gets p + 180.
    if (dx < 0 && !arrowsOutside) p += 180;
  }

  auto* block = new TzkDXFBlock;
  block->Name = name;
  block->Converter = C;
  block->SetColor(kColorByLayer);
  auto* point2 = new TzkDXFPoint;
  point2->Point = ExtLine2Origin;
  AddGenerated(C, block, point2);
  auto* point1 = new TzkDXFPoint;
  point1->Point = ExtLine1Origin;
  AddGenerated(C, block, point1);
  for (TzkDXFEntity* l : leaderLines) AddGenerated(C, block, l);
  AddGenerated(C, block, NewLine(ext2a, ext2b));
  AddGenerated(C, block, NewLine(ext1a, ext1b));
  AddGenerated(C, block, NewLine(piece2a, piece2b));
  AddGenerated(C, block, NewLine(piece1a, piece1b));
  text->SetColor(kColorByBlock);
  if (C->OnCreate) C->OnCreate(text);
  if (!block->AddEntity(text)) C->Keep(text);
  AddGenerated(C, block, Reference(C, arrowBlock, piece2a, p, A));
  AddGenerated(C, block, Reference(C, arrowBlock, piece1a, p + 180, A));
  // The tick crosses the dimension line at right angles, covering the stretch from one third of
  // ExtLineExtension to the whole of it, measured from the tip.
  if (DimType < 128) {
    AddGenerated(C, block, Reference(C, kTickBlock, piece2a, p + 180, st.ExtLineExtension));
    AddGenerated(C, block, Reference(C, kTickBlock, piece1a, p + 180, st.ExtLineExtension));
  }
  // The geometry now lives in the block in drawing coordinates, so the insert point is reset too.
  // Type 255 together with the equal points makes a later Generate return early.
  DefPoint = ExtLine1Origin = ExtLine2Origin = TextPoint = {};
  DimType = 255;
  C->Loads(block);
  if (!C->Blocks->AddEntity(block)) C->Keep(block);
  Block = block;
  BlockName.clear();
  Point = {};
}

// Created with the leader, so the other methods use the insert without a null test.
TzkDXFLeader::TzkDXFLeader() : ArrowInsert(std::make_unique<TzkDXFInsert>()) {}
TzkDXFLeader::~TzkDXFLeader() = default;

void TzkDXFLeader::SetColor(std::int32_t C) {
  Pen.Color = C;
  ArrowInsert->Color = C;
}

TzkDXFBlock* TzkDXFLeader::FindBlockByPointer(TzkDXFConverter* C, const std::string& Handle) const {
  if (!C || !C->Blocks) return nullptr;
  // The key is upper-cased but OwnerHandle is compared as stored, so a match needs handles kept in
  // upper case.
  const std::string key = UpperCase(Handle);
  for (TzkDXFEntity* e : C->Blocks->Children)
    if (auto* b = dynamic_cast<TzkDXFBlock*>(e); b && b->OwnerHandle == key) return b;
  return nullptr;
}

void TzkDXFLeader::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (Controls.size() < 2) {
    TzkDXFSpline::Loaded(C);
    return;
  }
  FirstPoint = Controls.front();
  LastPoint = Controls.back();
  int index = 1;
  for (std::size_t i = 1; i < Controls.size(); ++i) {
    const double d = DistanceF(Controls[i], FirstPoint);
    // Skips control points that coincide with the first one, as they give no direction and would
    // divide by zero.
    if (d > 1e-6) {
      index = int(i);
      // The angle points from the control point towards FirstPoint, where the arrow tip goes. For
      // (0,0) and (3,4) the arccosine of -0.6 is 126.87 degrees, negated because the Y difference
      // is -4.
      double a = Degree(std::acos(std::clamp((FirstPoint.X - Controls[i].X) / d, -1.0, 1.0)));
      if (FirstPoint.Y - Controls[i].Y < 0) a = -a;
      ArrowAngle = float(a);
      break;
    }
  }
  // Chord-length knots, made before the spline loads because GetSpline reads them. A cubic with n
  // control points needs n + 4 knots: three points spaced 1 and 2 apart give 0, 0, 1, 3, 3, 3, 3.
  if (IsSplinePath) {
    Knots.clear();
    Knots.push_back(0);
    Knots.push_back(0);
    double sum = 0;
    for (std::size_t i = 1; i < Controls.size(); ++i) {
      sum += DistanceF(Controls[i], Controls[i - 1]);
      Knots.push_back(float(sum));
    }
    for (int k = 0; k < 3; ++k) Knots.push_back(float(sum));
  }
  TzkDXFSpline::Loaded(C);
  LoadInsert(C, index);
}

void TzkDXFLeader::LoadInsert(TzkDXFConverter* C, int Index) {
  TzkDXFInsert& arrow = *ArrowInsert;
  arrow.Layer = Layer;
  if (!ArrowHead || !C || Controls.empty()) return;
  auto header = [C](const char* name) {
    const std::string v = C->HeadVar(name, 40);
    // A header variable that is absent, empty or not a number counts as 1.
    return v.empty() ? 1.0 : ConvToFloatDef(TrimView(v), 1.0);
  };
  if (ArrowSize == 0) ArrowSize = float(header("$DIMASZ"));
  if (DimScale == 0) DimScale = float(header("$DIMSCALE"));
  const std::size_t i = std::min<std::size_t>(std::size_t(Index), Controls.size() - 1);
  TzkDXFEntity* first = arrow.Block && !arrow.Block->Children.empty() ? arrow.Block->Children[0]
                                                                       : nullptr;
  // An arrow longer than 70 percent of the first usable segment is not shown: size 2.5 at scale 1
  // is hidden on a segment of 3, where the limit is 2.1, and shown on one of 4. A leader still
  // without a block then leaves without looking one up.
  if (double(DimScale) * ArrowSize > 0.7 * DistanceF(Controls[0], Controls[i])) {
    if (first) first->SetVisibility(false);
    return;
  }
  if (first) first->SetVisibility(true);
  if (!arrow.Block) {
    // The leader's own handle comes first, then the shared arrow block, and a new one is made only
    // if both fail.
    TzkDXFBlock* b = FindBlockByPointer(C, ArrowBlockHandle);
    if (!b) b = FindBlockByPointer(C, kLeaderArrowOwner);
    if (!b && C->Blocks) {
      b = new TzkDXFBlock;
      b->Name = kLeaderArrowBlock;
      // Stored in upper case so that FindBlockByPointer finds this block for the next leader.
      b->OwnerHandle = UpperCase(kLeaderArrowOwner);
      b->Layer = Layer;
      b->Converter = C;
      TzkDXFSolid* s = ArrowSolid();
      s->Layer = Layer;
      s->Converter = C;
      if (C->OnCreate) C->OnCreate(s);
      C->Loads(s);
      if (!b->AddEntity(s)) C->Keep(s);
      C->Loads(b);
      // By-block colour lets the arrow take the colour set on the insert below.
      for (TzkDXFEntity* e : b->Children) e->SetColor(kColorByBlock);
      if (!C->Blocks->AddEntity(b)) C->Keep(b);
    }
    arrow.Block = b;
  }
  arrow.SetAngle(ArrowAngle);
  // The arrow shape made here has length 1 and its tip at the origin, so k is its final length and
  // FirstPoint its tip.
  const double k = double(DimScale) * ArrowSize;
  arrow.Scale = {k, k, k};
  arrow.Color = Pen.Color;
  arrow.Point = FirstPoint;
  arrow.Loaded(C);
  UnionFRect(Box, arrow.GetBox());
}

void TzkDXFLeader::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  TzkDXFEntity::Invoke(C, Proc, Data);
  if (!C) return;
  // The arrow is to be delivered as the contents of its block, so expansion is forced on for this
  // call and the caller's setting is put back afterwards.
  const bool expand = C->ExpandInserts;
  C->ExpandInserts = true;
  ArrowInsert->Invoke(C, Proc, Data);
  C->ExpandInserts = expand;
}

}  // namespace orvel
