// The output commands of the main window.
#include "output/OutputCommands.h"

#include <filesystem>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "output/OutputBounds.h"
#include "output/PdfExport.h"
#include "output/PlotCommand.h"
#include "platform/Encoding.h"
#include "output/PlotWriter.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/StartProgram.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

void PlotBtnClick(TChildForm* active) {
  RunState& rs = TheRunState();
  if (rs.plotState.load() == 1) {
    TheUi().Beep();
    // The answer may come later: a Yes stops the send it was asked about, only while it still
    // runs.
    TheUi().Ask(MessageQuestion(kPlotStopQuestion, rs.messageCaption, MsgIcon::Question, MsgButtons::YesNo),
                rs.plotSend, [](const QuestionAnswer& answer) {
                  int sending = 1;
                  if (answer.result == MsgResult::Yes) TheRunState().plotState.compare_exchange_strong(sending, 2);
                });
    return;
  }
  if (active == nullptr || active->session().subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  EnterSubMode(*active, kSubModePlot);
}

void HpglOutClick(TChildForm* active, const OutputFilter& filter) {
  FileDialogRequest request;
  request.filter = "HP-GL 形式(*.GL)|*.GL";
  request.defaultExtension = "GL";
  request.initialFolder = ProgramFolder() + "HPGL";
  request.confirmOverwrite = false;
  if (active == nullptr) {
    TheUi().Beep();
    return;
  }
  TheUi().Ask(FileQuestion(request, true), active->Life(), [active, filter](const QuestionAnswer& answer) {
    if (!answer.Accepted()) return;
    PlotOptions options;
    options.filter = filter;
    WarnIfOutsidePlotArea(active->drawing(), filter);
    PlotPage(active->drawing(), answer.text, true, options);
  });
}

void PdfItemClick(TChildForm* active) {
  if (active == nullptr) {
    TheUi().Beep();
    return;
  }
  const Drawing& doc = active->drawing();
  FileDialogRequest request;
  request.fileName = Cp932ToUtf8(doc.GetPoolString(doc.Page(doc.CurrentPage()).pageName));
  request.filter = "PDF 形式(*.PDF)|*.PDF";
  request.defaultExtension = "pdf";
  request.confirmOverwrite = false;  // asked below, in the system's words
  // The file, then whether to overwrite it, are asked for the window.
  const auto write = [active](const std::string& path) {
    const Drawing& doc = active->drawing();
    WarnIfOutsidePdfSheet(doc);
    ExportDrawingPdf(doc, path);
  };
  TheUi().Ask(FileQuestion(request, true), active->Life(), [asker = active->Life(), write](const QuestionAnswer& chosen) {
    if (!chosen.Accepted()) return;
    const std::string path = chosen.text;
    if (!PdfTargetWritable(path)) return;
    if (!std::filesystem::exists(path)) {
      write(path);
      return;
    }
    TheUi().Ask(MessageQuestion("上書きしますか！", TheRunState().messageCaption, MsgIcon::Question, MsgButtons::YesNo),
                asker, [write, path](const QuestionAnswer& overwrite) {
                  if (overwrite.result == MsgResult::Yes) write(path);
                });
  });
}

std::vector<std::string> PlovenaArguments(const std::string& file, int paper, bool portrait,
                                          bool printNow) {
  std::vector<std::string> args{file};
  std::string size = "/A";
  if (paper >= 0 && paper <= 4) size += static_cast<char>('0' + paper);
  if (portrait) size += 'R';
  args.push_back(size);
  if (printNow) args.push_back("/P");
  return args;
}

void PlovenaItemClick(TChildForm* active, bool printNow, const OutputFilter& filter) {
  if (active == nullptr) {
    TheUi().Beep();
    return;
  }
  const std::string file = ProgramFolder() + "HPGL/PLOVENA.GL";
  std::filesystem::create_directories(ProgramFolder() + "HPGL");
  PlotOptions options;
  options.filter = filter;
  WarnIfOutsidePlotArea(active->drawing(), filter);
  // Without its plot file the print program would print a stale one: it is not started then
  // (the plot has said why).
  if (!PlotPage(active->drawing(), file, true, options)) return;
  const PageRecord& page = active->drawing().Page(active->drawing().CurrentPage());
  std::vector<std::string> argv{Settings.PlovenaFolder + "/PLOVENA.EXE"};
  if (auto found = FindFileNoCase(Settings.PlovenaFolder, "PLOVENA.EXE")) argv[0] = *found;
  for (std::string& a : PlovenaArguments(file, page.paper, page.orientation != 0, printNow))
    argv.push_back(std::move(a));
  const StartResult started = StartProgram(argv);
  if (!started.started) {
    std::string text = kPlovenaNotStartedFormat;
    text.replace(text.find("%s"), 2, argv[0] + ": " + started.error);
    ShowWarning(text);
  }
}

}  // namespace orvel
