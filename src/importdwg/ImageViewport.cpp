// Viewports of paper-space layouts and clipped layouts: the device is clipped to the viewport
// while the model draws the model space behind it, and to a layout's clip box for the whole
// drawing. The canvas clips to rectangles, so a viewport whose boundary is a polygon or a
// region is clipped to the box of that boundary; its frame is drawn as given.
#include <algorithm>

#include "importdwg/DxfImage.h"
#include "importmodel/DxfAcis.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfPolyline.h"

namespace orvel {

namespace {

CanvasRect BoxOf(const std::vector<CanvasPoint>& pts) {
  CanvasRect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const CanvasPoint& p : pts) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  // Border pixels stay inside.
  r.right += 1;
  r.bottom += 1;
  return r;
}

}  // namespace

void TzkDXFImage::SetClip() {
  const TFRect& b = current_->ClipBox;
  const std::vector<CanvasPoint> pts = {GetPoint({b.Left, b.Top, 0}), GetPoint({b.Right, b.Top, 0}),
                                        GetPoint({b.Right, b.Bottom, 0}),
                                        GetPoint({b.Left, b.Bottom, 0})};
  CanvasRect r = BoxOf(pts);
  r.left -= 1;
  r.top -= 1;
  SetCanvasClip(r);
}

void TzkDXFImage::DrawViewPort(TzkDXFEntity* E) {
  auto* V = static_cast<TzkDXFViewport*>(E);
  viewportActive_ = true;
  viewportSavedClip_ = clip_;
  savedViewportFont_ = canvas_->Font();
  const TFRect& pb = V->PaperBox;
  std::vector<CanvasPoint> rect = {GetPoint({pb.Left, pb.Top, 0}), GetPoint({pb.Right, pb.Top, 0}),
                                   GetPoint({pb.Right, pb.Bottom, 0}),
                                   GetPoint({pb.Left, pb.Bottom, 0})};
  PolyPoints.clear();
  std::vector<CanvasPoint> region;
  TzkDXFEntity* boundary = V->GetBoundary(converter_);
  auto* poly = dynamic_cast<TzkDXFPolyline*>(boundary);
  auto* acis = dynamic_cast<TzkDXFRegion*>(boundary);
  canvas_->SetBrush(BackgroundColor, BrushStyle::Clear);
  if (poly && poly->GetCount() > 2) {
    for (const TzkDXFVertex* v : poly->Vertexes) region.push_back(GetPoint(v->Point));
  } else if (acis && acis->GetCount() > 0) {
    for (int i = 0; i < acis->GetCount(); ++i) {
      PolyPoints.clear();
      TzkDXFEntity* child = acis->GetEntity(i);
      if (auto* l = dynamic_cast<TzkDXFLine*>(child)) {
        PolyPoints = {GetPoint(l->Point), GetPoint(l->Point1)};
      } else if (auto* p = dynamic_cast<TzkDXFPolyline*>(child)) {
        const bool reverse = (p->Flags & 8) != 0;
        const std::vector<TFPoint>& points = p->FlatPoints();
        for (int k = 0; k < int(points.size()); ++k)
          PolyPoints.push_back(GetPoint(points[std::size_t(reverse ? int(points.size()) - 1 - k : k)]));
      }
      region.insert(region.end(), PolyPoints.begin(), PolyPoints.end());
      if (V->Framed && PolyPoints.size() >= 2) canvas_->Polyline(PolyPoints);
    }
  }
  if (region.empty()) {
    // A boundary of two vertices or none: the viewport's rectangle.
    region = rect;
    if (V->Framed) {
      std::vector<CanvasPoint> frame = rect;
      frame.push_back(rect.front());
      canvas_->Polyline(frame);
    }
  }
  const CanvasRect r = BoxOf(region);
  if (!IsBadRect(DrawingBox) || ClippingRect) {
    ClipTo(r);
  } else {
    SetCanvasClip(r);
  }
}

void TzkDXFImage::EnterViewport(TzkDXFViewport*) {
  if (!viewportActive_) return;
  SetCanvasClip(viewportSavedClip_);
  canvas_->SetFont(savedViewportFont_);
  viewportActive_ = false;
}

}  // namespace orvel
