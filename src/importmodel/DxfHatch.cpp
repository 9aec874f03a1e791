// Filled areas: boundary loops chained into closed point lists, boxes in the area's plane, and
// the hatch pattern lines clipped against the boundary by the even-odd rule.
#include "importmodel/DxfHatch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "importmodel/DxfConverter.h"
#include "importmodel/Extrusion.h"

namespace orvel {

namespace {

/// Edges join when their ends lie closer than this.
constexpr double kJoinGap = 0.0005;

double Dist(const TF2DPoint& a, const TF2DPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

TF2DPoint First(const Tzk2DCurve* e) { return e->GetPoints(0); }
TF2DPoint Last(const Tzk2DCurve* e) { return e->GetPoints(e->GetCount() - 1); }

double Cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

void TzkCADPolyPolygon::Loaded(TzkDXFConverter* C) {
  Converter = C;
  CalcFMatrix();
  if (!Layer && C) Layer = C->LayerByName("0");
  MakeBorderPolylines();
  CloseBoundary();
  Box = cnstBadRect;
  for (const auto& b : Boundaries)
    for (const TF2DPoint& p : b) ExpandFRect(Box, {p.X, p.Y, 0});
  if (IsBadRect(Box)) return;
  NormalizeFRect(Box);
  ParseLines();
  FBoxTransformation();
}

void TzkCADPolyPolygon::CloseBoundary() {
  for (auto& b : Boundaries)
    if (b.size() == 2 && std::fabs(b[0].X - b[1].X) > 1e-6 && std::fabs(b[0].Y - b[1].Y) > 1e-6)
      b.push_back(b[0]);
}

void TzkCADPolyPolygon::AssignEntity(TzkDXFEntity* E) {
  TzkDXFObjectEntity::AssignEntity(E);
  if (auto* p = dynamic_cast<TzkCADPolyPolygon*>(E)) {
    Boundaries = p->Boundaries;
    Color = p->Color;
    Box = p->Box;
  }
}

void TzkCADGradientPolygon::AssignEntity(TzkDXFEntity* E) {
  TzkCADPolyPolygon::AssignEntity(E);
  if (auto* g = dynamic_cast<TzkCADGradientPolygon*>(E)) {
    GradientColor2 = g->GradientColor2;
    GradientName = g->GradientName;
  }
}

void TzkCADCurvePolygon::AssignEntity(TzkDXFEntity* E) {
  TzkCADGradientPolygon::AssignEntity(E);
  auto* c = dynamic_cast<TzkCADCurvePolygon*>(E);
  if (!c || c == this) return;
  BoundaryData.clear();
  for (const auto& loop : c->BoundaryData) {
    auto copy = std::make_unique<Tzk2DBoundaryList>();
    copy->Flags = loop->Flags;
    for (const auto& edge : loop->Edges) copy->Edges.push_back(edge->Clone());
    BoundaryData.push_back(std::move(copy));
  }
  Elevation = c->Elevation;
  Extrusion = c->Extrusion;
  FMatrix = c->FMatrix;
}

void TzkCADCurvePolygon::CalcFMatrix() {
  if (!HasPlane()) return;
  FMatrix = MatXMat(StdMat(cnstFPointSingle, Elevation), MatFromExtr(Extrusion, 0));
  if (!SavedMatrix) SavedMatrix = std::make_unique<TFMatrix>();
}

void TzkCADCurvePolygon::FBoxTransformation() {
  if (Converter && Converter->ImportMode == imImport) return;
  if (HasPlane()) TransRectCorners(Box, FMatrix);
}

namespace {

// The ends of a loop's edges by cells of three join gaps, so that the edge that continues a
// chain is looked for among the ends near the chain's end, not among all edges: a boundary of
// n edges is chained in about n steps. An end closer than the gap to a point lies in the
// point's cell or in the neighbour on the side the point is nearer to, a third of a cell away
// at least: four cells are looked at. Edges taken into a chain are marked, not removed.
class EdgeEnds {
 public:
  explicit EdgeEnds(const std::vector<std::unique_ptr<Tzk2DCurve>>& Edges)
      : edges_(Edges), taken_(Edges.size(), false) {
    cells_.reserve(2 * Edges.size());
    for (std::size_t i = 0; i < Edges.size(); ++i) {
      Add(First(Edges[i].get()), i * 2);
      Add(Last(Edges[i].get()), i * 2 + 1);
    }
  }
  bool Taken(std::size_t I) const { return taken_[I]; }
  void Take(std::size_t I) { taken_[I] = true; }
  /// The edge not yet taken with an end nearest to To, closer than the join gap (the earlier
  /// edge, and its start, where two are as near); false when none, or when the steps ran out
  /// (StepsLeft then below 0).
  bool Nearest(const TF2DPoint& To, std::size_t& Index, bool& AtEnd, long long& StepsLeft) const {
    double best = kJoinGap;
    bool found = false;
    const double cx = Cell(To.X), cy = Cell(To.Y);
    if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
    const double xs[2] = {cx, To.X / kCellSize - cx < 0.5 ? cx - 1 : cx + 1};
    const double ys[2] = {cy, To.Y / kCellSize - cy < 0.5 ? cy - 1 : cy + 1};
    for (int a = 0; a < 2; ++a) {
      // Past 2^53 a cell and its neighbour are one number: each cell is looked at once.
      if (a > 0 && xs[a] == xs[0]) continue;
      for (int b = 0; b < 2; ++b) {
        if (b > 0 && ys[b] == ys[0]) continue;
        const auto cell = cells_.find({xs[a], ys[b]});
        if (cell == cells_.end()) continue;
        if ((StepsLeft -= (long long)cell->second.size()) < 0) return false;
        for (const std::size_t end : cell->second) {
          const std::size_t i = end / 2;
          if (taken_[i]) continue;
          const bool atEnd = end % 2 == 1;
          const Tzk2DCurve* e = edges_[i].get();
          const double d = Dist(atEnd ? Last(e) : First(e), To);
          const bool before = !found || i < Index || (i == Index && !atEnd && AtEnd);
          if (d < best || (found && d == best && before)) {
            best = d;
            Index = i;
            AtEnd = atEnd;
            found = true;
          }
        }
      }
    }
    return found;
  }

 private:
  struct Key {
    double x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<double>()(k.x) * 0x9E3779B97F4A7C15ull ^ std::hash<double>()(k.y);
    }
  };
  static constexpr double kCellSize = 3 * kJoinGap;
  static double Cell(double V) { return std::floor(V / kCellSize); }
  void Add(const TF2DPoint& P, std::size_t End) {
    const double cx = Cell(P.X), cy = Cell(P.Y);
    // An end that is no number is near nothing.
    if (std::isfinite(cx) && std::isfinite(cy)) cells_[{cx, cy}].push_back(End);
  }

  const std::vector<std::unique_ptr<Tzk2DCurve>>& edges_;
  std::vector<bool> taken_;
  std::unordered_map<Key, std::vector<std::size_t>, KeyHash> cells_;
};

// Steps of looking for the next edge of a chain a loop may take for each of its edges; a loop
// whose ends crowd together past it is cut there.
constexpr long long kChainStepsPerEdge = 64;

}  // namespace

void TzkCADCurvePolygon::MakeBorderPolylines() {
  Boundaries.clear();
  // Each loop gives one or more chains of joined edges: the first chain stays in the loop, the
  // others follow it as loops of their own, in the order their first edges had.
  std::vector<std::unique_ptr<Tzk2DBoundaryList>> loops;
  bool cut = false;
  for (std::unique_ptr<Tzk2DBoundaryList>& owned : BoundaryData) {
    Tzk2DBoundaryList& loop = *owned;
    const std::uint8_t flags = loop.Flags;
    loops.push_back(std::move(owned));
    if (loop.GetIsTextBox()) continue;
    std::vector<std::unique_ptr<Tzk2DCurve>> remaining;
    for (auto& e : loop.Edges) {
      e->Loaded();
      remaining.push_back(std::move(e));
    }
    loop.Edges.clear();
    // Edges without points take no part in the outline.
    std::erase_if(remaining, [](const std::unique_ptr<Tzk2DCurve>& e) { return e->GetCount() == 0; });
    if (remaining.empty()) continue;
    EdgeEnds ends(remaining);
    long long steps = kChainStepsPerEdge * (long long)remaining.size();
    std::size_t seed = 0;
    Tzk2DBoundaryList* target = &loop;
    for (;;) {
      while (seed < remaining.size() && ends.Taken(seed)) ++seed;
      if (seed == remaining.size()) break;
      if (steps < 0) {
        // The ends crowd together past the steps: the edges not chained are left out.
        cut = true;
        break;
      }
      if (target == nullptr) {
        loops.push_back(std::make_unique<Tzk2DBoundaryList>());
        target = loops.back().get();
        target->Flags = flags;
      }
      ends.Take(seed);
      auto edge = [&](std::size_t i) { return remaining[i].get(); };
      // The edges that join at From, one after another, each taken; From moves to the far end
      // of each.
      auto extend = [&](TF2DPoint from, std::vector<std::size_t>& into) {
        for (std::size_t i = 0;;) {
          bool atEnd = false;
          if (!ends.Nearest(from, i, atEnd, steps)) return;
          from = atEnd ? First(edge(i)) : Last(edge(i));
          into.push_back(i);
          ends.Take(i);
        }
      };
      std::vector<std::size_t> forward{seed};
      std::vector<std::size_t> backward;  // the edges before the first, nearest first
      extend(Last(edge(seed)), forward);
      // Then backwards from the start of the chain.
      TF2DPoint start = First(edge(seed));
      if (forward.size() > 1) {
        const TF2DPoint n0 = First(edge(forward[1])), n1 = Last(edge(forward[1]));
        const double joinAtEnd = std::min(Dist(Last(edge(seed)), n0), Dist(Last(edge(seed)), n1));
        const double joinAtStart = std::min(Dist(start, n0), Dist(start, n1));
        if (joinAtStart < joinAtEnd) start = Last(edge(seed));  // edge 0 runs backwards
      }
      extend(start, backward);
      std::vector<std::size_t> chain(backward.rbegin(), backward.rend());
      chain.insert(chain.end(), forward.begin(), forward.end());
      std::vector<TF2DPoint> polyline;
      std::size_t points = 0;
      for (const std::size_t i : chain) points += std::size_t(edge(i)->GetCount());
      polyline.reserve(points);
      for (std::size_t k = 0; k < chain.size(); ++k) {
        Tzk2DCurve* e = edge(chain[k]);
        const int n = e->GetCount();
        bool forwardRun = true;
        if (k == 0 && chain.size() > 1) {
          const Tzk2DCurve* next = edge(chain[1]);
          const double dEnd = std::min(Dist(Last(e), First(next)), Dist(Last(e), Last(next)));
          const double dStart = std::min(Dist(First(e), First(next)), Dist(First(e), Last(next)));
          forwardRun = dEnd <= dStart;
        } else if (k > 0) {
          forwardRun = Dist(First(e), polyline.back()) <= Dist(Last(e), polyline.back());
        }
        for (int i = 0; i < n; ++i) polyline.push_back(e->GetPoints(forwardRun ? i : n - 1 - i));
        e->ClearPoints();
      }
      // The loop owns its chain's edges in chain order.
      for (const std::size_t i : chain) target->Edges.push_back(std::move(remaining[i]));
      Boundaries.push_back(std::move(polyline));
      target = nullptr;
    }
  }
  BoundaryData = std::move(loops);
  if (cut && Converter) Converter->Outermost()->CapacityExceeded = true;
}

void TzkCADCurvePolygon::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  if (!C || !HasPlane() || !C->CurrentIterate) {
    TzkDXFEntity::Invoke(C, Proc, Data);
    return;
  }
  TzkCADIterate& rec = *C->CurrentIterate;
  if (!SavedMatrix) SavedMatrix = std::make_unique<TFMatrix>();
  *SavedMatrix = rec.Matrix;
  const TzkCADIterate saved = rec;
  rec.Matrix = MatXMat(FMatrix, rec.Matrix);
  rec.Insert = nullptr;
  rec.XScale = rec.YScale = 0;
  TzkDXFEntity::Invoke(C, Proc, Data);
  rec = saved;
}

bool TzkCADCurvePolygon::IsInvoke(TzkDXFConverter* C) {
  if (!SavedMatrix || !C || !C->CurrentIterate || C->ImportMode == imImport)
    return TzkDXFEntity::IsInvoke(C);
  const TFMatrix m = C->CurrentIterate->Matrix;
  C->CurrentIterate->Matrix = *SavedMatrix;
  const bool r = TzkDXFEntity::IsInvoke(C);
  C->CurrentIterate->Matrix = m;
  return r;
}

bool TzkCADCurvePolygon::GetBoxPoints(bool All, TFPointProc Proc, void* Data) {
  TzkDXFConverter* C = Converter;
  if (!SavedMatrix || !C || !C->CurrentIterate) return TzkDXFEntity::GetBoxPoints(All, Proc, Data);
  const TFMatrix m = C->CurrentIterate->Matrix;
  C->CurrentIterate->Matrix = *SavedMatrix;
  const bool r = TzkDXFEntity::GetBoxPoints(All, Proc, Data);
  C->CurrentIterate->Matrix = m;
  return r;
}

TzkCADHatch::~TzkCADHatch() = default;

void TzkCADHatch::AssignEntity(TzkDXFEntity* E) {
  TzkCADCurvePolygon::AssignEntity(E);
  auto* h = dynamic_cast<TzkCADHatch*>(E);
  if (!h || h == this) return;
  PatternName = h->PatternName;
  PatternData.clear();
  for (const auto& p : h->PatternData) {
    auto copy = std::make_unique<TzkHatchPatternData>();
    copy->Angle = p->Angle;
    copy->BasePoint = p->BasePoint;
    copy->Offset = p->Offset;
    copy->DashCount = p->DashCount;
    copy->IsDash = p->IsDash;
    if (p->Lines) copy->Lines = std::make_unique<TzkLines>(*p->Lines);
    PatternData.push_back(std::move(copy));
  }
  HatchStyle = h->HatchStyle;
  FLines = h->FLines;
  Reserved = h->Reserved;
  ReservedPoint1 = h->ReservedPoint1;
  ReservedPoint2 = h->ReservedPoint2;
  ReservedValue = h->ReservedValue;
  PatternLineCount = h->PatternLineCount;
}

void TzkCADHatch::ParseLines() {
  PatternLines.clear();
  // The read's budget of pattern lines, segments and steps, less what the other hatches took.
  TzkDXFConverter* top = Converter ? Converter->Outermost() : nullptr;
  if (top) {
    top->HatchLines -= countedLines_;
    top->HatchSegments -= countedSegments_;
    top->HatchWork -= countedWork_;
  }
  countedLines_ = countedSegments_ = 0;
  countedWork_ = 0;
  // Nothing draws the pattern (an import takes no hatch): no line is clipped.
  if (top && !top->DrawsHatchPatterns) return;
  const long budget = top ? top->RecordBudget : kMaxImportRecords;
  const long lines = std::clamp(budget - (top ? top->HatchLines : 0), 0L, kMaxHatchLines);
  const long segments = std::max(0L, budget - (top ? top->HatchSegments : 0));
  const long long work =
      std::max(0LL, kHatchWorkPerRecord * budget - (top ? top->HatchWork : 0));
  long linesLeft = lines;
  long long workLeft = work;
  bool cut = false;
  ParsePatternLines(std::size_t(segments) * 2, linesLeft, workLeft, cut);
  countedLines_ = lines - linesLeft;
  countedSegments_ = long(PatternLines.size() / 2);
  countedWork_ = work - workLeft;
  if (top) {
    top->HatchLines += countedLines_;
    top->HatchSegments += countedSegments_;
    top->HatchWork += countedWork_;
    if (cut) top->CapacityExceeded = true;
  }
}

void TzkCADHatch::ParsePatternLines(std::size_t PointBudget, long& LinesLeft,
                                    long long& WorkLeft, bool& Cut) {
  if (Box.Right - Box.Left <= 0 || Box.Top - Box.Bottom <= 0) return;
  const std::size_t families =
      std::min<std::size_t>(std::size_t(std::max(PatternLineCount, 0)), PatternData.size());
  // Appends the points of visible pieces while they fit; false once they no longer do.
  auto keep = [&](const TFPoint* points, std::size_t n) {
    const std::size_t left = PointBudget - PatternLines.size();
    PatternLines.insert(PatternLines.end(), points, points + std::min(n, left / 2 * 2));
    if (n <= left) return true;
    Cut = true;
    return false;
  };
  bool fits = true;
  for (std::size_t f = 0; f < families && fits; ++f) {
    TzkHatchPatternData& pd = *PatternData[f];
    const double deg = pd.Angle;
    const double a = Radian(deg);
    const double ca = std::cos(a), sa = std::sin(a);
    const double ox = pd.Offset.X, oy = pd.Offset.Y;
    double reduced = std::fmod(deg, 180.0);
    if (reduced < 0) reduced += 180;
    const bool at90 = std::fabs(reduced - 90) <= 1e-6;
    // No family when the offset runs along the lines.
    if (ox != 0 && !at90 && std::fabs(oy / ox - std::tan(a)) < 1e-5) continue;
    if (ox == 0 && (at90 || oy == 0)) continue;
    const double spacing = -sa * ox + ca * oy;  // the offset across the lines
    if (std::fabs(spacing) < 1e-12) continue;
    if (std::fabs(ca) < 0.001) HatchStyle = hsVertical;
    else if (std::fabs(sa) < 0.001) HatchStyle = hsHorizontal;
    else HatchStyle = (ca > 0) == (sa > 0) ? hsFDiagonal : hsBDiagonal;
    // The lines that meet the box: base + k·offset for k between the box corners' distances.
    const TFPoint& base = pd.BasePoint;
    double lo = 1e300, hi = -1e300;
    for (double x : {Box.Left, Box.Right})
      for (double y : {Box.Bottom, Box.Top}) {
        const double d = (-sa * (x - base.X) + ca * (y - base.Y)) / spacing;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
    const double k0 = std::ceil(lo), k1 = std::floor(hi);
    if (k1 < k0) continue;
    const double wanted = k1 - k0 + 1;
    const double count =
        std::min({wanted, double(kMaxHatchLinesPerFamily), double(LinesLeft)});
    if (count < wanted) Cut = true;
    LinesLeft -= long(count);
    std::vector<float> reversed;
    if (pd.Lines && pd.IsDash) {
      double full = std::fmod(deg, 360.0);
      if (full < 0) full += 360;
      if (full >= 180) std::reverse(pd.Lines->Ticks.begin(), pd.Lines->Ticks.end());
    }
    for (double i = 0; i < count && fits; ++i) {
      const double k = k0 + i;
      const TFPoint q{base.X + k * ox, base.Y + k * oy, 0};
      // The line through q clipped to the box (parameter along the direction).
      double t0 = -1e300, t1 = 1e300;
      auto clip = [&](double p, double d, double mn, double mx) {
        if (std::fabs(d) < 1e-15) return p >= mn && p <= mx;
        double a1 = (mn - p) / d, a2 = (mx - p) / d;
        if (a1 > a2) std::swap(a1, a2);
        t0 = std::max(t0, a1);
        t1 = std::min(t1, a2);
        return t0 <= t1;
      };
      if (!clip(q.X, ca, Box.Left, Box.Right) || !clip(q.Y, sa, Box.Bottom, Box.Top)) continue;
      const TFPoint A{q.X + t0 * ca, q.Y + t0 * sa, 0}, B{q.X + t1 * ca, q.Y + t1 * sa, 0};
      std::vector<TFPoint> crossings;
      if (!ParseLinesHatch(Boundaries, A, B, crossings, WorkLeft)) {
        Cut = true;
        fits = false;
        break;
      }
      for (std::size_t c = 0; c + 1 < crossings.size() && fits; c += 2) {
        const TFPoint& p1 = crossings[c];
        const TFPoint& p2 = crossings[c + 1];
        if (!pd.Lines || !pd.IsDash || pd.Lines->IsSolid()) {
          const TFPoint ends[2] = {{p1.X, p1.Y, 0}, {p2.X, p2.Y, 0}};
          fits = keep(ends, 2);
        } else {
          std::vector<TFPoint> dots;
          pd.Lines->HatchLine(p1, p2, q, dots);
          fits = keep(dots.data(), dots.size());
        }
      }
    }
  }
}

bool ParseLinesHatch(const std::vector<std::vector<TF2DPoint>>& Boundaries, const TFPoint& A,
                     const TFPoint& B, std::vector<TFPoint>& Result, long long& WorkLeft) {
  if (Boundaries.empty()) return true;
  const double rx = B.X - A.X, ry = B.Y - A.Y;
  struct Hit {
    double t;
    TFPoint p;
  };
  std::vector<Hit> hits;
  for (const auto& poly : Boundaries) {
    const std::size_t n = poly.size();
    if (n < 2) continue;
    if ((WorkLeft -= (long long)n) < 0) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const TF2DPoint& c = poly[i];
      const TF2DPoint& d = poly[(i + 1) % n];
      const double sx = d.X - c.X, sy = d.Y - c.Y;
      const double den = Cross2(rx, ry, sx, sy);
      if (den == 0) continue;
      const double t = Cross2(c.X - A.X, c.Y - A.Y, sx, sy) / den;
      const double u = Cross2(c.X - A.X, c.Y - A.Y, rx, ry) / den;
      if (t < -1e-6 || t > 1.000001 || u < -1e-6 || u > 1.000001) continue;
      const TFPoint p{A.X + t * rx, A.Y + t * ry, 0};
      bool seen = false;
      if ((WorkLeft -= (long long)hits.size()) < 0) return false;
      for (const Hit& h : hits)
        if (std::fabs(h.p.X - p.X) <= 1e-6 && std::fabs(h.p.Y - p.Y) <= 1e-6) seen = true;
      if (!seen) {
        hits.push_back({t, p});
        continue;
      }
      // A vertex shared by two edges: the neighbours on both sides decide whether the line
      // crosses the boundary there (counted once) or only touches it (counted twice).
      std::size_t vi = (std::hypot(c.X - p.X, c.Y - p.Y) <= std::hypot(d.X - p.X, d.Y - p.Y)) ? i
                                                                                          : (i + 1) % n;
      const TF2DPoint v = poly[vi];
      auto neighbour = [&](int step) {
        std::size_t k = vi;
        for (std::size_t guard = 0; guard < n; ++guard) {
          k = (k + n + std::size_t(step + int(n))) % n;
          if (poly[k].X != v.X || poly[k].Y != v.Y) return poly[k];
        }
        return v;
      };
      const TF2DPoint prev = neighbour(-1), next = neighbour(1);
      const double sp = Cross2(rx, ry, prev.X - p.X, prev.Y - p.Y);
      const double sn = Cross2(rx, ry, next.X - p.X, next.Y - p.Y);
      const double ap = std::atan2(prev.Y - p.Y, prev.X - p.X), an = std::atan2(next.Y - p.Y, next.X - p.X);
      const bool inLine = std::fabs(std::fabs(ap - an) - M_PI) <= 1e-6;
      if (inLine || sp * sn < 0) continue;  // a true crossing, already counted
      hits.push_back({t, p});               // a touch: the inside state does not change
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
  for (const Hit& h : hits) Result.push_back(h.p);
  return true;
}

}  // namespace orvel
