// Annotation figures written into the DXF file.
#include "exchange/DxfAnnotations.h"

#include "document/RenderContext.h"
#include "exchange/DxfWriter.h"
#include "output/AnnotationFigures.h"

namespace orvel {
namespace {

// An extension line of an angle dimension is drawn when its leg ends farther than this from
// the dimension arc.
constexpr double kAngleExtensionSlack = 0.1;

class DxfFigureSink final : public FigureSink {
 public:
  DxfFigureSink(DxfOutput& out, int colour) : out_(out), colour_(colour) {}
  void Line(double x1, double y1, double x2, double y2) override {
    out_.Line(kLineSolid, colour_, x1, y1, x2, y2);
  }
  void Arc(double cx, double cy, double r, double start, double end) override {
    out_.Arc(kLineSolid, colour_, cx, cy, r, start, end);
  }
  void Circle(double cx, double cy, double r) override { out_.Circle(kLineSolid, colour_, cx, cy, r); }
  void Text(std::string_view sjis, double x, double y, double angle, double height, bool) override {
    out_.Text(sjis, colour_, x, y, angle, height);
  }

 private:
  DxfOutput& out_;
  int colour_;
};

}  // namespace

void WriteDxfAnnotation(DxfOutput& out, const Drawing& drawing, const EntityHeader& header,
                        const EntityGeometry& geometry, const RenderSettings& settings, double ds) {
  const AnnotationSizes z = MakeAnnotationSizes(settings, ds);
  const FigureSizes sizes{z.arrowLength, z.arrowHalfWidth, z.dimOvershoot, z.extOvershoot,
                          z.extGap,      z.textLift,       z.textHeight,   z.scale};
  FigureOptions options;
  options.angleExtensionThreshold = kAngleExtensionSlack;
  options.angleExtensionGap = false;
  options.shortArcExtensions = false;
  DxfFigureSink sink(out, PenNumberToAci(header.Pen()));
  BuildAnnotationFigure(drawing, header, geometry, sizes, options, sink);
}

}  // namespace orvel
