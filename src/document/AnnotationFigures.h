// AnnotationFigures: the lines, arcs, circles and texts of dimensions (kinds 16-24), notes,
// leader notes, leader arrows and balloons (32-37), built anew from their stored points for
// the screen, the plotter, the PDF file, the printer and the DXF file. The construction is one;
// each consumer supplies its primitives through a FigureSink and the few ways in which they
// differ through FigureOptions. Everything is in drawing millimetres; texts carry their nominal
// paper height (3.2 for values and notes, 1.6 for tolerances), which the consumer's text
// primitive multiplies by the page's drawing and dimension scales.
#pragma once

#include <string_view>

#include "document/Drawing.h"
#include "document/FigureSizes.h"

namespace orvel {

class FigureSink {
 public:
  virtual ~FigureSink() = default;
  /// Each primitive returns whether it was drawn: the screen leaves out what its window clips
  /// away; an output draws everything and returns true.
  virtual bool Line(double x1, double y1, double x2, double y2) = 0;
  /// Counter-clockwise from start to end (radians); start may exceed end.
  virtual bool Arc(double cx, double cy, double r, double start, double end) = 0;
  virtual bool Circle(double cx, double cy, double r) = 0;
  /// dimensionText: a text of a dimension, leader note or balloon (not of a plain note).
  virtual bool Text(std::string_view sjis, double x, double y, double angle, double height,
                    bool dimensionText) = 0;
  /// The mark at an annotation's reference point, which only the screen shows.
  virtual void InsertionMark(double /*x*/, double /*y*/) {}
  /// Whether a point lies where the sink draws (the screen's window); everywhere for an output.
  virtual bool Shows(double /*x*/, double /*y*/) const { return true; }
};

struct FigureOptions {
  /// Angle dimensions draw an extension line only when the text radius differs by more.
  double angleExtensionThreshold = 0.2;
  /// Ordinate dimensions (23, 24) count tolerance texts in characters rather than bytes.
  bool ordinateTolerancesByChars = false;
  /// Angle dimensions start an extension line the extension gap away from its leg's end
  /// (false: at the leg's end, as the DXF file has it).
  bool angleExtensionGap = true;
  /// A dimension arc whose text lies outside its span gets short arcs reaching out from its
  /// ends (false: the DXF file's form, one arc drawn on past the start or end and one arc from
  /// the start round to the text).
  bool shortArcExtensions = true;
  /// A text outside a dimension arc's span at the same distance from both ends is reached
  /// from the end (false: from the start, as the screen has it).
  bool equidistantTextFromEnd = true;
  /// Auto dimensions with a side code beyond 3 are drawn as side 0, as the screen has it
  /// (false: nothing, as printed).
  bool autoSideBeyondThreeAsRight = false;
  /// The screen's order and direction of strokes: an arrow's shaft before its head, each
  /// arrowhead of a dimension line or arc drawn from its tip, an angle dimension's value text
  /// before its arc, a leader arrow's legs from its end before the arrow. The order is the
  /// sequence of plotter and PDF commands; the direction decides, in XOR, which end pixel of a
  /// stroke is left out.
  bool screenStrokeOrder = false;
};

/// The options that draw on the screen.
FigureOptions ScreenFigureOptions();

struct TextAngle {
  double angle = 0;  // radians
  bool kept = true;  // false when the direction was turned by π to read
};

/// The direction 1 → 2 in [0, 2π), turned by π when it lies in (π/2, 3π/2].
TextAngle ReadableTextAngle(double x1, double y1, double x2, double y2);

/// Builds the figure of an annotation entity (kinds 16-24, 32-37); texts come from the
/// drawing's pool. Returns whether the entity counts as drawn: its value text (for a coordinate
/// dimension the y text), a leader arrow's end point, a balloon's circle; false for any other
/// kind, which gives nothing.
bool BuildAnnotationFigure(const Drawing& doc, const EntityHeader& header,
                           const EntityGeometry& geometry, const FigureSizes& sizes,
                           const FigureOptions& options, FigureSink& sink);

}  // namespace orvel
