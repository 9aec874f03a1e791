// Debug print and read routines.
#include "geomkernel/numerics/GeoDebug.h"

#include <charconv>

namespace orvel {

namespace {
FILE* Out(FILE* stream) { return stream ? stream : stdout; }
}  // namespace

void PrintDouble(FILE* stream, double x) {
  // to_chars is locale-free: a decimal comma never reaches a dump.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 12);
  if (x >= 0) std::fputc(' ', Out(stream));
  std::fwrite(buf, 1, static_cast<size_t>(r.ptr - buf), Out(stream));
}
void PrintInt(FILE* stream, int n) {
  if (n >= 0) std::fputc(' ', Out(stream));
  std::fprintf(Out(stream), "%d", n);
}
void PrintBool(FILE* stream, bool flag) { std::fputs(flag ? " TRUE" : "FALSE", Out(stream)); }
// A text is written as it is: taking it as a printf format would let a '%' in it read
// arguments that were never passed.
void PrintString(FILE* stream, const char* text) { std::fputs(text, Out(stream)); }
void PrintTab(FILE* stream) { std::fputc('\t', Out(stream)); }
void PrintTabs(FILE* stream, int n) {
  for (int i = 0; i < n; ++i) PrintTab(stream);
}
void PrintNewline(FILE* stream) { std::fputc('\n', Out(stream)); }
void PrintPoint(FILE* stream, const GeoPoint& p) {
  PrintDouble(stream, p.x);
  PrintTab(stream);
  PrintDouble(stream, p.y);
}

double ReadDouble() {
  double x = 0;
  if (std::scanf("%lf", &x) != 1) return 0;
  return x;
}
int ReadInt() {
  int n = 0;
  if (std::scanf("%d", &n) != 1) return 0;
  return n;
}
GeoPoint* ReadPoint(GeoPoint* p) {
  p->x = ReadDouble();
  p->y = ReadDouble();
  return p;
}

}  // namespace orvel
