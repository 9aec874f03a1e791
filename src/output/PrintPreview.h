// The print preview's rules without widgets: which pages it builds (the current page, or
// every used and shown page in multi-page printing), on which paper, under which caption and
// job title; which printer paper a page asks for; the status-bar texts; and how the print
// commands and transparent operation 5 ask their main window for the preview window.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/PreviewPage.h"
#include "output/PrinterPage.h"

namespace orvel {

class TChildForm;
struct CommandEvent;

/// The dash pattern of printed line types (1/100 inch): dash 24 gap 12; dot 4 gap 8; chain
/// dash 32 gap 8 dot 8; double chain dash 32 gap 8 dot 8.
inline constexpr TQMLinePattern kPrintLinePattern{24, 12, 4, 8, 32, 8, 8, 32, 8, 8};

inline constexpr const char* kPrintPreviewCaption = "印刷プレビュー";
inline constexpr const char* kUnknownPaperName = "不明";
inline constexpr const char* kCheckPaperText = "プリンターの用紙設定をご確認下さい。";

/// The preview pages of one showing.
struct PrintPreviewDocument {
  std::string caption;        // "印刷プレビュー [A3-横]"
  int paper = kPaperA4;       // paper code of the drawing window's current page
  bool portrait = true;
  bool multiPrint = false;
  std::vector<int> printedPages;   // the drawing page of each preview page
  std::vector<PreviewPage> pages;  // all of one paper size
};

/// "印刷プレビュー [" + A0..A4 + "-縦]" or "-横]"; another code gives no paper name.
std::string PrintPreviewCaption(int paper, bool portrait);

/// The preview of a drawing: its current page, or (multiPrint) every used and shown page in
/// page order, each drawn with its own scale, base point and title frame on the paper and
/// orientation of the current page.
PrintPreviewDocument BuildPrintPreview(const Drawing& doc, const PrintSettings& settings, bool multiPrint);

/// "オルベル( " + the file-name part of the window caption + " )".
std::string PrintJobTitle(const std::string& windowCaption);

/// The printer paper a page asks for, in tenths of a millimetre as the printer lists its
/// papers (portrait): A3 and A4 as such; A0-A2 the first listed paper within 1 mm of the
/// size in both directions; nullopt when there is none or the code is no A0-A4.
std::optional<PaperUnits> PrinterPaperFor(int paper, std::span<const PaperUnits> printerPapers);

/// The four status-bar panels: printer name, paper name ("不明" when unknown), "横"/"縦" and
/// the request to check the paper when it is unknown.
std::array<std::string, 4> PrinterStatusTexts(const std::string& printerName,
                                              const std::optional<std::string>& paperName, bool landscape);

/// TPrintForm's MultiPrintMode: set by the print commands before the preview is shown.
bool& MultiPrintMode();

/// "印刷(&P)" (multi false) and "マルチ印刷(&M)" (multi true): beep without a drawing window or
/// while a transparent operation runs, otherwise show the main window's preview
/// (QuestionKind::PrintPreview) without a transparent operation: its close only clears the
/// quick-tool selection, so the interrupted command keeps its own pick mask, input flags and
/// prompt. A preview that cannot show beeps.
void PrintBtnClick(TChildForm* active, bool multi);
/// Transparent operation 5: asks the main window's preview (QuestionKind::PrintPreview) in the
/// mode last set and lasts until it closes; one that cannot show beeps and ends it at once.
void PrintPreviewOperation(TChildForm& window, const CommandEvent& event);
void RegisterPrintPreview();

}  // namespace orvel
