// Reading the objects of a saved PDF file and writing its first page's content anew.
#include "output/PdfPageFile.h"

#include <algorithm>
#include <optional>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace orvel {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// Dictionaries and arrays nest this deep at most here; a deeper one counts as unreadable.
constexpr int kDeepest = 32;
// Pages trees are walked this deep at most to the first page.
constexpr int kDeepestPages = 16;

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) { return std::string_view("()<>[]{}/%").find(c) != kNone; }

/// A span of the file; empty where nothing was found.
struct Span {
  std::size_t begin = 0, end = 0;
  bool Empty() const { return begin == end; }
};

std::optional<std::uint64_t> Unsigned(std::string_view s) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

class PdfObjects {
 public:
  explicit PdfObjects(std::string_view file) : f_(file) {}

  std::string_view Text(Span s) const { return f_.substr(s.begin, s.end - s.begin); }

  /// The next token from at (past white space and comments).
  Span Next(std::size_t at) const {
    at = SkipSpace(at);
    if (at >= f_.size()) return {at, at};
    const char c = f_[at];
    std::size_t end = at + 1;
    if ((c == '<' || c == '>') && end < f_.size() && f_[end] == c) return {at, end + 1};
    if (c == '[' || c == ']' || c == '{' || c == '}' || c == '>' || c == ')') return {at, end};
    if (c == '(') {
      for (int depth = 1; end < f_.size() && depth > 0; ++end) {
        if (f_[end] == '\\') ++end;
        else if (f_[end] == '(') ++depth;
        else if (f_[end] == ')') --depth;
      }
      return {at, std::min(end, f_.size())};
    }
    if (c == '<') {
      while (end < f_.size() && f_[end] != '>') ++end;
      return {at, std::min(end + 1, f_.size())};
    }
    while (end < f_.size() && !IsSpace(f_[end]) && !IsDelimiter(f_[end])) ++end;
    return {at, end};
  }

  /// One whole value from at: a dictionary, an array, a reference "n g R" or a single token;
  /// empty when it does not end.
  Span Value(std::size_t at, int depth = 0) const {
    const Span t = Next(at);
    const std::string_view s = Text(t);
    if (s == "<<" || s == "[") {
      if (depth >= kDeepest) return {};
      const std::string_view close = s == "<<" ? ">>" : "]";
      for (std::size_t pos = t.end;;) {
        const Span inner = Next(pos);
        if (inner.Empty()) return {};
        if (Text(inner) == close) return {t.begin, inner.end};
        const Span v = Value(inner.begin, depth + 1);
        if (v.Empty()) return {};
        pos = v.end;
      }
    }
    if (Unsigned(s)) {
      const Span generation = Next(t.end), r = Next(generation.end);
      if (Unsigned(Text(generation)) && Text(r) == "R") return {t.begin, r.end};
    }
    return t;
  }

  /// The value of key (with its slash) in the dictionary that value is or refers to.
  Span DictValue(Span value, std::string_view key) const {
    if (value.Empty()) return {};
    const Span dict = Resolve(value);
    if (Text(Next(dict.begin)) != "<<") return {};
    for (std::size_t pos = Next(dict.begin).end;;) {
      const Span k = Next(pos);
      if (k.Empty() || k.end > dict.end || Text(k) == ">>") return {};
      const Span v = Value(k.end);
      if (v.Empty()) return {};
      if (Text(k) == key) return v;
      pos = v.end;
    }
  }

  /// The object number of a reference, or nullopt.
  std::optional<std::uint64_t> Reference(Span value) const {
    if (value.Empty()) return std::nullopt;
    const Span n = Next(value.begin);
    if (n.end == value.end || Text(Next(Next(n.end).end)) != "R") return std::nullopt;
    return Unsigned(Text(n));
  }
  /// The value itself, or the value of the object it refers to.
  Span Resolve(Span value) const {
    const auto n = Reference(value);
    return n ? ObjectValue(*n) : value;
  }
  /// The value an object holds (its dictionary when it holds a stream); empty when it is not
  /// in the table.
  Span ObjectValue(std::uint64_t number) const {
    const std::size_t at = ObjectBody(number);
    return at == kNone ? Span{} : Value(at);
  }
  /// Where an object's value starts (past "n g obj"), or kNone.
  std::size_t ObjectBody(std::uint64_t number) const {
    for (const Entry& e : entries_) {
      if (e.number != number || e.kind != 'n' || e.offset >= f_.size()) continue;
      const Span n = Next(e.offset), generation = Next(n.end), obj = Next(generation.end);
      if (Unsigned(Text(n)) != number || Text(obj) != "obj") return kNone;
      return obj.end;
    }
    return kNone;
  }

  /// Reads the cross-reference table and the trailer; false when there is none to read.
  bool ReadTable() {
    const std::size_t keyword = f_.rfind("startxref");
    if (keyword == kNone) return false;
    startNumber_ = Next(keyword + 9);
    const auto at = Unsigned(Text(startNumber_));
    if (!at || *at >= f_.size() || Text(Next(*at)) != "xref") return false;
    tableAt_ = *at;
    for (std::size_t pos = Next(tableAt_).end;;) {
      const Span first = Next(pos);
      if (Text(first) == "trailer") {
        trailerAt_ = first.begin;
        trailer_ = Value(first.end);
        return !trailer_.Empty();
      }
      const Span count = Next(first.end);
      const auto from = Unsigned(Text(first)), n = Unsigned(Text(count));
      if (!from || !n || *n > f_.size()) return false;
      sections_.push_back({*from, *n});
      pos = count.end;
      for (std::uint64_t i = 0; i < *n; ++i) {
        const Span offset = Next(pos), generation = Next(offset.end), kind = Next(generation.end);
        const auto o = Unsigned(Text(offset));
        if (!o || !Unsigned(Text(generation)) || kind.end - kind.begin != 1) return false;
        entries_.push_back({*from + i, *o, Text(generation), f_[kind.begin]});
        pos = kind.end;
      }
    }
  }

  /// The dictionary of the first page, or empty.
  Span FirstPage() const {
    Span node = DictValue(trailer_, "/Root");
    node = DictValue(node, "/Pages");
    for (int depth = 0; depth < kDeepestPages && !node.Empty(); ++depth) {
      const Span resolved = Resolve(node);
      if (Text(DictValue(resolved, "/Type")) == "/Page") return resolved;
      const Span kids = DictValue(resolved, "/Kids");
      if (Text(Next(kids.begin)) != "[") return {};
      node = Value(Next(kids.begin).end);
    }
    return {};
  }

  /// The references of the page's content streams, in order.
  std::vector<std::uint64_t> ContentsOf(Span page) const {
    std::vector<std::uint64_t> numbers;
    const Span contents = DictValue(page, "/Contents");
    if (contents.Empty()) return numbers;
    if (Text(Next(contents.begin)) != "[") {
      if (const auto n = Reference(contents)) numbers.push_back(*n);
      return numbers;
    }
    for (std::size_t pos = Next(contents.begin).end;;) {
      const Span v = Value(pos);
      if (v.Empty() || Text(v) == "]") return numbers;
      const auto n = Reference(v);
      if (!n) return {};
      numbers.push_back(*n);
      pos = v.end;
    }
  }

  struct Entry {
    std::uint64_t number, offset;
    std::string_view generation;
    char kind;
  };
  struct Section {
    std::uint64_t first, count;
  };
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<Section>& Sections() const { return sections_; }
  Span Trailer() const { return trailer_; }
  std::size_t TableAt() const { return tableAt_; }
  std::size_t TrailerAt() const { return trailerAt_; }
  Span StartNumber() const { return startNumber_; }

 private:
  std::size_t SkipSpace(std::size_t at) const {
    while (at < f_.size()) {
      if (IsSpace(f_[at])) {
        ++at;
      } else if (f_[at] == '%') {
        while (at < f_.size() && f_[at] != '\n' && f_[at] != '\r') ++at;
      } else {
        break;
      }
    }
    return at;
  }

  std::string_view f_;
  std::vector<Entry> entries_;
  std::vector<Section> sections_;
  std::size_t tableAt_ = 0, trailerAt_ = 0;
  Span trailer_, startNumber_;
};

}  // namespace

PdfContentLayout::PdfContentLayout(std::string_view base) : base_(base) {
  PdfObjects pdf(base);
  if (!pdf.ReadTable()) {
    error_ = "no cross-reference table in libharu's PDF";
    return;
  }
  const Span page = pdf.FirstPage();
  const Span contents = pdf.DictValue(page, "/Contents");
  const Span fonts = pdf.Resolve(pdf.DictValue(pdf.DictValue(page, "/Resources"), "/Font"));
  const Span size = pdf.DictValue(pdf.Trailer(), "/Size");
  if (page.Empty() || contents.Empty() || size.Empty() || pdf.Text(pdf.Next(fonts.begin)) != "<<") {
    error_ = "libharu's PDF has no page with a font";
    return;
  }
  const std::string_view font = pdf.Text(pdf.Next(pdf.Next(fonts.begin).end));
  if (font.size() < 2 || font[0] != '/') {
    error_ = "libharu's PDF has no page with a font";
    return;
  }
  fontName_ = font.substr(1);
  contentsBegin_ = contents.begin, contentsEnd_ = contents.end;
  sizeBegin_ = size.begin, sizeEnd_ = size.end;
  tableAt_ = pdf.TableAt(), trailerAt_ = pdf.TrailerAt();
  startBegin_ = pdf.StartNumber().begin, startEnd_ = pdf.StartNumber().end;
  // One table of the objects from 0 on, as libharu writes it; the header ends where the first
  // object starts.
  headEnd_ = tableAt_;
  for (const PdfObjects::Entry& e : pdf.Entries()) {
    if (e.number != offsets_.size() || e.generation.size() > 5) {
      error_ = "libharu's PDF has a table of another form";
      return;
    }
    offsets_.push_back(e.offset);
    entries_.push_back(std::string(e.generation) + ' ' + e.kind);
    if (e.kind == 'n') headEnd_ = std::min<std::size_t>(headEnd_, e.offset);
    if (e.kind == 'n' && (e.offset >= tableAt_ || (e.offset > contentsBegin_ && e.offset < contentsEnd_))) {
      error_ = "libharu's PDF has an object out of place";
      return;
    }
  }
  if (contentsBegin_ < headEnd_ || contentsEnd_ > tableAt_ || sizeBegin_ < trailerAt_ || startBegin_ < sizeEnd_) {
    error_ = "libharu's PDF has an object out of place";
    return;
  }
}

std::string PdfContentLayout::StreamStart(std::size_t k, std::size_t size) const {
  return std::to_string(offsets_.size() + k) + " 0 obj\n<<\n/Length " + std::to_string(size) +
         "\n/Filter /FlateDecode\n>>\nstream\r\n";
}

PdfFileParts PdfContentLayout::Tail(std::span<const std::uint64_t> starts, std::uint64_t tailAt) const {
  PdfFileParts out;
  std::string& contents = out.made.emplace_back("[");
  for (std::size_t k = 0; k < starts.size(); ++k) contents += ' ' + std::to_string(offsets_.size() + k) + " 0 R";
  contents += " ]";
  // base's objects move by where the tail starts and by the page's new /Contents before them.
  const std::int64_t grown = static_cast<std::int64_t>(contents.size()) -
                             static_cast<std::int64_t>(contentsEnd_ - contentsBegin_);
  std::string& table = out.made.emplace_back("xref\n0 " + std::to_string(offsets_.size() + starts.size()) + "\n");
  char line[32];
  for (std::size_t n = 0; n < offsets_.size(); ++n) {
    std::uint64_t offset = offsets_[n];
    if (entries_[n].back() == 'n') offset = tailAt + (offset - headEnd_) + (offset > contentsBegin_ ? grown : 0);
    std::snprintf(line, sizeof line, "%010llu %s\r\n", static_cast<unsigned long long>(offset), entries_[n].c_str());
    table += line;
  }
  for (const std::uint64_t start : starts) {
    std::snprintf(line, sizeof line, "%010llu 00000 n\r\n", static_cast<unsigned long long>(start));
    table += line;
  }
  const std::string& size = out.made.emplace_back(std::to_string(offsets_.size() + starts.size()));
  const std::uint64_t newTableAt = tailAt + (tableAt_ - headEnd_) + grown;
  const std::string& start = out.made.emplace_back(std::to_string(newTableAt));
  out.parts = {base_.substr(headEnd_, contentsBegin_ - headEnd_),
               contents,
               base_.substr(contentsEnd_, tableAt_ - contentsEnd_),
               table,
               base_.substr(trailerAt_, sizeBegin_ - trailerAt_),
               size,
               base_.substr(sizeEnd_, startBegin_ - sizeEnd_),
               start,
               base_.substr(startEnd_)};
  return out;
}

}  // namespace orvel
