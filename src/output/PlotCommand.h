// The plot command: the transparent operation 6 of a drawing window. It asks whether the
// plotter is ready, writes the current page into WORK/PLOT.OUT and starts the serial sender
// (PlotDrv) for it. The main window installs the hooks through which the command learns its
// show switches and the sender reports back; without them everything is shown and the
// sender's reports go nowhere.
#pragma once

#include <functional>

#include "output/OutputShapes.h"
#include "output/PlotSender.h"

namespace orvel {

class TChildForm;
struct CommandEvent;

inline constexpr const char* kPlotterReadyQuestion = "プロッターの準備は良いですか";
inline constexpr const char* kPlotStopQuestion = "プロッター出力中止しますか。";
inline constexpr const char* kPlotFileName = "PLOT.OUT";

struct PlotHooks {
  std::function<OutputFilter()> filter;
  /// Sets the picture of the plot tool (called on the user-interface thread).
  std::function<void(int image)> setImage;
  /// The sender's reports, already posted to the user-interface thread by the installer.
  PlotSenderEvents senderEvents;
};
void SetPlotHooks(PlotHooks hooks);

/// The step of transparent operation 6.
void PlotCommand(TChildForm& window, const CommandEvent& event);
/// Puts PlotCommand into the framework's table of transparent operations.
void RegisterPlotCommand();

/// The sender of the last plot, or null. Starting a plot releases a finished one.
PlotDrv* CurrentPlotSender();
/// Stops a running send and waits for the sender (program end).
void ShutdownPlotSender();

}  // namespace orvel
