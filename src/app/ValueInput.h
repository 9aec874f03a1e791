// The rules of the value-input dialog TInputDlg: which caption and which ready list it shows
// for the step's InputFlags, how a confirmed text becomes a number, a coordinate pair or a
// text (ParseInputValue with its arithmetic and the leading "d" of a diameter), and what the
// dialog does on Enter, on a list click and on its file button. Texts are CP932 bytes; the
// Qt dialog converts what the user typed and shows what these rules return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DrawingRecords.h"
#include "platform/Ui.h"
#include "document/RunState.h"

namespace orvel {

// Messages shown in the dialog's caption (UTF-8).
inline constexpr const char* kNoValueText = "数値未入力";
inline constexpr const char* kBadCharacterText = "不正な文字が混じっています";
inline constexpr const char* kCommaInNumberText = "単項入力なのに \",\" があります";
inline constexpr const char* kNoCommaInPairText = "２項入力なのに \",\" がありません";
inline constexpr const char* kCannotEvaluateText = "演算できません";
inline constexpr const char* kValueTooLargeText = "入力許容値オーバー";
/// A typed character that a drawing cannot store (it has no Shift-JIS form).
inline constexpr const char* kUnconvertibleText = "使用できない文字が含まれています";

// Captions by the kind of input asked (UTF-8).
inline constexpr const char* kTextInputCaption = "文字列入力";
inline constexpr const char* kPairInputCaption = "座標入力　（ Ｘ ，Ｙ ）";
inline constexpr const char* kNumberInputCaption = "数値入力";

/// Largest number or coordinate accepted as typed; there is no lower limit.
inline constexpr double kMaxTypedValue = 100000.0;
/// Longest number or pair text, and longest text of any kind (InputTextBuffer's 1023).
inline constexpr std::size_t kMaxValueTextLength = 255;
inline constexpr std::size_t kMaxInputTextLength = 1023;

enum class ParseOutcome { Refused = 0, Accepted = 1, Rewritten = 2 };

/// What ParseInputValue made of a text.
struct ParsedInput {
  ParseOutcome outcome = ParseOutcome::Refused;
  double x = 0;      // pair X
  double value = 0;  // single number (halved after a leading d)
  double y = 0;      // pair Y
  /// Rewritten: the evaluated number ("%.10f") or pair ("%.10f,%.10f").
  std::string text;
  /// Refused: the message (UTF-8), or empty for a silent refusal (neither a number nor a
  /// pair is asked).
  std::string error;
};

/// The leading decimal number of text (blanks skipped, an optional sign); 0 when there is none.
double LeadingNumber(std::string_view text);

/// Reads a half-width text as the number (InputFlags 0x01) or X,Y pair (0x02) a step asks for.
/// An arithmetic text (an operator after its first character, or parentheses) is evaluated and
/// comes back Rewritten for the user to confirm.
ParsedInput ParseInputValue(std::string_view text, std::int32_t inputFlags);

/// The ready lists a step may offer (CP932 texts). The CAM lists stay empty until the post
/// settings provide them.
struct ValueInputLists {
  std::vector<std::string> quickTexts;
  std::array<std::string, 10> cutConditions{};
  std::array<std::string, 5> materials{};
  std::array<std::string, 256> processes{};
  /// Tools 1-256 (index 0 is tool 1): the display name of a registered tool, nullopt for an
  /// unregistered one.
  std::array<std::optional<std::string>, 256> tools{};
};

/// The dialog's caption for the flags (UTF-8).
std::string ValueInputCaption(std::int32_t inputFlags);
/// The drop-down lines for the flags (CP932), by the first list bit set of 16-20.
std::vector<std::string> ValueInputListItems(std::int32_t inputFlags, const ValueInputLists& lists);
/// A list item clicked: the TypedValue of a numbered list (index + 1) when the click answers
/// the step at once, nullopt when the item's text only stands in the box.
std::optional<double> ValueInputListChoice(std::int32_t inputFlags, int index);

/// What the dialog does after Enter.
struct ValueInputStep {
  enum class Action {
    Close,     ///< accepted: close with OK and answer
    ShowText,  ///< the evaluated text replaces the box's text; the dialog stays open
    Stay,      ///< refused; with an error, beep and show it as the caption
  };
  Action action = Action::Stay;
  std::string text;   // ShowText: CP932
  std::string error;  // UTF-8, empty for a silent refusal
  QuestionAnswer answer;  // Close: Ok with the number or pair and the text typed
};

/// Enter in the dialog with the box's text (CP932): the number, pair or text typed in the
/// value input's answer; a typed pair gets origin added unless the step asks for absolute
/// input (0x10000).
ValueInputStep ValueInputEnter(std::string_view text, std::int32_t inputFlags, const LocalOrigin& origin);

/// Enter with the box's text as the desktop hands it over (UTF-8): converted to CP932 and
/// entered as ValueInputEnter does; a character CP932 cannot hold is refused (Stay with
/// kUnconvertibleText), never stored as '?'.
ValueInputStep ValueInputEnterUtf8(std::string_view utf8, std::int32_t inputFlags, const LocalOrigin& origin);

/// Whether the file button closes the dialog with Retry (the step offers a symbol file);
/// otherwise it only beeps.
bool ValueInputFileButtonAllowed(std::int32_t inputFlags);

/// "%.10f" in the C locale.
std::string FormatTenDecimals(double value);

}  // namespace orvel
