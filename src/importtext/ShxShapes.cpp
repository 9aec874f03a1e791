// The SHX shape interpreter: a shape's byte code moves a pen, draws straight strokes and arcs,
// changes scale, saves and restores positions and calls other shapes. Each shape is built once
// per orientation at pen (0, 0) and scale 1, kept as a vertex list with that orientation's end
// pen and extent, and placed by copying. A damaged definition never reads past its bytes: a command
// cut short ends the shape, the position stack ignores pushes when full and pops when empty,
// and subshape calls stop at a fixed nesting depth, so a shape that calls itself fails.
#include <unistd.h>

#include <cmath>

#include "importtext/ImportGeometry.h"
#include "importtext/ShxFontList.h"
#include "platform/FileBytes.h"

namespace orvel {

namespace {

// Start value for the running minimum and maximum of an extent. Interpret also writes it into Top
// and Bottom to mark a record whose extent has not been measured yet.
constexpr double kExtentUnset = 100000;
// Lies below kExtentUnset, so a Top still holding -100000 passes the magnitude test in
// ProcessSymb.
constexpr double kExtentOverflow = 90000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kOctant = kPi / 4;
constexpr double kMaxNameBytes = 129;
// Maps a bulge byte to a tangent: 127 gives 1, a half circle.
constexpr double kBulgeUnit = 127;
constexpr int kArcExtentSteps = 5;

// Vector directions by the low nibble of a vector byte.
constexpr double kDirections[16][2] = {
    {1, 0},   {1, 0.5},   {1, 1},   {0.5, 1},  {0, 1},  {-0.5, 1}, {-1, 1}, {-1, 0.5},
    {-1, 0},  {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

// The byte code of one definition, read without passing its end.
class CodeReader {
 public:
  // Clamps the end to the bytes really held, because the size in the index can exceed what was
  // read. A start beyond the end makes the first read fail.
  CodeReader(const std::vector<std::uint8_t>& d, std::size_t from, std::size_t end)
      : d_(d), pos_(from), end_(std::min(end, d.size())) {}
  bool Byte(std::uint8_t& b) {
    if (pos_ >= end_) return false;
    b = d_[pos_++];
    return true;
  }
  // Reads a two's complement byte, so 0xFE becomes -2. On failure v keeps its value.
  bool Signed(int& v) {
    std::uint8_t b = 0;
    if (!Byte(b)) return false;
    v = std::int8_t(b);
    return true;
  }

 private:
  // Held by reference: the vector must outlive the reader, as the local copy in Interpret does.
  const std::vector<std::uint8_t>& d_;
  std::size_t pos_, end_;
};

void Widen(TzkSHXShapeBuild& r, double x, double y) {
  r.Left = std::min(r.Left, x);
  r.Right = std::max(r.Right, x);
  r.Bottom = std::min(r.Bottom, y);
  r.Top = std::max(r.Top, y);
}

// The extent of the drawn strokes: both ends of every drawn stroke and five points along
// every arc; all zeros when nothing is drawn.
void ComputeExtent(TzkSHXShapeBuild& r, const TzkSHXVertexList& l) {
  // An inverted box, so the first Widen sets all four edges.
  r.Left = r.Bottom = kExtentUnset;
  r.Right = r.Top = -kExtentUnset;
  bool drawn = false;
  // Starts at 1 because a stroke runs from the previous vertex to this one, and vertex 0 has no
  // predecessor.
  for (std::size_t i = 1; i < l.size(); ++i) {
    if (!l[i].PenDown) continue;
    drawn = true;
    Widen(r, l[i - 1].X, l[i - 1].Y);
    Widen(r, l[i].X, l[i].Y);
  }
  for (std::size_t i = 1; i < l.size(); ++i) {
    const double b = l[i].Bulge;
    if (!l[i].PenDown || b == 0) continue;
    const TzkSHXVertex& a = l[i - 1];
    const double hx = (l[i].X - a.X) / 2, hy = (l[i].Y - a.Y) / 2;
    // The centre lies k half-chords to the left of the chord's midpoint. From (0, 0) to (2, 0)
    // with bulge 1, k is 0 and the centre (1, 0); with bulge 0.414, k is 1 and the centre (1, 1).
    // b is not zero here, so the division holds.
    const double k = (1 / b - b) / 2;
    const double cx = a.X + hx - k * hy, cy = a.Y + hy + k * hx;
    // Four times atan(b) is the signed included angle, so clockwise arcs step backwards. A half
    // circle is walked in steps of 36 degrees.
    const double step = 4 * std::atan(b) / kArcExtentSteps;
    double px = a.X - cx, py = a.Y - cy;
    for (int s = 0; s < kArcExtentSteps; ++s) {
      const double c = std::cos(step), sn = std::sin(step);
      const double nx = px * c - py * sn, ny = px * sn + py * c;
      px = nx;
      py = ny;
      Widen(r, cx + px, cy + py);
    }
  }
  if (!drawn) r.Left = r.Right = r.Bottom = r.Top = 0;
}

// Counts one level of subshape nesting for as long as it lives.
class NestingScope {
 public:
  // Tied to scope so that the early returns of a failing shape restore the count too.
  explicit NestingScope(int& n) : n_(n) { ++n_; }
  ~NestingScope() { --n_; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

 private:
  int& n_;
};

}  // namespace

// Fills Data, Name and CodeStart of one record. If the bytes cannot be had, Data stays empty and
// CodeStart lies past it, so interpretation finds no commands.
void TzkSHXFont::ReadDefinition(int Pos) {
  if (Pos < 0 || Pos >= int(Shapes.size())) return;
  TzkSHXRecord& r = Shapes[std::size_t(Pos)];
  r.Data.clear();
  if (!source_.empty()) {
    if (r.Offset < source_.size()) {
      // A definition running past the end of the font is cut to the bytes that exist.
      const std::size_t n = std::min<std::size_t>(r.Size, source_.size() - r.Offset);
      r.Data.assign(source_.begin() + r.Offset, source_.begin() + r.Offset + n);
    }
  } else {
    // Only a regular file: what was read as a font may since have been replaced by a FIFO.
    const int fd = RegularFileReader(Name).ReleaseDescriptor();
    if (fd < 0) return;  // the file has gone: the definition stays empty
    r.Data.resize(r.Size);
    // A short read keeps the bytes it got, and an error leaves none.
    const ssize_t got = ::pread(fd, r.Data.data(), r.Data.size(), off_t(r.Offset));
    ::close(fd);
    r.Data.resize(got > 0 ? std::size_t(got) : 0);
  }
  std::size_t n = 0;
  // The name ends at the first zero byte and the code begins after it: bytes 'A', 0, ... give the
  // name "A" and CodeStart 2. The scan covers one byte more than the longest name, to find its
  // terminator; without one, CodeStart is 130.
  const std::size_t scan = std::min<std::size_t>(r.Data.size(), kMaxNameBytes + 1);
  while (n < scan && r.Data[n] != 0) ++n;
  r.Name.assign(reinterpret_cast<const char*>(r.Data.data()),
                std::min<std::size_t>(n, std::size_t(kMaxNameBytes)));
  r.CodeStart = int(n < scan ? n + 1 : kMaxNameBytes + 1);
}

// Builds the shape on first use in this orientation, then places the kept strokes with the
// caller's pen and scale. A failed build is not kept, so the next call interprets the definition
// again.
bool TzkSHXFont::ProcessSymb(std::uint16_t Code, double& X, double& Y, double& S, bool Vertical,
                             bool Flag2, TzkSHXVertexList& List) {
  const int pos = FindSymbol(Code, Kind == tkNormSHX);
  if (pos <= 0 || pos >= int(Shapes.size())) return false;
  if (!Shapes[std::size_t(pos)].Build(Vertical).Strokes) {
    // A shape that calls itself arrives here with its strokes still unbuilt, so the recursion runs
    // until this limit and then every level fails.
    if (nesting_ >= kMaxShapeNesting) return false;
    NestingScope scope(nesting_);
    auto built = std::make_shared<TzkSHXVertexList>();
    ReadDefinition(pos);
    // Building at the origin with scale 1 lets one vertex list serve any placement.
    double ex = 0, ey = 0, es = 1;
    const bool ok = Extended && Kind == tkBigSHX
                        ? ExtSubSymb(pos, ex, ey, es, ExtWidth, ExtHeight, Vertical, Flag2, *built)
                        : SubSymb(pos, ex, ey, es, Vertical, Flag2, *built);
    TzkSHXRecord& r = Shapes[std::size_t(pos)];
    // The bytes are needed only while interpreting; building the other orientation reads them
    // again.
    r.Data.clear();
    r.Data.shrink_to_fit();
    if (!ok) return false;
    TzkSHXShapeBuild& b = r.Build(Vertical);
    b.EndX = ex;
    b.EndY = ey;
    b.EndScale = es;
    // Replaces the markers Interpret left in Top and Bottom. Strokes is set last, since its
    // presence is what marks the build as complete.
    ComputeExtent(b, *built);
    b.Strokes = std::move(built);
  }
  TzkSHXShapeBuild& r = Shapes[std::size_t(pos)].Build(Vertical);
  const TzkSHXVertexList& strokes = *r.Strokes;
  // Interpret opens its list with a pen-up vertex, so a shape that draws nothing, such as a space,
  // is not empty and still advances the pen.
  if (strokes.empty()) return false;
  List.reserve(List.size() + strokes.size());
  // The bulge is copied unscaled because it describes an angle, which uniform scaling does not
  // change.
  for (const TzkSHXVertex& v : strokes) List.push_back({X + S * v.X, Y + S * v.Y, v.Bulge, v.PenDown});
  // A Top this large counts as unmeasured, for example after Interpret has run the record directly
  // as a subshape. The vertical extent then becomes zero.
  if (std::fabs(r.Top) > kExtentOverflow) r.Top = r.Bottom = 0;
  // The pen must move before S changes, as EndX and EndY are in units of the scale at entry. With
  // S 2, EndX 6 and EndScale 0.5, X grows by 12 and S becomes 1.
  X += r.EndX * S;
  Y += r.EndY * S;
  S *= r.EndScale;
  return true;
}

// Shares Interpret with ExtSubSymb. The last argument decides only how code 7 reads its operands:
// a shape number here, seven bytes there.
bool TzkSHXFont::SubSymb(int Pos, double& X, double& Y, double& S, bool Vertical, bool Flag2,
                         TzkSHXVertexList& List) {
  return Interpret(Pos, X, Y, S, Vertical, Flag2, List, false);
}

bool TzkSHXFont::ExtSubSymb(int Pos, double& X, double& Y, double& S, std::uint8_t, std::uint8_t,
                            bool Vertical, bool Flag2, TzkSHXVertexList& List) {
  return Interpret(Pos, X, Y, S, Vertical, Flag2, List, true);
}

// Runs the definition that ReadDefinition must already have put into Data. X, Y and S are the live
// pen and scale and hold the end state afterwards. The result is false for a bad position or a
// failing subshape; a truncated definition still succeeds.
bool TzkSHXFont::Interpret(int Pos, double& X, double& Y, double& S, bool Vertical, bool Flag2,
                           TzkSHXVertexList& List, bool Ext) {
  if (Pos < 0 || Pos >= int(Shapes.size())) return false;
  {
    TzkSHXShapeBuild& r = Shapes[std::size_t(Pos)].Build(Vertical);
    r.Top = -kExtentUnset;
    r.Bottom = kExtentUnset;
  }
  // A copy: a nested placement may read definitions of this font again.
  const std::vector<std::uint8_t> def = Shapes[std::size_t(Pos)].Data;
  const std::size_t start = std::size_t(std::max(0, Shapes[std::size_t(Pos)].CodeStart));
  CodeReader rd(def, start, Shapes[std::size_t(Pos)].Size);
  bool pen = true, skip = false;
  double stack[kShapeStackDepth][2];
  int depth = 0;
  // A pen-up vertex at the start gives the first stroke its starting point.
  List.push_back({X, Y, 0, 0});
  // Records the pen where it is now, so X and Y must be updated before the call.
  auto record = [&](double bulge) { List.push_back({X, Y, bulge, std::uint8_t(pen ? 1 : 0)}); };
  std::uint8_t code = 0;
  // A command cut short by the end of the definition ends the shape like code 0.
  while (rd.Byte(code)) {
    // After code 14 in horizontal text the next command is read but has no effect. Its operands
    // are still consumed, otherwise they would be taken for commands: 14, 8, 3, 5 leaves the pen
    // where it was. Code 14 itself does not use up the skip.
    const bool act = !skip || code == 14;
    if (code != 14) skip = false;
    switch (code) {
      case 0:
        if (act) return true;
        break;
      case 1:
        if (act) pen = true;
        break;
      case 2:
        if (act) pen = false;
        break;
      case 3:
      case 4: {
        std::uint8_t n = 0;
        if (!rd.Byte(n)) return true;
        // A factor of 0 is ignored, as it would divide by zero or collapse the shape. From scale
        // 1, code 3 with 2 gives 0.5, and code 4 with 3 then gives 1.5.
        if (act && n != 0) S = code == 3 ? S / n : S * n;
        break;
      }
      case 5:
        if (act && depth < kShapeStackDepth) {
          stack[depth][0] = X;
          stack[depth][1] = Y;
          ++depth;
        }
        break;
      case 6:
        if (act && depth > 0) {
          --depth;
          X = stack[depth][0];
          Y = stack[depth][1];
          // The pen-up vertex makes the next stroke start at the restored position. Scale and pen
          // state are not restored.
          List.push_back({X, Y, 0, 0});
        }
        break;
      case 7: {
        if (Ext) {
          std::uint8_t b[7];
          for (std::uint8_t& v : b)
            if (!rd.Byte(v)) return true;
          if (!act) break;
          // The origin replaces the pen position instead of moving it. With S 1, operands 0, 1,
          // 44, 10, 20, 8, 8 run shape 300 (1 * 256 + 44) from (10, 20).
          X = b[3] * S;
          Y = b[4] * S;
          const int sub = FindSymbol(std::uint16_t(b[1] << 8 | b[2]), false);
          if (sub < 0 || nesting_ >= kMaxShapeNesting) return false;
          NestingScope scope(nesting_);
          // Bytes already present belong to an outer call, so they are neither read again nor
          // cleared here.
          const bool had = !Shapes[std::size_t(sub)].Data.empty();
          if (!had) ReadDefinition(sub);
          const bool ok = Interpret(sub, X, Y, S, Vertical, Flag2, List, true);
          if (!had) Shapes[std::size_t(sub)].Data.clear();
          if (!ok) return false;
        } else {
          std::uint8_t hi = 0, lo = 0;
          // Shape fonts number their shapes with one byte, the other kinds with two, high byte
          // first.
          if (Kind == tkNormSHX) {
            if (!rd.Byte(lo)) return true;
          } else if (!rd.Byte(hi) || !rd.Byte(lo)) {
            return true;
          }
          // The subshape's end pen and scale carry on into this shape. If it fails, this shape
          // fails too and ProcessSymb keeps nothing.
          if (act && !ProcessSymb(std::uint16_t(hi << 8 | lo), X, Y, S, Vertical, Flag2, List))
            return false;
        }
        break;
      }
      case 8:
      case 9:
        // Code 8 takes one displacement, code 9 a run closed by (0, 0). With S 0.5, code 8 with 4
        // and -2 moves the pen by (2, -1). A skipped run is still read up to its closing pair.
        for (;;) {
          int dx = 0, dy = 0;
          if (!rd.Signed(dx) || !rd.Signed(dy)) return true;
          if (code == 9 && dx == 0 && dy == 0) break;
          if (act) {
            X += dx * S;
            Y += dy * S;
            record(0);
          }
          if (code == 8) break;
        }
        break;
      case 10: {
        std::uint8_t r = 0, oct = 0;
        if (!rd.Byte(r) || !rd.Byte(oct)) return true;
        if (!act) break;
        const double R = r * S;
        const bool cw = (oct & 0x80) != 0;
        // The second byte holds the direction in its top bit, the start octant in the next three
        // and the octant count in the low four. 0x12 with radius 10 runs counter-clockwise from 45
        // to 135 degrees, moving X by -14.14 with bulge tan(22.5°) = 0.414.
        const int s = (oct & 0x7F) >> 4, c = oct & 15;
        const double cx = X - R * std::cos(s * kOctant), cy = Y - R * std::sin(s * kOctant);
        if (c > 0) {
          const int e = cw ? s - c : s + c;
          X = cx + R * std::cos(e * kOctant);
          Y = cy + R * std::sin(e * kOctant);
          const double b = std::tan(c * kPi / 16);
          record(cw ? -b : b);
        } else {
          // A count of 0 is a full circle. Its ends coincide, and a bulge needs a chord, so it is
          // drawn as two half circles by way of the opposite point. The pen then returns to the
          // saved start without rounding drift.
          const int e = cw ? s - 4 : s + 4;
          const double b = cw ? 1 : -1;
          const double sx = X, sy = Y;
          X = cx + R * std::cos(e * kOctant);
          Y = cy + R * std::sin(e * kOctant);
          record(b);
          X = sx;
          Y = sy;
          record(b);
        }
        break;
      }
      case 11: {
        std::uint8_t so = 0, eo = 0, rh = 0, rl = 0, oct = 0;
        if (!rd.Byte(so) || !rd.Byte(eo) || !rd.Byte(rh) || !rd.Byte(rl) || !rd.Byte(oct))
          return true;
        if (!act) break;
        const double R = (rh * 256 + rl) * S;
        const bool cw = (oct & 0x80) != 0;
        const int s = (oct & 0x7F) >> 4;
        int c = oct & 15;
        if (c == 0) c = 8;
        // Offsets are in 256ths of an octant, rounded up to whole degrees. Start 128 gives 23
        // (from 22.5) and end 64 gives 12 (from 11.25); with start octant 0 and count 3 the arc
        // runs from 23 to 102 degrees.
        const double startOff = std::ceil(so * 45.0 / 256);
        double endOff = std::ceil(eo * 45.0 / 256);
        // An end offset of 0 means the last octant is drawn in full.
        if (endOff == 0) endOff = 45;
        const double a0 = Radian(cw ? s * 45 - startOff : s * 45 + startOff);
        const double a1 =
            Radian(cw ? s * 45 - (c - 1) * 45 - endOff : s * 45 + (c - 1) * 45 + endOff);
        // The pen lies on the arc at a0, so the difference of the two radius vectors moves it to
        // a1 without computing the centre.
        X += R * (std::cos(a1) - std::cos(a0));
        Y += R * (std::sin(a1) - std::sin(a0));
        record(std::tan((a1 - a0) / 4));
        break;
      }
      case 12:
      case 13:
        for (;;) {
          int dx = 0, dy = 0, b = 0;
          if (!rd.Signed(dx) || !rd.Signed(dy)) return true;
          // The closing pair has no bulge byte, so this test must come before the third read.
          if (code == 13 && dx == 0 && dy == 0) break;
          if (!rd.Signed(b)) return true;
          if (act) {
            X += dx * S;
            Y += dy * S;
            record(b / kBulgeUnit);
          }
          if (code == 12) break;
        }
        break;
      case 14:
        if (!Vertical) skip = true;
        break;
      case 15:
        break;
      default:
        if (act) {
          // The high nibble is the length, the low one the direction. 0x42 moves by (4, 4):
          // diagonals are not shortened to unit length.
          const int len = code >> 4;
          X += len * kDirections[code & 15][0] * S;
          Y += len * kDirections[code & 15][1] * S;
          record(0);
        }
        break;
    }
  }
  return true;
}

bool TzkSHXFont::GetSymbol(std::uint16_t Code, double X, double Y, bool Vertical, bool Flag2,
                           bool Underline, bool Overline, TzkSHXVertexList& List, double& EndX,
                           double& EndY) {
  double x = X, y = Y, s = 1;
  if (!ProcessSymb(Code, x, y, s, Vertical, Flag2, List)) return false;
  const double e = x;
  auto line = [&](double h) {
    // The line is as long as the advance but shifted left by 15 percent of it, so the lines of
    // equally wide neighbours join: with advance 10, one spans -1.5 to 8.5 and the next starts at
    // 8.5.
    List.push_back({X - 0.15 * (e - X), h, 0, 0});
    List.push_back({e - 0.15 * (e - X), h, 0, 1});
  };
  // MeasureSHXText widens its box with the same factors 0.2 and 1.2, so both places must change
  // together.
  if (Underline) line(Y - 0.2 * Above);
  if (Overline) line(Y + 1.2 * Above);
  EndX = x;
  EndY = y;
  return true;
}

bool TzkSHXFont::GetScaledSymbol(std::uint16_t Code, double X, double Y, double Factor,
                                 bool Vertical, bool Flag2, bool Underline, bool Overline,
                                 TzkSHXVertexList& List, double& EndX, double& EndY) {
  // Collected separately, because Factor must apply to this symbol alone and not to vertices
  // already in List. Underline and overline are scaled with it.
  TzkSHXVertexList own;
  double ex = 0, ey = 0;
  if (!GetSymbol(Code, 0, 0, Vertical, Flag2, Underline, Overline, own, ex, ey)) return false;
  for (TzkSHXVertex v : own) {
    v.X = X + Factor * v.X;
    v.Y = Y + Factor * v.Y;
    List.push_back(v);
  }
  EndX = X + Factor * ex;
  EndY = Y + Factor * ey;
  return true;
}

}  // namespace orvel
