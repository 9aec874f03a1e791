// The printer page renderer: draws one page of a drawing onto the canvas of a print-preview
// page in page units of 0.1 mm, x to the right and y downwards from the paper's top-left
// corner. The page's title frame comes from its file, then every live element kind by kind;
// every line, circle, arc, curve and stroke-font glyph goes through the dashed printer pen so
// that line types keep one continuous pattern, and texts can also be printed as TrueType text.
// Dimensions and notes are rebuilt from their stored points by the shared annotation figures.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "document/AnnotationFigures.h"
#include "document/Drawing.h"
#include "document/RenderSettings.h"
#include "output/OutputShapes.h"
#include "output/QMLine.h"

namespace orvel {

class TChildForm;

/// Millimetres per page unit.
inline constexpr double kPageUnit = 0.1;
/// Page coordinates handed to the pen stay within this (ten kilometres of paper), so that a
/// page played at any scale of the preview or a printer keeps its integers.
inline constexpr double kPagePenLimit = 1e8;
/// The face used when the PRINTER Font setting is empty.
inline constexpr const char* kDefaultPrinterFont = "ＭＳ ゴシック";

/// What printing takes from the settings, the main window and the drawing window.
struct PrintSettings {
  int lineWidth = 1;       // PRINTER LineWidth 0-3
  int moveX = 0;           // PRINTER PrnMoveX, tenths of a millimetre to the right
  int moveY = 0;           // PRINTER PrnMoveY, tenths of a millimetre upwards
  bool trueType = false;   // PRINTER TrueType
  std::string font;        // PRINTER Font (UTF-8)
  bool colorPrint = true;  // PRINTER ColorPrint
  std::array<ColorRef, kPenCount> penColors{};
  double slantFactor = 0;
  OutputFilter filter;     // 寸法線(&D) and 注記(&T) checked
  /// The drawing window's annotation sizes; ds is replaced by each printed page's own.
  FigureSizes sizes;
};

/// The face printed texts are set in for the PRINTER Font setting: the IPA fonts for the
/// Windows faces "ＭＳ ゴシック" (also when unset) and "ＭＳ 明朝", other faces as named.
std::string PrinterFontFace(const std::string& face);

/// The settings of a drawing window: the program-wide PRINTER values, its pen colours, show
/// switches, slant factor and annotation sizes.
PrintSettings PrintSettingsOf(TChildForm& window);

/// The page context of one printed page.
struct PrintPageContext {
  int printedPage = 0;
  double paperWidth = 0;   // page units
  double paperHeight = 0;  // page units
  double pageScale = 1.0;  // the printed page's drawing scale
  bool multiPrint = false; // only the printed page's elements (else those of every shown page)
};

class PrinterPageRenderer {
 public:
  /// pen's TargetCanvas is the page canvas; files expands symbols and title frames.
  PrinterPageRenderer(const Drawing& doc, const PrintSettings& settings, TQMLine& pen,
                      OutputFiles& files, const PrintPageContext& context);

  /// Draws the page: title frame, then elements.
  void PrintPage();
  /// How many elements (a title frame counting as one) had a part left out because a point of
  /// it lay past the pen's range (a page coordinate beyond kPagePenLimit, or no number): held
  /// to the range it would be drawn somewhere else.
  int SkippedElements() const;

  struct PagePoint {
    double x, y;
  };
  PagePoint WorldToPage(double x, double y) const;
  int PaperOutcode(double px, double py) const;
  void PrintClippedSegment(double x1, double y1, double x2, double y2);
  void PrintStrokeTo(double px, double py, bool start);
  void PrintCircle(double cx, double cy, double r);
  /// Counter-clockwise from a1 to a2 (radians); one chord when a2 is not above a1.
  void PrintArc(double cx, double cy, double r, double a1, double a2);
  void PrintWorldLine(double x1, double y1, double x2, double y2);
  void PrintWorldCircle(double cx, double cy, double r);
  void PrintWorldArc(double cx, double cy, double r, double a1, double a2);
  void SetPrintPen(int lineType, int pen, int widthFlag);
  void PrintSymbol(double x, double y, double angle, double scale, std::int32_t nameIndex, int pen);
  void PrintEllipse(const EllipseGeometry& e);
  void PrintCurve(int& index);
  void PrintHatch(int& index);
  /// World point, angle in radians, height in millimetres before the page's dimension scale.
  void PrintText(double x, double y, double angle, double height, bool slant, std::string_view text);
  void PrintStrokeText(double x, double y, double angle, double height, bool slant, std::string_view text);
  void PrintTrueTypeText(double x, double y, double angle, double height, bool slant, std::string_view text);

 private:
  void PrintTitleFrame();
  void PrintElement(int& index);
  /// Marks the element being drawn as having a part left out.
  void Overflow() { overflow_ = true; }
  void PrintAnnotation(int index);
  double PageLength(double worldLength) const { return worldLength * ctx_.pageScale / kPageUnit; }

  const Drawing& doc_;
  const PrintSettings& settings_;
  TQMLine& pen_;
  OutputFiles& files_;
  PrintPageContext ctx_;
  const PageRecord& page_;
  PagePoint previous_{0, 0};
  bool overflow_ = false;
  std::vector<int> skipped_;
};

/// The paper of a paper code (0-4 A0-A4) in page units, portrait (width < height); other codes
/// give A4.
struct PaperUnits {
  int width, height;
};
PaperUnits PaperUnitsOf(int paper);

}  // namespace orvel
