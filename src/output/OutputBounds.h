// Where the elements an output draws reach on the paper, and the one warning the plot, print
// and PDF commands give before they send, print or save when some of them lie outside the
// plotter's area or the sheet. Every output cuts its elements at that edge without a word, so a
// part drawn at the page origin loses its edges in the plotter's 5 mm margin, and a dimension
// below the sheet is missing from the PDF, unnoticed until the paper is in hand.
#pragma once

#include <limits>

#include "document/Drawing.h"
#include "output/OutputShapes.h"

namespace orvel {

/// A box in paper millimetres; empty until a point is added.
struct PaperBox {
  double xMin = std::numeric_limits<double>::infinity(), yMin = std::numeric_limits<double>::infinity();
  double xMax = -std::numeric_limits<double>::infinity(), yMax = -std::numeric_limits<double>::infinity();
  bool Empty() const { return xMin > xMax; }
  void Add(double x, double y);
};

/// The box, in paper millimetres through the mapping of page mapping (its base point and
/// drawing scale), of that page's title frame and of what an output draws of the elements that
/// filter keeps: of every shown page, or of page only alone when only is 0 or more. Texts count
/// by their strokes in the built-in font; curves by the points they are drawn through.
PaperBox OutputPaperBox(const Drawing& doc, int mapping, const OutputFilter& filter, OutputFiles& files,
                        int only = -1);

/// True when the box reaches outside the rectangle (paper millimetres, its edges inside) by more
/// than kOutsideTolerance.
bool ReachesOutside(const PaperBox& box, double xMin, double yMin, double xMax, double yMax);
/// What lies within this of an edge is on the paper: a plotter unit is 0.025 mm.
inline constexpr double kOutsideTolerance = 0.001;

inline constexpr const char* kOutsidePlotAreaText =
    "プロッターの作図範囲からはみ出す図形があります\nはみ出した部分は出力されません";
inline constexpr const char* kOutsidePaperText = "用紙からはみ出す図形があります\nはみ出した部分は出力されません";

/// The checks of the outputs, run before they send, print or save: each shows its warning
/// once when something lies outside and says whether it did. The plot: the plot area of the
/// current page's paper (5 mm inside the sheet). The PDF: its sheet (A3, or A4 for A4 pages,
/// the larger papers reduced onto A3), with dimensions and notes whatever the show switches.
/// Printing: the printer's paper of the current page's paper and orientation, the elements
/// moved by the PRINTER PrnMoveX and PrnMoveY settings (tenths of a millimetre, right and up);
/// in multi-page printing every used and shown page through its own mapping.
bool WarnIfOutsidePlotArea(const Drawing& doc, const OutputFilter& filter);
bool WarnIfOutsidePdfSheet(const Drawing& doc);
bool WarnIfOutsidePrinterPaper(const Drawing& doc, const OutputFilter& filter, int moveX, int moveY, bool multi);

}  // namespace orvel
