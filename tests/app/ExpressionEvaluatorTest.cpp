// The arithmetic of typed values: precedence, signs only at an expression's start,
// parentheses, and failures for incomplete texts and a division by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/ExpressionEvaluator.h"

namespace orvel {
namespace expression_evaluator_test {

struct EvalCase {
  const char* text;
  std::optional<double> value;
};

TEST(ExpressionEvaluator, Table) {
  const EvalCase cases[] = {
      {"10+2", 12},
      {"(2+3)*4", 20},
      {"2+3*4", 14},
      {"10-4-3", 3},          // left to right
      {"100/4/5", 5},
      {"-2*3", -6},           // a sign at the start applies to the first term
      {"+7", 7},
      {"(5)", 5},             // parentheses alone are an expression
      {"-(2+3)*2", -10},
      {"((1+2)*(3+4))", 21},
      {" 1 + 2 ", 3},         // blanks between tokens
      {"5.+1", 6},            // "5." is a number
      {"1.25*4", 5},
      {"2*(-3)", -6},         // a sign right after "(" starts an expression
      {"2*-3", std::nullopt}, // a sign after an operator
      {"--5", std::nullopt},
      {"2*(3", std::nullopt}, // missing ")"
      {"2*3)", std::nullopt}, // token left over
      {".5+1", std::nullopt}, // a point must follow digits
      {"1,2", std::nullopt},
      {"", std::nullopt},
      {"3+", std::nullopt},
      {"()", std::nullopt},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = EvaluateExpression(c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value());
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.value);
    }
  }
}

// A division by zero has no value: answering 0 would give the command a wrong number.
TEST(ExpressionEvaluator, DivisionByZeroFails) {
  EXPECT_FALSE(EvaluateExpression("10/0"));
  EXPECT_FALSE(EvaluateExpression("10/(2-2)"));
  EXPECT_FALSE(EvaluateExpression("0/0"));
  EXPECT_TRUE(EvaluateExpression("0/5"));
}

TEST(ExpressionEvaluator, LimitsOfTextAndNumbers) {
  const std::string digits31(31, '1');
  const std::string digits32(32, '1');
  EXPECT_TRUE(EvaluateExpression(digits31 + "+0"));
  EXPECT_FALSE(EvaluateExpression(digits32 + "+0"));
  std::string longest = "1";
  while (longest.size() + 2 <= kMaxExpressionLength) longest += "+1";
  ASSERT_LE(longest.size(), kMaxExpressionLength);
  EXPECT_DOUBLE_EQ(*EvaluateExpression(longest), static_cast<double>((longest.size() + 1) / 2));
  EXPECT_FALSE(EvaluateExpression(longest + std::string(kMaxExpressionLength, ' ')));
}

TEST(ExpressionEvaluator, DeepParenthesesDoNotOverflow) {
  const std::string deep = std::string(200, '(') + "1" + std::string(200, ')');
  EXPECT_FALSE(EvaluateExpression(deep));  // over the text limit
  const std::string nested = std::string(120, '(') + "1" + std::string(120, ')');
  ASSERT_LE(nested.size(), kMaxExpressionLength);
  EXPECT_DOUBLE_EQ(*EvaluateExpression(nested), 1);
}

}  // namespace expression_evaluator_test
}  // namespace orvel
