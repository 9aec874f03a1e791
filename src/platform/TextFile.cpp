// CP932 text files ⇄ UTF-16 text through tables built once from iconv's "CP932": every code
// is decoded, and kept as a character only when encoding that character gives the same code
// back; everything else travels as a stand-in of its byte.
#include "platform/TextFile.h"

#include <iconv.h>

#include <array>
#include <mutex>
#include <vector>

#include "platform/AtomicSave.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"

namespace orvel {
namespace {

constexpr char16_t kNone = 0;
constexpr unsigned kTrailFirst = 0x40;
constexpr unsigned kTrailLast = 0xFC;

struct Cp932Tables {
  std::array<char16_t, 256> single{};       // a byte's character, kNone for none
  std::vector<char16_t> pair;               // lead << 8 | trail → character, kNone for none
  std::vector<std::uint16_t> code;          // character → its code (< 0x100: one byte), 0 none
};

// One character of the code's bytes, or kNone when iconv refuses them or gives more.
char16_t DecodeOne(iconv_t cd, const char* bytes, std::size_t length) {
  char16_t out[4] = {};
  char* src = const_cast<char*>(bytes);
  std::size_t srcLeft = length;
  char* dst = reinterpret_cast<char*>(out);
  std::size_t dstLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0)
    return kNone;
  return sizeof out - dstLeft == sizeof(char16_t) ? out[0] : kNone;
}

// The bytes iconv writes for one character (empty when it has none in CP932).
std::string EncodeOne(iconv_t cd, char16_t c) {
  char out[8] = {};
  char* src = reinterpret_cast<char*>(&c);
  std::size_t srcLeft = sizeof c;
  char* dst = out;
  std::size_t dstLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, sizeof out - dstLeft);
}

bool IsStandIn(char16_t c) { return c >= kByteStandIn && c <= kByteStandIn + 0xFF; }

const Cp932Tables& Tables() {
  static Cp932Tables tables;
  static std::once_flag once;
  std::call_once(once, [] {
    tables.pair.assign(0x10000, kNone);
    tables.code.assign(0x10000, 0);
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-16LE");
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) return;
    // A character is taken only when it is written back as the very same code.
    auto keep = [&](unsigned codeValue, const std::string& bytes, char16_t c) {
      if (c == kNone || IsStandIn(c) || c == u'\r' || c == u'\n') return false;
      if (EncodeOne(enc, c) != bytes) return false;
      tables.code[c] = static_cast<std::uint16_t>(codeValue);
      return true;
    };
    for (unsigned b = 1; b < 0x100; ++b) {
      if (IsSjisLeadByte(static_cast<unsigned char>(b))) continue;
      const std::string bytes(1, static_cast<char>(b));
      const char16_t c = DecodeOne(dec, bytes.data(), 1);
      if (keep(b, bytes, c)) tables.single[b] = c;
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
        const char16_t c = DecodeOne(dec, bytes.data(), 2);
        const unsigned codeValue = lead << 8 | trail;
        if (keep(codeValue, bytes, c)) tables.pair[codeValue] = c;
      }
    }
    iconv_close(dec);
    iconv_close(enc);
  });
  return tables;
}

const char* BreakBytes(LineBreak b) {
  switch (b) {
    case LineBreak::CrLf: return "\r\n";
    case LineBreak::Lf: return "\n";
    case LineBreak::Cr: return "\r";
  }
  return "\r\n";
}

}  // namespace

std::u16string DecodeCp932Text(std::string_view bytes, TextFileFormat* format) {
  const Cp932Tables& t = Tables();
  TextFileFormat found;
  bool sawBreak = false;
  bool endsWithBreak = false;
  std::u16string text;
  text.reserve(bytes.size());
  auto noteBreak = [&](LineBreak b) {
    if (!sawBreak) found.lineBreak = b;
    sawBreak = true;
    text.push_back(u'\n');
  };
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    endsWithBreak = b == '\r' || b == '\n';
    if (b == '\r') {
      const bool crlf = i + 1 < n && bytes[i + 1] == '\n';
      noteBreak(crlf ? LineBreak::CrLf : LineBreak::Cr);
      i += crlf ? 2 : 1;
      continue;
    }
    if (b == '\n') {
      noteBreak(LineBreak::Lf);
      ++i;
      continue;
    }
    if (IsSjisLeadByte(b) && i + 1 < n) {
      const char16_t c = t.pair[b << 8 | static_cast<unsigned char>(bytes[i + 1])];
      if (c != kNone) {
        text.push_back(c);
        i += 2;
        continue;
      }
    }
    text.push_back(t.single[b] != kNone ? t.single[b] : static_cast<char16_t>(kByteStandIn + b));
    ++i;
  }
  // The last line's break is the file's form, not an empty line of the text.
  found.finalLineBreak = endsWithBreak || n == 0;
  if (endsWithBreak) text.pop_back();
  if (format) *format = found;
  return text;
}

EncodedText EncodeCp932Text(std::u16string_view text, const TextFileFormat& format) {
  EncodedText r;
  if (text.empty()) return r;
  const Cp932Tables& t = Tables();
  const char* lineBreak = BreakBytes(format.lineBreak);
  r.bytes.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\n') {
      r.bytes += lineBreak;
    } else if (IsStandIn(c)) {
      r.bytes.push_back(static_cast<char>(c - kByteStandIn));
    } else if (const std::uint16_t code = t.code[c]; code != 0) {
      if (code > 0xFF) r.bytes.push_back(static_cast<char>(code >> 8));
      r.bytes.push_back(static_cast<char>(code & 0xFF));
    } else {
      r.bytes.clear();
      r.unrepresentable = i;
      return r;
    }
  }
  if (format.finalLineBreak) r.bytes += lineBreak;
  return r;
}

TextLoadResult LoadTextFile(const std::string& path) {
  TextLoadResult r;
  FileReadResult read = ReadFileBytes(path, kMaxTextFileBytes);
  switch (read.status) {
    case FileReadResult::Status::Ok: break;
    case FileReadResult::Status::Missing: r.error = path + "\nファイルが見つかりません。"; return r;
    case FileReadResult::Status::TooLarge: r.error = path + "\nファイルが大きすぎます。"; return r;
    case FileReadResult::Status::NotRegular:
    case FileReadResult::Status::Error: r.error = path + "\nファイルが開けません。\n" + read.error; return r;
  }
  r.text = DecodeCp932Text(read.bytes, &r.format);
  r.ok = true;
  return r;
}

bool SaveTextFile(const std::string& path, std::u16string_view text, const TextFileFormat& format,
                  std::string* error) {
  const EncodedText encoded = EncodeCp932Text(text, format);
  if (encoded.unrepresentable) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < *encoded.unrepresentable; ++i)
      if (text[i] == u'\n') ++line;
    if (error)
      *error = path + "\n" + std::to_string(line) + " 行目に Shift-JIS で保存できない文字があります。";
    return false;
  }
  const AtomicSaveResult saved = WriteFileAtomically(path, encoded.bytes);
  if (saved) return true;
  if (error) *error = path + "\nファイルに書き込めません。\n" + saved.error;
  return false;
}

}  // namespace orvel
