// The script library: the string, number and date routines every script may call, each
// registered with a declaration text in the dialect's syntax (parsed once) and a native
// function that reads its arguments from the VM's stack (var parameters arrive as references)
// and writes its result. Faults a script can cause (a text that is no number, an invalid date)
// raise run errors the script may catch.
#pragma once

#include <span>
#include <vector>

#include "script/ScriptAst.h"
#include "script/ScriptValue.h"

namespace orvel::script {

using LibraryFn = void (*)(Value* args, Value& result);

struct LibraryRoutine {
  const char* declaration;
  LibraryFn fn;
};

std::span<const LibraryRoutine> LibraryRoutines();
/// The parsed declarations, parallel to LibraryRoutines().
const std::vector<const RoutineDecl*>& LibraryDeclarations();

/// A catchable run error with a message of the library (Exception.Message), in CP932.
[[noreturn]] void RaiseLibraryError(const std::string& message);

/// The library's run errors, in the program's words (they reach the status bar beside its
/// Japanese texts). Those of a value the script gave follow it in quotes.
enum class LibraryError { NotAnInteger, NotAReal, InvalidOperation, BadFormat, BadDate, BadTime };
/// Raises the error; value is the script's text it is about (CP932), if any.
[[noreturn]] void RaiseLibraryError(LibraryError error, const std::string& value = {});

/// Text-to-number conversions shared with the host functions (C locale, blanks around
/// allowed); false when the text is no number (a float's "nan" and "inf" included).
bool ParseScriptInteger(std::string_view text, std::int32_t& out);
bool ParseScriptFloat(std::string_view text, double& out);

}  // namespace orvel::script
