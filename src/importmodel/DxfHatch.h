// Filled areas of an imported drawing: polygons with boundary polylines and a colour, gradient
// polygons, curve polygons (loops of edge curves in the plane of an extrusion) and hatches
// (curve polygons whose pattern lines are clipped against the boundary). Loaded turns the edge
// loops into closed point lists, computes the box and, for a hatch, the visible pattern-line
// segments.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "importmodel/DxfEntity.h"
#include "importmodel/HatchEdges.h"

namespace orvel {

/// One pattern definition line of a hatch.
struct TzkHatchPatternData {
  double Angle = 0;  // degrees
  TFPoint BasePoint;
  TFPoint Offset;
  std::int32_t DashCount = 0;
  std::unique_ptr<TzkLines> Lines;
  bool IsDash = false;
};

/// Pattern lines one definition line may produce, and all of a hatch's together; a denser
/// hatch is cut there. The lines and their visible pieces count towards the read's budget of
/// records (TzkDXFConverter::RecordBudget), each with those of every other hatch.
inline constexpr int kMaxHatchLinesPerFamily = 100000;
inline constexpr long kMaxHatchLines = 250'000;
/// Steps of clipping (a boundary edge met by a pattern line, a crossing compared with another)
/// the hatches of a read may take for each record of its budget; what passes it is cut.
inline constexpr long long kHatchWorkPerRecord = 64;

class TzkCADPolyPolygon : public TzkDXFObjectEntity {
 public:
  TFRect Box = cnstBadRect;
  std::vector<std::vector<TF2DPoint>> Boundaries;
  std::int32_t Color = kColorByLayer;

  const char* ClassName() const override { return "TzkCADPolyPolygon"; }
  TFRect GetBox() override { return Box; }
  std::int32_t GetColor() const override { return Color; }
  void SetColor(std::int32_t C) override { Color = C; }
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  virtual void CalcFMatrix() {}
  virtual void ClearBoundaryData() {}
  /// A two-point boundary whose ends differ gets its first point again.
  virtual void CloseBoundary();
  virtual void FBoxTransformation() {}
  virtual void MakeBorderPolylines() {}
  virtual void ParseLines() {}
};

class TzkCADGradientPolygon : public TzkCADPolyPolygon {
 public:
  std::int32_t GradientColor2 = -1;
  std::string GradientName;

  const char* ClassName() const override { return "TzkCADGradientPolygon"; }
  void AssignEntity(TzkDXFEntity* E) override;
};

class TzkCADCurvePolygon : public TzkCADGradientPolygon {
 public:
  std::vector<std::unique_ptr<Tzk2DBoundaryList>> BoundaryData;
  TFPoint Elevation;
  TFPoint Extrusion{0, 0, 1};
  TFMatrix FMatrix;
  std::unique_ptr<TFMatrix> SavedMatrix;

  const char* ClassName() const override { return "TzkCADCurvePolygon"; }
  void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
  bool IsInvoke(TzkDXFConverter* Converter) override;
  bool GetBoxPoints(bool All, TFPointProc Proc, void* Data) override;
  void CalcFMatrix() override;
  void ClearBoundaryData() override { BoundaryData.clear(); }
  void FBoxTransformation() override;
  void MakeBorderPolylines() override;
  void AssignEntity(TzkDXFEntity* E) override;
  bool HasPlane() const { return IsNonDefaultExtrusion(Extrusion) || IsNonZeroPoint(Elevation); }
};

class TzkCADHatch : public TzkCADCurvePolygon {
 public:
  ~TzkCADHatch() override;
  std::string PatternName;
  std::vector<std::unique_ptr<TzkHatchPatternData>> PatternData;
  TzkHatchStyle HatchStyle = hsSolid;
  TzkLines FLines;
  std::vector<TFPoint> PatternLines;  // start and end of each visible segment
  std::int32_t Reserved = -1;
  TFPoint ReservedPoint1, ReservedPoint2;
  double ReservedValue = 0;
  std::int32_t PatternLineCount = 0;

 private:
  /// ParseLines within PointBudget points, LinesLeft pattern lines and WorkLeft steps (less what
  /// it took); Cut is set when a limit left lines or pieces out.
  void ParsePatternLines(std::size_t PointBudget, long& LinesLeft, long long& WorkLeft, bool& Cut);
  // Of the read's pattern lines, segments and clipping steps, this hatch's.
  long countedLines_ = 0, countedSegments_ = 0;
  long long countedWork_ = 0;

  const char* ClassName() const override { return "TzkCADHatch"; }
  void AssignEntity(TzkDXFEntity* E) override;
  /// The visible pattern-line segments; what passes a limit is left out, and the outermost
  /// converter's CapacityExceeded says so.
  void ParseLines() override;
  void SetFLines(const TzkLines* L) {
    if (L) FLines.Assign(*L);
  }
};

class TzkDXFGradient : public TzkCADCurvePolygon {
 public:
  std::vector<std::int32_t> Colors;
  std::vector<float> Positions;
  double Blend = -1;
  const char* ClassName() const override { return "TzkDXFGradient"; }
};

/// Crossings of the segment A→B with the boundary polylines, sorted along the line; a touch at
/// a shared vertex counts twice, a crossing once, so the pairs keep the even-odd rule. Each
/// edge met and each crossing compared with another takes a step of WorkLeft; false (and no
/// crossings) when the steps run out first.
bool ParseLinesHatch(const std::vector<std::vector<TF2DPoint>>& Boundaries, const TFPoint& A,
                     const TFPoint& B, std::vector<TFPoint>& Result, long long& WorkLeft);

}  // namespace orvel
