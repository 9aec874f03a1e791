// The parameters and expressions of RS274 programs as LinuxCNC reads them, for the NC program
// reader: numbered parameters (#1 .. #5602) and named ones (#<name>), set with "#n = value" and
// used as "#n" or "##n"; bracketed expressions with + - * / MOD ** and the comparisons and logic
// words, and the functions ABS ACOS ASIN ATAN[a]/[b] COS EXP FIX FUP LN ROUND SIN SQRT TAN
// EXISTS (angles in degrees). A value is a number, a parameter, an expression or a function,
// with a sign before it if need be.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

/// The parameter table of one program read. Numbered parameters never set read as 0, as in
/// LinuxCNC; a named one never set is an error. Named parameters are the running subroutine's
/// (or the main program's) own, or global when their name begins with '_'.
struct NcParameters {
  std::map<long, double> numbered;
  std::map<std::string, double> local, global;
  /// The table the named parameter name belongs in.
  std::map<std::string, double>& Named(const std::string& name) {
    return name.starts_with('_') ? global : local;
  }
  const std::map<std::string, double>& Named(const std::string& name) const {
    return name.starts_with('_') ? global : local;
  }
};

/// A parameter to be set when the block has been read: LinuxCNC reads the whole block with the
/// values the parameters had before it.
struct NcAssignment {
  bool named = false;
  long number = 0;
  std::string name;
  double value = 0;
  bool created = false;  // a named parameter made by this assignment
};

/// Reads text from at: a value (a number, "#..." parameter, "[...]" expression or function,
/// with an optional sign). On success at is past the value; numberText is the number's own text
/// when the value was a plain number (empty otherwise). No value when the text there is no
/// value or cannot be evaluated (a named parameter never set, a division by zero, a function
/// outside its domain, brackets that do not close).
std::optional<double> ReadNcValue(std::string_view text, std::size_t& at, const NcParameters& p,
                                  std::string* numberText = nullptr);
/// Reads "#ref = value" from at (at on the '#'); false when it is no assignment or cannot be
/// evaluated. at is past it on success. A named parameter not yet set exists, as 0, from its
/// assignment on (LinuxCNC makes it when it reads the name), so "#<n> = [#<n> + 1]" counts from
/// 0; created says that it was made here.
bool ReadNcAssignment(std::string_view text, std::size_t& at, NcParameters& p, NcAssignment& out);
/// Applies the block's assignments in order.
void ApplyNcAssignments(const std::vector<NcAssignment>& assignments, NcParameters& p);

/// The largest parameter number LinuxCNC has.
inline constexpr long kNcMaxParameter = 5602;

}  // namespace orvel
