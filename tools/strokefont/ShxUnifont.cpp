// Unifont SHX reading and shape-byte interpretation: pen up/down, the 16 direction vectors,
// scale, push/pop, subshapes, displacements, octant, fractional and bulge arcs, and the
// vertical-only prefix. Every read is bounded; recursion into subshapes has a depth limit.
#include "ShxUnifont.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace orvel::strokefont {

namespace {

constexpr char kMagic[] = "AutoCAD-86 unifont 1.0\r\n\x1a";
constexpr int kMaxSubshapeDepth = 8;
constexpr std::size_t kMaxStack = 16;
// Sets the chord count in ArcAround, so a smaller step gives smoother arcs and more points per
// polyline.
constexpr double kArcStepRadians = std::numbers::pi / 12.0;  // 15 degrees per flattened chord

// Unit vectors of the 16 directions of a vector byte (lengths of the odd ones as AutoCAD draws them).
constexpr double kDirX[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
// Paired by index with kDirX. The larger component is 1 in size, so diagonals are not unit length:
// direction 1 is (1, 0.5), and a length of 3 moves 3 across and 1.5 up.
constexpr double kDirY[16] = {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};

// Little-endian reader over borrowed bytes. The read methods do not check bounds themselves, so
// callers must ask Has for the full operand size first.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
  bool Has(std::size_t n) const { return pos_ + n <= b_.size(); }
  std::uint8_t U8() { return b_[pos_++]; }
  // The cast makes bytes from 0x80 up negative, so 0xFF reads as -1.
  int S8() { return static_cast<std::int8_t>(b_[pos_++]); }
  unsigned U16() {
    const unsigned v = b_[pos_] | (b_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  unsigned U32() {
    // The top byte is made unsigned before the shift because a value of 0x80 or more would reach
    // the sign bit of an int.
    const unsigned v = b_[pos_] | (b_[pos_ + 1] << 8) | (b_[pos_ + 2] << 16) |
                       (static_cast<unsigned>(b_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  std::size_t Pos() const { return pos_; }
  void Skip(std::size_t n) { pos_ += n; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// Interprets shape bytes while tracking position, pen and scale. Moves and flattened arcs all go
// through LineTo, which builds current_; Flush files it into lines_. Subshapes run on the same
// object, so they continue from the caller's position and scale. The font is held by reference and
// must outlive the renderer.
class ShapeRenderer {
 public:
  explicit ShapeRenderer(const ShxUnifont& font) : font_(font) {}

  bool Run(unsigned number, int depth) {
    const auto it = font_.shapes.find(number);
    // The depth test ends shapes that call themselves, directly or in a ring. Depth starts at 0,
    // so eight levels of subshape may nest below the outer shape.
    if (it == font_.shapes.end() || depth > kMaxSubshapeDepth) return false;
    penDown_ = true;  // every shape starts with the pen down
    Cursor c(it->second);
    bool skipNext = false;
    while (c.Has(1)) {
      const std::uint8_t code = c.U8();
      if (code == 0) return true;
      const bool draw = !skipNext;
      skipNext = false;
      if (code == 14) {
        skipNext = true;  // the next command is for vertical text only
        continue;
      }
      // Command runs even for a skipped command, with draw false, because its operands must still
      // be consumed. Otherwise they would be read as the next commands.
      if (!Command(code, c, draw, depth)) return false;
    }
    return false;  // no end byte
  }

  std::vector<ShapePolyline> Take() {
    // A shape may end with the pen still down, so the open polyline has to be filed before the
    // lines are handed over.
    Flush();
    return std::move(lines_);
  }

 private:
  bool Command(std::uint8_t code, Cursor& c, bool draw, int depth) {
    if (code >= 0x10) {
      // The high four bits are the length and the low four the direction: 0x24 moves 2 units in
      // direction 4, straight up.
      const int len = code >> 4;
      const int dir = code & 0x0F;
      if (draw) MoveBy(kDirX[dir] * len, kDirY[dir] * len);
      return true;
    }
    switch (code) {
      case 1: if (draw) penDown_ = true; return true;
      case 2: if (draw) { penDown_ = false; Flush(); } return true;
      case 3:
      case 4: {
        if (!c.Has(1)) return false;
        const int f = c.U8();
        // Factors accumulate and stay in force after a subshape returns: a divide by 2 followed by
        // a multiply by 2 restores the scale. Zero is ignored, which also avoids a division by
        // zero.
        if (draw && f != 0) scale_ = code == 3 ? scale_ / f : scale_ * f;
        return true;
      }
      case 5: if (draw && stack_.size() < kMaxStack) stack_.push_back(pos_); return true;
      case 6:
        if (draw && !stack_.empty()) {
          // The jump back is not a stroke, so the open line is closed first. Only the position is
          // restored; pen and scale stay as they are.
          Flush();
          pos_ = stack_.back();
          stack_.pop_back();
        }
        return true;
      case 7: {
        if (!c.Has(2)) return false;
        const unsigned hi = c.U8();
        // The high byte is read in its own statement because C++ does not fix the order of two
        // reads within one expression.
        const unsigned sub = (hi << 8) | c.U8();  // unifont subshapes take a 2-byte number
        if (draw) {
          // Run puts the pen down for the subshape, so the caller's pen state is saved and put
          // back.
          const bool pen = penDown_;
          Run(sub, depth + 1);
          penDown_ = pen;
        }
        return true;
      }
      case 8: {
        if (!c.Has(2)) return false;
        const int dx = c.S8();
        const int dy = c.S8();
        if (draw) MoveBy(dx, dy);
        return true;
      }
      case 9:
        for (;;) {
          if (!c.Has(2)) return false;
          const int dx = c.S8();
          const int dy = c.S8();
          if (dx == 0 && dy == 0) return true;
          if (draw) MoveBy(dx, dy);
        }
      case 10: {
        if (!c.Has(2)) return false;
        const int radius = c.U8();
        const std::uint8_t octants = c.U8();
        if (draw) OctantArc(radius, octants, 0, 0);
        return true;
      }
      case 11: {
        if (!c.Has(5)) return false;
        const int startOff = c.U8();
        const int endOff = c.U8();
        const int radius = (c.U8() << 8);
        const int r = radius | c.U8();
        const std::uint8_t octants = c.U8();
        // An end offset of 0 means the whole last octant, passed as 256. This also keeps code 11
        // out of the branch in OctantArc that both zero offsets select for code 10.
        if (draw) OctantArc(r, octants, startOff, endOff == 0 ? 256 : endOff);
        return true;
      }
      case 12: {
        if (!c.Has(3)) return false;
        const int dx = c.S8();
        const int dy = c.S8();
        const int bulge = c.S8();
        if (draw) BulgeTo(dx, dy, bulge);
        return true;
      }
      case 13:
        for (;;) {
          if (!c.Has(2)) return false;
          const int dx = c.S8();
          const int dy = c.S8();
          if (dx == 0 && dy == 0) return true;
          // The closing 0,0 pair carries no bulge byte, so the third byte is checked only after
          // the pair is known to be a segment.
          if (!c.Has(1)) return false;
          const int bulge = c.S8();
          if (draw) BulgeTo(dx, dy, bulge);
        }
      // Only code 15 arrives here: Run handles 0 and 14, and vector bytes returned above.
      default:
        return false;
    }
  }

  void MoveBy(double dx, double dy) {
    LineTo({pos_.x + dx * scale_, pos_.y + dy * scale_});
  }

  void LineTo(ShapeXY p) {
    if (penDown_) {
      // The start point is added only when a line begins, so pen-up moves leave no stray points.
      if (current_.empty()) current_.push_back(pos_);
      current_.push_back(p);
    } else {
      Flush();
    }
    pos_ = p;
  }

  // Octant arc (code 10) or fractional arc (code 11): the pen stands on the circle at the start
  // angle; offsets are in 1/256 of an octant.
  void OctantArc(int radius, std::uint8_t octants, int startOff, int endOff) {
    // Bit 7 is the turning sense, bits 4 to 6 the start octant and bits 0 to 2 the span, where 0
    // means a full circle. For example, 0x92 runs clockwise from 45 to -45 degrees.
    const bool clockwise = (octants & 0x80) != 0;
    const int startOctant = (octants >> 4) & 0x07;
    int span = octants & 0x07;
    if (span == 0) span = 8;
    const double octant = std::numbers::pi / 4.0;
    const double sign = clockwise ? -1.0 : 1.0;
    const double a0 = startOctant * octant + sign * startOff * octant / 256.0;
    double a1;
    if (startOff == 0 && endOff == 0) {
      a1 = a0 + sign * span * octant;
    } else {
      // The end offset is measured from the start of the last octant, hence span - 1.
      // Counter-clockwise from octant 1 with span 2 and offsets 128 and 64, the arc runs from 67.5
      // to 101.25 degrees.
      const int endOctant = startOctant + static_cast<int>(sign) * (span - 1);
      a1 = endOctant * octant + sign * endOff * octant / 256.0;
    }
    const double r = radius * scale_;
    ArcAround(pos_.x - r * std::cos(a0), pos_.y - r * std::sin(a0), r, a0, a1);
  }

  // Bulge arc: bulge/127 is the polyline bulge tan(sweep / 4); positive counter-clockwise.
  void BulgeTo(int dx, int dy, int bulgeByte) {
    const ShapeXY end{pos_.x + dx * scale_, pos_.y + dy * scale_};
    if (bulgeByte == 0) {
      LineTo(end);
      return;
    }
    const double b = bulgeByte / 127.0;
    const double sweep = 4.0 * std::atan(b);
    const double chordX = end.x - pos_.x;
    const double chordY = end.y - pos_.y;
    const double chord = std::hypot(chordX, chordY);
    // Without a chord the centre has no direction, and the divisions below would be by zero.
    if (chord == 0.0) return;
    // With bulge 127 the sweep is half a turn, so the radius is half the chord and d is
    // practically 0, putting the centre at the chord's midpoint.
    const double r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    // Centre lies left of the chord for counter-clockwise arcs of less than half a turn.
    const double d = r * std::cos(sweep / 2.0);
    const double sign = sweep > 0 ? 1.0 : -1.0;
    const double cx = pos_.x + chordX / 2.0 - sign * d * chordY / chord;
    const double cy = pos_.y + chordY / 2.0 + sign * d * chordX / chord;
    const double a0 = std::atan2(pos_.y - cy, pos_.x - cx);
    ArcAround(cx, cy, r, a0, a0 + sweep);
    // Replaces the position computed by sine and cosine with the exact end, so rounding does not
    // build up over successive arcs.
    pos_ = end;
  }

  void ArcAround(double cx, double cy, double r, double a0, double a1) {
    // Rounds up so no chord exceeds the step: a 50 degree arc becomes 4 chords of 12.5 degrees.
    // The loop starts at 1 because LineTo supplies the start point.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / kArcStepRadians)));
    for (int i = 1; i <= steps; ++i) {
      const double a = a0 + (a1 - a0) * i / steps;
      LineTo({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
  }

  void Flush() {
    if (current_.size() >= 2) lines_.push_back(std::move(current_));
    // Needed after the move as well, since a moved-from vector has no guaranteed contents.
    current_.clear();
  }

  const ShxUnifont& font_;
  ShapeXY pos_;
  bool penDown_ = true;
  double scale_ = 1.0;
  std::vector<ShapeXY> stack_;
  ShapePolyline current_;
  std::vector<ShapePolyline> lines_;
};

}  // namespace

// Checks the signature, reads the font definition, then collects the shape records. Name
// characters are appended and shapes merged, so pass a fresh font; after a failure it may be
// partly filled.
bool ReadShxUnifont(std::span<const std::uint8_t> bytes, ShxUnifont& font, std::string& error) {
  const std::size_t magicLen = sizeof(kMagic) - 1;
  if (bytes.size() < magicLen || std::memcmp(bytes.data(), kMagic, magicLen) != 0) {
    error = "not an AutoCAD-86 unifont 1.0 file";
    return false;
  }
  Cursor c(bytes);
  c.Skip(magicLen);
  if (!c.Has(6)) {
    error = "truncated header";
    return false;
  }
  const unsigned count = c.U32();  // records, the font definition included
  const unsigned defBytes = c.U16();
  if (!c.Has(defBytes) || defBytes < 6) {
    error = "damaged font definition";
    return false;
  }
  const std::size_t defStart = c.Pos();
  while (c.Pos() < defStart + defBytes && bytes[c.Pos()] != 0) font.name.push_back(static_cast<char>(c.U8()));
  c.Skip(1);
  // Also catches a name without its NUL, and keeps the subtraction in the later Skip from
  // wrapping. With defBytes 6, a one-character name fits exactly (1 + 1 + 4), while two characters
  // fail.
  if (c.Pos() + 4 > defStart + defBytes) {
    error = "damaged font definition";
    return false;
  }
  font.above = c.U8();
  font.below = c.U8();
  font.modes = c.U8();
  font.encoding = c.U8();
  c.Skip(defStart + defBytes - c.Pos());
  for (unsigned i = 1; i < count && c.Has(4); ++i) {
    const unsigned number = c.U16();
    const unsigned length = c.U16();
    if (!c.Has(length)) {
      error = "shape " + std::to_string(number) + " runs past the end of the file";
      return false;
    }
    // Each record is a NUL-terminated name followed by the shape bytes.
    std::size_t p = c.Pos();
    const std::size_t end = p + length;
    while (p < end && bytes[p] != 0) ++p;
    // Steps over the NUL. If the record has none, p equals end and the shape gets no bytes.
    if (p < end) ++p;
    // A repeated shape number replaces the earlier bytes.
    font.shapes[number].assign(bytes.begin() + static_cast<std::ptrdiff_t>(p),
                               bytes.begin() + static_cast<std::ptrdiff_t>(end));
    // The name scan used its own index, so the cursor is still at the record's start and skips its
    // full length.
    c.Skip(length);
  }
  return true;
}

std::vector<ShapePolyline> RenderShxShape(const ShxUnifont& font, unsigned number) {
  ShapeRenderer r(font);
  // On failure, anything already drawn is discarded with the renderer.
  if (!r.Run(number, 0)) return {};
  return r.Take();
}

}  // namespace orvel::strokefont
