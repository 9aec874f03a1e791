// BMI menu commands over the main window's core and the exchange readers and writers.
#include "app/ExchangeCommands.h"
#include "app/FilePaths.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "annotation/SymbolFile.h"
#include "app/StartupLogic.h"
#include "cam/NcProgramReader.h"
#include "document/ChildForm.h"
#include "document/RunState.h"
#include "exchange/BmiFile.h"
#include "exchange/DxfWriter.h"
#include "exchange/ImportedValues.h"
#include "exchange/ModelImport.h"
#include "platform/ProgramFolder.h"
#include "exchange/PanelImport.h"
#include "app/RunFlags.h"
#include "platform/Settings.h"
#include "platform/Warning.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

struct BmiDialog {
  const char* filter;
  const char* extension;
};

BmiDialog DialogOf(BmiDialect dialect) {
  if (dialect == BmiDialect::V121) return {"MicroCADAM BMI形式(*.BMI)|*.BMI", "BMI"};
  return {"MicroCADAM BMI倍精度形式(*.BMW)|*.BMW", "BMW"};
}

constexpr const char* kExpandLayersQuestion = "レイヤを展開しますか？";

// The questions answer later, in the main window: then runs only for a file chosen, while
// asker lives.
void AskForFile(const FileDialogRequest& request, bool save, AskerWatch asker,
                std::function<void(const std::string&)> then) {
  TheUi().Ask(FileQuestion(request, save), std::move(asker), [then = std::move(then)](const QuestionAnswer& a) {
    if (a.Accepted()) then(a.text);
  });
}

// Whether to spread the file's layers over pages; Cancel ends the import before anything.
void AskExpandLayers(AskerWatch asker, std::function<void(bool expand)> then) {
  TheUi().Ask(MessageQuestion(kExpandLayersQuestion, TheRunState().messageCaption, MsgIcon::Question,
                              MsgButtons::YesNoCancel),
              std::move(asker), [then = std::move(then)](const QuestionAnswer& a) {
                if (a.result != MsgResult::Cancel) then(a.result == MsgResult::Yes);
              });
}

}  // namespace

std::string ImportedDrawingName(const std::string& programFolder, const std::string& sourcePath) {
  std::string name = std::filesystem::path(sourcePath).filename().string();
  name = name.substr(0, name.find('.'));
  // Only ASCII letters: the bytes of a UTF-8 character are never touched.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return PathNoCase(programFolder, kDrawFolder) + "/" + name + ".DG4";
}

ExchangeCommands::ExchangeCommands(MainWindowCore& core, DrawingWindowHost& host,
                                   std::string programFolder, FormOf formOf)
    : core_(core), host_(host), programFolder_(std::move(programFolder)), formOf_(std::move(formOf)) {}

void ExchangeCommands::SetBmiFolder(const std::string& folder) {
  bmiFolder_ = folder;
  bmiOpenFolder_ = folder;
  bmiSaveFolder_ = folder;
}

void ExchangeCommands::BmiInClick(BmiDialect dialect) {
  const BmiDialog dialog = DialogOf(dialect);
  FileDialogRequest request;
  request.filter = dialog.filter;
  request.defaultExtension = dialog.extension;
  request.initialFolder = bmiOpenFolder_;
  AskForFile(request, false, life_, [this, dialect](const std::string& path) { ReadBmi(dialect, path); });
}

void ExchangeCommands::ReadBmi(BmiDialect dialect, const std::string& path) {
  ShellWindow* window = core_.CreateDrawingWindow(path);
  if (window == nullptr) return;
  window->InitFirstPage();
  TChildForm* form = formOf_(window);
  const BmiReadResult result = dialect == BmiDialect::V121 ? ReadBmiV1(form->drawing(), path)
                                                           : ReadBmiV4(form->drawing(), path);
  if (result.opened) {
    window->ZoomExtents();
    window->Redraw();
    host_.RefreshPageList();
  }
  TakeAsImported(window, path);
  bmiOpenFolder_ = bmiSaveFolder_ = FolderOf(path);
  host_.UpdateFileMenus();
}

void ExchangeCommands::NcDataInItemClick() {
  FileDialogRequest request;
  request.title = "図形変換するＮＣファイルを入力して下さい。";
  request.initialFolder = Settings.NcFolder;
  request.filter = "ＮＣデータファイル(*.nc;*.ncd)|*.nc;*.ncd|全てのファイル(*.*)|*.*";
  request.defaultExtension = "NC";
  request.preview = FilePreview::Text;
  AskForFile(request, false, life_, [this](const std::string& path) { ReadNc(path); });
}

void ExchangeCommands::ReadNc(const std::string& path) {
  ShellWindow* window = core_.CreateDrawingWindow(ImportedDrawingName(programFolder_, path));
  if (window == nullptr) return;
  window->InitFirstPage();
  ReadNcProgram(*formOf_(window), path);
  TakeAsImported(window, path);
  window->ZoomExtents();
  window->Redraw();
  host_.RefreshPageList();
  host_.UpdateFileMenus();
}

void ExchangeCommands::BmiOutClick(BmiDialect dialect) {
  if (dialect == BmiDialect::V40) {
    bmiSaveName_.clear();
    bmiSaveFolder_ = bmiFolder_;
  }
  ShellWindow* window = host_.ActiveWindow();
  if (window == nullptr) {
    TheUi().Beep();
    return;
  }
  const BmiDialog dialog = DialogOf(dialect);
  FileDialogRequest request;
  request.filter = dialog.filter;
  request.defaultExtension = dialog.extension;
  request.initialFolder = bmiSaveFolder_;
  request.fileName = bmiSaveName_;
  request.confirmOverwrite = false;  // asked afterwards in the program's own words
  // A window closed while the dialog was open writes nothing, as a cancelled dialog.
  AskForFile(request, true, window->Life(),
             [this, dialect, window](const std::string& path) { WriteBmi(dialect, window, path); });
}

void ExchangeCommands::WriteBmi(BmiDialect dialect, ShellWindow* window, const std::string& path) {
  // The dialogs start from the file chosen, whatever becomes of the writing.
  bmiOpenFolder_ = bmiSaveFolder_ = FolderOf(path);
  bmiSaveName_ = std::filesystem::path(path).filename().string();
  // A window closed before the overwrite answer writes nothing.
  AskBeforeExport(path, window->Life(), [this, dialect, window, path](ExistingFile existing) {
    // The path is written as chosen: on a case-sensitive file system another spelling would
    // be another file.
    const Drawing& drawing = formOf_(window)->drawing();
    if (dialect == BmiDialect::V121) {
      SymbolFolder symbols(Settings.SymbolFolder);
      WriteBmiV1(drawing, drawing.CurrentPage(), path, existing, &symbols);
    } else {
      WriteBmiV4(drawing, drawing.CurrentPage(), path, existing);
    }
  });
}

namespace {
// The DXF dialogs of the write and the two reads; the reads preview the file selected.
FileDialogRequest DxfDialogRequest(const std::string& folder) {
  FileDialogRequest request;
  request.filter = "AutoCad DXF形式(*.DXF)|*.DXF";
  request.defaultExtension = "DXF";
  request.initialFolder = folder;
  return request;
}
FileDialogRequest DxfOpenRequest(const std::string& folder) {
  FileDialogRequest request = DxfDialogRequest(folder);
  request.preview = FilePreview::Drawing;
  return request;
}
}  // namespace

bool ExchangeCommands::SubModeRunning() const {
  ShellWindow* window = host_.ActiveWindow();
  const TChildForm* form = window != nullptr ? formOf_(window) : nullptr;
  return form != nullptr && form->session().subModeCode != kSubModeNone;
}

void ExchangeCommands::DxfInClick() {
  if (SubModeRunning()) {
    TheUi().Beep();
    return;
  }
  AskForFile(DxfOpenRequest(dxfFolder_), false, life_, [this](const std::string& path) {
    AskExpandLayers(life_, [this, path](bool expand) { ReadDxf(path, expand); });
  });
}

void ExchangeCommands::ReadDxf(const std::string& path, bool expand) {
  cadPanel_.Clear();
  // The reading stops where the file holds well past what a new drawing takes.
  cadPanel_.ImportRecords = static_cast<int>(std::clamp<long long>(
      std::int64_t{kPanelImportBudget} * TheRunState().maxEntities, 1, INT_MAX));
  const std::string message = cadPanel_.ReadDXF(path);
  cadPanel_.ImportRecords = 0;
  const std::string omissions = PanelOmissionsText(cadPanel_);
  // A file that gave nothing (missing, binary, foreign, or only kinds the import leaves) is
  // said so; an empty window would look like an empty drawing.
  if (!HasImportablePanelRecords(cadPanel_)) {
    // Entities left for numbers that are none are said here too: the import that would say it
    // does not run.
    const int notFinite = cadPanel_.DxfOmissions.notFinite;
    const std::string refused = notFinite > 0 ? CountedText(kRefusedValuesFormat, notFinite) : "";
    TheUi().Notice(NothingImportedMessage(path, JoinLines({omissions, refused, message})),
                   TheRunState().messageCaption, MsgIcon::Warning);
    return;
  }
  ShellWindow* window = core_.CreateDrawingWindow(path);
  if (window == nullptr) return;
  window->InitFirstPage();
  TChildForm* form = formOf_(window);
  // DXF colour 7 and yellow take their pens from the background the window shows them on.
  const std::string refused =
      ImportPanelRecords(form->drawing(), cadPanel_, expand,
                         PanelImportSettings{Settings.BlackConvert, Settings.WhiteConvert,
                                             form->render().penColors[kPenScreen]});
  window->ZoomExtents();
  window->Redraw();
  host_.RefreshPageList();
  TakeAsImported(window, path);
  dxfFolder_ = FolderOf(path);
  host_.UpdateFileMenus();
  // What the import left, and where a damaged file stopped (what was read before stays), are
  // said together, once.
  if (const std::string said = JoinLines({omissions, refused, message}); !said.empty())
    TheUi().Notice(said, TheRunState().messageCaption, MsgIcon::Warning);
}

void ExchangeCommands::DxfOutClick(DxfOptionsDialog options) {
  ShellWindow* window = host_.ActiveWindow();
  if (window == nullptr) {
    TheUi().Beep();
    return;
  }
  FileDialogRequest request = DxfDialogRequest(dxfFolder_);
  request.confirmOverwrite = false;  // asked afterwards in the program's own words
  AskForFile(request, true, window->Life(), [this, window, options = std::move(options)](const std::string& path) {
    // The path is written as chosen, as the BMI files are.
    dxfFolder_ = FolderOf(path);
    // A file the user may not write is refused before the options are asked for.
    if (!WarnUnlessReplaceable(path, kExportFailedText)) return;
    // The options dialog is no question of the Ui: its answer finds the window by its life.
    options([this, held = HeldWindow(window), path](const std::optional<DxfOutOptions>& chosen) {
      if (ShellWindow* window = held.Get(); window && chosen) WriteDxf(window, *chosen, path);
    });
  });
}

void ExchangeCommands::WriteDxf(ShellWindow* window, const DxfOutOptions& options, const std::string& path) {
  if (!options.ChoosesContent()) {
    TheUi().Notice(kDxfNothingCheckedText, TheRunState().messageCaption, MsgIcon::Error);
    return;
  }
  // A window closed before the overwrite answer gets nothing written.
  AskBeforeExport(path, window->Life(), [this, window, options, path](ExistingFile existing) {
    SymbolFolder symbols(Settings.SymbolFolder);
    TitleFrameFolder titles(Settings.TitleFolder, &ParseValidTitleFrame);
    DxfSources sources;
    sources.symbols = &symbols;
    sources.titleFrames = &titles;
    sources.titleColor = Settings.TitleColor;
    ApplySettingsToRender(Settings, sources.sizes);
    WriteDxfFile(formOf_(window)->drawing(), options, sources, path, existing);
  });
}

void ExchangeCommands::DxfRescueInClick() {
  if (SubModeRunning() || TheRunFlags().camMode != 0) {
    TheUi().Beep();
    return;
  }
  AskForFile(DxfOpenRequest(dxfFolder_), false, life_, [this](const std::string& path) {
    dxfFolder_ = FolderOf(path);
    ImportThroughModel(path);
  });
}

void ExchangeCommands::DwgInClick() {
  FileDialogRequest request;
  request.filter = "AutoCad DWG形式(*.DWG)|*.DWG";
  request.defaultExtension = "DWG";  // no folder and no name: the dialog starts afresh
  AskForFile(request, false, life_, [this](const std::string& path) { ImportThroughModel(path); });
}

void ExchangeCommands::ImportThroughModel(const std::string& path) {
  AskExpandLayers(life_, [this, path](bool expand) { ImportThroughModel(path, expand); });
}

void ExchangeCommands::ImportThroughModel(const std::string& path, bool expand) {
  ShellWindow* window = core_.CreateDrawingWindow(path);
  if (window == nullptr) return;
  window->InitFirstPage();
  const std::string message =
      ImportWithDrawingModel(*formOf_(window), path, expand);
  // A file that gave nothing (unreadable, damaged, or only kinds the import leaves) opens no
  // window, as on the ordinary road: an empty one would look like an empty drawing.
  if (formOf_(window)->drawing().Count() == 0) {
    host_.DiscardWindow(window);
    TheUi().Notice(message, TheRunState().messageCaption, MsgIcon::Error);
    host_.UpdateFileMenus();
    return;
  }
  // What was read is shown even when the import has something to say (a drawing cut at a limit).
  window->ZoomExtents();
  window->Redraw();
  if (!message.empty()) TheUi().Notice(message, TheRunState().messageCaption, MsgIcon::Warning);
  host_.RefreshPageList();
  TakeAsImported(window, path);
  host_.UpdateFileMenus();
}

void ExchangeCommands::TakeAsImported(ShellWindow* window, const std::string& sourcePath) {
  // Saving asks before it replaces a drawing file of that name: the name was made, not chosen.
  window->SetCaption(ImportedDrawingName(programFolder_, sourcePath));
  window->SetPathConfirmed(false);
  window->SetModified(formOf_(window)->drawing().Count() > 0);
}

}  // namespace orvel
