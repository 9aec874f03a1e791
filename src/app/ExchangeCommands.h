// The main window's side of the exchange menu "互換(&C)": the BMI and NC program read commands (each into a
// new drawing window, named afterwards as an imported drawing under DRAW so that saving never
// writes into the source file), the BMI write commands (the active window's current page) and
// the DXF write command (the pages its options dialog chooses).
// File dialogs, questions and messages go through the program-wide Ui; windows through the
// DrawingWindowHost of MainWindowCore.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/MainWindowCore.h"
#include "exchange/CadPanel.h"
#include "exchange/DxfOptions.h"

namespace orvel {

class TChildForm;

enum class BmiDialect { V121, V40 };

/// The name an imported drawing gets before it is ever saved: the program folder, "DRAW/", the
/// source file's name without its folder, its ASCII letters upper-cased, cut at its first "."
/// and followed by ".DG4".
std::string ImportedDrawingName(const std::string& programFolder, const std::string& sourcePath);

class ExchangeCommands {
 public:
  /// The drawing window core of a window the host made.
  using FormOf = std::function<TChildForm*(ShellWindow*)>;

  /// programFolder ends with "/".
  ExchangeCommands(MainWindowCore& core, DrawingWindowHost& host, std::string programFolder,
                   FormOf formOf);

  /// The BmiFolder setting: where the BMI dialogs start until a file was chosen.
  void SetBmiFolder(const std::string& folder);

  /// "読込み(&R)" of "ＢＭＩ(&B)" (V121) and of "ＢＭＩ倍精度(&D)" (V40).
  void BmiInClick(BmiDialect dialect);
  /// "書き出し(&W)" of the same menus.
  void BmiOutClick(BmiDialect dialect);

  /// The DxfFolder setting: where the DXF dialogs start until a file was chosen.
  void SetDxfFolder(const std::string& folder) { dxfFolder_ = folder; }
  /// "DXF読込み(&R)": the file, whether to spread its layers over pages, then the file read by the
  /// hidden viewer panel into a new window named as an imported drawing. Refused with a beep
  /// while a transparent operation runs. A file the panel could read only in part is imported
  /// as far as it was read and the reader's message is shown.
  void DxfInClick();
  /// The hidden viewer panel the DXF read goes through (it keeps the last file's records).
  const TCADPanel& CADPanel() const { return cadPanel_; }

  /// Opens the options dialog and returns; the dialog gives the options it was closed with OK
  /// with, or nullopt when it was cancelled, to the function it got, when it closes.
  using DxfOptionsAnswer = std::function<void(const std::optional<DxfOutOptions>&)>;
  using DxfOptionsDialog = std::function<void(DxfOptionsAnswer)>;
  /// "ＮＣ図形変換(&N)": an NC program chosen from the NcFolder setting's folder read into a new
  /// window named as an imported drawing; the view fitted whatever the reader found.
  void NcDataInItemClick();

  /// "DXF書き出し(&W)": the file, then the options dialog, then the DXF file of the active
  /// window; with none of the content options on, "どれかは必ずチェックして下さい。" and nothing.
  /// Every question answers later; a window closed meanwhile gets nothing written.
  void DxfOutClick(DxfOptionsDialog options);

  /// "DXF救済読込み(&K)": a DXF file through the imported-drawing model into a new window;
  /// beeps during a transparent operation or a CAM run.
  void DxfRescueInClick();
  /// "DWG読込み(&G)": a DWG file the same way.
  void DwgInClick();

 private:
  /// A transparent operation runs in the active drawing window.
  bool SubModeRunning() const;

  // What each command does once its questions are answered.
  void ReadBmi(BmiDialect dialect, const std::string& path);
  void ReadNc(const std::string& path);
  void WriteBmi(BmiDialect dialect, ShellWindow* window, const std::string& path);
  void ReadDxf(const std::string& path, bool expand);
  void WriteDxf(ShellWindow* window, const DxfOutOptions& options, const std::string& path);

  MainWindowCore& core_;
  DrawingWindowHost& host_;
  std::string programFolder_;
  FormOf formOf_;
  std::string bmiFolder_;      // the setting
  std::string bmiOpenFolder_;  // BmiOpenDialog's and BmiSaveDialog's initial folders
  std::string bmiSaveFolder_;
  std::string bmiSaveName_;    // BmiSaveDialog's file name
  std::string dxfFolder_;      // DxfOpenDialog's and DxfSaveDialog's initial folder
  TCADPanel cadPanel_;
  /// The asker of the imports' questions; an export's are asked for the window it writes.
  AskerLife life_;

  /// The rest of both imports: layers question, window, import, caption.
  void ImportThroughModel(const std::string& path);
  void ImportThroughModel(const std::string& path, bool expand);
  /// Names a window that an import filled after its source (ImportedDrawingName), unconfirmed,
  /// and marks it modified when it holds anything: it exists only in memory until it is saved,
  /// so closing it or the program asks as for an edited drawing.
  void TakeAsImported(ShellWindow* window, const std::string& sourcePath);
};

}  // namespace orvel
