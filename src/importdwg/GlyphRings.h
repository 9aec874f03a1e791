// Glyph contours to device rings: the renderer of imported drawings fills the texts it cannot
// hand to text output from their glyph outlines, mapping every contour point through the text's
// matrix and rounding it to a pixel (halves to even). The outlines are flattened at glyph
// scale, far finer than small texts on the screen, so many points share a pixel: a ring keeps
// each pixel once where consecutive points repeat it, and a run of points whose extent lands
// on one pixel (TzkContourRuns) is taken as that pixel without mapping its points. Points are
// mapped two at a time, or four where the processor has AVX2. Every route writes the ring that
// mapping each point on its own writes.
//
// A ring on its way to a fill may leave out more: the scanner fills the pixels whose centres
// lie inside, so what a stretch of the ring adds is its crossings with the rows' centre lines.
// A stretch whose pixels all lie in one pixel column crosses each centre line in that column,
// as the straight edge between its first and last pixels does, and one whose pixels all lie in
// one row crosses none: such a stretch is written as those two pixels (MapForFill).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "importtext/ImportGeometry.h"
#include "importtext/TextGlyphs.h"
#include "platform/Canvas.h"

namespace orvel {

/// How a mapper goes about it: the quickest route the processor allows, the plain route with
/// every run tested (the quickest on a processor without AVX2), or each point on its own with
/// no shortcut (the definition the others keep, for tests).
enum class GlyphMapRoute { Quickest, Plain, OneByOne };

/// Points a buffer for MapGlyphsForFill holds past its glyphs' points: the four-at-a-time routes
/// store whole groups, and a run of one point writes its pixel twice.
inline constexpr std::size_t kGlyphBufferPadding = 8;

/// A mapper's matrix as the fill route takes it, laid out once per text rather than for
/// each contour: the terms of lanes X X Y Y and the extent lanes that give each axis's least
/// and greatest images.
struct GlyphFillTerms {
  alignas(32) double m1[4];
  alignas(32) double m2[4];
  alignas(32) double m3[4];
  alignas(16) std::int32_t cornerX[4];
  alignas(16) std::int32_t cornerY[4];
};

class GlyphRingMapper {
 public:
  explicit GlyphRingMapper(const TFMatrix& M, GlyphMapRoute Route = GlyphMapRoute::Quickest);

  /// Maps the contour's points, each at (X + PenX, Y) with the sum in single precision, into
  /// Ring (resized to hold them when smaller) and returns the number of device points written:
  /// every point's pixel, less those equal to the pixel before. Runs, when given, must be the
  /// contour's own (TzkGlyph::RunsMatch).
  std::size_t Map(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs, float PenX,
                  std::vector<CanvasPoint>& Ring);
  /// As Map, for a fill: writes a ring that the scanner fills exactly as the ring Map writes
  /// (either rule), in which a run of points whose pixels share one column or one row may stand
  /// as its first and last pixels. Never writes more points than Map.
  std::size_t MapForFill(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs, float PenX,
                         std::vector<CanvasPoint>& Ring);
  /// MapForFill into Buffer, which holds at least as many points as the contour has.
  std::size_t MapForFill(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs, float PenX,
                         CanvasPoint* Buffer);
  /// The contours of a text's glyphs, Glyphs[g] at the pen position Pens[g], mapped for a fill
  /// in one call, each as MapForFill maps it (with its runs where they match), one after the
  /// other into Buffer, which holds at least as many points as the glyphs' contours have and
  /// kGlyphBufferPadding more. A contour of fewer than three points is left out (the next takes
  /// its place); where each kept ring ends, counted from Buffer, is appended to Ends. Returns the
  /// points written.
  std::size_t MapGlyphsForFill(std::span<const TzkGlyph* const> Glyphs, std::span<const float> Pens,
                               CanvasPoint* Buffer, std::vector<std::size_t>& Ends);

 private:
  struct Out;
  std::size_t MapInto(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs, float PenX,
                      CanvasPoint* Buffer);
  long MapX(double x, double y) const;
  long MapY(double x, double y) const;
  void DeviceRange(const TzkPointRun& R, float PenX, double& X0, double& X1, double& Y0,
                   double& Y1) const;
  void MapPoints(const TzkPoint2D* First, const TzkPoint2D* End, float PenX, Out& O) const;
  bool OnePixel(const TzkPointRun& R, float PenX, double Limit, long& X, long& Y) const;
  void Visit(const std::vector<TzkPoint2D>& C, const TzkContourRuns& Runs, int Level,
             std::size_t Index, float PenX, Out& O) const;

  double xx_, yx_, ox_, xy_, yy_, oy_;
  GlyphMapRoute route_;
  bool fourAtATime_;  // whether a fill's points go four at a time
  GlyphFillTerms fillTerms_;
};

}  // namespace orvel
