// Settings-file parsing, lookup and writing with the Windows profile semantics.
#include "platform/IniFile.h"

#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/NumberFormat.h"

namespace orvel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}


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

IniFile::Line IniFile::Line::KeyLine(std::string_view key, std::string_view value) {
  Line l;
  l.raw.reserve(key.size() + 1 + value.size());
  l.raw.append(key).append("=").append(value);
  l.isKey = true;
  l.keyEnd = key.size();
  l.valueBegin = key.size() + 1;
  return l;
}

std::size_t IniFile::Section::FindKey(std::string_view key) const {
  return keyLines.Find(key, [this](std::size_t i) { return lines[i].Key(); });
}

void IniFile::Section::AddLine(Line line) {
  if (line.isKey) {
    keyLines.Add(line.Key(), lines.size(), [this](std::size_t i) { return lines[i].Key(); });
    keysEnd = lines.size() + 1;
  }
  lines.push_back(std::move(line));
}

IniFile::Section& IniFile::AddSection(Section section) {
  if (section.hasHeader)
    sectionIndex_.Add(section.name, sections_.size(), [this](std::size_t i) { return std::string_view(sections_[i].name); });
  sections_.push_back(std::move(section));
  return sections_.back();
}

IniFile IniFile::Parse(std::span<const std::uint8_t> bytes) {
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
    ini.utf8Bom_ = true;
    text.remove_prefix(kUtf8ByteOrderMark.size());
  }
  ini.AddSection(Section{});  // lines before the first header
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
        ini.AddSection(std::move(s));
        continue;
      }
    }
    Line line;
    line.raw = std::string(raw);
    if (!trimmed.empty() && trimmed.front() != ';') {
      const std::size_t eq = FindSjis(raw, '=');
      const std::string_view key = eq == std::string_view::npos ? std::string_view() : Trim(raw.substr(0, eq));
      if (!key.empty()) {
        line.isKey = true;
        line.keyBegin = static_cast<std::size_t>(key.data() - raw.data());
        line.keyEnd = line.keyBegin + key.size();
        line.valueBegin = eq + 1;
      }
    }
    ini.sections_.back().AddLine(std::move(line));
  }
  return ini;
}

IniFile::LoadResult IniFile::Load(const std::string& path) {
  LoadResult r;
  FileReadResult file = ReadFileBytes(path, kMaxIniFileBytes);
  if (file.status == FileReadResult::Status::Missing) return r;
  if (file.status != FileReadResult::Status::Ok) {
    r.error = file.error;
  } else if (file.bytes.find('\0') != std::string::npos) {
    // No text file holds a NUL byte: blocks zeroed by a crash, or a UTF-16 file. Its keys
    // cannot be told apart, and writing keys into it would mix two files.
    r.error = path + ": damaged (it holds NUL bytes)";
  } else {
    r.ini = Parse(std::string_view(file.bytes));
  }
  return r;
}

std::string IniFile::Serialize() const {
  std::size_t size = kUtf8ByteOrderMark.size();
  for (const Section& s : sections_) {
    size += s.headerRaw.size() + 2;
    for (const Line& l : s.lines) size += l.raw.size() + 2;
  }
  std::string out;
  out.reserve(size);
  if (utf8Bom_) out += kUtf8ByteOrderMark;
  for (const Section& s : sections_) {
    if (s.hasHeader) out.append(s.headerRaw).append("\r\n");
    for (const Line& l : s.lines) out.append(l.raw).append("\r\n");
  }
  return out;
}

AtomicSaveResult IniFile::Save(const std::string& path) const {
  return WriteFileAtomically(path, Serialize());
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  const std::size_t i =
      sectionIndex_.Find(name, [this](std::size_t at) { return std::string_view(sections_[at].name); });
  return i == NameIndex::npos ? nullptr : &sections_[i];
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
      if (l.isKey) out.emplace_back(l.Key());
  return out;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const std::size_t line = s->FindKey(key);
  if (line == NameIndex::npos) return std::nullopt;
  std::string_view v = Trim(s->lines[line].Value());
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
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
    s = &AddSection(std::move(added));
  }
  if (const std::size_t line = s->FindKey(k); line != NameIndex::npos) {
    Line& l = s->lines[line];
    l = Line::KeyLine(l.Key(), v);
    return true;
  }
  // A new key goes after the section's last key, ahead of trailing blank or comment lines;
  // only lines that are no keys follow it, so the key index stays valid.
  const std::size_t at = s->keysEnd;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line::KeyLine(k, v));
  s->keyLines.Add(k, at, [s](std::size_t i) { return s->lines[i].Key(); });
  s->keysEnd = at + 1;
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
