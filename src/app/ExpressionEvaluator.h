// The arithmetic of typed values: a recursive-descent evaluator over doubles for the four
// basic operations and parentheses, as the value-input dialog offers them ("10+2", "(2+3)*4",
// "-2*3"). No functions, constants or powers exist; a sign is accepted only at the start of an
// expression (the start of the text or right after "(").
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvel {

/// Longest text the evaluator works on, in bytes.
inline constexpr std::size_t kMaxExpressionLength = 255;
/// Longest number inside an expression, in characters.
inline constexpr std::size_t kMaxExpressionNumberLength = 31;

/// The value of text, or nullopt when it is not a complete expression: a stray or missing
/// token, a sign after an operator, a division by zero, a text or number over the limits,
/// or a result that is not finite.
std::optional<double> EvaluateExpression(std::string_view text);

}  // namespace orvel
