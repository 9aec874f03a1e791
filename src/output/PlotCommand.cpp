// The plot transparent operation.
#include "output/PlotCommand.h"

#include <memory>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "output/OutputBounds.h"
#include "output/PlotWriter.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

PlotHooks& Hooks() {
  static PlotHooks hooks;
  return hooks;
}

std::unique_ptr<PlotDrv>& Sender() {
  static std::unique_ptr<PlotDrv> sender;
  return sender;
}

void SetImage(int image) {
  if (Hooks().setImage) Hooks().setImage(image);
}

}  // namespace

void SetPlotHooks(PlotHooks hooks) { Hooks() = std::move(hooks); }

void PlotCommand(TChildForm& window, const CommandEvent& event) {
  RunState& rs = TheRunState();
  CommandSession& s = window.session();
  std::optional<QuestionAnswer> answer;
  if (s.subModeStep == 0) {
    s.subModeStep = 1;  // waits for the answer
    answer = AskSubMode(window, MessageQuestion(kPlotterReadyQuestion, rs.messageCaption, MsgIcon::Question,
                                                MsgButtons::OkCancel));
    if (!answer) return;  // the answer comes back as this operation's event
  } else {
    answer = AnswerOf(event);
    if (!answer) {
      TheUi().Beep();  // the question is still open
      return;
    }
  }
  if (answer->result != MsgResult::Ok) {
    SetImage(kPlotIdleImage);
  } else {
    PlotOptions options;
    if (Hooks().filter) options.filter = Hooks().filter();
    const std::string path = ProgramFolder() + "WORK/" + kPlotFileName;
    // A send still running keeps the port; the plot button asks to stop it first.
    const bool idle = rs.plotState.load() == 0;
    if (idle) WarnIfOutsidePlotArea(window.drawing(), options.filter);
    if (idle && PlotPage(window.drawing(), path, false, options)) {
      SetImage(kPlotSendingImage);
      Sender().reset();
      rs.plotSend.Renew();
      Sender() = std::make_unique<PlotDrv>(path, PlotSerialSettings(), Hooks().senderEvents,
                                           rs.plotState);
    }
  }
  LeaveSubMode(window);
}

void RegisterPlotCommand() { RegisterSubModeFunction(kSubModePlot, &PlotCommand); }

PlotDrv* CurrentPlotSender() { return Sender().get(); }

void ShutdownPlotSender() { Sender().reset(); }

}  // namespace orvel
