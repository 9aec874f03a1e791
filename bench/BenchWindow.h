// A drawing window without a screen for the benchmarks: the window on a small recording canvas,
// the scripted Ui installed for its life, the idle command current, the given main window.
#pragma once

#include "document/ChildForm.h"
#include "document/CommandSession.h"
#include "document/MainWindowLink.h"
#include "platform/headless/RecordingCanvas.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel {

struct BenchWindow {
  explicit BenchWindow(MainWindowLink& link, DrawingLimits limits = {1000, 100})
      : canvas(64, 64, render.penColors[kPenScreen]),
        form(canvas, render, limits, DrawingSettings{}, WindowSettings{}) {
    InstallUi(&ui);
    form.session().commandCode = kIdleCommand;
    form.SetMainWindow(&link);
  }
  ~BenchWindow() { InstallUi(nullptr); }
  /// Creates the window with the idle command; false when it cannot be.
  bool Create() { return form.FormCreate(); }

  ScriptedUi ui;
  RenderSettings render = DefaultRenderSettings();
  RecordingCanvas canvas;
  TChildForm form;
};

}  // namespace orvel
