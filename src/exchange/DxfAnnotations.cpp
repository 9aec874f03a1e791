// Annotation figures written into the DXF file.
#include "exchange/DxfAnnotations.h"

#include "document/AnnotationFigures.h"
#include "document/FigureSizes.h"
#include "exchange/DxfWriter.h"

namespace orvel {
namespace {

// An extension line of an angle dimension is drawn when its leg ends farther than this from
// the dimension arc.
constexpr double kAngleExtensionSlack = 0.1;

class DxfFigureSink final : public FigureSink {
 public:
  DxfFigureSink(DxfOutput& out, int colour) : out_(out), colour_(colour) {}
  bool Line(double x1, double y1, double x2, double y2) override {
    out_.Line(kLineSolid, colour_, x1, y1, x2, y2);
    return true;
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    out_.Arc(kLineSolid, colour_, cx, cy, r, start, end);
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    out_.Circle(kLineSolid, colour_, cx, cy, r);
    return true;
  }
  bool Text(std::string_view sjis, double x, double y, double angle, double height, bool) override {
    out_.Text(sjis, colour_, x, y, angle, height);
    return true;
  }

 private:
  DxfOutput& out_;
  int colour_;
};

}  // namespace

void WriteDxfAnnotation(DxfOutput& out, const Drawing& drawing, const EntityHeader& header,
                        const EntityGeometry& geometry, const RenderSettings& settings, double ds) {
  const FigureSizes sizes = MakeFigureSizes(settings, ds);
  FigureOptions options;
  options.angleExtensionThreshold = kAngleExtensionSlack;
  options.angleExtensionGap = false;
  options.shortArcExtensions = false;
  DxfFigureSink sink(out, PenNumberToAci(header.Pen()));
  BuildAnnotationFigure(drawing, header, geometry, sizes, options, sink);
}

}  // namespace orvel
