// RS274 parameters and expressions: a recursive reader over the block's text.
#include "cam/NcExpression.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace orvel {
namespace {

/// Brackets and parameter references nest at most this deep; a deeper text is no value.
constexpr int kMaxNesting = 64;
/// A parameter number must be this near a whole number.
constexpr double kWholeTolerance = 0.0001;

// A recursive descent reader with one cursor, at_. Value reads a single operand, Bracketed starts
// Expression at the lowest precedence, and Expression comes back to Value for its operands. A
// failure anywhere returns empty through all levels and may leave the cursor midway, so callers
// take at() only after success.
class Reader {
 public:
  Reader(std::string_view text, std::size_t at, const NcParameters& p) : t_(text), at_(at), p_(p) {}

  std::size_t at() const { return at_; }

  std::optional<double> Value(std::string* numberText = nullptr) {
    Space();
    double sign = 1;
    // One sign is accepted, and it belongs to the operand before any operator applies: [-2**2] is
    // 4, and "--5" is no value.
    if (Peek() == '-' || Peek() == '+') {
      sign = Peek() == '-' ? -1 : 1;
      ++at_;
      Space();
    }
    const char c = Peek();
    std::optional<double> v;
    if (c == '[') {
      v = Bracketed();
    } else if (c == '#') {
      ++at_;
      v = Parameter();
    } else if ((c >= '0' && c <= '9') || c == '.') {
      const std::size_t from = at_;
      v = Number();
      // The text starts after the sign, so "-5.0" gives the value -5 and the text "5.0".
      if (v && numberText) *numberText = std::string(t_.substr(from, at_ - from));
    } else if (Letter(c)) {
      v = Function();
    }
    if (!v) return std::nullopt;
    return sign * *v;
  }

  /// "#ref" (the '#' read) as a parameter's place: its number or its name.
  bool Reference(bool& named, long& number, std::string& name) {
    // Parameter and Reference call each other for chains such as "###1", so references count
    // towards the same depth as brackets.
    if (++depth_ > kMaxNesting) return false;
    Space();
    if (Peek() == '<') {
      const std::size_t close = t_.find('>', at_);
      if (close == std::string_view::npos) return false;
      name.clear();
      // Names are stored in lower case without blanks, so #<My Var> and #<myvar> are the same
      // parameter.
      for (std::size_t i = at_ + 1; i < close; ++i)
        if (t_[i] != ' ' && t_[i] != '\t') name += static_cast<char>(std::tolower(static_cast<unsigned char>(t_[i])));
      at_ = close + 1;
      named = true;
      --depth_;
      return !name.empty();
    }
    std::optional<double> index;
    // The number may itself be computed. With #2 holding 7, "##2" reads #2 first and refers to #7;
    // with #2 never set the index is 0 and is refused below.
    if (Peek() == '[') index = Bracketed();
    else if (Peek() == '#') {
      ++at_;
      index = Parameter();
    } else {
      index = Number();
    }
    --depth_;
    // Computed indexes can carry rounding error: 3.00005 is taken as 3, while 3.01 is refused.
    if (!index || std::fabs(*index - std::round(*index)) > kWholeTolerance) return false;
    number = std::lround(*index);
    named = false;
    return number >= 1 && number <= kNcMaxParameter;
  }

  void Space() {
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t')) ++at_;
  }
  char Peek() const { return at_ < t_.size() ? t_[at_] : '\0'; }

 private:
  static bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  /// Digits and a point, read as far as they make a number ("1.5.3" is 1.5, as it always was).
  std::optional<double> Number() {
    // The end is fixed at the last digit or point because from_chars would otherwise read an
    // exponent, turning "1E3" into 1000. A lone point gives no value.
    std::size_t end = at_;
    while (end < t_.size() && ((t_[end] >= '0' && t_[end] <= '9') || t_[end] == '.')) ++end;
    double v = 0;
    const auto r = std::from_chars(t_.data() + at_, t_.data() + end, v);
    if (r.ec != std::errc()) return std::nullopt;
    at_ = static_cast<std::size_t>(r.ptr - t_.data());
    return v;
  }

  std::optional<double> Parameter() {
    bool named = false;
    long number = 0;
    std::string name;
    if (!Reference(named, number, name)) return std::nullopt;
    if (named) {
      // find leaves the table as it is, so reading a name never set fails without creating it.
      const auto it = p_.Named(name).find(name);
      if (it == p_.Named(name).end()) return std::nullopt;
      return it->second;
    }
    const auto it = p_.numbered.find(number);
    return it == p_.numbered.end() ? 0.0 : it->second;
  }

  std::optional<double> Bracketed() {
    // The bracket is tested first, so the depth goes up only when one is really opened.
    if (Peek() != '[' || ++depth_ > kMaxNesting) return std::nullopt;
    ++at_;
    const std::optional<double> v = Expression(0);
    Space();
    --depth_;
    if (!v || Peek() != ']') return std::nullopt;
    ++at_;
    return v;
  }

  /// The upper-case word of letters at at_, not consumed.
  std::string WordAhead() const {
    std::string w;
    for (std::size_t i = at_; i < t_.size() && Letter(t_[i]); ++i)
      w += static_cast<char>(std::toupper(static_cast<unsigned char>(t_[i])));
    return w;
  }

  std::optional<double> Function() {
    const std::string name = WordAhead();
    at_ += name.size();
    Space();
    // EXISTS must be handled before Bracketed, which would evaluate the name and fail for one
    // never set. A numbered parameter in range counts as existing.
    if (name == "EXISTS") {
      // EXISTS[#<name>]: whether the named parameter has been set.
      if (Peek() != '[') return std::nullopt;
      ++at_;
      Space();
      if (Peek() != '#') return std::nullopt;
      ++at_;
      bool named = false;
      long number = 0;
      std::string pname;
      if (!Reference(named, number, pname)) return std::nullopt;
      Space();
      if (Peek() != ']') return std::nullopt;
      ++at_;
      return named ? (p_.Named(pname).count(pname) ? 1.0 : 0.0) : 1.0;
    }
    const std::optional<double> a = Bracketed();
    if (!a) return std::nullopt;
    const double x = *a, toRad = std::numbers::pi / 180, toDeg = 180 / std::numbers::pi;
    // ATAN takes two bracketed values and consumes the slash itself. Both signs reach atan2, so
    // ATAN[1]/[-1] is 135 degrees, not -45.
    if (name == "ATAN") {
      Space();
      if (Peek() != '/') return std::nullopt;
      ++at_;
      Space();
      const std::optional<double> b = Bracketed();
      if (!b) return std::nullopt;
      return std::atan2(x, *b) * toDeg;
    }
    if (name == "ABS") return std::fabs(x);
    if (name == "ACOS") return x < -1 || x > 1 ? std::nullopt : std::optional<double>(std::acos(x) * toDeg);
    if (name == "ASIN") return x < -1 || x > 1 ? std::nullopt : std::optional<double>(std::asin(x) * toDeg);
    if (name == "COS") return std::cos(x * toRad);
    if (name == "SIN") return std::sin(x * toRad);
    if (name == "TAN") return std::tan(x * toRad);
    if (name == "EXP") return std::exp(x);
    // FIX and FUP go down and up, not towards zero: FIX[-1.5] is -2 and FUP[-1.5] is -1.
    if (name == "FIX") return std::floor(x);
    if (name == "FUP") return std::ceil(x);
    if (name == "LN") return x <= 0 ? std::nullopt : std::optional<double>(std::log(x));
    if (name == "ROUND") return std::round(x);
    if (name == "SQRT") return x < 0 ? std::nullopt : std::optional<double>(std::sqrt(x));
    return std::nullopt;
  }

  /// The binary operator at at_ of this precedence level (0 logic, 1 comparison, 2 sum,
  /// 3 product, 4 power), consumed; empty when none.
  std::string Operator(int level) {
    Space();
    const char c = Peek();
    if (level == 2 && (c == '+' || c == '-')) {
      ++at_;
      return std::string(1, c);
    }
    if (level == 3 && c == '/') {
      ++at_;
      return "/";
    }
    if (c == '*') {
      // Looking one character ahead keeps the product level from taking half of a "**" that
      // belongs to the power level.
      const bool power = at_ + 1 < t_.size() && t_[at_ + 1] == '*';
      if (level == 4 && power) {
        at_ += 2;
        return "**";
      }
      if (level == 3 && !power) {
        ++at_;
        return "*";
      }
      return {};
    }
    // The whole run of letters has to match, so "5 MOD SIN[30]" needs its blank: "MODSIN" is no
    // operator.
    const std::string w = WordAhead();
    static const char* const kWords[][6] = {{"AND", "OR", "XOR"}, {"EQ", "NE", "GT", "GE", "LT", "LE"}, {}, {"MOD"}, {}};
    // Rows shorter than six are filled with null pointers, hence the test of word.
    for (const char* word : kWords[level]) {
      if (word && w == word) {
        at_ += w.size();
        return w;
      }
    }
    return {};
  }

  // Each level reads its operands from the next tighter one and joins them left to right. [2+3*4]
  // takes 2, then 3*4 at level 3, and gives 14; [2**3**2] is 8**2, or 64.
  std::optional<double> Expression(int level) {
    if (level > 4) return Value();
    std::optional<double> left = Expression(level + 1);
    while (left) {
      const std::string op = Operator(level);
      if (op.empty()) break;
      const std::optional<double> right = Expression(level + 1);
      if (!right) return std::nullopt;
      // MOD uses floor, so its result takes the sign of the divisor: -7 MOD 3 is 2. Comparisons
      // and logic words give 1 or 0, and any nonzero operand counts as true.
      const double a = *left, b = *right;
      if (op == "+") left = a + b;
      else if (op == "-") left = a - b;
      else if (op == "*") left = a * b;
      else if (op == "/") left = b == 0 ? std::nullopt : std::optional<double>(a / b);
      else if (op == "MOD") left = b == 0 ? std::nullopt : std::optional<double>(a - b * std::floor(a / b));
      else if (op == "**") left = std::pow(a, b);
      else if (op == "EQ") left = a == b;
      else if (op == "NE") left = a != b;
      else if (op == "GT") left = a > b;
      else if (op == "GE") left = a >= b;
      else if (op == "LT") left = a < b;
      else if (op == "LE") left = a <= b;
      else if (op == "AND") left = a != 0 && b != 0;
      else if (op == "OR") left = a != 0 || b != 0;
      else left = (a != 0) != (b != 0);
      // Catches overflow and undefined powers such as 0**-1. A division by zero has already
      // emptied left, which ends the loop with no value.
      if (left && !std::isfinite(*left)) return std::nullopt;
    }
    return left;
  }

  std::string_view t_;
  std::size_t at_;
  const NcParameters& p_;
  int depth_ = 0;
};

}  // namespace

// Reads one value, not a bare sum: for "1+2" the result is 1 and at stops on the plus sign. On
// failure at is unchanged.
std::optional<double> ReadNcValue(std::string_view text, std::size_t& at, const NcParameters& p,
                                  std::string* numberText) {
  Reader r(text, at, p);
  if (numberText) numberText->clear();
  const std::optional<double> v = r.Value(numberText);
  // Function results are not checked inside Reader, so an overflow such as EXP[1000] is refused
  // here.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  at = r.at();
  return v;
}

bool ReadNcAssignment(std::string_view text, std::size_t& at, NcParameters& p, NcAssignment& out) {
  if (at >= text.size() || text[at] != '#') return false;
  Reader r(text, at + 1, p);
  if (!r.Reference(out.named, out.number, out.name)) return false;
  r.Space();
  if (r.Peek() != '=') return false;
  // The name has to be in the table before the right side is read, so that the expression can use
  // it. emplace leaves an existing value alone, and created is true only for a new entry.
  out.created = out.named && p.Named(out.name).emplace(out.name, 0.0).second;
  std::size_t next = r.at() + 1;
  const std::optional<double> v = ReadNcValue(text, next, p);
  if (!v) {
    // Only an entry made by this call is taken out again; a parameter set earlier keeps its value.
    if (out.created) p.Named(out.name).erase(out.name);
    return false;
  }
  out.value = *v;
  at = next;
  return true;
}

// Run this after the whole block has been read. With #1 at 2, "#1=5 #3=#1" gives #3 the old 2.
// When a parameter is assigned twice, the later value stays.
void ApplyNcAssignments(const std::vector<NcAssignment>& assignments, NcParameters& p) {
  for (const NcAssignment& a : assignments) {
    if (a.named) p.Named(a.name)[a.name] = a.value;
    else p.numbered[a.number] = a.value;
  }
}

}  // namespace orvel
