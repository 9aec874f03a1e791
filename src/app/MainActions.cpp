// MainActions over the command framework, the journal and the active drawing window.
#include "app/MainActions.h"

#include <filesystem>
#include <system_error>

#include "app/RunFlags.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RenderSettings.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr double kFalseScaleMin = 0.01;
constexpr double kFalseScaleMax = 100.0;
constexpr double kTextSizeMin = 0.1;
constexpr double kTextSizeMax = 2000.0;
constexpr double kZLevelMin = -1000.0;
constexpr double kZLevelMax = 0.0;

}  // namespace

MinMaxRequest FalseScaleRequest(double current) {
  return {"偽尺値設定", "0.01", "100.0", kFalseScaleMin, kFalseScaleMax,
          FormatFixedTrim(current, 2), {"1.0", "1.5", "2.0", "3.0", "5.0"}};
}

MinMaxRequest ZLevelRequest(double current) {
  return {"Ｚ基準値設定", "-1000.0", "0.0", kZLevelMin, kZLevelMax, FormatFixedTrim(current, 3), {}};
}

std::string ZLevelCaption(double value) { return "Z " + FormatFixedTrim(value, 3); }

MinMaxRequest TextSizeRequest(double current) {
  return {"注記文字サイズ設定", "0.1", "2000", kTextSizeMin, kTextSizeMax,
          FormatFixedTrim(current, 2), {"1.6", "3.2", "4.8", "6.4", "8.0", "9.6", "11.2", "12.8"}};
}

std::optional<double> ReadMinMaxValue(const MinMaxRequest& request, const std::string& text) {
  const double value = LeadingDouble(text);
  if (!(value >= request.min && value <= request.max)) {
    TheUi().Beep();
    return std::nullopt;
  }
  return value;
}

ValueButtonCaption FalseScaleCaption(double value) {
  return {FormatFixedTrim(value, 2) + "/1", value != 1.0};
}

std::string TextSizeCaption(double value) { return FormatFixed(value, 1); }

int ShowSwitchPicture(ShowSwitch which, bool shown) {
  const int base = which == ShowSwitch::Dimensions ? 0 : 2;
  return shown ? base : base + 1;
}

bool MainActions::Busy() const { return TheRunFlags().camMode != 0 || TheRunFlags().scriptRunning; }

void MainActions::SetLineType(int lineType) { TheCurrentAttributes().lineType = lineType; }
void MainActions::SetLineWidth(int width) { TheCurrentAttributes().width = width; }
void MainActions::SetPen(int pen) { TheCurrentAttributes().pen = pen; }

void MainActions::Exp1Click(int precision) {
  if (precision >= 0 && precision <= 3) TheRunState().dimPrecision = precision;
}

bool MainActions::SetOutScale(const std::string& text, ValueButtonCaption& caption) {
  const auto value = ReadMinMaxValue(FalseScaleRequest(TheRunState().falseScale), text);
  if (!value) return false;
  TheRunState().falseScale = *value;
  caption = FalseScaleCaption(*value);
  return true;
}

bool MainActions::SetTextSize(const std::string& text, std::string& caption) {
  const auto value = ReadMinMaxValue(TextSizeRequest(TheRunState().textSize), text);
  if (!value) return false;
  TheRunState().textSize = *value;
  caption = TextSizeCaption(*value);
  return true;
}

bool MainActions::ShowSwitchClick(ShowSwitch which, RenderSettings& render) {
  bool& shown = which == ShowSwitch::Dimensions ? render.dimensionsShown : render.notesShown;
  shown = !shown;
  if (ctx_.ActiveForm() != nullptr) ctx_.RedrawDrawing();
  return shown;
}

void MainActions::AcUndoExecute() {
  if (TChildForm* form = ctx_.ActiveForm()) UndoLastGroup(*form);
}

void MainActions::AcRedoExecute() {
  if (TChildForm* form = ctx_.ActiveForm()) RedoLastGroup(*form);
}

bool MainActions::AcUndoEnabled() {
  return !Busy() && ctx_.ActiveForm() != nullptr && TheUndoLog().undoGroups != 0;
}

bool MainActions::AcRedoEnabled() {
  return !Busy() && ctx_.ActiveForm() != nullptr && TheUndoLog().redoGroups != 0;
}

void MainActions::ClipboardExecute(std::int32_t subModeCode) {
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr) {
    TheUi().Beep();
    return;
  }
  if (form->session().subModeCode != kSubModeNone) return;
  EnterSubMode(*form, subModeCode);
}

bool MainActions::ClipboardEnabled() { return !Busy() && ctx_.ActiveForm() != nullptr; }

void MainActions::AllZoomExecute() {
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr || form->session().subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  ctx_.ZoomExtents();
  ctx_.RedrawDrawing();
}

void MainActions::ViewUndoExecute() {
  if (ctx_.ActiveForm() == nullptr) TheUi().Beep();
  else ctx_.ViewUndo();
}

void MainActions::ViewRedoExecute() {
  if (ctx_.ActiveForm() == nullptr) TheUi().Beep();
  else ctx_.ViewRedo();
}

void MainActions::StartViewOperation(std::int32_t subModeCode) {
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr || form->session().subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  EnterSubMode(*form, subModeCode);
}

void MainActions::LocalPosBtnClick() {
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr || form->session().subModeCode != kSubModeNone) {
    TheUi().Beep();
    ctx_.ShowLocalOriginTool(false);
    return;
  }
  LocalOrigin& origin = form->drawing().Origin();
  if (!origin.active) {
    EnterSubMode(*form, kSubModeLocalOrigin);
    return;
  }
  ctx_.DrawLocalOriginMark();  // drawn again, the mark is erased
  origin = LocalOrigin{};
  ctx_.ShowLocalOriginTool(false);
}

void MainActions::ViewButtonDown(int slot, bool store) {
  if (ctx_.ActiveForm() == nullptr) {
    TheUi().Beep();
    return;
  }
  ctx_.StoreRecallView(slot, store);
}

void MainActions::ViewMoveClick(int slot) { ViewButtonDown(slot, false); }
void MainActions::ViewSaveClick(int slot) { ViewButtonDown(slot, true); }

bool OpenWithDesktop(const std::string& path, const ProgramStarter& start) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    ShowWarning(path + "\nファイルが見つかりません。");
    return false;
  }
  const StartResult result = start({"xdg-open", path});
  if (!result.started) {
    ShowWarning("xdg-open を起動できません。\n" + result.error);
    return false;
  }
  return true;
}

std::string SystemInfoText(const SystemFacts& f) {
  std::string t = "システム情報\n\n";
  t += "コンピューター名 : " + f.computerName + "\n";
  t += "OS : " + (f.osName.empty() ? std::string("不明") : f.osName) + "\n";
  t += "メジャーバージョン : " + std::to_string(f.majorVersion) + "\n";
  t += "マイナーバージョン : " + std::to_string(f.minorVersion) + "\n";
  t += "ビルド : " + std::to_string(f.build) + "\n";
  t += "物理メモリ(総) : " + std::to_string(f.totalMemory / 1000000) + "MByte\n";
  t += "物理メモリ(残) : " + std::to_string(f.availableMemory / 1000000) + "MByte\n";
  t += "メモリ使用度 : " + std::to_string(f.memoryLoad) + " %";
  return t;
}

std::string RunStateText(const TChildForm* form) {
  const RunState& rs = TheRunState();
  const UndoLog& log = TheUndoLog();
  std::string t = "稼動状況\n\n";
  t += "GetMemory : " + std::to_string(rs.maxEntities) + "\n";
  t += "GetString : " + std::to_string(rs.maxStrings) + "\n";
  if (form != nullptr) {
    t += "UseMemory : " + std::to_string(form->drawing().Count()) + "\n";
    t += "UseStrings : " + std::to_string(form->drawing().PoolCount()) + "\n";
  } else {
    t += "UseMemory : Non Active Window\n";
    t += "UseStrings : Non Active Window\n";
  }
  t += "Undo : " + std::to_string(log.undoGroups) + "\n";
  t += "UndoMax : " + std::to_string(log.undoCount) + "\n";
  t += "Redo : " + std::to_string(log.redoGroups) + "\n";
  t += "RedoMax : " + std::to_string(log.redoCount) + "\n";
  return t;
}

}  // namespace orvel
