// A drawing window's view on a small recording canvas for the fuzz targets whose input ends up
// drawn (symbols, title frames, entities restored from the journal): what a damaged file holds
// must also draw without fault, not only parse. The canvas also rasterises, so coordinates
// reach the pixel code.
#pragma once

#include "FuzzDrawing.h"
#include "annotation/StrokeFontGlyphs.h"
#include "document/ChildForm.h"
#include "document/DrawingView.h"
#include "document/RenderSettings.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel::fuzz {

struct FuzzView {
  // Small: a window is made for every input of some targets, and what a damaged file draws
  // reaches the pixel code just as well in a few thousand pixels.
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  /// Attaches the view to drawing (which must outlive it).
  explicit FuzzView(Drawing& drawing)
      : settings(DefaultRenderSettings()),
        canvas(kWidth, kHeight, settings.penColors[kPenScreen]),
        view(canvas, settings) {
    // Drawn, not written down: the calls of every input would pile up for the fuzzer's life.
    canvas.KeepCalls(false);
    view.SetClientSize(kWidth, kHeight);
    view.view.zoom = 1.0;
    view.glyphs = &glyphs;
    view.context().glyphs = &glyphs;
    view.AttachDrawing(drawing);
  }

  RenderSettings settings;
  StrokeFontGlyphs glyphs;
  RecordingCanvas canvas;
  DrawingView view;
};

/// A whole drawing window on the small recording canvas: what the journal restores is drawn
/// through it.
struct FuzzWindow {
  FuzzWindow()
      : settings(DefaultRenderSettings()),
        canvas(FuzzView::kWidth, FuzzView::kHeight, settings.penColors[kPenScreen]),
        form(canvas, settings, kFuzzLimits, DrawingSettings{}) {
    canvas.KeepCalls(false);
    form.Resize(FuzzView::kWidth, FuzzView::kHeight);
    form.view().glyphs = &glyphs;
    form.context().glyphs = &glyphs;
  }

  /// Makes the window what a window made afresh is to an import (the drawing emptied, its
  /// arrays allocated anew, page 0 current), so that one window serves input after input
  /// instead of a window, canvas and drawing made for each (tests/exchange checks that nothing
  /// of an import outlives it).
  bool Renew() { return form.FormCreate(); }

  RenderSettings settings;
  StrokeFontGlyphs glyphs;
  RecordingCanvas canvas;
  TChildForm form;
};

}  // namespace orvel::fuzz
