// The value-input dialog's rules: what ParseInputValue accepts, refuses and rewrites, how Enter
// fills the input globals (diameter halving, the local origin), the captions and ready lists.
#include <gtest/gtest.h>

#include "platform/SjisWidth.h"
#include "app/ValueInput.h"
#include "document/CommandFramework.h"
#include "platform/Encoding.h"

namespace orvel {
namespace value_input_test {

// Typed text is checked along its whole path to a dialog answer. ParseInputValue sorts it into
// accepted, refused or rewritten, and ValueInputEnter turns that into a step that closes the
// dialog, keeps it open or shows new text, adding the local origin to relative pairs. The same
// flag bits that choose the kind of input also choose captions and ready lists, so the later tests
// call those functions with flags alone. Most tests are tables whose rows are traced by their
// typed text.
constexpr std::int32_t kNumber = kInputNumber;
constexpr std::int32_t kPair = kInputPair;

struct NumberCase {
  const char* text;
  ParseOutcome outcome;
  double value;          // Accepted: the number; Rewritten: unused
  const char* textOrError;  // Rewritten: the text; Refused: the message
};

// A leading d halves the number before the limit of 100000 is applied, so d150000 passes as 75000.
// Arithmetic drops the halving: d10+2 becomes 12, not 6 or 7, and is handed back as text with ten
// decimals. Brackets alone count as arithmetic, as (5) shows. A blank ends the number, so "1 2"
// reads as 1. The limit is not taken on the magnitude, since -500000 is accepted.
TEST(ParseInputValue, OneNumber) {
  const NumberCase cases[] = {
      {"d20", ParseOutcome::Accepted, 10, ""},
      {"D20", ParseOutcome::Accepted, 10, ""},
      {"d", ParseOutcome::Refused, 0, kNoValueText},
      {"", ParseOutcome::Refused, 0, kNoValueText},
      {"d10+2", ParseOutcome::Rewritten, 0, "12.0000000000"},
      {"12.0000000000", ParseOutcome::Accepted, 12, ""},
      {"(2+3)*4", ParseOutcome::Rewritten, 0, "20.0000000000"},
      {"(5)", ParseOutcome::Rewritten, 0, "5.0000000000"},
      {"2*(3", ParseOutcome::Refused, 0, kCannotEvaluateText},
      {"2*-3", ParseOutcome::Refused, 0, kCannotEvaluateText},
      {"10/0", ParseOutcome::Refused, 0, kCannotEvaluateText},
      {"1 2", ParseOutcome::Accepted, 1, ""},
      {"100000", ParseOutcome::Accepted, 100000, ""},
      {"100000.1", ParseOutcome::Refused, 0, kValueTooLargeText},
      {"d150000", ParseOutcome::Accepted, 75000, ""},  // the radius is what is limited
      {"-500000", ParseOutcome::Accepted, -500000, ""},
      {"-5", ParseOutcome::Accepted, -5, ""},  // a leading sign is no arithmetic
      {"10,2", ParseOutcome::Refused, 0, kCommaInNumberText},
      {"12a", ParseOutcome::Refused, 0, kBadCharacterText},
      {"dd2", ParseOutcome::Refused, 0, kBadCharacterText},
      {"  7", ParseOutcome::Accepted, 7, ""},
  };
  for (const NumberCase& c : cases) {
    // EXPECT failures do not stop the loop, so the trace is what tells which row failed.
    SCOPED_TRACE(c.text);
    const ParsedInput r = ParseInputValue(c.text, kNumber);
    EXPECT_EQ(r.outcome, c.outcome);
    if (c.outcome == ParseOutcome::Accepted) {
      EXPECT_DOUBLE_EQ(r.value, c.value);
    }
    if (c.outcome == ParseOutcome::Rewritten) {
      EXPECT_EQ(r.text, c.textOrError);
    }
    if (c.outcome == ParseOutcome::Refused) {
      EXPECT_EQ(r.error, c.textOrError);
    }
  }
}

struct PairCase {
  const char* text;
  ParseOutcome outcome;
  double x, y;
  const char* textOrError;
};

// The text splits at a comma or a blank, and anything after a second separator is ignored. Each
// half is evaluated by itself, but one half with arithmetic rewrites both: in "1+1,3" the plain 3
// also comes back as 3.0000000000. A fault in either half refuses the whole pair.
TEST(ParseInputValue, Pair) {
  const PairCase cases[] = {
      {"10,20", ParseOutcome::Accepted, 10, 20, ""},
      {"10 20", ParseOutcome::Accepted, 10, 20, ""},
      {"10,20,30", ParseOutcome::Accepted, 10, 20, ""},
      {" 10", ParseOutcome::Refused, 0, 0, kNoValueText},  // splits at the leading blank
      {"10", ParseOutcome::Refused, 0, 0, kNoCommaInPairText},
      {",5", ParseOutcome::Refused, 0, 0, kNoValueText},
      {"5,", ParseOutcome::Refused, 0, 0, kNoValueText},
      {"1+1,3", ParseOutcome::Rewritten, 0, 0, "2.0000000000,3.0000000000"},
      {"2,(4)", ParseOutcome::Rewritten, 0, 0, "2.0000000000,4.0000000000"},
      {"1/0,3", ParseOutcome::Refused, 0, 0, kCannotEvaluateText},
      {"100000.5,1", ParseOutcome::Refused, 0, 0, kValueTooLargeText},
      {"1,100000.5", ParseOutcome::Refused, 0, 0, kValueTooLargeText},
      {"d10,20", ParseOutcome::Accepted, 10, 20, ""},  // no diameter for pairs
      {"-3,-4", ParseOutcome::Accepted, -3, -4, ""},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedInput r = ParseInputValue(c.text, kPair);
    EXPECT_EQ(r.outcome, c.outcome);
    // Only the fields that belong to the expected outcome are compared; the zeros in the other
    // rows are fillers.
    if (c.outcome == ParseOutcome::Accepted) {
      EXPECT_DOUBLE_EQ(r.x, c.x);
      EXPECT_DOUBLE_EQ(r.y, c.y);
    }
    if (c.outcome == ParseOutcome::Rewritten) {
      EXPECT_EQ(r.text, c.textOrError);
    }
    if (c.outcome == ParseOutcome::Refused) {
      EXPECT_EQ(r.error, c.textOrError);
    }
  }
}

// The error text is empty here although the input is refused, so a caller has to test the outcome
// and not whether there is a message.
TEST(ParseInputValue, NeitherNumberNorPairIsASilentRefusal) {
  const ParsedInput r = ParseInputValue("12", kInputRightClick);
  EXPECT_EQ(r.outcome, ParseOutcome::Refused);
  EXPECT_EQ(r.error, "");
}

// A run of digits gives the same message at the length limit and one past it. A 40-digit operand
// inside arithmetic is reported as an expression that cannot be evaluated instead.
TEST(ParseInputValue, OverlongTextIsRefusedWithoutOverflow) {
  EXPECT_EQ(ParseInputValue(std::string(kMaxValueTextLength, '1'), kNumber).error, kValueTooLargeText);
  EXPECT_EQ(ParseInputValue(std::string(kMaxValueTextLength + 1, '1'), kNumber).error, kValueTooLargeText);
  EXPECT_EQ(ParseInputValue("1+" + std::string(40, '1'), kNumber).error, kCannotEvaluateText);
}

// The conversion works in place and shortens the string, because each two-byte character with an
// ASCII form becomes one byte. The kanji at the end has none and keeps its bytes.
TEST(HalfWidth, FullWidthDigitsSignsAndCommaBecomeAscii) {
  std::string text = Utf8ToCp932("１２．５，－３＊（２）　漢");
  ToHalfWidth(text);
  EXPECT_EQ(text, "12.5,-3*(2) " + Utf8ToCp932("漢"));
  EXPECT_EQ(ToHalfWidthChar(0x8140), ' ');  // the ASCII part wins over 0xA0
  // A code without a half-width form gives a result that tests false, which is how it differs from
  // a converted character.
  EXPECT_FALSE(ToHalfWidthChar(0x889F));
}

class ValueInputEnterTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture, so an origin set in one does not reach the next. Left at its
  // default it shifts nothing: FullWidthPairIsAccepted gets 10,20 back unchanged.
  LocalOrigin origin;
  /// The pair an answer carries (nullopt: none).
  static std::optional<std::array<double, 2>> PointOf(const ValueInputStep& s) { return s.answer.point; }
};

// Arithmetic takes two presses of Enter. The first only replaces the text with its result; the
// second, fed that text, accepts it and closes. The shown text carries no d, otherwise the second
// pass would turn 12 into 6.
TEST_F(ValueInputEnterTest, EvaluatedNumberIsShownThenConfirmed) {
  ValueInputStep s = ValueInputEnter("d10+2", kNumber, origin);
  ASSERT_EQ(s.action, ValueInputStep::Action::ShowText);
  EXPECT_EQ(s.text, "12.0000000000");
  EXPECT_EQ(s.answer.result, MsgResult::Cancel) << "no answer while the dialog stays";
  s = ValueInputEnter(s.text, kNumber, origin);
  ASSERT_EQ(s.action, ValueInputStep::Action::Close);
  EXPECT_EQ(s.answer.result, MsgResult::Ok);
  EXPECT_DOUBLE_EQ(s.answer.value, 12);  // not halved again
  EXPECT_EQ(s.answer.text, "12.0000000000");
}

// The origin is added to each coordinate, 10 + 5 = 15, and the absolute bit, set together with the
// pair bit, switches that off.
TEST_F(ValueInputEnterTest, LocalOriginIsAddedUnlessAbsolute) {
  origin = {true, 5, 5};
  const ValueInputStep relative = ValueInputEnter("10,10", kPair, origin);
  ASSERT_EQ(relative.action, ValueInputStep::Action::Close);
  EXPECT_EQ(PointOf(relative), (std::array<double, 2>{15, 15}));
  const ValueInputStep absolute = ValueInputEnter("10,10", kPair | kInputAbsolutePair, origin);
  ASSERT_EQ(absolute.action, ValueInputStep::Action::Close);
  EXPECT_EQ(PointOf(absolute), (std::array<double, 2>{10, 10}));
}

// A number is the answer's value alone and carries no point, so the cursor point stays where
// the mouse left it (and it is never shifted by the local origin); a pair is the answer's point
// and answers no number.
TEST_F(ValueInputEnterTest, EachKindWritesOnlyItsOwnPlace) {
  // The origin is switched on for the number rows too, so that a shift would show: 7 has to stay 7
  // and not become 12.
  origin = {true, 5, 5};
  struct Case {
    const char* text;
    std::int32_t flags;
    double typedValue;
    std::optional<std::array<double, 2>> point;
  };
  const Case cases[] = {
      {"7", kNumber, 7, std::nullopt},
      {"d8", kNumber | kPair, 4, std::nullopt},  // the number wins when both are asked
      {"10,20", kPair, 0, std::array<double, 2>{15, 25}},
      {"10,20", kPair | kInputAbsolutePair, 0, std::array<double, 2>{10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ValueInputStep s = ValueInputEnter(c.text, c.flags, origin);
    ASSERT_EQ(s.action, ValueInputStep::Action::Close);
    // Pair rows expect 0 here, so a pair must leave the number at zero.
    EXPECT_DOUBLE_EQ(s.answer.value, c.typedValue);
    EXPECT_EQ(PointOf(s), c.point);
  }
}

// Enter converts to half width before it parses, and the answer carries the converted text, not
// the typed one.
TEST_F(ValueInputEnterTest, FullWidthPairIsAccepted) {
  const ValueInputStep s = ValueInputEnter(Utf8ToCp932("１０，２０"), kPair, origin);
  ASSERT_EQ(s.action, ValueInputStep::Action::Close);
  EXPECT_EQ(PointOf(s), (std::array<double, 2>{10, 20}));
  EXPECT_EQ(s.answer.text, "10,20");
}

// With the text flag the half-width conversion is skipped, so full-width letters, digits and
// blanks reach the answer byte for byte.
TEST_F(ValueInputEnterTest, TextStaysAsTyped) {
  const std::string text = Utf8ToCp932("Ｍ１０　タップ");
  const ValueInputStep s = ValueInputEnter(text, kInputText, origin);
  ASSERT_EQ(s.action, ValueInputStep::Action::Close);
  EXPECT_EQ(s.answer.text, text);
}

// Typed text is stored as CP932 bytes; a character CP932 cannot hold is refused with a
// message and answers nothing, rather than being stored as '?'.
TEST_F(ValueInputEnterTest, DesktopTextIsStoredAsCp932OrRefused) {
  struct Case {
    const char* utf8;
    std::string stored;  // empty: refused
  };
  // The first two rows show that width is kept: the full-width letter stays two bytes, and each
  // half-width kana becomes one byte.
  const Case cases[] = {
      {"部品Ａ", "\x95\x94\x95\x69\x82\x60"},
      {"M10 ﾀｯﾌﾟ", "M10 \xC0\xAF\xCC\xDF"},
      {"部品\xF0\x9F\x94\xA9", ""},  // an emoji has no Shift-JIS form
      {"\xE4\xBA", ""},                // damaged UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const ValueInputStep s = ValueInputEnterUtf8(c.utf8, kInputText, origin);
    if (c.stored.empty()) {
      EXPECT_EQ(s.action, ValueInputStep::Action::Stay);
      EXPECT_EQ(s.error, kUnconvertibleText);
      EXPECT_EQ(s.answer.result, MsgResult::Cancel);
    } else {
      EXPECT_EQ(s.action, ValueInputStep::Action::Close);
      EXPECT_EQ(s.answer.text, c.stored);
    }
  }
}

// One coordinate out of range leaves no point at all, not a half-filled one. Free text has a
// length limit of its own, and a single byte over it gives the same message as a number that is
// too large.
TEST_F(ValueInputEnterTest, RefusalAnswersNothingAndNamesTheFault) {
  const ValueInputStep s = ValueInputEnter("100000.1,1", kPair, origin);
  EXPECT_EQ(s.action, ValueInputStep::Action::Stay);
  EXPECT_EQ(s.error, kValueTooLargeText);
  EXPECT_EQ(s.answer.result, MsgResult::Cancel);
  EXPECT_FALSE(PointOf(s));
  EXPECT_EQ(ValueInputEnter("100000.1", kNumber, origin).answer.result, MsgResult::Cancel);
  EXPECT_EQ(ValueInputEnter(std::string(kMaxInputTextLength + 1, 'a'), kInputText, origin).error,
            kValueTooLargeText);
}

// When several bits are set, text goes before pair and pair before number.
TEST(ValueInputDialog, CaptionByFlags) {
  EXPECT_EQ(ValueInputCaption(kInputText | kPair), kTextInputCaption);
  EXPECT_EQ(ValueInputCaption(kPair | kNumber), kPairInputCaption);
  EXPECT_EQ(ValueInputCaption(kNumber), kNumberInputCaption);
}

// kInputAbsolutePair has a second use here: it selects the quick texts. Cut conditions and
// materials have fixed lengths of 10 and 5, so a row's position gives its number. Processes are
// packed together instead: entries 3 and 200 become rows 0 and 1, and the row no longer tells
// which entry it was.
TEST(ValueInputDialog, ListsKeepTheirNumbering) {
  ValueInputLists lists;
  lists.quickTexts = {"A", "B"};
  lists.cutConditions[1] = "fine";
  EXPECT_EQ(ValueInputListItems(kInputText | kInputAbsolutePair, lists), lists.quickTexts);
  // The quick texts come first when several list bits are set.
  EXPECT_EQ(ValueInputListItems(kInputAbsolutePair | kInputCutConditions, lists), lists.quickTexts);
  const auto conditions = ValueInputListItems(kInputCutConditions, lists);
  ASSERT_EQ(conditions.size(), 10u);
  // An unset condition is listed as a single blank rather than left out; dropping it would move
  // "fine" up to row 0 and change its number.
  EXPECT_EQ(conditions[0], " ");
  EXPECT_EQ(conditions[1], "fine");
  EXPECT_EQ(ValueInputListItems(kInputMaterials, lists).size(), 5u);
  // Processes are chosen by name: only the registered ones are listed, in their order.
  EXPECT_TRUE(ValueInputListItems(kInputProcesses, lists).empty());
  lists.processes[3] = "DRILL";
  lists.processes[200] = "TAP";
  EXPECT_EQ(ValueInputListItems(kInputProcesses, lists), (std::vector<std::string>{"DRILL", "TAP"}));
  EXPECT_TRUE(ValueInputListItems(kNumber, lists).empty());
}

// Rows are labelled from 1 with three digits, so tools[6] appears as 007. The highest filled entry
// sets the length, and the unfilled ones below it keep their rows.
TEST(ValueInputDialog, ToolListRunsToTheHighestRegisteredTool) {
  ValueInputLists lists;
  lists.tools[0] = "T1";
  auto items = ValueInputListItems(kInputTools, lists);
  ASSERT_EQ(items.size(), 255u);  // tool 1 alone counts as none
  EXPECT_EQ(items.front(), "001:T1");
  EXPECT_EQ(items.back(), "255:");
  lists.tools[6] = "D6";
  items = ValueInputListItems(kInputTools, lists);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[6], "007:D6");
  // The 255 rows of the unfilled list are a default and no upper bound: filling the last entry
  // gives 256.
  lists.tools[255] = "last";
  EXPECT_EQ(ValueInputListItems(kInputTools, lists).size(), 256u);
}

// The answer is the row plus one, so row 9 of the cut conditions gives 10, and a row past the end
// gives none. Process and quick-text rows carry no number and so give no immediate answer.
TEST(ValueInputDialog, NumberedListClickAnswersAtOnce) {
  EXPECT_EQ(ValueInputListChoice(kInputCutConditions, 9), 10.0);
  EXPECT_FALSE(ValueInputListChoice(kInputCutConditions, 10));
  EXPECT_EQ(ValueInputListChoice(kInputMaterials, 4), 5.0);
  EXPECT_FALSE(ValueInputListChoice(kInputMaterials, 5));
  EXPECT_EQ(ValueInputListChoice(kInputTools, 255), 256.0);
  EXPECT_FALSE(ValueInputListChoice(kInputProcesses, 3));   // confirmed with Enter
  EXPECT_FALSE(ValueInputListChoice(kInputAbsolutePair, 0));
  EXPECT_TRUE(ValueInputFileButtonAllowed(kInputSymbolFile));
  EXPECT_FALSE(ValueInputFileButtonAllowed(kNumber));
}

}  // namespace value_input_test
}  // namespace orvel
