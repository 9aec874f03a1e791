// The line-type pattern engine. The pattern is centred on a segment: the first and last
// dashes each absorb half of the length left over by the whole cycles, so both ends look
// alike. Segments that would repeat the pattern more than kMaxPatternRepeats times are solid,
// which also bounds the points made per segment.
#include "importmodel/LinePattern.h"

#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"

namespace orvel {

namespace {

TFPoint Along(const TFPoint& A, const TFPoint& B, double s, double L) {
  // Both s and L are in pattern units, so their ratio is free of the scale and can be applied to
  // drawing coordinates directly.
  const double f = L == 0 ? 0 : s / L;
  return {A.X + (B.X - A.X) * f, A.Y + (B.Y - A.Y) * f, A.Z + (B.Z - A.Z) * f};
}

double Length3(const TFPoint& A, const TFPoint& B) { return DistanceF(A, B); }

bool SamePoint(const TFPoint& A, const TFPoint& B) {
  return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
}

// A safety bound on the steps of one split: far above what the repeat limit allows. The
// repeats are taken within what the segments may hold, a length that is no number as none.
long long StepLimit(double lengthOverPattern, int ticks, std::size_t segments) {
  const double most = kMaxPatternRepeats * double(segments);
  // Infinity and NaN must be gone before the cast to an integer below, which is undefined for
  // them. A ratio of 10 with two ticks and one segment gives 16 + 4·3·12 + 4 = 164 steps.
  const double repeats = std::isnan(lengthOverPattern) || lengthOverPattern < 0
                             ? 0 : std::min(lengthOverPattern, most);
  return 16 + 4LL * (ticks + 1) * (static_cast<long long>(repeats) + 2) +
         4LL * static_cast<long long>(segments);
}

}  // namespace

double ZKFloor(double X) {
  const double r = RoundHalfEven(X);
  // Rounding may go up, in which case one is taken off: 2.7 rounds to 3 and yields 2, while 2.3
  // rounds to 2 and stays.
  return X < r ? r - 1 : r;
}

void TzkLines::Check() {
  for (float t : Ticks)
    if (t != 0) return;
  Ticks.clear();
}

void TzkLines::SetScale(double S) {
  Scale = std::fabs(S);
  // Written as a negated comparison so that NaN also falls back to 1. The splitters divide by
  // Scale, so it must not be 0.
  if (!(Scale >= 1e-6)) Scale = 1;
}

void TzkLines::Assign(const TzkLines& Other) {
  Scale = Other.Scale;
  TickIndex = Other.TickIndex;
  PatternLength = Other.PatternLength;
  Ticks = Other.Ticks;
}

double TzkLines::SumTicks() const {
  double s = 0;
  for (float t : Ticks) s += std::fabs(t);
  return s;
}

// Moves to the next tick after a point is emitted. cycles grows at each wrap, which tells the
// splitters when the last, stretched dash is due.
void TzkLines::Advance(int& cycles) {
  ++TickIndex;
  if (TickIndex >= int(Ticks.size())) {
    TickIndex = 0;
    ++cycles;
  }
}

void TzkLines::Line(const TFPoint& P1, const TFPoint& P2, std::vector<TFPoint>& Dots) {
  if (IsSolid()) throw EListError("TzkLines.Line: FTicks.Count <= 1");
  // The list must start empty because the splitters keep points paired by the parity of its size.
  if (!Dots.empty()) throw EListError("TzkLines.Line: DottedSingPts.Count > 0");
  Reset();
  AddLine(P1, P2, Dots);
}

void TzkLines::Poly(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed) {
  if (IsSolid()) throw EListError("TzkLines.Poly: FTicks.Count <= 1");
  if (!Dots.empty()) throw EListError("TzkLines.Poly: DottedSingPts.Count > 0");
  Reset();
  AddPoly(Points, Dots, Closed);
}

void TzkLines::Curve(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed) {
  if (IsSolid()) throw EListError("TzkLines.Curve: FTicks.Count <= 1");
  if (!Dots.empty()) throw EListError("TzkLines.Curve: DottedSingPts.Count > 0");
  Reset();
  AddCurve(Points, Dots, Closed);
}

void TzkLines::HatchLine(const TFPoint& P1, const TFPoint& P2, const TFPoint& Base,
                         std::vector<TFPoint>& Dots) {
  if (IsSolid()) throw EListError("TzkLines.Line: FTicks.Count <= 1");
  if (!Dots.empty()) throw EListError("TzkLines.Line: DottedSingPts.Count > 0");
  Reset();
  AddHatchLine(P1, P2, Base, Dots);
}

void TzkLines::AddLine(const TFPoint& P1, const TFPoint& P2, std::vector<TFPoint>& Dots) {
  const double L = Length3(P1, P2) / Scale;
  PatternLength = float(SumTicks());
  // A zero pattern length makes the ratio infinite for a segment with length, so that case ends up
  // solid too.
  if (L == 0 || !(L / PatternLength <= kMaxPatternRepeats)) {  // also a length that is no number
    Dots.push_back(P1);
    Dots.push_back(L == 0 ? P1 : P2);
    return;
  }
  const int n = int(Ticks.size());
  double s = 0;
  // Starting at -1 lets the point emitted at 0 advance to tick 0, so TickIndex names the tick
  // being walked whenever s grows.
  TickIndex = -1;
  int cycles = 0;
  const bool dotFirst = Ticks[0] == 0 && (n == 1 || Ticks[1] < 0);
  const double g = ZKFloor(L / PatternLength);
  // Ticks 4, -2 on length 20 hold g = 3 whole cycles with 2 left over, so first is (4 + 2) / 2 =
  // 3. The dashes become 0–3, 5–9, 11–15 and 17–20, with equal ends.
  double first = (Ticks[0] + (L - g * PatternLength)) / 2;
  // A segment shorter than one pattern becomes a single dash over its whole length, or a dot at
  // each end when the pattern starts with a dot.
  if (g == 0) first = L;
  auto emit = [&](double at) {
    Dots.push_back(Along(P1, P2, at, L));
    Advance(cycles);
  };
  emit(0);
  bool firstStep = true;
  const long long limit = StepLimit(L / PatternLength, n, 1);
  for (long long step = 0; std::fabs(s - L) >= 1e-6 && step < limit; ++step) {
    if (firstStep || cycles == g) {
      firstStep = false;
      if (dotFirst) {
        // A leading dot needs its second point before the gap starts. Ticks 0, -2 on length 7 give
        // first = 0.5 and dots at 0, 2.5, 4.5 and 7: the outer gaps absorb the leftover, and the
        // last dot sits on the end.
        emit(s);
        if (cycles == g || g == 1) {
          s = L;
          emit(s);
          emit(s);
          return;
        }
        ++cycles;
        s += std::fabs(Ticks[TickIndex]);
      }
      s += first;
    } else {
      s += std::fabs(Ticks[TickIndex]);
    }
    // Clamping to L makes the loop's end test succeed even when rounding would carry s past the
    // end.
    s = std::fmin(s, L);
    emit(s);
  }
  if (Dots.size() % 2 == 1) Dots.pop_back();
}

void TzkLines::AddPoly(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed) {
  if (Points.empty()) return;
  if (Closed) Points.push_back(Points.front());
  for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
    // Repeated points are skipped except in the first segment, which then yields a dot, so a
    // polyline collapsed to one place still shows.
    if (i > 0 && SamePoint(Points[i], Points[i + 1])) continue;
    // Each segment gets its own list because AddLine trims an odd last point by the size of the
    // list it is given.
    std::vector<TFPoint> piece;
    AddLine(Points[i], Points[i + 1], piece);
    Dots.insert(Dots.end(), piece.begin(), piece.end());
  }
}

void TzkLines::AddCurve(std::vector<TFPoint>& Points, std::vector<TFPoint>& Dots, bool Closed) {
  PatternLength = float(SumTicks());
  if (Points.empty()) return;
  if (Closed) Points.push_back(Points.front());
  // Repeated points go; the lengths of the segments that stay are kept in pattern units.
  for (std::size_t i = Points.size() - 1; i > 0; --i)
    if (SamePoint(Points[i - 1], Points[i])) Points.erase(Points.begin() + long(i));
  std::vector<double> lengths;
  double T = 0;
  bool tooDense = false;
  for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
    const double l = Length3(Points[i], Points[i + 1]) / Scale;
    lengths.push_back(l);
    T += l;
    // One segment that is too dense turns the whole curve solid, not just that segment.
    if (!(l / PatternLength <= kMaxPatternRepeats)) tooDense = true;  // or no number
  }
  if (Points.size() == 1) {
    Dots.push_back(Points[0]);
    Dots.push_back(Points[0]);
    return;
  }
  if (tooDense) {
    for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
      Dots.push_back(Points[i]);
      Dots.push_back(Points[i + 1]);
    }
    return;
  }
  const int n = int(Ticks.size());
  const double g = ZKFloor(T / PatternLength);
  // The same centring as in AddLine, but over the total length T, so only the curve's two ends
  // absorb the leftover.
  double first = (Ticks[0] + (T - g * PatternLength)) / 2;
  if (g == 0) first = T;
  TickIndex = -1;
  int cycles = 0;
  std::size_t seg = 0;
  // s is measured from the start of segment seg, while covered sums the segments already left
  // behind.
  double s = 0, covered = 0;
  auto emit = [&](double at) {
    Dots.push_back(Along(Points[seg], Points[seg + 1], at, lengths[seg]));
    Advance(cycles);
  };
  emit(0);
  bool firstStep = true, endedEarly = false, finished = false;
  const long long limit = StepLimit(T / PatternLength, n, lengths.size());
  for (long long step = 0; !finished && step < limit; ++step) {
    if (firstStep || cycles == g) {
      firstStep = false;
      if (Ticks[0] == 0) {
        emit(s);
        if (cycles == g || g == 1) {
          endedEarly = true;
          break;
        }
        ++cycles;
        s += std::fabs(Ticks[TickIndex]);
      }
      s += first;
    } else {
      s += std::fabs(Ticks[TickIndex]);
    }
    for (;;) {
      if (s < lengths[seg]) {
        emit(s);
        break;
      }
      // Even ticks are taken as dashes. A dash crossing a vertex is split there, the vertex
      // closing one pair and opening the next: with segments of 8 and 12, the dash 5–9 becomes 5–8
      // and 8–9. A gap crosses without leaving points.
      if (TickIndex % 2 == 0) {
        Dots.push_back(Points[seg + 1]);
        Dots.push_back(Points[seg + 1]);
      }
      covered += lengths[seg];
      // The second test stops at the last segment even if rounding keeps covered away from T, so
      // seg never runs past lengths.
      if (std::fabs(covered - T) <= 1e-6 || seg + 1 >= lengths.size()) {
        finished = true;
        break;
      }
      // What is left of the step carries into the next segment, and the loop repeats because one
      // tick may span several short segments.
      s -= lengths[seg];
      ++seg;
    }
  }
  if (endedEarly) {
    Dots.push_back(Points.back());
    Dots.push_back(Points.back());
  }
  // A dash ending at the last vertex has pushed it twice, the second time as the start of a dash
  // that never comes; that point is removed.
  if (Dots.size() % 2 == 1) Dots.pop_back();
}

// Unlike the centred splits, the phase here comes from Base alone, so neighbouring hatch lines
// keep their dashes aligned. Base is first brought near the segment, then the ticks are walked
// from the end closer to it.
void TzkLines::AddHatchLine(TFPoint P1, TFPoint P2, TFPoint Base, std::vector<TFPoint>& Dots) {
  PatternLength = float(SumTicks());
  const double PL = PatternLength;
  const double L = std::hypot(P2.X - P1.X, P2.Y - P1.Y) / Scale;
  P1.Z = P2.Z = Base.Z = 0;
  if (L < 1e-4 || !(L / PL <= kMaxPatternRepeats)) {
    Dots.push_back(P1);
    Dots.push_back(L == 0 ? P1 : P2);
    return;
  }
  const double step = PL * Scale;  // one pattern length in drawing units
  // Move the base along the line by whole pattern lengths to lie at or just before the
  // segment's lower end.
  if (std::fabs(Base.Y - P1.Y) <= 1e-6 && std::fabs(Base.Y - P2.Y) <= 1e-6) {
    const double xLow = std::fmin(P1.X, P2.X);
    const double m = std::fabs(Base.X - xLow) / Scale;
    // The extra pattern length carries Base past the end instead of stopping short. With a pattern
    // of 4 and xLow 3, Base 10 moves by -8 to 2; from the other side, -6 moves by 8 to 2 as well.
    if (Base.X > xLow) Base.X -= (ZKFloor(m / PL) + 1) * step;
    else Base.X += ZKFloor(m / PL) * step;
  } else {
    const bool vertical = P1.X == P2.X;
    const double a = vertical ? Radian(90) : std::atan((P2.Y - P1.Y) / (P2.X - P1.X));
    const TFPoint& low = P1.Y <= P2.Y ? P1 : P2;
    const double m = std::hypot(Base.X - low.X, Base.Y - low.Y) / Scale;
    // The unit direction that runs upward along the line.
    TFPoint up = vertical ? TFPoint{0, 1, 0} : TFPoint{std::cos(a), std::sin(a), 0};
    // The arctangent gives a direction pointing right, which runs downward on a falling line, so
    // it is reversed there.
    if (!vertical && std::tan(a) < 0) up = {-up.X, -up.Y, 0};
    double k;
    if (Base.Y > P1.Y || Base.Y > P2.Y) k = -(ZKFloor(m / PL) + 1);
    else k = ZKFloor(m / PL);
    Base.X += up.X * k * step;
    Base.Y += up.Y * k * step;
  }
  float m1 = float(std::hypot(Base.X - P1.X, Base.Y - P1.Y) / Scale);
  float m2 = float(std::hypot(Base.X - P2.X, Base.Y - P2.Y) / Scale);
  // P1 becomes the end nearer to Base, so that walking from P1 to P2 follows the ticks away from
  // Base.
  if (m1 > m2) {
    std::swap(P1, P2);
    std::swap(m1, m2);
  }
  const int n = int(Ticks.size());
  auto emit = [&](double t) { Dots.push_back(Along(P1, P2, t, L)); };
  // Neighbouring ticks of the same sign merge into one dash or gap, so no point is put between
  // them. A dot's product is 0, so both its boundaries are emitted and form its pair.
  auto sameSign = [&](int i) { return double(Ticks[i]) * Ticks[(i + 1) % n] > 0; };
  double t = 0;
  int w = 0;
  // When Base lies exactly one pattern before P1, the walk starts afresh at tick 0. Otherwise the
  // tick covering P1 is searched for and only its remainder is used first.
  if (std::fabs(m1 - PatternLength) > 1e-6) {
    double sum = 0;
    w = -1;
    for (int i = 0; i < n; ++i) {
      sum += std::fabs(Ticks[i]);
      if (sum >= m1 - 1e-6) {
        w = i;
        break;
      }
    }
    if (w < 0) return;
    if (Ticks[w] >= 0) emit(0);
    // The rest of tick w beyond P1. For ticks 4, -2 and m1 = 5, P1 lies in the gap with 1 left; on
    // length 10 the dashes are then 1–5 and 7–10.
    t = sum - m1;
    if (t >= L) {
      if (Ticks[w] >= 0) emit(L);
      return;
    }
    if (!sameSign(w)) emit(t);
    for (int i = w + 1; i < n; ++i) {
      t += std::fabs(Ticks[i]);
      if (t >= L) {
        if (Ticks[i] >= 0) emit(L);
        return;
      }
      if (!sameSign(i)) emit(t);
    }
  } else if (Ticks[0] >= 0) {
    emit(0);
  }
  const long long limit = StepLimit(L / PL, n, 1);
  int i = 0;
  for (long long k = 0; k < limit; ++k, i = (i + 1) % n) {
    t += std::fabs(Ticks[i]);
    // Leaving here skips the increment, so i still names the tick that holds the segment's end;
    // the line after the loop uses it to close an open dash.
    if (std::fabs(t - L) <= 1e-6 || t > L) break;
    if (!sameSign(i)) emit(t);
  }
  if (Ticks[i] >= 0) emit(L);
}

void DrawPolyPolyLine(Canvas* DC, std::span<const CanvasPoint> Points) {
  if (!DC) return;
  bool haveDot = false;
  CanvasPoint lastDot{};
  for (std::size_t i = 0; i + 1 < Points.size(); i += 2) {
    CanvasPoint a = Points[i], b = Points[i + 1];
    if (a.x == b.x && a.y == b.y) {
      // lastDot is not reset by dashes in between, so a dot repeated after a dash is skipped as
      // well.
      if (haveDot && lastDot.x == a.x && lastDot.y == a.y) continue;
      haveDot = true;
      lastDot = a;
      // A pair of equal points has no length to draw, so the dot is stretched by one unit in y.
      b.y += 1;
    }
    const CanvasPoint pair[2] = {a, b};
    DC->Polyline(pair);
  }
}

void DrawPolyLine(Canvas* DC, std::span<const CanvasPoint> Points) {
  if (!DC || Points.empty()) return;
  std::vector<CanvasPoint> pts;
  for (const CanvasPoint& p : Points)
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
  DC->Polyline(pts);
}

}  // namespace orvel
