// The line-type pattern engine: cuts a segment, a polyline or a flattened curve into the dash
// point pairs of a DXF line type. Ticks: a positive value is a dash of that length, a negative
// one a gap, 0 a dot. Output lists hold points in pairs, one pair per dash (a dot is a pair of
// equal points). Every line type owns one engine; entities share it and set its scale before
// each use. Hatches use the variant anchored at the pattern line's base point.
#pragma once

#include <span>
#include <stdexcept>
#include <vector>

#include "importtext/ImportGeometry.h"

namespace orvel {

class Canvas;
struct CanvasPoint;

/// Raised when a split is asked of a solid pattern or into a non-empty list.
class EListError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// Segments longer than this many pattern repetitions are drawn solid.
inline constexpr double kMaxPatternRepeats = 1000.0;

class TzkLines {
 public:
  std::vector<float> Ticks;
  double Scale = 1;
  int TickIndex = -1;
  float PatternLength = 0;

  void AddTick(double T) { Ticks.push_back(float(T)); }
  void Clear() { Ticks.clear(); }
  int Count() const { return int(Ticks.size()); }
  double GetTick(int I) const { return Ticks.at(I); }
  /// Fewer than two ticks.
  bool IsSolid() const { return Ticks.size() < 2; }
  /// A pattern of dots only (or none) becomes solid.
  void Check();
  /// Scale := |S|, 1 when that is below 1e-6.
  void SetScale(double S);
  void SetPatternLength(float L) { PatternLength = L; }
  void Reset() { TickIndex = 0; }
  void Assign(const TzkLines& Other);

  /// Dash pairs of the segment P1→P2, appended to the empty Dots.
  void Line(const TFPoint& P1, const TFPoint& P2, std::vector<TFPoint>& Dots);
  /// Dash pairs of a polyline, the pattern restarting at every vertex. Closed appends a copy of
  /// the first point to Points.
  void Poly(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed);
  /// Dash pairs along a polyline with the pattern running on across its vertices. Closed
  /// appends a copy of the first point to Points; repeated points are removed from Points.
  void Curve(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed);
  /// Dash pairs of a hatch line whose pattern is anchored at Base (XY only, Z 0).
  void HatchLine(const TFPoint& P1, const TFPoint& P2, const TFPoint& Base,
                 std::vector<TFPoint>& Dots);

 private:
  double SumTicks() const;
  void AddLine(const TFPoint& P1, const TFPoint& P2, std::vector<TFPoint>& Dots);
  void AddPoly(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed);
  void AddCurve(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed);
  void AddHatchLine(TFPoint P1, TFPoint P2, TFPoint Base, std::vector<TFPoint>& Dots);
  void Advance(int& cycles);
};

/// The largest integer not above X.
double ZKFloor(double X);

/// Draws the point pairs as separate segments; a dot is drawn one device unit long and a dot
/// equal to the previously drawn one is skipped. Nothing without a canvas.
void DrawPolyPolyLine(Canvas* DC, std::span<const CanvasPoint> Points);
/// One polyline through the points, consecutive duplicates dropped.
void DrawPolyLine(Canvas* DC, std::span<const CanvasPoint> Points);

}  // namespace orvel
