// DXF group lines and the five entity records, formatted straight into the output buffer.
#include "exchange/DxfOutput.h"

#include <cmath>
#include <cstring>

#include "document/PlaneGeometry.h"
#include "exchange/DxfWriter.h"
#include "platform/DecimalDigits.h"

namespace orvel {
namespace {

constexpr int kRealDecimals = 12;
// A group code line: three columns and CR LF.
constexpr std::size_t kCodeLine = 5;
constexpr std::size_t kIntBufferSize = 24;
constexpr int kTableCodes = 100;

// The code lines of the codes below 100, ready to copy.
struct CodeLines {
  char lines[kTableCodes][kCodeLine];
  constexpr CodeLines() : lines{} {
    for (int code = 0; code < kTableCodes; ++code) {
      char* l = lines[code];
      l[0] = ' ';
      l[1] = code < 10 ? ' ' : static_cast<char>('0' + code / 10);
      l[2] = static_cast<char>('0' + code % 10);
      l[3] = '\r';
      l[4] = '\n';
    }
  }
};
constexpr CodeLines kCodeLines;

char* PutCode(char* p, int code) {
  if (code >= 0 && code < kTableCodes) {
    std::memcpy(p, kCodeLines.lines[code], kCodeLine);
    return p + kCodeLine;
  }
  char digits[kIntBufferSize];
  const char* end = WriteUnsigned(digits, static_cast<std::uint64_t>(code < 0 ? 0 : code));
  const std::size_t n = static_cast<std::size_t>(end - digits);
  for (std::size_t k = n; k < 3; ++k) *p++ = ' ';
  std::memcpy(p, digits, n);
  p += n;
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

char* PutLine(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

std::string DxfSingleLine(std::string_view text) {
  std::string out(text);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') ++i;
    out[kept++] = out[i] == '\r' || out[i] == '\n' ? ' ' : out[i];
  }
  out.resize(kept);
  return out;
}

void DxfOutput::Group(int code, std::string_view value) {
  char* p = out_.Space(kCodeLine + kIntBufferSize + value.size() + 2);
  out_.Advance(PutLine(PutCode(p, code), value));
}

void DxfOutput::Real(int code, double value) {
  if (!std::isfinite(value)) {
    nonFinite_ = true;
    return;
  }
  char* p = out_.Space(kCodeLine + kIntBufferSize + kFixedBufferSize + 2);
  p = WriteFixed(PutCode(p, code), value, kRealDecimals);
  *p++ = '\r';
  *p++ = '\n';
  out_.Advance(p);
}

void DxfOutput::Colour(int colour) {
  char* p = PutCode(out_.Space(kCodeLine + 2 * kIntBufferSize), 62);
  p = WriteSigned(p, colour);
  *p++ = '\r';
  *p++ = '\n';
  out_.Advance(p);
}

void DxfOutput::BeginElement() {
  elementStart_ = out_.Mark();
  nonFinite_ = false;
}

void DxfOutput::EndElement() {
  if (nonFinite_) {
    out_.Rewind(elementStart_);
    ++skipped_;
  }
  nonFinite_ = false;
  out_.Boundary();
  elementStart_ = out_.Mark();
}

void DxfOutput::Head(std::string_view kind, int lineType, int colour) {
  Group(0, kind);
  Group(8, layer_);
  Group(6, DxfLineTypeName(lineType));
  Colour(colour);
}

void DxfOutput::Point(int colour, double x, double y) {
  Group(0, "POINT");
  Group(8, layer_);
  Real(10, x);
  Real(20, y);
  Colour(colour);
}

void DxfOutput::Line(int lineType, int colour, double x1, double y1, double x2, double y2) {
  Head("LINE", lineType, colour);
  Real(10, x1);
  Real(20, y1);
  Real(11, x2);
  Real(21, y2);
}

void DxfOutput::Circle(int lineType, int colour, double cx, double cy, double r) {
  Head("CIRCLE", lineType, colour);
  Real(10, cx);
  Real(20, cy);
  Real(40, r);
}

void DxfOutput::Arc(int lineType, int colour, double cx, double cy, double r, double start,
                    double end) {
  Head("ARC", lineType, colour);
  Real(10, cx);
  Real(20, cy);
  Real(40, r);
  Real(50, RadToDeg(start));
  Real(51, RadToDeg(end));
}

void DxfOutput::Text(std::string_view text, int colour, double x, double y, double angle,
                     double height) {
  Group(0, "TEXT");
  Group(8, layer_);
  Colour(colour);
  Real(10, x);
  Real(20, y);
  Real(40, height * ds_);
  Real(50, RadToDeg(angle));
  if (text.find_first_of("\r\n") == std::string_view::npos) Group(1, text);
  else Group(1, DxfSingleLine(text));
}

}  // namespace orvel
