// The DXF text being written and its entity writers: each appends one POINT, LINE, CIRCLE, ARC
// or TEXT on the layer of the page being written, in the colour it is given. Angles are given
// in radians and written in degrees; a text's height is given on paper and written times the
// dimension scale of the page.
//
// The text goes into a ChunkedOutput (to the file in blocks, or kept whole). Each element is
// written between BeginElement and EndElement: an element with a coordinate that is not a
// finite number (a damaged drawing, a script's NaN) is taken out again whole and counted,
// since "nan" or "inf" is no DXF number. No value holds a line break: one would end the group
// and the rest of the value would be read as groups of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/ChunkedOutput.h"

namespace orvel {

/// A text value or layer name as it can stand on one DXF line: each line break (CR LF, CR or
/// LF) becomes one blank. Shift-JIS trail bytes are never CR or LF, so bytes are compared.
std::string DxfSingleLine(std::string_view text);

class DxfOutput {
 public:
  explicit DxfOutput(ChunkedOutput& out) : out_(out) {}

  /// A group: the code right-aligned in three columns on one line, the value on the next.
  void Group(int code, std::string_view value);
  /// A real value "%.12f".
  void Real(int code, double value);

  /// The layer of the entities that follow (one line), and the dimension scale of their page.
  void SetLayer(std::string name) { layer_ = std::move(name); }
  void SetDimensionScale(double ds) { ds_ = ds; }
  double DimensionScale() const { return ds_; }

  /// Around the entities of one element (one drawing element, title-frame record or symbol).
  void BeginElement();
  void EndElement();
  /// Elements left out because a value was not a finite number.
  int SkippedElements() const { return skipped_; }
  /// Whole elements written apart (by another DxfOutput of the same page) and the elements they
  /// left out, appended as they are.
  void AppendElements(std::string_view bytes, int skipped) {
    out_.AppendParts(bytes);
    elementStart_ = out_.Mark();
    skipped_ += skipped;
  }

  void Point(int colour, double x, double y);
  void Line(int lineType, int colour, double x1, double y1, double x2, double y2);
  void Circle(int lineType, int colour, double cx, double cy, double r);
  /// start and end in radians, written in degrees without normalisation.
  void Arc(int lineType, int colour, double cx, double cy, double r, double start, double end);
  /// height on paper (times the dimension scale in the file), angle in radians; the text on
  /// one line (DxfSingleLine).
  void Text(std::string_view text, int colour, double x, double y, double angle, double height);

 private:
  void Head(std::string_view kind, int lineType, int colour);
  void Colour(int colour);

  ChunkedOutput& out_;
  std::string layer_;
  double ds_ = 1.0;
  std::size_t elementStart_ = 0;
  bool nonFinite_ = false;
  int skipped_ = 0;
};

}  // namespace orvel
