// The script engine's error codes and their Japanese texts. Compile errors (1-45) come from
// SetText with the byte offset of the fault in the source; run errors (0x8000-0x800A) from
// RunScript; 255 is the stop request of the per-statement hook or of a host function, and any
// other nonzero code a host function returns ends the run with that code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel::script {

enum ErrorCode : std::uint16_t {
  kNoError = 0,
  kUnreadableProperty = 1,  // also: a unit named in a uses clause
  kUnwritableProperty = 2,
  kUnknownIdentifier = 3,   // parameter: the identifier
  kUnknownIdentifier2 = 4,
  kSemicolonExpected = 5,
  kBeginExpected = 6,
  kDuplicateIdentifier = 7,
  kUnexpectedEndOfFile = 8,
  kColonExpected = 9,
  kSyntaxError = 10,
  kStringError = 11,
  kStatementError = 12,
  kInvalidAssignment = 13,
  kTypeMismatch = 14,
  kInvalidOperator = 15,
  kOpenRoundExpected = 16,
  kTooManyCloseRound = 17,
  kAssignToConstant = 18,
  kCommaExpected = 19,
  kThenExpected = 20,
  kOutOfScope = 21,
  kInvalidParameter = 22,
  kToExpected = 23,
  kDoExpected = 24,
  kOfExpected = 25,
  kEndExpected = 26,
  kBeginEndOpen = 27,
  kBeginEndClosed = 28,
  kConstantExpected = 29,
  kIsExpected = 30,
  kIntegerExpected = 31,
  kCloseRoundExpected = 32,
  kUntilExpected = 33,
  kUndeclaredClass = 34,
  kClassTypeMismatch = 35,
  kCannotOverride = 36,
  kInvalidForward = 37,     // parameter: the routine
  kConstructorExpected = 38,
  kAncestorUndeclared = 39,
  kInaccessibleProperty = 40,
  kObjectExpected = 41,
  kInvalidComment = 42,
  kInvalidCharacter = 43,
  kExceptExpected = 44,
  kStringExpected = 45,
  kStopRequested = 255,
  kUnitNotFound = 0x8000,
  kClassNotCreated = 0x8001,
  kOutOfRange = 0x8002,
  kDivisionByZero = 0x8003,
  kNotSupported = 0x8004,
  kVariantError = 0x8005,
  kClassFreed = 0x8006,
  kClassAssign = 0x8007,
  kVariantNil = 0x8008,
  kCustomError = 0x8009,    // parameter: the text raised
  kOutOfMemory = 0x800A,
};

/// What the run-line event or a host function answers to have the run wait (the user's answer
/// is not there yet, the run's time slice is over): no code a run ends with.
inline constexpr std::uint16_t kRunWaits = 0xFFFF;

/// The text of a code as the status bar shows it: code 3 adds ": " and the parameter when
/// there is one, code 37 appends the parameter, 0x8009 is the parameter itself; a code
/// without a text (0x8005, 255, unknown codes) gives "".
std::string ErrorToString(std::uint16_t code, std::string_view parameter);

/// Whether a code is a run error that a try..except of the script may catch.
bool IsCatchableRunError(std::uint16_t code);

}  // namespace orvel::script
