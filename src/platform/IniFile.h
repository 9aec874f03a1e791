// IniFile: the settings file reader and writer. It reads and writes key by key the way the
// Windows profile functions did, so files written by the Windows program and by this one read
// alike: sections and keys are matched without regard to case, a missing key or an unreadable
// value gives the caller's default, and every section, key, comment and line the program does
// not know survives a write unchanged. Values are kept as the file's CP932 bytes; the file is
// written with CRLF line ends and saved through a temporary file and rename.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicSave.h"
#include "platform/NameIndex.h"

namespace orvel {

/// The largest settings file read; a bigger one is refused rather than loaded.
inline constexpr std::size_t kMaxIniFileBytes = 8 * 1024 * 1024;

class IniFile {
 public:
  IniFile() = default;

  /// Parses the file's bytes; never fails (lines that are neither a section nor a key are kept
  /// as they stand).
  static IniFile Parse(std::span<const std::uint8_t> bytes);
  static IniFile Parse(std::string_view bytes);

  struct LoadResult;
  /// Reads path. A missing file gives an empty IniFile and no error, as Windows does; a file
  /// that is unreadable, oversized, not a regular file or damaged (holding a NUL byte) gives an
  /// empty IniFile and the reason in error.
  static LoadResult Load(const std::string& path);

  /// The whole file as bytes, CRLF line ends.
  std::string Serialize() const;
  /// Saves atomically (WriteFileAtomically).
  AtomicSaveResult Save(const std::string& path) const;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  /// Section names in file order; key names of a section in file order (as spelled there).
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  /// The value of the first matching key of the first matching section, with surrounding blanks
  /// and one pair of enclosing quotes removed; nullopt when there is none.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  /// The same value as a view into the file, valid until the file changes: what reads a number
  /// needs no copy of the text.
  std::optional<std::string_view> FindView(std::string_view section, std::string_view key) const;

  /// CP932 bytes of the value, or def.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  /// Decimal, or hexadecimal after "0x" or "$"; def when missing or not an integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t def) const;
  /// An integer, nonzero = true; def when missing or not an integer.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  /// A real with a point as decimal separator; def when missing, empty or unreadable.
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  /// Sets the value (CP932 bytes), adding the key at the end of its section and the section at
  /// the end of the file when they are missing. Line breaks in the value become blanks (a value
  /// cannot span lines). Returns false, changing nothing, for a section or key name that could
  /// not be read back (empty, line breaks, ']' in a section, '=' in a key, leading '[' or ';').
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  /// Writes "1" or "0".
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  /// Writes the shortest text of up to 15 significant digits, C locale.
  bool WriteFloat(std::string_view section, std::string_view key, double value);

 private:
  struct Line {
    std::string raw;             // the line as read (or as last written)
    std::size_t keyBegin = 0;    // key lines: where the trimmed key stands in raw
    std::size_t keyEnd = 0;
    std::size_t valueBegin = 0;  // key lines: the text after '=' as it stands
    bool isKey = false;
    std::string_view Key() const { return std::string_view(raw).substr(keyBegin, keyEnd - keyBegin); }
    std::string_view Value() const { return std::string_view(raw).substr(valueBegin); }
    /// A key line "key=value".
    static Line KeyLine(std::string_view key, std::string_view value);
  };
  struct Section {
    std::string name;          // trimmed; empty for the lines before the first section
    bool hasHeader = false;
    std::vector<Line> lines;   // header line is not among them
    std::string headerRaw;
    // The first line of each key, so that a lookup does not scan the section: start-up
    // reads lists of a million keys.
    NameIndex keyLines;
    std::size_t keysEnd = 0;   // one past the last key line; new keys go here
    void AddLine(Line line);
    /// The line of key, or NameIndex::npos.
    std::size_t FindKey(std::string_view key) const;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  Section& AddSection(Section section);

  std::vector<Section> sections_;
  NameIndex sectionIndex_;  // the first section of each name
  bool utf8Bom_ = false;
};

struct IniFile::LoadResult {
  IniFile ini;
  std::string error;  // empty: loaded, or the file was missing
};


}  // namespace orvel
