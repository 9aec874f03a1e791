// The print preview's rules.
#include "output/PrintPreview.h"

#include <cstdlib>
#include <optional>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/QuestionTicket.h"
#include "output/OutputBounds.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

/// The printer may list a paper this far off the nominal size (tenths of a millimetre).
constexpr int kPaperMatchTolerance = 10;

/// Said before the preview, which shows the same cut at the paper's edge.
void WarnBeforePreview(TChildForm& window) {
  WarnIfOutsidePrinterPaper(window.drawing(), PrintSettingsOf(window).filter, Settings.PrnMoveX, Settings.PrnMoveY,
                            MultiPrintMode());
}

/// The preview shown by the print commands closed: only the quick-tool selection is cleared,
/// so the interrupted command keeps its own pick mask, input flags, prompt and question.
void PreviewClosed(TChildForm& window) { window.link().ClearToolSelector(); }

}  // namespace

std::string PrintPreviewCaption(int paper, bool portrait) {
  static constexpr const char* kNames[] = {"A0", "A1", "A2", "A3", "A4"};
  std::string caption = std::string(kPrintPreviewCaption) + " [";
  if (paper >= 0 && paper <= 4) caption += kNames[paper];
  return caption + (portrait ? "-縦]" : "-横]");
}

PrintPreviewDocument BuildPrintPreview(const Drawing& doc, const PrintSettings& settings, bool multiPrint) {
  PrintPreviewDocument preview;
  const int current = doc.CurrentPage();
  const PageRecord& record = doc.Page(current);
  preview.paper = record.paper;
  preview.portrait = record.orientation != 0;
  preview.multiPrint = multiPrint;
  preview.caption = PrintPreviewCaption(record.paper, preview.portrait);
  PaperUnits paper = PaperUnitsOf(record.paper);
  if (!preview.portrait) std::swap(paper.width, paper.height);

  if (multiPrint) {
    for (int p = 0; p < kPageCount; ++p)
      if (doc.PageUsed(p) && doc.PageShown(p)) preview.printedPages.push_back(p);
  } else {
    preview.printedPages.push_back(current);
  }
  TQMLine pen;
  OutputFiles files;
  preview.pages.reserve(preview.printedPages.size());
  for (const int p : preview.printedPages) {
    PreviewPage& page = preview.pages.emplace_back(paper.width, paper.height);
    page.SetPenColor(kColorBlack);
    pen.SetTarget(&page, kPreviewUnitsPerInch);
    pen.SetLinePattern(kPrintLinePattern);
    PrintPageContext context;
    context.printedPage = p;
    context.paperWidth = paper.width;
    context.paperHeight = paper.height;
    context.pageScale = doc.Page(p).drawingScale;
    context.multiPrint = multiPrint;
    PrinterPageRenderer renderer(doc, settings, pen, files, context);
    renderer.PrintPage();
    page.skippedElements = renderer.SkippedElements();
  }
  return preview;
}

std::string PrintJobTitle(const std::string& windowCaption) {
  const std::size_t slash = windowCaption.find_last_of('/');
  const std::string name = slash == std::string::npos ? windowCaption : windowCaption.substr(slash + 1);
  return "オルベル( " + name + " )";
}

std::optional<PaperUnits> PrinterPaperFor(int paper, std::span<const PaperUnits> printerPapers) {
  if (paper == kPaperA3 || paper == kPaperA4) return PaperUnitsOf(paper);
  if (paper < kPaperA0 || paper > kPaperA2) return std::nullopt;
  const PaperUnits want = PaperUnitsOf(paper);
  for (const PaperUnits& p : printerPapers)
    if (std::abs(p.width - want.width) < kPaperMatchTolerance && std::abs(p.height - want.height) < kPaperMatchTolerance)
      return p;
  return std::nullopt;
}

std::array<std::string, 4> PrinterStatusTexts(const std::string& printerName,
                                              const std::optional<std::string>& paperName, bool landscape) {
  return {printerName, paperName ? *paperName : kUnknownPaperName, landscape ? "横" : "縦",
          paperName ? "" : kCheckPaperText};
}

bool& MultiPrintMode() {
  static bool multi = false;
  return multi;
}

void PrintBtnClick(TChildForm* active, bool multi) {
  if (active == nullptr || active->session().subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  MultiPrintMode() = multi;
  WarnBeforePreview(*active);
  // Asked for no step: the command's own pending question stays its.
  const std::optional<QuestionAnswer> now =
      active->link().Ask(*active, DialogQuestion(QuestionKind::PrintPreview),
                         [active](const QuestionAnswer&) { PreviewClosed(*active); });
  if (!now) return;
  // No preview, or one is open already.
  TheUi().Beep();
  PreviewClosed(*active);
}

void PrintPreviewOperation(TChildForm& window, const CommandEvent& event) {
  if (window.session().subModeStep == 0) WarnBeforePreview(window);
  const std::optional<QuestionAnswer> answer = DialogOperationAnswer(window, event, QuestionKind::PrintPreview);
  if (!answer) return;
  // Its close answers OK; no preview, or one open already, cancels at once: the operation could
  // never be closed.
  if (!answer->Accepted()) TheUi().Beep();
  LeaveSubMode(window);
}

void RegisterPrintPreview() { RegisterSubModeFunction(kSubModePrintPreview, &PrintPreviewOperation); }

}  // namespace orvel
