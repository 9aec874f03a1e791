// Code-page names and conversions of imported drawings.
#include "importtext/CodePages.h"

#include "importtext/ImportCaches.h"
#include "importtext/ModelText.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvel {

namespace {

// The decimal number made of the whole text; 0 when it is not one.
int Number(std::string_view s) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
  return v;
}

// One conversion descriptor per direction and code page, opened on first use and closed when
// the program ends.
class DescriptorCache {
 public:
  ~DescriptorCache() {
    for (auto& [key, cd] : cache_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t Get(const std::string& to, const std::string& from) {
    const std::string key = to + '|' + from;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    cache_.emplace(key, cd);
    return cd;
  }

 private:
  std::map<std::string, iconv_t> cache_;
};

iconv_t Descriptor(const std::string& to, const std::string& from) {
  AwaitImportCaches();
  static DescriptorCache cache;
  return cache.Get(to, from);
}

bool Bad(iconv_t cd) { return cd == reinterpret_cast<iconv_t>(-1); }

// Code pages whose bytes below 0x80 are the ASCII characters themselves (iconv converts them
// so): plain ASCII text in them needs no conversion descriptor, whose first opening loads
// conversion modules.
bool AsciiIsIdentity(int CodePage) {
  for (const int cp : kAsciiIdentityCodePages)
    if (cp == CodePage) return true;
  return false;
}

template <class C>
bool IsPlainAscii(std::basic_string_view<C> Text) {
  std::make_unsigned_t<C> any = 0;
  for (const C c : Text) any |= static_cast<std::make_unsigned_t<C>>(c);
  return any < 0x80;
}

}  // namespace

int GetDWGCodePageByName(std::string_view Name) {
  const std::string u = UpperCase(Name);
  std::size_t at = u.find("ANSI_");
  if (at != std::string::npos) return Number(std::string_view(u).substr(at + 5));
  at = u.find("DOS");
  if (at != std::string::npos) return Number(std::string_view(u).substr(at + 3));
  at = u.find("ISO");
  const std::size_t dash = u.find('-');
  if (at != std::string::npos && dash != std::string::npos) {
    const std::size_t from = at + 3;
    const int a = dash >= from ? Number(std::string_view(u).substr(from, dash - from)) : 0;
    const int b = Number(std::string_view(u).substr(dash + 1));
    return a == 8859 ? 28590 + b : a;
  }
  return 0;
}

std::u16string StrToUnicode(int CodePage, std::string_view Text) {
  const char16_t* table = SingleByteCodePageTable(CodePage);
  if (!table) return {};
  // Sized at once and filled in place: texts are converted whole, often many times over.
  std::u16string r(Text.size(), u'\0');
  char16_t* out = r.data();
  for (unsigned char b : Text) *out++ = table[b];
  return r;
}

std::u16string MultiByteToWide(int CodePage, std::string_view Text) {
  if (CodePage == 0) CodePage = kSystemCodePage;
  if (AsciiIsIdentity(CodePage) && IsPlainAscii(Text))
    return std::u16string(Text.begin(), Text.end());
  iconv_t cd = Descriptor("UTF-16LE", "CP" + std::to_string(CodePage));
  if (Bad(cd) || Text.empty()) return {};
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(Text.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(Text.data());
  std::size_t srcLeft = Text.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG || dstLeft < 2) break;  // cannot happen: 4 bytes out per byte in
    // A letter held back for a combining mark (code page 1258) comes before the '?'.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    if (dstLeft < 2) break;
    // A byte that does not convert becomes '?', as the platform's conversion does.
    *dst++ = '?';
    *dst++ = 0;
    dstLeft -= 2;
    ++src;
    --srcLeft;
  }
  // The last letter may still be held back for a combining mark that never came.
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  const std::size_t bytes = out.size() - dstLeft;
  std::u16string r(bytes / 2, u'\0');
  for (std::size_t i = 0; i < r.size(); ++i)
    r[i] = char16_t(static_cast<unsigned char>(out[2 * i]) |
                    (static_cast<unsigned char>(out[2 * i + 1]) << 8));
  return r;
}

std::string WideToAnsi(std::u16string_view Text) {
  if (Text.empty()) return {};
  if (IsPlainAscii(Text) && AsciiIsIdentity(kSystemCodePage)) return std::string(Text.begin(), Text.end());
  iconv_t cd = Descriptor("CP" + std::to_string(kSystemCodePage), "UTF-16LE");
  if (Bad(cd)) return {};
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(Text.size() * 2, '\0');
  for (std::size_t i = 0; i < Text.size(); ++i) {
    in[2 * i] = char(Text[i] & 0xFF);
    in[2 * i + 1] = char(Text[i] >> 8);
  }
  std::string out(Text.size() * 2 + 8, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG || dstLeft < 1) break;
    // A character without a form in the code page becomes '?' (a surrogate pair as one).
    *dst++ = '?';
    --dstLeft;
    const char16_t c = char16_t(static_cast<unsigned char>(src[0]) |
                                (static_cast<unsigned char>(src[1]) << 8));
    const std::size_t skip = (c >= 0xD800 && c < 0xDC00 && srcLeft >= 4) ? 4 : 2;
    src += skip < srcLeft ? skip : srcLeft;
    srcLeft -= skip < srcLeft ? skip : srcLeft;
  }
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace orvel
