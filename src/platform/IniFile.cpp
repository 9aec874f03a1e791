// Settings-file parsing, lookup and writing with the Windows profile semantics.
#include "platform/IniFile.h"

#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/NumberFormat.h"

namespace orvel {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of the first single-byte c, stepping over double-byte characters.
std::size_t FindSjis(std::string_view s, char c) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

bool HasLineBreak(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

}  // namespace

bool EqualsNoCaseSjis(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(a[i]))) {
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
      ++i;
      continue;
    }
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

IniFile IniFile::Parse(std::span<const std::uint8_t> bytes) {
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  if (text.substr(0, kBom.size()) == kBom) {
    ini.utf8Bom_ = true;
    text.remove_prefix(kBom.size());
  }
  ini.sections_.push_back(Section{});  // lines before the first header
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end;
    // One line end: CRLF, LF or a lone CR.
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }

    const std::string_view trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed.front() == '[') {
      const std::size_t close = FindSjis(trimmed, ']');
      if (close != std::string_view::npos) {
        Section s;
        s.name = std::string(Trim(trimmed.substr(1, close - 1)));
        s.hasHeader = true;
        s.headerRaw = std::string(raw);
        ini.sections_.push_back(std::move(s));
        continue;
      }
    }
    Line line;
    line.raw = std::string(raw);
    if (!trimmed.empty() && trimmed.front() != ';') {
      const std::size_t eq = FindSjis(raw, '=');
      if (eq != std::string_view::npos && !Trim(raw.substr(0, eq)).empty()) {
        line.isKey = true;
        line.key = std::string(Trim(raw.substr(0, eq)));
        line.value = std::string(raw.substr(eq + 1));
      }
    }
    ini.sections_.back().lines.push_back(std::move(line));
  }
  return ini;
}

IniFile::LoadResult IniFile::Load(const std::string& path) {
  LoadResult r;
  FileReadResult file = ReadFileBytes(path, kMaxIniFileBytes);
  if (file.status == FileReadResult::Status::Ok)
    r.ini = Parse(std::string_view(file.bytes));
  else if (file.status != FileReadResult::Status::Missing)
    r.error = file.error;
  return r;
}

std::string IniFile::Serialize() const {
  std::string out;
  if (utf8Bom_) out += kBom;
  for (const Section& s : sections_) {
    if (s.hasHeader) out += s.headerRaw + "\r\n";
    for (const Line& l : s.lines) out += l.raw + "\r\n";
  }
  return out;
}

bool IniFile::Save(const std::string& path, std::string* error) const {
  return WriteFileAtomically(path, Serialize(), error);
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_)
    if (s.hasHeader && EqualsNoCaseSjis(s.name, name)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return Find(section, key).has_value();
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  for (const Section& s : sections_)
    if (s.hasHeader) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.isKey) out.push_back(l.key);
  return out;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const Line& l : s->lines) {
    if (!l.isKey || !EqualsNoCaseSjis(l.key, key)) continue;
    std::string_view v = Trim(l.value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  auto v = Find(section, key);
  return v ? *v : std::string(def);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  auto v = Find(section, key);
  if (!v) return def;
  return ParseInteger32(*v).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  auto v = Find(section, key);
  if (!v) return def;
  return ParseRealStrict(*v).value_or(def);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view sec = Trim(section);
  const std::string_view k = Trim(key);
  if (sec.empty() || HasLineBreak(sec) || FindSjis(sec, ']') != std::string_view::npos) return false;
  if (k.empty() || HasLineBreak(k) || FindSjis(k, '=') != std::string_view::npos ||
      k.front() == '[' || k.front() == ';')
    return false;
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';

  Section* s = FindSection(sec);
  if (!s) {
    Section added;
    added.name = std::string(sec);
    added.hasHeader = true;
    added.headerRaw = "[" + added.name + "]";
    sections_.push_back(std::move(added));
    s = &sections_.back();
  }
  for (Line& l : s->lines) {
    if (l.isKey && EqualsNoCaseSjis(l.key, k)) {
      l.value = v;
      l.raw = l.key + "=" + v;
      return true;
    }
  }
  // A new key goes after the section's last key, ahead of trailing blank or comment lines.
  std::size_t at = 0;
  for (std::size_t i = 0; i < s->lines.size(); ++i)
    if (s->lines[i].isKey) at = i + 1;
  Line l;
  l.isKey = true;
  l.key = std::string(k);
  l.value = v;
  l.raw = l.key + "=" + v;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
  return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  return WriteString(section, key, FormatRealShortest(value));
}

}  // namespace orvel
