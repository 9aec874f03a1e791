// ParseInputValue and the Enter, list and file-button rules of the value-input dialog.
#include "app/ValueInput.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/ExpressionEvaluator.h"
#include "platform/Encoding.h"
#include "platform/SjisWidth.h"
#include "document/CommandFramework.h"

namespace orvel {
namespace {

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Arithmetic is an operator after the first character (a leading sign alone is a plain
// number) or a parenthesis anywhere: "(5)" is worth 5, not the 0 of its missing leading number.
bool IsArithmetic(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(' || text[i] == ')') return true;
    if (i > 0 && IsOperator(text[i])) return true;
  }
  return false;
}

bool IsValueCharacter(char c) { return c == ' ' || (c >= 0x28 && c <= 0x39); }

ParsedInput Refuse(const char* message) {
  ParsedInput r;
  r.error = message;
  return r;
}

// One coordinate of a pair: evaluated (sets evaluated) or its leading number.
bool ReadPairPart(std::string_view part, double& out, bool& evaluated, ParsedInput& r) {
  if (part.empty()) {
    r.error = kNoValueText;
    return false;
  }
  if (IsArithmetic(part)) {
    const auto v = EvaluateExpression(part);
    if (!v) {
      r.error = kCannotEvaluateText;
      return false;
    }
    out = *v;
    evaluated = true;
    return true;
  }
  out = LeadingNumber(part);
  if (out > kMaxTypedValue) {
    r.error = kValueTooLargeText;
    return false;
  }
  return true;
}

std::string FormatInt3(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", value);
  return buf;
}

}  // namespace

std::string FormatTenDecimals(double value) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
  if (res.ec != std::errc()) return "0.0000000000";
  return std::string(buf, res.ptr);
}

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  double value = 0;
  const auto res = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  if (res.ec == std::errc::result_out_of_range) value = HUGE_VAL;
  else if (res.ec != std::errc()) return 0;
  return negative ? -value : value;
}

ParsedInput ParseInputValue(std::string_view text, std::int32_t inputFlags) {
  // A leading d marks a diameter: the number typed is halved into a radius.
  bool diameter = false;
  if (!text.empty() && (text.front() == 'd' || text.front() == 'D')) {
    diameter = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return Refuse(kNoValueText);
  if (text.size() > kMaxValueTextLength) return Refuse(kValueTooLargeText);
  for (char c : text)
    if (!IsValueCharacter(c)) return Refuse(kBadCharacterText);

  ParsedInput r;
  if (inputFlags & kInputNumber) {
    if (text.find(',') != std::string_view::npos) return Refuse(kCommaInNumberText);
    if (IsArithmetic(text)) {
      const auto v = EvaluateExpression(text);
      if (!v) return Refuse(kCannotEvaluateText);
      r.x = *v;
      r.text = FormatTenDecimals(*v);
      r.outcome = ParseOutcome::Rewritten;
      return r;
    }
    r.value = LeadingNumber(text);
    if (diameter) r.value /= 2;
    if (r.value > kMaxTypedValue) return Refuse(kValueTooLargeText);
    r.outcome = ParseOutcome::Accepted;
    return r;
  }
  if (inputFlags & kInputPair) {
    std::size_t sep = text.find(',');
    if (sep == std::string_view::npos) sep = text.find(' ');
    if (sep == std::string_view::npos) return Refuse(kNoCommaInPairText);
    bool evaluated = false;
    if (!ReadPairPart(text.substr(0, sep), r.x, evaluated, r)) return r;
    if (!ReadPairPart(text.substr(sep + 1), r.y, evaluated, r)) return r;
    if (!evaluated) {
      r.outcome = ParseOutcome::Accepted;
      return r;
    }
    r.text = FormatTenDecimals(r.x) + "," + FormatTenDecimals(r.y);
    r.outcome = ParseOutcome::Rewritten;
    return r;
  }
  return r;  // neither asked: Enter does nothing
}

std::string ValueInputCaption(std::int32_t inputFlags) {
  if (inputFlags & kInputText) return kTextInputCaption;
  if (inputFlags & kInputPair) return kPairInputCaption;
  return kNumberInputCaption;
}

std::vector<std::string> ValueInputListItems(std::int32_t inputFlags, const ValueInputLists& lists) {
  std::vector<std::string> items;
  // Empty names are listed as a blank so that the positions stay numbered.
  auto addNamed = [&items](const auto& names) {
    for (const std::string& name : names) items.push_back(name.empty() ? std::string(" ") : name);
  };
  if (inputFlags & kInputAbsolutePair) {
    items = lists.quickTexts;
  } else if (inputFlags & kInputCutConditions) {
    addNamed(lists.cutConditions);
  } else if (inputFlags & kInputMaterials) {
    addNamed(lists.materials);
  } else if (inputFlags & kInputProcesses) {
    // A process is taken by its name, never by its place: only registered ones are listed.
    for (const std::string& name : lists.processes)
      if (!name.empty()) items.push_back(name);
  } else if (inputFlags & kInputTools) {
    // Up to the highest registered tool of 2-256; tool 1 alone (or none) lists 255 lines.
    int n = 255;
    for (int tool = 256; tool >= 2; --tool) {
      if (lists.tools[static_cast<std::size_t>(tool - 1)]) {
        n = tool;
        break;
      }
    }
    for (int tool = 1; tool <= n; ++tool) {
      const auto& name = lists.tools[static_cast<std::size_t>(tool - 1)];
      items.push_back(FormatInt3(tool) + ":" + (name ? *name : std::string()));
    }
  }
  return items;
}

std::optional<double> ValueInputListChoice(std::int32_t inputFlags, int index) {
  if (((inputFlags & kInputCutConditions) && index >= 0 && index <= 9) ||
      ((inputFlags & kInputMaterials) && index >= 0 && index <= 4) ||
      ((inputFlags & kInputTools) && index >= 0 && index <= 255))
    return index + 1.0;
  return std::nullopt;
}

ValueInputStep ValueInputEnterUtf8(std::string_view utf8, std::int32_t inputFlags, const LocalOrigin& origin) {
  const std::optional<std::string> text = Utf8ToCp932Exact(utf8);
  if (!text) {
    ValueInputStep step;
    step.error = kUnconvertibleText;
    return step;
  }
  return ValueInputEnter(*text, inputFlags, origin);
}

ValueInputStep ValueInputEnter(std::string_view text, std::int32_t inputFlags, const LocalOrigin& origin) {
  ValueInputStep step;
  if (text.size() > kMaxInputTextLength) {
    step.error = kValueTooLargeText;
    return step;
  }
  std::string typed(text);
  if (inputFlags & kInputText) {
    step.action = ValueInputStep::Action::Close;
    step.answer.result = MsgResult::Ok;
    step.answer.text = std::move(typed);
    return step;
  }
  ToHalfWidth(typed);
  const ParsedInput parsed = ParseInputValue(typed, inputFlags);
  switch (parsed.outcome) {
    case ParseOutcome::Accepted:
      // A number is the answer's value and a pair its point alone: the cursor point keeps
      // what the mouse left there when a number is typed, and a typed single value is never
      // shifted by the local origin.
      step.answer.result = MsgResult::Ok;
      step.answer.text = typed;
      if (inputFlags & kInputNumber) {
        step.answer.value = parsed.value;
      } else {
        std::array<double, 2> p{parsed.x, parsed.y};
        if (origin.active && !(inputFlags & kInputAbsolutePair)) {
          p[0] += origin.x;
          p[1] += origin.y;
        }
        step.answer.point = p;
      }
      step.action = ValueInputStep::Action::Close;
      break;
    case ParseOutcome::Rewritten:
      step.action = ValueInputStep::Action::ShowText;
      step.text = parsed.text;
      break;
    case ParseOutcome::Refused:
      step.error = parsed.error;
      break;
  }
  return step;
}

bool ValueInputFileButtonAllowed(std::int32_t inputFlags) { return (inputFlags & kInputSymbolFile) != 0; }

}  // namespace orvel
