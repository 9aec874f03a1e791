// Glyph outlines of TrueType texts in imported drawings, for measuring strings: each glyph is
// fetched once per font and style at one large height (5472 glyph units for the font's cell)
// and flattened into polygons; a string's box follows from the glyph extents and advances,
// mapped by the text's matrix. The process-wide cache ContainerOfTextGlyphs holds one glyph set
// per face name and style. Drawing the filled glyphs belongs to the renderer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "importtext/ExtFont.h"
#include "importtext/ImportGeometry.h"

struct FT_FaceRec_;

namespace orvel {

/// Glyph units per font cell height.
inline constexpr double kGlyphCellHeight = 5472;

struct TzkPoint2D {
  float X = 0, Y = 0;
};

/// Consecutive contour points gathered per run, and runs per run of the next level.
inline constexpr std::size_t kGlyphRunLength = 8;
inline constexpr int kGlyphRunLevels = 3;

/// The extent of a run of consecutive contour points (glyph units).
struct TzkPointRun {
  float MinX, MinY, MaxX, MaxY;
};

/// A contour's run extents: level 0 holds one per kGlyphRunLength points, each further level
/// one per kGlyphRunLength runs of the level below. A renderer that sees a run's extent land
/// on one device pixel takes that pixel for the whole run without mapping its points.
struct TzkContourRuns {
  std::size_t Points = 0;  // the contour's point count when the runs were taken
  std::vector<TzkPointRun> Levels[kGlyphRunLevels];
};

/// One character: its contours (each ending with a copy of its first point) and its extent.
/// After loading, Left is 0 and Right the advance; Top and Bottom are the ink extent.
class TzkGlyph {
 public:
  std::vector<std::vector<TzkPoint2D>> Contours;
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  /// One entry per contour, filled by CalcBox (points moved afterwards need CalcBox again).
  std::vector<TzkContourRuns> Runs;

  void MoveTo(TzkPoint2D P);
  /// A quadratic curve from the last point through the control point C to E.
  void CurveTo(TzkPoint2D C, TzkPoint2D E);
  void LineTo(TzkPoint2D P);
  /// Closes the current contour with a copy of its first point.
  void AddFirstPoint();
  void Curve3DivRecursiveBezierPt(TzkPoint2D P1, TzkPoint2D P2, TzkPoint2D P3, int Depth);
  /// Extent of all contour points, and the run extents of each contour.
  void CalcBox();
  /// Whether Runs still matches the contours: as many, each taken from as many points.
  bool RunsMatch() const;
  /// Whether the runs of contour K (one of Runs) were taken from as many points as it has, with
  /// as many runs at each level as they make: what a renderer asks of each contour it maps.
  bool ContourRunsMatch(std::size_t K) const {
    const TzkContourRuns& r = Runs[K];
    std::size_t items = Contours[K].size();
    if (r.Points != items) return false;
    for (const auto& level : r.Levels) {
      items = (items + kGlyphRunLength - 1) / kGlyphRunLength;
      if (level.size() != items) return false;
    }
    return true;
  }
  /// The box of the four extent corners mapped by M.
  TFRect GetBox(const TFMatrix& M) const;
  void ClearPoints() {
    Contours.clear();
    Runs.clear();
  }
};

/// A string's glyph extent in glyph units; Right < Left when the string has no characters.
struct TzkGlyphExtent {
  float Left = 1e20f, Bottom = 1e20f, Right = -1e20f, Top = -1e20f;
};

/// The box of an extent mapped by M (both Z at M's Z offset); the empty box for an empty extent.
TFRect MapGlyphExtent(const TzkGlyphExtent& E, const TFMatrix& M);

class TzkTextGlyph {
 public:
  TzkTextGlyph() : Glyphs(256) {}
  std::vector<std::unique_ptr<TzkGlyph>> Glyphs;  // 0-255 by byte code, then wide codes
  std::vector<std::uint32_t> UnicodeCodes;
  double Koef = 0;

  /// Loads one glyph unless present: a byte code (Wide false, read in the system code page)
  /// or a wide character code.
  void AddGlyphW(const TmvExtFont& Font, bool Wide, std::uint32_t Code);
  void AddGlyph(const TmvExtFont& Font, std::uint8_t Code) { AddGlyphW(Font, false, Code); }
  TzkGlyph* GetGlyph(std::uint32_t Code, bool Wide) const;
  TzkGlyph* GetGlyphUni(std::uint32_t Code) const;
  /// Koef := 5472 / the height of the font's reference character.
  void InitKoef(const TmvExtFont& Font);
  /// Loads the glyphs of a string (the wide text when not empty, else the bytes).
  void LoadedW(std::string_view Text, std::u16string_view WideText, const TmvExtFont& Font);
  void Loaded(std::string_view Text, const TmvExtFont& Font) { LoadedW(Text, {}, Font); }
  /// The box of a string's glyphs mapped by M (both Z at M's Z offset); the empty box when the
  /// string has no characters.
  TFRect GetBoxW(std::string_view Text, std::u16string_view WideText, const TFMatrix& M) const {
    return MapGlyphExtent(GetExtentW(Text, WideText), M);
  }
  /// The extent of a string's glyphs in glyph units, the glyphs set side by side: what GetBoxW
  /// maps, for a text placed again without measuring its glyphs again.
  TzkGlyphExtent GetExtentW(std::string_view Text, std::u16string_view WideText) const;
  TFRect GetBox(std::string_view Text, const TFMatrix& M) const { return GetBoxW(Text, {}, M); }
  void ClearPointsInGplyphs();

 private:
  FT_FaceRec_* Face(const TmvExtFont& Font) const;
};

class TzkContainerOfTextGlyphs {
 public:
  struct Cell {
    std::string Name;
    TmvFontStyles Style = 0;
    std::unique_ptr<TzkTextGlyph> TextGlyph;
  };
  /// The cell of the face that name (case-sensitive) and style open: the cell of every name
  /// that opens the same face with the same style (all missing names share their substitute's);
  /// -1 when none was added.
  int IndexOf(std::string_view Name, TmvFontStyles Style);
  TzkTextGlyph* GetTextGlyph(int Index) const;
  /// The cell of the font's face and style, added when there is none.
  TzkTextGlyph* AddTextGlyphsByFont(const TmvExtFont& Font);
  int GetCount() const { return int(cells_.size()); }
  void Clear();
  void Reference() { ++refCount_; }
  void Release();

 private:
  std::vector<Cell> cells_;
  // The cell of each face and style, and of each name and style asked for.
  std::map<std::pair<FT_FaceRec_*, TmvFontStyles>, int> byFace_;
  std::map<std::pair<std::string, TmvFontStyles>, int> byName_;
  int refCount_ = 0;
};

/// The glyph cache shared by all imported drawings.
TzkContainerOfTextGlyphs& ContainerOfTextGlyphs();

}  // namespace orvel
