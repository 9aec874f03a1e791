// Multi-line texts: the formatting codes, the parts, line layout, wrapping and attachment;
// attribute definitions and attributes.
#include "importmodel/DxfMText.h"

#include <cmath>
#include <typeinfo>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/Extrusion.h"
#include "importtext/CodePages.h"
#include "importtext/ModelText.h"
#include "platform/Encoding.h"

namespace orvel {

namespace {

/// Indent values of paragraph codes are scaled by this factor.
constexpr double kIndentFactor = 0.999963199872;
// Oblique angle that Layout gives an italic part whose font is not TrueType; a TrueType part gets
// only the italic style bit.
constexpr double kObliqueItalic = 15;

// Formatting in force while a multi-line text is parsed.
struct Format {
  double height = 0;
  float widthFactor = 1;
  std::int32_t color = kColorByLayer;
  std::string face;
  bool trueType = false;
  std::string shxFile;
  // Handed to the part as its VAlign: \A1 gives 4, \A2 gives 5, and 3 stands for any other
  // argument.
  std::uint8_t valign = 3;
  bool underline = false, overline = false, bold = false, italic = false;
};

// One run of uniformly formatted text.
struct Run {
  Format fmt;
  std::string text;
  // Filled only by \U+ and \M+ codes. Layout passes it on as the part's UnicodeText and does not
  // split a run that has it when wrapping.
  std::u16string wide;
  int lineFeeds = 0;  // line feeds before the run
  double tab = -1;    // an X advance set by a tab
  TzkDXFTextPos stack = csNone;
  bool fractionBar = false;
  std::string denominator;
  TzkTextParse indents;
};

bool IsDbcs(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
         codePage == 1361;
}

// Tells whether b opens a two-byte character. Code page 932 needs its own test because single-byte
// katakana lie between its lead byte ranges; the other pages share one range.
bool LeadByte(int codePage, unsigned char b) {
  if (codePage == 932) return IsSjisLeadByte(b);
  return b >= 0x81 && b <= 0xFE;
}

// Cuts a text into runs in one pass: Parse gathers plain characters in cur_, Code handles what
// follows a backslash, and Flush closes cur_ as a run. The top of stack_ is the format in force;
// codes change that top, so their effect ends with the enclosing brace. s_ is a view of the member
// text_, so a parser must not be copied or moved, and text_ must stay declared before s_.
class MTextParser {
 public:
  MTextParser(std::string s, const Format& base, int codePage)
      : text_(std::move(s)), s_(text_), cp_(codePage) {
    stack_.push_back(base);
  }

  std::vector<Run> Parse() {
    cur_.fmt = stack_.back();
    while (at_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (c >= 1 && c <= 4) {
        ++at_;
        Change([&](Format& f) {
          if (c == 1) f.underline = true;
          else if (c == 2) f.underline = false;
          else if (c == 3) f.overline = true;
          else f.overline = false;
        });
        continue;
      }
      // A backslash that ends the text has no letter after it, so it fails this test and is kept
      // as a plain character further down.
      if (c == '\\' && at_ + 1 < s_.size()) {
        Code();
        continue;
      }
      if (c == '{') {
        Flush();
        stack_.push_back(stack_.back());
        ++at_;
        continue;
      }
      if (c == '}') {
        Flush();
        // The base format at the bottom is never popped, so a surplus closing brace changes
        // nothing and stack_.back() stays valid.
        if (stack_.size() > 1) stack_.pop_back();
        // Flush has just copied the inner format into cur_, so the outer one must be set again
        // after the pop.
        cur_.fmt = stack_.back();
        ++at_;
        continue;
      }
      if (c == '^' && at_ + 1 < s_.size() && (s_[at_ + 1] == 'I' || s_[at_ + 1] == 'J')) {
        Flush();
        // A tab is six text heights: at height 2.5 it advances by 15. Tabs and line feeds are
        // stored on the still empty run, so they belong to the text that follows.
        if (s_[at_ + 1] == 'I') cur_.tab = 6 * stack_.back().height;
        else ++cur_.lineFeeds;
        at_ += 2;
        continue;
      }
      if (IsDbcs(cp_) && LeadByte(cp_, c) && at_ + 1 < s_.size()) {
        cur_.text.append(s_.substr(at_, 2));  // a trail byte may look like "\\"
        at_ += 2;
        continue;
      }
      cur_.text.push_back(char(c));
      ++at_;
    }
    // Line feeds after the last text are dropped here, because a run without text is not stored.
    Flush();
    // The runs are moved out and at_ stays at the end, so a parser object serves one call.
    return std::move(runs_);
  }

 private:
  bool Empty() const { return cur_.text.empty() && cur_.wide.empty(); }

  // Stores cur_ and starts a new run that inherits only the paragraph indents. A run with no text
  // and no stacking is not stored but kept, so its line feeds and tab wait for the next text. The
  // format is always taken again from the stack, which undoes a change made to cur_.fmt alone.
  void Flush() {
    if (!Empty() || cur_.stack != csNone) {
      runs_.push_back(cur_);
      const TzkTextParse indents = cur_.indents;
      cur_ = Run{};
      cur_.indents = indents;
    }
    cur_.fmt = stack_.back();
  }

  // A formatting change ends a run that already holds text.
  template <class F>
  void Change(F f) {
    if (!Empty()) Flush();
    f(stack_.back());
    cur_.fmt = stack_.back();
  }

  // The argument of a code up to ";" (consumed) or any of the stops.
  std::string_view Argument(std::string_view stops = ";") {
    // A stop other than the semicolon is left in place for the caller, which is how the font code
    // finds the bar before its items. Without any stop the argument is the rest of the text. The
    // result is a view into s_.
    const std::size_t start = at_;
    while (at_ < s_.size() && stops.find(s_[at_]) == std::string_view::npos) ++at_;
    const std::string_view a = s_.substr(start, at_ - start);
    if (at_ < s_.size() && s_[at_] == ';') ++at_;
    return a;
  }

  void Code() {
    const char k = s_[at_ + 1];
    at_ += 2;
    switch (k) {
      case 'L': Change([](Format& f) { f.underline = true; }); return;
      case 'l': Change([](Format& f) { f.underline = false; }); return;
      case 'O': Change([](Format& f) { f.overline = true; }); return;
      case 'o': Change([](Format& f) { f.overline = false; }); return;
      case 'B': case 'b': case 'I': case 'i': {
        // The digit and the semicolon may both be absent; without a 1 the style is switched off.
        const bool on = at_ < s_.size() && s_[at_] == '1';
        if (at_ < s_.size() && (s_[at_] == '0' || s_[at_] == '1')) ++at_;
        if (at_ < s_.size() && s_[at_] == ';') ++at_;
        const bool bold = k == 'B' || k == 'b';
        Change([&](Format& f) { (bold ? f.bold : f.italic) = on; });
        return;
      }
      case 'F': case 'f': {
        const std::string name(Argument(";\\{}|"));
        Change([&](Format& f) {
          if (FindNoCase(name, ".shx") != std::string::npos) {
            f.shxFile = name;
            f.trueType = false;
          } else {
            f.face = name;
            f.shxFile.clear();
            f.trueType = true;
          }
          // Cleared before the items are read, so \fArial|b1|i0; gives bold without italic and a
          // plain \fArial; ends both styles.
          f.bold = f.italic = false;
        });
        // Items of the switch: |b1 |i1 |c0 |p34 up to ";".
        while (at_ < s_.size() && s_[at_] == '|') {
          ++at_;
          const std::string_view item = Argument(";|");
          if (item.size() >= 2 && (item[0] == 'b' || item[0] == 'i')) {
            const bool on = item[1] == '1';
            Change([&](Format& f) { (item[0] == 'b' ? f.bold : f.italic) = on; });
          }
        }
        return;
      }
      case 'C': case 'c': {
        const std::string_view a = Argument(";|");
        const int n = StrToIntDef(TrimView(a), 0);
        Change([&](Format& f) { f.color = TzkDXFConverter::IntToColor(n); });
        return;
      }
      case 'H': case 'h': {
        std::string_view a = Argument();
        // A trailing x makes the value a factor of the current height: at height 2.5, \H0.5x;
        // gives 1.25, while \H0.5; gives 0.5. Zero, negative and unreadable values leave the
        // height as it is.
        const bool relative = !a.empty() && (a.back() == 'x' || a.back() == 'X');
        if (relative) a.remove_suffix(1);
        const double v = ConvToFloatDef(a, 0);
        if (v > 0) Change([&](Format& f) { f.height = relative ? v * f.height : v; });
        return;
      }
      case 'W': case 'w': {
        std::string_view a = Argument();
        // Unlike for heights, the x is merely dropped: \W0.8x; and \W0.8; both set the factor to
        // 0.8.
        if (!a.empty() && (a.back() == 'x' || a.back() == 'X')) a.remove_suffix(1);
        const float v = float(ConvToFloatDef(a, 0));
        Change([&](Format& f) { f.widthFactor = v; });
        return;
      }
      // These codes have no effect here, but their arguments must be consumed or they would show
      // up as text.
      case 'T': case 't': case 'Q': case 'q': Argument(); return;
      case 'A': case 'a': {
        const std::string_view a = Argument();
        const std::uint8_t v = a == "1" ? 4 : a == "2" ? 5 : 3;
        Change([&](Format& f) { f.valign = v; });
        return;
      }
      case 'S': case 's': {
        Flush();
        const std::size_t semi = s_.find(';', at_);
        // A stack code that is never closed is turned back into literal text up to the end, so
        // nothing the user wrote is lost.
        if (semi == std::string_view::npos) {
          cur_.text = "\\S" + std::string(s_.substr(at_));
          at_ = s_.size();
          Flush();
          return;
        }
        Stack(s_.substr(at_, semi - at_));
        at_ = semi + 1;
        Flush();
        return;
      }
      case 'U': case 'u': {
        if (at_ + 5 <= s_.size() && s_[at_] == '+') {
          if (Empty() == false) Flush();
          const std::string_view hex = s_.substr(at_ + 1, 4);
          if (SameText(hex, "2205")) {
            // Only cur_.fmt is changed, not the stack, so the Symbol face lasts for this one
            // character and the Flush below restores the font in force.
            cur_.fmt.face = "Symbol";
            cur_.fmt.trueType = true;
            cur_.text.push_back('\xC6');
            at_ += 5;
            Flush();
            return;
          }
          // A run of codes becomes one piece; each code is read where it stands.
          for (;;) {
            cur_.wide.push_back(Hex16(s_.substr(at_ + 1, 4)));
            at_ += 5;
            // Seven characters are needed for a further code: backslash, letter, plus sign and
            // four digits. Code 2205 is left for the next call of Code because it needs a run of
            // its own font. Skipping two characters puts at_ back on the plus sign, where the loop
            // expects it.
            if (at_ + 7 <= s_.size() && s_[at_] == '\\' && (s_[at_ + 1] == 'U' || s_[at_ + 1] == 'u') &&
                s_[at_ + 2] == '+' && !SameText(s_.substr(at_ + 3, 4), "2205")) {
              at_ += 2;
              continue;
            }
            break;
          }
          cur_.text = WideToAnsi(cur_.wide);
          Flush();
          return;
        }
        break;
      }
      case 'M': case 'm': {
        if (at_ + 6 <= s_.size() && s_[at_] == '+') {
          // After the plus sign come one digit for the code page and four hex digits for the
          // character. For \M+182A0 the digit 1 selects page 932 and the bytes 82 A0 are converted
          // with it. An unknown page digit, or a conversion that yields nothing, leaves the code
          // itself as the character.
          const char page = s_[at_ + 1];
          const char16_t code = Hex16(s_.substr(at_ + 2, 4));
          const int cp = page == '1' ? 932 : page == '2' ? 950 : page == '3' ? 949
                       : page == '4' ? 1361 : page == '5' ? 936 : 0;
          const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
          std::u16string w = cp ? MultiByteToWide(cp, std::string_view(bytes, code > 0xFF ? 2 : 1))
                                : std::u16string();
          if (w.empty()) w.push_back(code);
          // Plain text already gathered in this run is converted first, so that wide holds it
          // ahead of the new character.
          if (cur_.wide.empty()) cur_.wide = DrawingTextToWide(nullptr, cur_.text);
          cur_.wide += w;
          cur_.text = WideToAnsi(cur_.wide);
          at_ += 6;
          return;
        }
        break;
      }
      case 'P':
        Flush();
        ++cur_.lineFeeds;
        return;
      case 'p': {
        const std::string_view a = Argument(";|");
        // Closes the run before the indents change, so text already read keeps the old ones; Flush
        // hands the new values on to all later runs until another such code.
        Flush();
        Indents(a);
        return;
      }
      case '\\': cur_.text.push_back('\\'); return;
      case '{': case '}': cur_.text.push_back(k); return;
      case '~': cur_.text.push_back(' '); return;
      default: break;
    }
    // Not a code: the backslash stays and the letter is read as text.
    cur_.text.push_back('\\');
    // Steps back onto the letter so that Parse reads it by its normal rules, for instance as the
    // first byte of a two-byte character.
    --at_;
  }

  // Reads a list such as i-3,l3,t4, changing only the values whose keys occur. Of several tab
  // stops, as in t4,8, only the first counts, since the item 8 has no known key. A number that
  // cannot be read is taken as 1 before scaling.
  void Indents(std::string_view a) {
    TzkTextParse& p = cur_.indents;
    auto number = [](std::string_view v) { return ConvToFloatDef(v, 1) * kIndentFactor; };
    std::size_t from = 0;
    while (from < a.size()) {
      std::size_t comma = a.find(',', from);
      if (comma == std::string_view::npos) comma = a.size();
      const std::string_view item = a.substr(from, comma - from);
      if (item.size() >= 1) {
        const char key = item[0];
        const std::string_view value = item.substr(1);
        if (key == 'i') p.FirstIndent = number(value);
        else if (key == 'l') p.LeftIndent = number(value);
        else if (key == 't') p.TabPosition = number(value);
      }
      from = comma + 1;
    }
  }

  // Splits at the first slash, else at the first caret, else at the first hash sign; only the
  // slash asks for a bar. 1/2 gives a fraction, ^2 a low word, 2^ a high word, and a text without
  // separator a word of its own.
  void Stack(std::string_view a) {
    std::size_t sep = a.find('/');
    cur_.fractionBar = sep != std::string_view::npos;
    if (sep == std::string_view::npos) sep = a.find('^');
    if (sep == std::string_view::npos) sep = a.find('#');
    if (sep == std::string_view::npos) {
      cur_.text = std::string(a);
      cur_.stack = csWord;
      return;
    }
    std::string top(a.substr(0, sep));
    std::string bottom(TrimView(a.substr(sep + 1)));
    if (top.empty() || TrimView(top).empty()) {
      cur_.text = bottom;
      cur_.stack = csLowWord;
      return;
    }
    if (bottom.empty()) {
      cur_.text = top;
      cur_.stack = csHiWord;
      return;
    }
    if (cur_.fractionBar) {
      // The shorter text is centred with blanks on both sides.
      std::string& shorter = top.size() < bottom.size() ? top : bottom;
      const std::size_t longer = std::max(top.size(), bottom.size());
      // The blanks go on each side. For 1 over 100 the lengths are 1 and 3: (3 - 1) / 2 - 0.5 is
      // 0.5, rounded half to even to 0, plus 1 gives one blank, so the top becomes three
      // characters long. Equal lengths are left alone by the test below.
      const int pad = int(RoundHalfEven((double(longer) - shorter.size()) / 2 - 0.5)) + 1;
      if (top.size() != bottom.size()) shorter = std::string(pad, ' ') + shorter + std::string(pad, ' ');
    }
    cur_.text = top;
    cur_.denominator = bottom;
    cur_.stack = csFraction;
  }

  // Reads at most four digits, so the value fits char16_t; a character that is no hex digit counts
  // as 0.
  static char16_t Hex16(std::string_view h) {
    unsigned v = 0;
    for (char c : h.substr(0, 4)) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 0;
      v = v * 16 + unsigned(d);
    }
    return char16_t(v);
  }

  std::string text_;
  std::string_view s_;
  int cp_;
  std::size_t at_ = 0;
  std::vector<Format> stack_;
  Run cur_;
  std::vector<Run> runs_;
};

double Width(const TFRect& b) { return IsBadRect(b) ? 0 : b.Right - b.Left; }

}  // namespace

TzkDXFMText::TzkDXFMText() : ownBlock_(std::make_unique<TzkDXFBlock>()) {
  Block = ownBlock_.get();
}

TzkDXFMText::~TzkDXFMText() = default;

// The order is that of creation: parts made from the runs come first, then the remainders cut off
// by wrapping.
std::vector<TzkDXFText*> TzkDXFMText::Parts() const {
  std::vector<TzkDXFText*> parts;
  for (TzkDXFEntity* e : ownBlock_->Children)
    if (auto* t = dynamic_cast<TzkDXFText*>(e)) parts.push_back(t);
  return parts;
}

std::string TzkDXFMText::EntName() { return TzkDXFInsert::EntName() + " " + Text; }

void TzkDXFMText::AssignEntity(TzkDXFEntity* E) {
  TzkDXFInsert::AssignEntity(E);
  // The text must refer to its own block whatever the base class assigned, since Loaded fills and
  // clears that block. The copy has no parts until it is loaded.
  Block = ownBlock_.get();
  ownBlock_->ClearChildren();
  auto* m = dynamic_cast<TzkDXFMText*>(E);
  if (!m) return;
  Attachment = m->Attachment;
  Height = m->Height;
  Direction = m->Direction;
  LineSpacingFactor = m->LineSpacingFactor;
  RefWidth = m->RefWidth;
  SpacingStyle = m->SpacingStyle;
  Text = m->Text;
  LineWeight = m->LineWeight;
  // The style is not taken over; unless the caller sets one, Loaded falls back to STANDARD.
  Style = nullptr;
}

// Rebuilds the parts from Text on each call, loads the private block to get its box, then derives
// the base point, direction, matrix and outer box from it. The parts must exist before the block
// is loaded, and the base point, extrusion and angle are settled before ComposeMatrix.
void TzkDXFMText::Loaded(TzkDXFConverter* C) {
  Converter = C;
  Block = ownBlock_.get();
  if (!Style && C) Style = C->StyleByName("STANDARD");
  ownBlock_->ClearChildren();
  ownBlock_->BoxFinal = false;
  const std::string text = ReplaceTextCodes(Text);
  if (!text.empty() && C) Layout(C);
  C ? C->Loads(ownBlock_.get()) : ownBlock_->Loaded(C);
  const TFRect box = ownBlock_->Box;
  // Alignment refers to the reference width even when the lines are shorter; a longer line widens
  // it.
  const double width = std::max(Width(box), double(RefWidth));
  const double height = IsBadRect(box) ? 0 : box.Top - box.Bottom;
  TFPoint base;
  switch (Attachment) {
    case 2: case 5: case 8: base.X = width / 2; break;
    case 3: case 6: case 9: base.X = width; break;
    default: break;
  }
  // Lines run downwards from Y 0, so middle and bottom lie at negative Y. With width 10 and height
  // 4, attachment 5 gives the base point (5, -2) and attachment 9 gives (10, -4).
  switch (Attachment) {
    case 4: case 5: case 6: base.Y = -height / 2; break;
    case 7: case 8: case 9: base.Y = -height; break;
    case 10: base.Y = -height / 2 - Height / 2; break;
    default: break;
  }
  ownBlock_->BasePoint = base;
  if (!Layer && C) Layer = C->LayerByName("0");
  if (Direction.X != kUnsetCoordinate && Direction.Y != kUnsetCoordinate &&
      FPointsDiffer(Direction, Extrusion)) {
    // An explicit direction takes precedence over the stored angle. The extrusion is made
    // perpendicular to it by two cross products: direction (1, 0, 0) with extrusion (0, 0, 1)
    // gives (0, 0, 1) again. The angle is then measured in the plane of that extrusion.
    const TFPoint cross = Vector(Extrusion, Direction);
    Extrusion = Vector(Direction, cross);
    TFPoint d = Direction;
    DoPreExtrusion(d, Extrusion);
    Direction = d;
    SetAngle(Degree(std::atan2(d.Y, d.X)));
  }
  ComposeMatrix();
  Box = box;
  if (!IsBadRect(Box)) TransRectCorners(Box, Matrix);
  PendingConverter = nullptr;
}

std::size_t TzkDXFMText::HeadWordsThatFit(TzkDXFConverter* C, TzkDXFText* P,
                                          const std::vector<std::string>& Words,
                                          double LineWidth) {
  // Puts the first k words into the part, reloads it and tells whether it fits. The part is left
  // with that head, and after the search not necessarily with the one that fits, so the caller
  // must set the text and load it again.
  const auto loadHead = [&](std::size_t k) {
    std::string& head = P->Text;
    head.clear();
    for (std::size_t j = 0; j < k; ++j) {
      if (j) head += ' ';
      head += Words[j];
    }
    P->UnicodeText.clear();
    C->Loads(P);
    return !(LineWidth + Width(P->GetBox()) > RefWidth);
  };
  std::size_t keep = 1;
  if (P->Text.find("\\U+2205") != std::string::npos) {
    // Such a part is laid out by a text of its own each time: measured word by word.
    for (std::size_t k = 2; k <= Words.size() && loadHead(k); ++k) keep = k;
    return keep;
  }
  // A longer head's box holds a shorter one's (the same glyphs at the same advances, and
  // more), so the width grows with the words: the last head that fits is bracketed by steps
  // that double and then found by halving. The code-page tally and the load count then end as
  // the word-by-word search leaves them: every head from two words up to the first that does
  // not fit loaded once.
  const std::int32_t ansi = C->AnsiCount, oem = C->OemCount, loaded = C->LoadedCount;
  // From here on keep is a head that fits (or the obligatory single word) and over one that does
  // not; one past the word count stands for none found. With ten words of which six fit, the
  // doubling tries 2, 4 and 8, then the halving tries 6 and 7, ending with keep 6 and over 7.
  std::size_t over = Words.size() + 1;
  for (std::size_t step = 1; keep + step < over; step *= 2) {
    if (!loadHead(keep + step)) {
      over = keep + step;
      break;
    }
    keep += step;
  }
  while (over - keep > 1) {
    const std::size_t k = keep + (over - keep) / 2;
    (loadHead(k) ? keep : over) = k;
  }
  C->AnsiCount = ansi;
  C->OemCount = oem;
  C->LoadedCount = loaded;
  // Each word is tallied once; the head of k words adds the tally of its first k.
  std::int32_t headAnsi = 0, headOem = 0;
  // With keep 6 the heads of 2 to 7 words are counted, six loads in all. The first word is tallied
  // but its head is skipped, as it is never loaded by itself.
  for (std::size_t k = 1; k <= std::min(keep + 1, Words.size()); ++k) {
    TzkDXFConverter::TallyCodePage(Words[k - 1], headAnsi, headOem);
    if (k < 2) continue;
    C->AnsiCount += headAnsi;
    C->OemCount += headOem;
    ++C->LoadedCount;
  }
  return keep;
}

// Works in passes: parse into runs, make and load a part per run so that its width is known, cut
// parts at the reference width, place them line by line, and finally shift the lines for centred
// or right attachment.
void TzkDXFMText::Layout(TzkDXFConverter* C) {
  Format base;
  base.height = Height;
  base.widthFactor = Style ? Style->WidthFactor : 1;
  base.color = GetColor();
  MTextParser parser(ReplaceTextCodes(Text), base, C->GetCodePage());
  const std::vector<Run> runs = parser.Parse();

  // One part per run (two for a stacked fraction).
  struct Placed {
    TzkDXFText* part;
    int lineFeeds;
    double tab;
    bool numeratorOf = false;  // the next part is its denominator
    bool wideCodes = false;    // its text came from \U+ codes: not split at blanks
  };
  std::vector<Placed> placed;
  // Returns null for a run without text; that part is deleted before OnCreate or the block sees
  // it, so callers must test the result.
  auto makePart = [&](const Run& r, const std::string& textBytes, TzkDXFTextPos stack) {
    auto* p = new TzkDXFText;
    p->MTextPart = true;
    p->Converter = C;
    p->SetStyle(Style);
    p->WidthFactor = r.fmt.widthFactor;
    p->Layer = Layer;
    p->Height = r.fmt.height;
    p->VAlign = r.fmt.valign;
    p->HAlign = 0;
    p->SetColor(r.fmt.color);
    TmvFontStyles st = 0;
    if (r.fmt.bold) st |= fmBold;
    if (r.fmt.italic) st |= fmItalic;
    // The fraction bar is drawn as the underline of the numerator, which is why the shorter text
    // was padded to cover the longer one.
    if (r.fmt.underline || (stack == csFraction && r.fractionBar)) st |= fmUnderline;
    if (r.fmt.overline) st |= fmStrikeOut;
    p->Font.SetStyle(st);
    if (!r.fmt.face.empty()) p->Font.SetName(r.fmt.face);
    p->IsTrueType = r.fmt.trueType || p->IsTrueType;
    p->SHXFontFile = r.fmt.shxFile;
    if (!p->IsTrueType && r.fmt.italic) p->Oblique = kObliqueItalic;
    p->Text = textBytes;
    if (stack == csNone) p->UnicodeText = r.wide;
    p->ParseState = std::make_unique<TzkTextParse>(r.indents);
    p->ParseState->Stack = stack;
    p->LineWeight = LineWeight;
    p->PaperSpace = PaperSpace;
    p->Point = p->Point1 = {};
    if (p->Text.empty() && p->UnicodeText.empty()) {
      delete p;
      return static_cast<TzkDXFText*>(nullptr);
    }
    if (C->OnCreate) C->OnCreate(p);
    ownBlock_->Children.push_back(p);
    C->Loads(p);
    return p;
  };
  int pendingFeeds = 0;
  for (const Run& r : runs) {
    // Feeds are added up until a part really exists, so a run that yields none does not swallow
    // its line breaks. In a fraction they go to the numerator and the denominator gets 0, which
    // keeps both on one line.
    pendingFeeds += r.lineFeeds;
    if (r.stack == csFraction) {
      TzkDXFText* top = makePart(r, r.text, csFraction);
      Run bottomRun = r;
      TzkDXFText* bottom = makePart(bottomRun, r.denominator, csDenominator);
      if (top) {
        placed.push_back({top, pendingFeeds, r.tab, bottom != nullptr});
        pendingFeeds = 0;
      }
      if (bottom) placed.push_back({bottom, top ? 0 : pendingFeeds, -1});
      if (bottom && !top) pendingFeeds = 0;
      continue;
    }
    TzkDXFText* p = makePart(r, r.text, r.stack);
    if (!p) continue;
    placed.push_back({p, pendingFeeds, r.tab, false, !r.wide.empty()});
    pendingFeeds = 0;
  }

  // Wrapping at the reference width: a part that runs past it is cut after the longest run
  // of words that still fits (at least one word); the rest starts a new line.
  if (RefWidth > 0) {
    std::vector<Placed> wrapped;
    double lineWidth = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      Placed item = placed[i];
      if (item.lineFeeds > 0) lineWidth = 0;
      TzkDXFText* p = item.part;
      for (int guard = 0; guard < 10000; ++guard) {
        const double w = Width(p->GetBox());
        // Parts with wide codes or stacking are taken whole even when they run past the width.
        if (lineWidth + w <= RefWidth || item.wideCodes || p->ParseState->Stack != csNone) {
          lineWidth += w;
          wrapped.push_back(item);
          break;
        }
        // Splitting at every single blank keeps empty words, so joining them with one blank each
        // restores the text exactly, double blanks included.
        std::vector<std::string> words;
        std::size_t from = 0;
        const std::string& t = p->Text;
        while (from <= t.size()) {
          const std::size_t sp = t.find(' ', from);
          const std::size_t end = sp == std::string::npos ? t.size() : sp;
          words.push_back(t.substr(from, end - from));
          from = end + 1;
        }
        if (words.size() < 2) {
          // One word moves whole to a new line.
          if (lineWidth > 0 && item.lineFeeds == 0) item.lineFeeds = 1;
          lineWidth = w;
          wrapped.push_back(item);
          break;
        }
        // A copy is needed because t refers to p->Text, which the search below overwrites.
        const std::string original = t;
        std::size_t keep = HeadWordsThatFit(C, p, words, lineWidth);
        std::string head, rest;
        for (std::size_t j = 0; j < words.size(); ++j)
          (j < keep ? head : rest) += ((j < keep ? j : j - keep) ? " " : "") + words[j];
        rest = std::string(TrimView(rest));
        // Only blanks are left over, so no new line is started; the full text is restored and the
        // blanks hang past the width.
        if (rest.empty()) {
          p->Text = original;
          p->UnicodeText.clear();
          C->Loads(p);
          lineWidth += Width(p->GetBox());
          wrapped.push_back(item);
          break;
        }
        p->Text = head;
        p->UnicodeText.clear();
        C->Loads(p);
        wrapped.push_back(item);
        auto* next = new TzkDXFText;
        next->AssignEntity(p);
        next->MTextPart = true;
        next->Text = rest;
        next->UnicodeText.clear();
        // Each part owns its parse state, so the remainder needs a copy to keep the indents.
        next->ParseState = std::make_unique<TzkTextParse>(*p->ParseState);
        if (C->OnCreate) C->OnCreate(next);
        ownBlock_->Children.push_back(next);
        C->Loads(next);
        // The remainder becomes the current item with one line feed and goes through the loop
        // again, so a long text is cut as often as needed.
        item = {next, 1, -1};
        p = next;
        lineWidth = 0;
      }
    }
    placed = std::move(wrapped);
  }

  // The line pass: parts placed left to right, lines 1.6 × height apart, baselines aligned.
  const bool bottomAttached = Attachment == 7;
  const double wordRise = bottomAttached ? (SpacingStyle == 2 ? 0 : -fWinTextYOffsetFactor)
                                         : fWinTextYOffsetFactor;
  const double fracRise = bottomAttached ? (SpacingStyle == 2 ? 0 : fWinTextYOffsetFactor)
                                         : fWinTextHeightFactor;
  double lineTop = 0;
  std::size_t i = 0;
  while (i < placed.size()) {
    std::size_t j = i + 1;
    while (j < placed.size() && placed[j].lineFeeds == 0) ++j;
    // Each line feed moves down by 1.6 times the height of the part that holds it.
    lineTop -= fWinTextHeightFactor * placed[i].part->Height * placed[i].lineFeeds;
    // Fractions and high words count double because they rise above the normal text.
    double lineHeight = 0;
    for (std::size_t k = i; k < j; ++k) {
      const TzkDXFText* p = placed[k].part;
      const TzkDXFTextPos st = p->ParseState->Stack;
      lineHeight = std::max(lineHeight, p->Height * ((st == csFraction || st == csHiWord) ? 2 : 1));
    }
    // A first indent of 0 counts as not given, and the left indent is used instead.
    double x = placed[i].part->ParseState->FirstIndent == 0 ? placed[i].part->ParseState->LeftIndent
                                                            : placed[i].part->ParseState->FirstIndent;
    double numeratorX = 0;
    for (std::size_t k = i; k < j; ++k) {
      TzkDXFText* p = placed[k].part;
      const double h = p->Height;
      const TzkDXFTextPos st = p->ParseState->Stack;
      // A tab advances by its width but at least to the tab position: from x 5 a tab of 12 leads
      // to 17, or to 20 if the position is 20.
      if (placed[k].tab >= 0) x = std::max(x + placed[k].tab, p->ParseState->TabPosition);
      // Lowers smaller parts so that y - h is the same for all: on a line of height 5 starting at
      // 0, heights 5 and 2 get y 0 and -3, both reaching down to -5.
      double y = lineTop - (lineHeight - h);
      switch (st) {
        case csFraction: y += fracRise * h; numeratorX = x; break;
        case csDenominator: x = numeratorX; break;
        case csWord: y += wordRise * h; break;
        case csHiWord: y += 0.8 * h; break;
        case csLowWord: y -= 0.8 * h; break;
        default: break;
      }
      p->ParseState->XAdvance = x;
      p->ParseState->YOffset = y;
      // Moving the loaded part avoids another load; where MovePart declines, the points are set
      // and the part is loaded again.
      if (!p->MovePart(C, {x, y, 0})) {
        p->Point = p->Point1 = {x, y, 0};
        C->Loads(p);
      }
      const TFRect b = p->GetBox();
      const double right = IsBadRect(b) ? x : b.Right;
      if (st == csFraction) {
        x = std::max(x, right);
      } else if (st == csDenominator) {
        x = std::max(right, x);
      } else {
        x = right;
      }
    }
    i = j;
  }
  if (RefWidth > 0 && Attachment != 1 && Attachment != 4 && Attachment != 7) AdjustChildren();
}

// Treats neighbouring parts with equal Y as one line and shifts them together. With reference
// width 10 and a line ending at 6 the room is 4, so a centred line moves by 2. A line that is
// already too wide is not moved left.
void TzkDXFMText::AdjustChildren() {
  const std::vector<TzkDXFText*> parts = Parts();
  std::size_t i = 0;
  while (i < parts.size()) {
    std::size_t j = i + 1;
    while (j < parts.size() && parts[j]->Point.Y == parts[i]->Point.Y) ++j;
    double right = -1e300;
    for (std::size_t k = i; k < j; ++k) right = std::max(right, parts[k]->GetBox().Right);
    double move = RefWidth - right;
    if (Attachment == 2 || Attachment == 5 || Attachment == 8) move /= 2;
    if (move > 0) {
      for (std::size_t k = i; k < j; ++k) {
        TzkDXFText* p = parts[k];
        // The parts are not loaded again, so the points, the box and the matrix translation must
        // all move by the same amount.
        p->StartPoint.X += move;
        p->Point.X += move;
        p->Point1.X += move;
        OffsetFRect(p->Box, move, 0, 0);
        p->Matrix.M[3][0] += move;
      }
    }
    i = j;
  }
}

TzkDXFAttdef::~TzkDXFAttdef() = default;

void TzkDXFAttdef::Loaded(TzkDXFConverter* C) {
  TzkDXFText::Loaded(C);
  // Set after the base class has loaded. Attributes inherit this, so the flag hides them as well.
  if (AttFlags & 1) Visibility = false;
}

void TzkDXFAttdef::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  // The exact type is compared because attributes derive from this class and are drawn as ordinary
  // texts; a dynamic_cast would match them too.
  if (typeid(*this) != typeid(TzkDXFAttdef)) {
    TzkDXFText::Invoke(C, Proc, Data);
    return;
  }
  const bool inside = C && C->CurrentIterate && C->CurrentIterate->Insert;
  // Within a block reference a definition without flags stays hidden; one with flags is drawn with
  // its own text.
  if (inside && AttFlags == 0) return;
  // Skip works once: it suppresses a single drawing and clears itself.
  if (Skip) {
    Skip = false;
    return;
  }
  if (!inside) {
    // Outside a reference the tag is shown in place of the value. Its text is built at the first
    // drawing; if the definition has not been loaded by a converter, none is built and nothing is
    // drawn.
    if (!TagText) ReloadOther(this);
    if (TagText) TagText->Invoke(C, Proc, Data);
    return;
  }
  TzkDXFText::Invoke(C, Proc, Data);
}

void TzkDXFAttdef::ReloadOther(TzkDXFAttdef* Definition) {
  if (!Definition) {
    TagText.reset();
    return;
  }
  // An existing tag text is kept, so to refresh it after a change call this with nullptr first.
  if (TagText || !Definition->loadedBy_) return;
  TzkDXFConverter* C = Definition->loadedBy_;
  auto tag = std::make_unique<TzkDXFText>();
  if (C->OnCreate) C->OnCreate(tag.get());
  tag->Font = Definition->Font;
  tag->Layer = Definition->Layer;
  tag->Text = Definition->Tag;
  tag->Visibility = Definition->Visibility;
  tag->Generation = Definition->Generation;
  tag->SetStyle(Definition->Style);
  tag->HAlign = Definition->HAlign;
  tag->VAlign = Definition->VAlign;
  tag->Height = Definition->Height;
  tag->Oblique = Definition->Oblique;
  tag->Point = Definition->Point;
  tag->Point1 = Definition->Point1;
  tag->Rotation = Definition->Rotation;
  tag->WidthFactor = Definition->WidthFactor;
  tag->Extrusion = Definition->Extrusion;
  tag->Converter = C;
  // Loaded only after all fields are copied, since loading works from them.
  C->Loads(tag.get());
  TagText = std::move(tag);
}

std::string TzkDXFAttdef::EntName() {
  return TzkDXFEntity::EntName() + " " + Tag + " = " + Text;
}

void TzkDXFAttdef::AssignEntity(TzkDXFEntity* E) {
  TzkDXFText::AssignEntity(E);
  if (auto* a = dynamic_cast<TzkDXFAttdef*>(E)) {
    Tag = a->Tag;
    AttFlags = a->AttFlags;
  }
  Skip = false;
  // The old tag text shows the previous tag; dropping it makes the next Invoke build a new one.
  TagText.reset();
}

}  // namespace orvel
