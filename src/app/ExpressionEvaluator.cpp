// EvaluateExpression: tokens are numbers (digits, optionally "." and more digits), + - * / ( )
// and the end; anything else is an invalid token that fails the evaluation.
#include "app/ExpressionEvaluator.h"

#include <charconv>
#include <cmath>

namespace orvel {
namespace {

enum class Token { Number, Add, Sub, Mul, Div, Open, Close, End, Invalid };

// Nesting deeper than the text can hold is impossible, but parentheses recurse; the bound
// keeps the stack small whatever the text.
constexpr int kMaxDepth = 128;

class Evaluator {
 public:
  explicit Evaluator(std::string_view text) : text_(text) { Next(); }

  std::optional<double> Run() {
    const double value = Expression(0);
    if (failed_ || token_ != Token::End || !std::isfinite(value)) return std::nullopt;
    return value;
  }

 private:
  void Next() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ >= text_.size()) {
      token_ = Token::End;
      return;
    }
    const char c = text_[pos_];
    if (c >= '0' && c <= '9') {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      }
      token_ = Token::Number;
      if (pos_ - start > kMaxExpressionNumberLength) {
        token_ = Token::Invalid;
        return;
      }
      const auto res = std::from_chars(text_.data() + start, text_.data() + pos_, number_,
                                       std::chars_format::fixed);
      if (res.ec != std::errc()) token_ = Token::Invalid;
      return;
    }
    ++pos_;
    switch (c) {
      case '+': token_ = Token::Add; break;
      case '-': token_ = Token::Sub; break;
      case '*': token_ = Token::Mul; break;
      case '/': token_ = Token::Div; break;
      case '(': token_ = Token::Open; break;
      case ')': token_ = Token::Close; break;
      default: token_ = Token::Invalid; break;
    }
  }

  double Expression(int depth) {
    if (depth > kMaxDepth) {
      failed_ = true;
      return 0;
    }
    double sign = 1;
    if (token_ == Token::Add || token_ == Token::Sub) {
      if (token_ == Token::Sub) sign = -1;
      Next();
    }
    double value = sign * Term(depth);
    while (!failed_ && (token_ == Token::Add || token_ == Token::Sub)) {
      const bool add = token_ == Token::Add;
      Next();
      const double term = Term(depth);
      value = add ? value + term : value - term;
    }
    return value;
  }

  double Term(int depth) {
    double value = Factor(depth);
    while (!failed_ && (token_ == Token::Mul || token_ == Token::Div)) {
      const bool multiply = token_ == Token::Mul;
      Next();
      const double factor = Factor(depth);
      if (failed_) return 0;
      if (multiply) {
        value *= factor;
      } else if (factor == 0) {
        // A division by zero has no value; giving 0 would hand the command a wrong number.
        failed_ = true;
        return 0;
      } else {
        value /= factor;
      }
    }
    return value;
  }

  double Factor(int depth) {
    if (token_ == Token::Number) {
      const double value = number_;
      Next();
      return value;
    }
    if (token_ == Token::Open) {
      Next();
      const double value = Expression(depth + 1);
      if (failed_) return 0;
      if (token_ != Token::Close) {
        failed_ = true;
        return 0;
      }
      Next();
      return value;
    }
    failed_ = true;
    return 0;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Token token_ = Token::End;
  double number_ = 0;
  bool failed_ = false;
};

}  // namespace

std::optional<double> EvaluateExpression(std::string_view text) {
  if (text.size() > kMaxExpressionLength) return std::nullopt;
  return Evaluator(text).Run();
}

}  // namespace orvel
