// CP932 ⇄ UTF-8 through iconv, one conversion descriptor per call (cheap next to the callers'
// own work, and safe from any thread).
#include "platform/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace orvel {
namespace {

std::string Convert(std::string_view in, const char* to, const char* from,
                    std::size_t badInputBytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      std::size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // An invalid or truncated sequence: emit '?' and skip the offending input.
    if (dstLeft == 0) {
      std::size_t used = out.size();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    *dst++ = '?';
    --dstLeft;
    std::size_t skip = std::min(srcLeft, badInputBytes);
    if (errno == EILSEQ && badInputBytes > 1) {
      // UTF-8: skip the whole multi-byte sequence of the unconvertible character.
      unsigned char lead = static_cast<unsigned char>(*src);
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      skip = std::min(skip, srcLeft);
    } else if (errno == EILSEQ && IsSjisLeadByte(static_cast<unsigned char>(*src)) &&
               srcLeft >= 2) {
      skip = 2;
    }
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - dstLeft);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert(cp932, "UTF-8", "CP932", 1); }

std::string Utf8ToCp932(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8", 4); }

}  // namespace orvel
