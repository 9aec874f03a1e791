// SHX fonts as far as a drawing's text styles need them: the font object that recognises the
// three SHX file kinds and reads their shape index, and the font list that finds font files
// along a search path, falls back to a default font and keeps the drawing's text styles.
// The strokes of the shapes are read on first use by the text drawing, not here.
//
// File layouts (little-endian). Shape font "AutoCAD-86 shapes 1.0"/"1.1": count at 28, then
// per shape a 16-bit number and size, then the definitions in index order. Big font
// "AutoCAD-86 bigfont 1.0": count at 27, escape ranges, then entries of number, size and
// 32-bit file offset up to the first definition. Unicode font "AutoCAD-86 unifont 1.0": count
// at 25, the information shape, then number, size and definition per shape.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FirstPositionIndex.h"

namespace orvel {

/// One stroke vertex of a shape: move to it (PenDown 0) or draw to it from the previous one,
/// straight (Bulge 0) or along an arc whose bulge is the tangent of a quarter of its included
/// angle, positive counter-clockwise.
struct TzkSHXVertex {
  double X = 0, Y = 0;
  double Bulge = 0;
  std::uint8_t PenDown = 0;
};
using TzkSHXVertexList = std::vector<TzkSHXVertex>;

enum TzkSHXKinds { tkNormSHX, tkBigSHX, tkUnicodeSHX };

/// A shape built for one orientation of text: its strokes at pen (0, 0) and scale 1, the pen
/// and scale at its end, and the extent of what it draws. Code 14 makes the two orientations
/// draw and advance differently, so each keeps its own.
struct TzkSHXShapeBuild {
  std::shared_ptr<const TzkSHXVertexList> Strokes;  // empty until built
  double EndX = 0, EndY = 0, EndScale = 0;
  double Left = 0, Right = 0, Bottom = 0, Top = 0;
};

/// One shape of a loaded font.
struct TzkSHXRecord {
  std::uint16_t Code = 0;
  std::uint16_t Size = 0;
  std::string Name;
  std::uint32_t Offset = 0;  // file offset of the definition
  std::vector<std::uint8_t> Data;
  int CodeStart = 0;
  /// The shape as horizontal text (0) and as vertical text (1) draws it.
  std::array<TzkSHXShapeBuild, 2> Builds;
  TzkSHXShapeBuild& Build(bool Vertical) { return Builds[Vertical ? 1 : 0]; }
  const TzkSHXShapeBuild& Build(bool Vertical) const { return Builds[Vertical ? 1 : 0]; }
};

/// Shape-font character table value for "no shape".
inline constexpr std::uint8_t kNoShape = 255;
/// Escape ranges a big font keeps.
inline constexpr int kMaxEscapeRanges = 63;
/// Subshape nesting a shape may reach; deeper calls (a shape calling itself) fail the shape.
inline constexpr int kMaxShapeNesting = 16;
/// Saved pen positions of one shape interpretation.
inline constexpr int kShapeStackDepth = 4;

class TzkSHXFont {
 public:
  explicit TzkSHXFont(std::string Path) : Name(std::move(Path)) {}

  std::string Name;  // full path
  TzkSHXKinds Kind = tkNormSHX;
  bool Loaded = false;
  std::uint16_t NumChars = 0;
  int Above = 0, Below = 0;
  std::uint8_t Modes = 0;
  double LineFeed = 0;
  std::vector<TzkSHXRecord> Shapes;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> EscapeRanges;
  bool Extended = false;
  std::uint8_t ExtHeight = 0, ExtWidth = 0;
  std::array<std::uint8_t, 256> CodeTable{};  // shape fonts: code → record position

  /// Reads the file's kind and index; false when it is missing or not an SHX font.
  bool Load();
  /// The same from the bytes of a font file, which the font keeps for reading its shapes.
  bool LoadFromBytes(std::span<const std::uint8_t> Bytes);
  /// Brings the definition of record Pos into Data (from the kept bytes or the file).
  void ReadDefinition(int Pos);

  /// Appends the strokes of shape Code at pen (X, Y) with scale S and advances pen and scale.
  bool ProcessSymb(std::uint16_t Code, double& X, double& Y, double& S, bool Vertical, bool Flag2,
                   TzkSHXVertexList& List);
  /// Interprets the definition of record Pos into List.
  bool SubSymb(int Pos, double& X, double& Y, double& S, bool Vertical, bool Flag2,
               TzkSHXVertexList& List);
  /// The same for extended big fonts (code 7 places a subshape at an origin).
  bool ExtSubSymb(int Pos, double& X, double& Y, double& S, std::uint8_t Width,
                  std::uint8_t Height, bool Vertical, bool Flag2, TzkSHXVertexList& List);
  /// Places shape Code at (X, Y), scale 1, with underline and overline strokes; EndX and EndY
  /// get the pen after it. False (outputs unchanged) when the shape is missing or fails.
  bool GetSymbol(std::uint16_t Code, double X, double Y, bool Vertical, bool Flag2, bool Underline,
                 bool Overline, TzkSHXVertexList& List, double& EndX, double& EndY);
  /// GetSymbol at (0, 0) mapped to (X + Factor·x, Y + Factor·y).
  bool GetScaledSymbol(std::uint16_t Code, double X, double Y, double Factor, bool Vertical,
                       bool Flag2, bool Underline, bool Overline, TzkSHXVertexList& List,
                       double& EndX, double& EndY);
  /// LineFeed, or the height of the line-feed character measured in this font.
  double GetLineFeed();
  /// Position of the record of a shape number, -1 when absent (shape 0 never found).
  int FindSymbol(std::uint16_t Code, bool UseTable) const;
  bool BigFontInRange(std::uint8_t B) const;
  bool BigFontWordInRange(std::uint16_t C) const { return BigFontInRange(std::uint8_t(C >> 8)); }
  const std::string& GetName() const { return Name; }
  int GetAbove() const { return Above; }
  int GetBelow() const { return Below; }
  std::uint16_t GetNumChars() const { return NumChars; }
  bool GetLoaded() const { return Loaded; }

 private:
  void ParseNormSHX(std::span<const std::uint8_t> b);
  void ParseBigSHX(std::span<const std::uint8_t> b);
  void ParseUnicodeSHX(std::span<const std::uint8_t> b);
  void PrepareShapes(int Count, bool UseTable);
  bool Parse(std::span<const std::uint8_t> Bytes);
  bool Interpret(int Pos, double& X, double& Y, double& S, bool Vertical, bool Flag2,
                 TzkSHXVertexList& List, bool Extended);
  std::vector<std::uint8_t> source_;  // the file's bytes when loaded from memory
  int nesting_ = 0;
};

/// One text style of a font list.
struct TzkTextStyle {
  std::string FontPath, BigFontPath;
  std::string Name;  // upper case
  double ObliqueAngle = 0, WidthFactor = 1;
  bool Vertical = false, UpsideDown = false, Backward = false;
  int FontIndex = -1, BigFontIndex = -1;
};

class TzkSHXFontList {
 public:
  /// SearchPath: ";"-separated folders (folders that do not exist are dropped).
  TzkSHXFontList(std::string_view SearchPath, std::string_view DefaultFontName);

  /// Registers a style and loads its fonts (each font file once).
  void AddStyle(std::string_view StyleName, std::string_view FontFile, std::string_view BigFontFile,
                bool Vertical, bool UpsideDown, bool Backward, double ObliqueAngle,
                double WidthFactor);

  std::vector<std::string> SearchPath;  // existing folders, each ending in "/"
  std::string DefaultFont;              // upper case
  std::string DefaultFontPath;          // empty when not found
  std::vector<std::pair<std::string, std::unique_ptr<TzkSHXFont>>> Fonts;
  std::vector<std::pair<std::string, std::unique_ptr<TzkTextStyle>>> Styles;

  const std::vector<std::string>& GetSearchPath() const { return SearchPath; }
  const std::string& GetDefaultFont() const { return DefaultFont; }
  const std::string& GetDefaultFontPath() const { return DefaultFontPath; }
  void SetDefaultFontPath(const std::string& P) { DefaultFontPath = P; }

  /// Full path of FileName in the first search folder holding it (any letter case).
  std::string FindInSearchPath(std::string_view FileName) const;

  /// Position in Fonts of the first font listed under Name in any ASCII letter case, -1 when
  /// none; fonts appended to Fonts directly are found too.
  int FindFont(std::string_view Name);
  /// The same for Styles.
  int FindStyle(std::string_view Name);

 private:
  int RegisterFont(std::string_view Key, const std::string& Path);

  // The first position of each upper-case name: a drawing may have very many fonts and styles,
  // and each style looks its fonts up, each text its style and font.
  FirstPositionIndex<std::string> fontIndex_, styleIndex_;
};

}  // namespace orvel
