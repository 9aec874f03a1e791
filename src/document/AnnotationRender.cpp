// Dimension and note renderers: the screen as one more consumer of the annotation figures.
#include "document/AnnotationRender.h"

#include <algorithm>

#include "document/RenderBytes.h"
#include "document/WorldText.h"

namespace orvel {

namespace {

/// The figure's primitives drawn by the window's painter, texts in the stroke font.
class ScreenFigureSink final : public FigureSink {
 public:
  // Text has no slant argument, so the sink carries the flag for the whole figure. The context is
  // held by reference and must outlive the sink.
  ScreenFigureSink(RenderContext& ctx, bool slant) : ctx_(ctx), slant_(slant) {}
  bool Line(double x1, double y1, double x2, double y2) override {
    return ctx_.painter.DrawLine(x1, y1, x2, y2);
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    return ctx_.painter.DrawArc(cx, cy, r, start, end);
  }
  bool Circle(double cx, double cy, double r) override { return ctx_.painter.DrawCircle(cx, cy, r); }
  // The last argument is ignored: notes and dimension texts are drawn alike here.
  bool Text(std::string_view sjis, double x, double y, double angle, double height, bool) override {
    return DrawWorldText(ctx_, slant_, sjis, x, y, angle, height);
  }
  void InsertionMark(double x, double y) override { ctx_.painter.DrawInsertionMark(x, y); }
  bool Shows(double x, double y) const override { return ctx_.painter.IsInside(x, y); }

 private:
  RenderContext& ctx_;
  bool slant_;
};

}  // namespace

AnnotationFlags AnnotationFlagsOf(const EntityHeader& header) {
  const int kind = header.Type();
  // The range test relies on the three arrow kinds having consecutive numbers.
  if (kind >= kEntityArrow && kind <= kEntityArrowTwoBends) return {};
  return {header.Slanted(), header.InsideRadius(), header.LineType()};
}

bool BuildScreenAnnotation(const Drawing& doc, int kind, const std::uint8_t* geometry,
                           const AnnotationFlags& flags, const FigureSizes& sizes,
                           FigureSink& sink) {
  // Only the fields the figure builder reads are filled in; the slant is not among them. A builder
  // that starts to read another header field needs it set here too.
  EntityHeader header;
  header.SetType(kind);
  header.SetInsideRadius(flags.inside);
  header.SetLineType(flags.orientation);
  EntityGeometry g;
  // The pointer carries no length, so the caller must supply at least kBytes readable bytes.
  std::copy(geometry, geometry + EntityGeometry::kBytes, g.bytes.begin());
  return BuildAnnotationFigure(doc, header, g, sizes, ScreenFigureOptions(), sink);
}

bool DrawAnnotation(RenderContext& ctx, const Drawing& doc, int kind,
                    const std::uint8_t* geometry, bool slant, bool inside, int orientation) {
  // The slant takes effect through this sink; in the flags below it changes nothing.
  ScreenFigureSink sink(ctx, slant);
  return BuildScreenAnnotation(doc, kind, geometry, {slant, inside, orientation}, ctx.sizes, sink);
}

void DrawDimension(RenderContext& ctx, Drawing& doc, int n) {
  // The index has to be checked before RecordOf and State use it.
  if (!doc.IsEntity(n)) return;
  const EntityRecordView r = RecordOf(doc, n);
  const int kind = r.Kind();
  if (kind < 16 || kind > 24) return;
  const bool drawn = DrawAnnotation(ctx, doc, kind, r.geometry, r.Slant(), r.InsideRadius(),
                                    r.LineType());
  // Stored for false as well, so a dimension that has left the window loses its earlier drawn bit.
  doc.State(n).Set(EntityState::kDrawn, drawn);
}

}  // namespace orvel
