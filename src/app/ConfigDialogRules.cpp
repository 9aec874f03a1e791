// The settings dialog's control table, its showing and its conversions, and "更新".
#include "app/ConfigDialogRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "document/RunState.h"
#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsFile.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

using P = ConfigPage;
using K = ConfigKind;
using S = SettingsRecord;

// Gives n consecutive values starting at first, to be paired by position with a row's choices.
// Count(7, 2) gives 7 and 8, so the second ByteSize choice, "8Bit", stores 8.
std::vector<int> Count(int first, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(first + i);
  return v;
}

const std::vector<const char*> kOffOn = {"Off", "On"};
// The captions start at 1, but the stored number depends on the row. The AutoPen rows pair them
// with Count(0, 16), so pen "1" is stored as 0, while SpecialDimTextPenNo uses Count(1, 16) and
// stores 1.
const std::vector<const char*> kPenNumbers = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                              "9", "10", "11", "12", "13", "14", "15", "16"};

// Row order matters, because a ConfigForm holds its values in this order and pairs them with the
// rows by index alone. The kind and the field must also agree: the Real kinds need a double,
// IntStrict an int32, Check a bool, Color a ColorRef and the text kinds a string. Choice rows need
// one value for each choice.
std::vector<ConfigControl> BuildControls() {
  const char* scaleNote = "※1 起動時の初期値です。";
  // The rows are positional aggregates, so a later member can be given only after all the earlier
  // ones. That is why a colour row spells out empty lists, 0, false and a null note before its
  // default colour.
  std::vector<ConfigControl> c = {
      // 表示
      {P::Display, "Scale", "画面ｽｹｰﾙ", K::RealLenient, &S::Scale, {}, {}, 0, true, scaleNote},
      {P::Display, "Grid", "グリッド値", K::RealLenient, &S::Grid, {}, {}, 0, true, scaleNote},
      {P::Display, "ShowHint", "ヒント表示", K::Radio, &S::ShowHint, {"しない", "する"}, Count(0, 2)},
      {P::Display, "MaxMainWindow", "親ウインドウを起動時に最大化", K::Check, &S::MaxMainWindow, {}, {}, 0, true},
      {P::Display, "MaxChildWindow", "子ウインドウを起動時に最大化", K::Check, &S::MaxChildWindow, {}, {}, 0, true},
      {P::Display, "ZoomFac", "ズーム係数", K::RealStrict, &S::ZoomFac, {}, {}, 0, false,
       "※拡大前との比率（１．２～２．０）"},
      {P::Display, "ScrollFac", "スクロール量", K::IntStrict, &S::ScrollFac, {}, {}, 0, false,
       "※画面移動時のドット数（5～６４０）"},
      {P::Display, "ShowGrid", "起動時にグリッドを表示する", K::Check, &S::ShowGrid, {}, {}, 0, true},
      {P::Display, "TextBoxDisp", "テキストのボックス（高速）表示", K::Check, &S::TextBoxDisp},
      {P::Display, "SkinComboBox", "テーマ", K::List, &S::Skin,
       {"Office2003Blue", "Office2003Silver", "Office2003Olive", "Office2003Classic", "Office2007Luna",
        "Office2007Obsidian", "Office2007Silver", "WindowsXP", "Whidbey"},
       Count(0, 9), 0, false, "※2 Office2007系ではツールバーの移動は出来ません。"},
      {P::Display, "SlidePanelModeRadio", "スライドパネルの動作", K::Radio, &S::SlidePanelMode,
       {"スムース", "クイック"}, Count(0, 2)},
      // 色
      {P::Colors, "ScreenColor", "背景色", K::Color, &S::ScreenColor, {}, {}, 0, false, nullptr, 0xFAE6E6},
      {P::Colors, "TitleColor", "図枠色", K::Color, &S::TitleColor, {}, {}, 0, false, nullptr, 0xDEC4B0},
      {P::Colors, "TrapColor", "トラップ色", K::Color, &S::TrapColor, {}, {}, 0, false, nullptr, 0xCBC0FF},
      {P::Colors, "HitColor", "ヒット色", K::Color, &S::HitColor, {}, {}, 0, false, nullptr, 0x00D7FF},
      {P::Colors, "XorColor", "仮想色", K::Color, &S::XorColor, {}, {}, 0, false, nullptr, 0xB469FF},
      {P::Colors, "BackPageColor", "裏ページ色", K::Color, &S::BackPageColor, {}, {}, 0, false, nullptr, 0xEBCE87},
      {P::Colors, "SeekColor", "輪郭検索色", K::Color, &S::SeekColor, {}, {}, 0, false, nullptr, 0x4763FF},
      {P::Colors, "GridColor", "グリッド色", K::Color, &S::GridColor, {}, {}, 0, false, nullptr, 0xFFFFFF},
      {P::Colors, "TempColor", "作図線色", K::Color, &S::TempColor, {}, {}, 0, false, nullptr, 0x008000},
      {P::Colors, "AutoPenLine", "線", K::PenList, &S::AutoPenLine, kPenNumbers, Count(0, 16)},
      {P::Colors, "AutoPenDim", "寸法", K::PenList, &S::AutoPenDim, kPenNumbers, Count(0, 16)},
      {P::Colors, "AutoPenText", "注記", K::PenList, &S::AutoPenText, kPenNumbers, Count(0, 16)},
      {P::Colors, "AutoPenSymbol", "シンボル", K::PenList, &S::AutoPenSymbol, kPenNumbers, Count(0, 16), 0,
       false, "※1 Ver5データの変換テーブルにもなります。"},
      {P::Colors, "BlackConvertCheck", "ファイル読込で黒を線色に変換する。", K::Check, &S::BlackConvert},
      {P::Colors, "WhiteConvertCheck", "ファイル読込で白を線色に変換する。", K::Check, &S::WhiteConvert, {}, {},
       0, false, "※2 上記変換色はこの色が使用されます。"},
      // システム
      {P::System, "Limit", "総要素数", K::IntStrict, &S::Memory, {}, {}, 0, true,
       "※作図できる要素数の最大値です。"},
      {P::System, "AutoSave", "自動保存", K::IntStrict, &S::AutoSave, {}, {}, 0, true,
       "※指定の操作回数で、自動保存を実行します。"},
      {P::System, "PaperSize", "用紙サイズ（規定値）", K::Radio, &S::PaperSize,
       {"A0", "A1", "A2", "A3", "A4", "A4R"}, Count(0, 6), 0, true},
      // 寸法線
      {P::Dimensions, "DimArrowWidth", "（Ａ）矢印の長さ", K::RealLenient, &S::ArrowWidth},
      {P::Dimensions, "DimArrowHight", "（Ｂ）矢印の高さ", K::RealLenient, &S::ArrowHeight},
      {P::Dimensions, "DimOutLen", "（Ｃ）寸法線延長", K::RealLenient, &S::DimOutLen},
      {P::Dimensions, "DimOverLen", "（Ｄ）引出し補助延長", K::RealLenient, &S::DimOverLen},
      {P::Dimensions, "DimSpace", "（Ｅ）引出し隙間", K::RealLenient, &S::DimSpace},
      {P::Dimensions, "DimTextShift", "（Ｆ）寸法線と文字の隙間", K::RealLenient, &S::DimTextShift},
      {P::Dimensions, "DimExp", "寸法値桁数の初期値", K::Radio, &S::DimExp, {"123", "123.1", "123.12", "123.123"},
       Count(0, 4), 0, true},
      {P::Dimensions, "DimSetCenter", "起動時からセンター配置を有効にする", K::Check, &S::DimSetCenter, {}, {}, 0,
       true},
      // 注記
      {P::Notes, "TextSize", "文字サイズの初期値", K::RealLenient, &S::TextSize, {}, {}, 0, true},
      {P::Notes, "TextSlantAngl", "スラント角度の初期値", K::RealLenient, &S::TextSlantAngl, {}, {}, 0, true},
      {P::Notes, "TextSlantSwitch", "スラント初期状態", K::Radio, &S::TextSlantSwitch, kOffOn, Count(0, 2), 0, true},
      // プロッター
      {P::Plotter, "PlotterFile", "プロッター定義ファイル名", K::PlotterFile, &S::PlotterFile},
      // A stored COM3 (possible only by editing the file) shows as the last port.
      {P::Plotter, "CommPort", "ポート番号", K::Radio, &S::CommPort, {"COM1", "COM2"}, Count(1, 2), 1},
      {P::Plotter, "BaudRate", "ボーレート", K::Radio, &S::BaudRate,
       {"1200", "2400", "4800", "9600", "14400", "38400", "56000", "115200", "128000", "256000"},
       {1200, 2400, 4800, 9600, 14400, 38400, 56000, 115200, 128000, 256000}, 3},
      {P::Plotter, "Parity", "ﾊﾟﾘﾃｨﾁｪｯｸ", K::Radio, &S::Parity, {"Non", "1Bit", "2Bit"}, Count(0, 3)},
      {P::Plotter, "ByteSize", "ｷｬﾗｸﾀｰｻｲｽﾞ", K::Radio, &S::ByteSize, {"7Bit", "8Bit"}, Count(7, 2), 1},
      {P::Plotter, "StopBits", "ｽﾄｯﾌﾟﾋﾞｯﾄ", K::Radio, &S::StopBits, {"1Bit", "2Bit"}, Count(1, 2)},
      {P::Plotter, "XFlow", "Xﾌﾛｰ制御", K::Radio, &S::XFlow, kOffOn, Count(0, 2)},
      {P::Plotter, "FontType", "フォント", K::Radio, &S::FontType, {"内蔵ベクトル", "プロッター内蔵"}, Count(0, 2)},
      {P::Plotter, "StrFac", "文字係数", K::RealLenient, &S::StrFac, {}, {}, 0, false, "0.1～1.0"},
      {P::Plotter, "StrSpace", "文字間隔", K::RealLenient, &S::StrSpace, {}, {}, 0, false, "0.01～1.0"},
      {P::Plotter, "SpecialDimTextPen", "寸法文字部のみ専用ペンを使う。", K::Check, &S::SpecialDimTextPen},
      {P::Plotter, "SpecialDimTextPenNo", "寸法文字専用ペン色", K::PenList, &S::SpecialDimTextPenNo, kPenNumbers,
       Count(1, 16)},
      // プリンター
      {P::Printer, "PrnMoveX", "横方向出力補正量", K::IntStrict, &S::PrnMoveX, {}, {}, 0, false, "× 0.1mm"},
      {P::Printer, "PrnMoveY", "縦方向出力補正量", K::IntStrict, &S::PrnMoveY, {}, {}, 0, false, "× 0.1mm"},
      {P::Printer, "TrueType", "使用フォント", K::Radio, &S::TrueType, {"ベクトル", "アウトライン"}, Count(0, 2)},
      {P::Printer, "Font", "書体", K::FontName, &S::Font, {}, {}, 0, false, "※アウトライン選択時のみ有効"},
      {P::Printer, "LineWidth", "線の太さ", K::Radio, &S::LineWidth, {"標準", "２倍", "３倍", "４倍"}, Count(0, 4),
       0, false, "※太線は設定値の倍になります。"},
      {P::Printer, "ColorPrint", "カラー印刷", K::Check, &S::ColorPrint},
      // フォルダ
      {P::Folders, "Dg4Folder", "図面フォルダ", K::Folder, &S::Dg4Folder},
      {P::Folders, "DxfFolder", "ＤＸＦフォルダ", K::Folder, &S::DxfFolder},
      {P::Folders, "BmiFolder", "ＢＭＩフォルダ", K::Folder, &S::BmiFolder},
      {P::Folders, "SymbolFolder", "シンボルフォルダ", K::Folder, &S::SymbolFolder},
      {P::Folders, "PlovenaFolder", "プロベナ フォルダ", K::Folder, &S::PlovenaFolder},
      {P::Folders, "TitleFolder", "図枠 フォルダ", K::Folder, &S::TitleFolder},
      {P::Folders, "NonSymbolDialog", "シンボルファイル選択時にダイアログを開かない。", K::Check, &S::NonSymbolDialog},
      // CAM
      {P::Cam, "CutPostDef", "標準CUTポスト", K::File, &S::CutPostDef, {}, {}, 0, false, nullptr, 0,
       "CUTポスト(*.CUT)|*.CUT"},
      {P::Cam, "MillPostDef", "標準MILLポスト", K::File, &S::MillPostDef, {}, {}, 0, false, nullptr, 0,
       "MILLポスト(*.MIL)|*.MIL"},
      {P::Cam, "NcViewTool", "NC編集ツール", K::File, &S::NcViewTool},
      {P::Cam, "NcViewExecCheck", "CAM終了後にＮＣ編集ツールを起動する。", K::Check, &S::NcViewToolExec},
      {P::Cam, "NcFolder", "ＮＣフォルダ", K::Folder, &S::NcFolder},
  };
  return c;
}

// The field as an integer choice value (bool, int16, int32 fields).
int ChoiceValueOf(const SettingsRecord& s, const SettingField& field) {
  // The visitor is instantiated for each member-pointer type in the variant, and T is the type of
  // the field behind it. A double or string field has no choice value and gives 0.
  return std::visit(
      [&](auto member) -> int {
        using T = std::remove_cvref_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<T, bool>) return (s.*member) ? 1 : 0;
        else if constexpr (std::is_integral_v<T>) return static_cast<int>(s.*member);
        else return 0;
      },
      field);
}

// The inverse of ChoiceValueOf. A bool field becomes true for a nonzero value, and a double or
// string field stays as it was. The cast to an int16 field has no range check, so the table values
// of such a row must fit: 9600 does, 38400 would not.
void SetChoiceValue(SettingsRecord& s, const SettingField& field, int value) {
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<T, bool>) s.*member = value != 0;
        else if constexpr (std::is_integral_v<T>) s.*member = static_cast<T>(value);
      },
      field);
}

// T must be exactly the type of the row's field. Otherwise std::get throws
// std::bad_variant_access, so a table row whose kind and field disagree fails when it is shown or
// converted instead of misreading the record. The reference points into s and lives no longer than
// it does.
template <typename T>
T& FieldRef(SettingsRecord& s, const SettingField& field) {
  return s.*std::get<T SettingsRecord::*>(field);
}
template <typename T>
const T& FieldRef(const SettingsRecord& s, const SettingField& field) {
  return s.*std::get<T SettingsRecord::*>(field);
}

// These kinds share the mapping between an index and a value, so their rows must fill values.
bool IsChoice(ConfigKind k) { return k == K::Radio || k == K::List || k == K::PenList; }
// The kinds whose field is a string copied unchanged. ConvertConfigForm lists the same kinds in
// its switch, so a new text kind has to be added in both places.
bool IsText(ConfigKind k) {
  return k == K::Text || k == K::Folder || k == K::File || k == K::PlotterFile || k == K::FontName;
}

// Returns the table size when no name matches. FindConfigControl turns that into nullptr, and the
// form's operator[] into an exception from at().
std::size_t IndexOf(std::string_view name) {
  const auto& controls = ConfigControls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (name == controls[i].name) return i;
  return controls.size();
}

}  // namespace

const std::vector<ConfigControl>& ConfigControls() {
  // Built on the first call and kept until the program ends, so pointers from FindConfigControl
  // and references to rows stay valid.
  static const std::vector<ConfigControl> controls = BuildControls();
  return controls;
}

const ConfigControl* FindConfigControl(std::string_view name) {
  const std::size_t i = IndexOf(name);
  return i < ConfigControls().size() ? &ConfigControls()[i] : nullptr;
}

// at() throws std::out_of_range for an unknown name, and also for a default-constructed form,
// whose values are empty until ConfigFormOf or the caller fills them.
ConfigValue& ConfigForm::operator[](std::string_view name) { return values.at(IndexOf(name)); }
const ConfigValue& ConfigForm::operator[](std::string_view name) const { return values.at(IndexOf(name)); }

// Walks the table and turns each field into the one member of ConfigValue its kind uses; the other
// members keep their defaults. quickTexts and scripts stay empty here, and since ConfigOkBtnClick
// writes whatever they hold, the caller has to fill them first.
ConfigForm ConfigFormOf(const SettingsRecord& s) {
  ConfigForm form;
  for (const ConfigControl& c : ConfigControls()) {
    ConfigValue v;
    if (c.kind == K::RealLenient || c.kind == K::RealStrict) {
      v.text = FormatRealShortest(FieldRef<double>(s, c.field));
    } else if (c.kind == K::IntStrict) {
      v.text = std::to_string(FieldRef<std::int32_t>(s, c.field));
    } else if (IsText(c.kind)) {
      v.text = FieldRef<std::string>(s, c.field);
    } else if (c.kind == K::Check) {
      v.checked = FieldRef<bool>(s, c.field);
    } else if (c.kind == K::Color) {
      v.color = FieldRef<ColorRef>(s, c.field);
    } else if (IsChoice(c.kind)) {
      // The position of the stored number in values is the index shown. A BaudRate of 9600 is
      // found at index 3. 19200 is not in the list, so the row's unlistedIndex, also 3, is shown,
      // and converting that form stores 9600.
      const auto at = std::find(c.values.begin(), c.values.end(), ChoiceValueOf(s, c.field));
      v.index = at != c.values.end() ? static_cast<int>(at - c.values.begin()) : c.unlistedIndex;
    }
    // Each control adds exactly one value, whatever its kind; skipping one would shift all later
    // values onto the wrong controls.
    form.values.push_back(std::move(v));
  }
  return form;
}

// Starts from a default-constructed record, not from the current settings, so a field without a
// table row keeps its default. The walk goes on after an error, but callers should use the
// settings only when ok() is true.
ConfigConversion ConvertConfigForm(const ConfigForm& form) {
  ConfigConversion r;
  const auto& controls = ConfigControls();
  // Bounded by both sizes, so a form with too few values leaves the remaining fields at their
  // defaults instead of reading past its end.
  for (std::size_t i = 0; i < controls.size() && i < form.values.size(); ++i) {
    const ConfigControl& c = controls[i];
    const ConfigValue& v = form.values[i];
    switch (c.kind) {
      case K::RealLenient:
        // A lenient field never reports an error: "2.5mm" gives 2.5, and a text without a leading
        // number gives 0.
        FieldRef<double>(r.settings, c.field) = LeadingDouble(v.text);
        break;
      case K::RealStrict:
        // Only the first failure in table order is kept, because ok() turns false once error is
        // set. If ZoomFac and ScrollFac are both wrong, the user hears about ZoomFac, and about
        // ScrollFac on the next try.
        if (const auto d = ParseRealStrict(v.text)) {
          FieldRef<double>(r.settings, c.field) = *d;
        } else if (r.ok()) {
          r.error = "'" + v.text + "' は有効な浮動小数点数値ではありません。";
          r.control = c.name;
        }
        break;
      case K::IntStrict:
        // Shares the first-error rule with the strict reals, so error and control always describe
        // the same field.
        if (const auto n = ParseInteger32(v.text)) {
          FieldRef<std::int32_t>(r.settings, c.field) = *n;
        } else if (r.ok()) {
          r.error = "'" + v.text + "' は有効な整数値ではありません。";
          r.control = c.name;
        }
        break;
      case K::Check:
        FieldRef<bool>(r.settings, c.field) = v.checked;
        break;
      case K::Color:
        FieldRef<ColorRef>(r.settings, c.field) = v.color;
        break;
      case K::Radio:
      case K::List:
      case K::PenList: {
        // No choice selected counts as the one shown for an unlisted value.
        const int n = static_cast<int>(c.values.size());
        // An index outside the list, such as -1, falls back to unlistedIndex. For CommPort that is
        // index 1, which stores 2, the value of COM2.
        const int index = v.index >= 0 && v.index < n ? v.index : c.unlistedIndex;
        // The index is used without a further check, so unlistedIndex must itself lie inside
        // values and a choice row must not have an empty list.
        SetChoiceValue(r.settings, c.field, c.values[static_cast<std::size_t>(index)]);
        break;
      }
      case K::Text:
      case K::Folder:
      case K::File:
      case K::PlotterFile:
      case K::FontName:
        FieldRef<std::string>(r.settings, c.field) = v.text;
        break;
    }
  }
  return r;
}

// The work happens in the answer's callback, which can run after this function has returned. The
// form, caption and dialog watch are therefore captured by copy, and later edits in the dialog do
// not change what is written.
void ConfigOkBtnClick(const ConfigForm& form, AskerWatch dialog, std::function<void(const ConfigOkOutcome&)> then) {
  const std::string caption = TheRunState().messageCaption;
  // The settings file asks the confirmation: it takes the answer whatever became of the dialog.
  static const AskerLife settingsFile;
  TheUi().Ask(MessageQuestion(kConfigConfirmText, caption, MsgIcon::Question, MsgButtons::OkCancel), settingsFile,
              [form, caption, dialog, outcome = std::move(then)](const QuestionAnswer& answer) {
                // The outcome goes to the dialog, through a question's answer as its notice's
                // does, only while the dialog lives.
                const auto then = [&](const ConfigOkOutcome& out) {
                  // Guards against both an empty callback and a dialog that has gone. The file is
                  // still written in the second case; only the report is dropped.
                  if (outcome && dialog.Holds()) outcome(out);
                };
                // The result starts as Cancelled, so the Cancel branch passes it on unchanged.
                ConfigOkOutcome out;
                if (answer.result != MsgResult::Ok) {
                  then(out);
                  return;
                }
                // Every field is checked before anything is written: a file half old and half
                // new would hold values the user never confirmed together.
                const ConfigConversion converted = ConvertConfigForm(form);
                // Returning from this branch leaves both the settings file and the running
                // settings untouched.
                if (!converted.ok()) {
                  out.result = ConfigOkResult::NotANumber;
                  out.control = converted.control;
                  // The field takes the keyboard once the notice is closed, not while it is open.
                  TheUi().Ask(MessageQuestion(converted.error, caption, MsgIcon::Error, MsgButtons::Ok), dialog,
                              [out, outcome](const QuestionAnswer&) {
                                // No Holds() test is needed here, because this question was asked
                                // for dialog itself and its answer arrives only while the dialog
                                // lives.
                                if (outcome) outcome(out);
                              });
                  return;
                }
                // The record and both lists go into one save, so they cannot get out of step with
                // each other. The two lists have the same type, so the compiler would not notice
                // if their order were swapped.
                const AtomicSaveResult saved =
                    WriteSettingsFile(IniFilePath(), converted.settings, {form.quickTexts, form.scripts});
                if (!saved) {
                  TheUi().Notice(IniFilePath() + "\n設定ファイルを保存できません。\n" + saved.error,
                                 caption, MsgIcon::Error);
                  // This path returns before LoadSettings, so the program keeps running with the
                  // settings it had.
                  out.result = ConfigOkResult::NotWritten;
                  then(out);
                  return;
                }
                // Reading back is what replaces out-of-range entries with their fallbacks, since
                // the conversion wrote them as typed. It comes before the outcome is reported, so
                // the callback already sees the new settings.
                LoadSettings();
                out.result = ConfigOkResult::Written;
                then(out);
              });
}

// Splits at '\n' only, so a '\r' would stay in its line. "a\n\nb\n" gives "a", "" and "b", and a
// lone "\n" gives one empty line.
std::vector<std::string> LinesOfText(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // When the break is the last character, start now equals the size and the loop ends, so no
    // extra empty line is added.
    start = end + 1;
  }
  return lines;
}

// LinesOfText reverses this as long as no line contains a break itself: {"a", ""} becomes "a\n\n"
// and reads back as two lines. An empty list gives an empty text.
std::string TextOfLines(const std::vector<std::string>& lines) {
  // Every line ends with its break, so a last empty line survives being read back.
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

void ChooseScriptToAdd(const std::string& startFolder, AskerWatch asker, std::function<void(const std::string&)> then) {
  FileDialogRequest request;
  request.filter = "スクリプト|*.pas";
  request.initialFolder = startFolder;
  TheUi().Ask(FileQuestion(request, false), std::move(asker), [then = std::move(then)](const QuestionAnswer& answer) {
    // A cancelled dialog ends here without calling then, so the caller gets no sign of it.
    if (!answer.Accepted()) return;
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as not found instead of throwing.
    // A folder is refused too.
    if (!std::filesystem::is_regular_file(answer.text, ec)) {
      TheUi().Notice("ファイルが見つかりません。", TheRunState().messageCaption, MsgIcon::Error);
      return;
    }
    // The path is made absolute so that it does not depend on the working directory when it is
    // used later.
    if (then) then(std::filesystem::absolute(answer.text, ec).string());
  });
}

// Returns bare file names without the folder. A missing PLOTTER folder gives an empty list, not an
// error.
std::vector<std::string> PlotterFileNames(const std::string& programFolder) {
  std::vector<std::string> names;
  const std::optional<std::string> folder = FindFileNoCase(programFolder, "PLOTTER");
  if (!folder) return names;
  std::error_code ec;
  // If the folder cannot be opened, the error code makes this the end iterator and the loop body
  // never runs.
  for (const auto& entry : std::filesystem::directory_iterator(*folder, ec)) {
    std::string ext = entry.path().extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    // The file test comes after the cheaper extension test and keeps out a folder named like
    // "x.plt".
    if (ext == ".plt" && entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified. The sort compares bytes, so "B.plt" comes before "a.plt".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvel
