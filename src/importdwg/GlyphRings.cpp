// Mapping glyph contours to device rings.
#include "importdwg/GlyphRings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "importdwg/DeviceRound.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace orvel {

namespace {

// A run of single points pays for its test only when it very likely lands on one pixel.
constexpr double kPointRunLimit = 0.25;
// Runs of points are worth testing when they are short on the device: device pixels of the
// contour's perimeter per run of points.
constexpr double kRunWorthTesting = 0.25;
// Device coordinates beyond this are left to the scalar route, which rounds them as the packed
// conversion cannot.
constexpr double kPackedLimit = 1 << 30;

#if defined(__x86_64__) && defined(__GNUC__)
// For each set of kept lanes (bit i: point i), the 32-bit moves that bring them to the front.
alignas(32) const std::int32_t kKeepTable[16][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {2, 3, 0, 1, 4, 5, 6, 7},
    {0, 1, 2, 3, 4, 5, 6, 7}, {4, 5, 0, 1, 2, 3, 6, 7}, {0, 1, 4, 5, 2, 3, 6, 7},
    {2, 3, 4, 5, 0, 1, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {6, 7, 0, 1, 2, 3, 4, 5},
    {0, 1, 6, 7, 2, 3, 4, 5}, {2, 3, 6, 7, 0, 1, 4, 5}, {0, 1, 2, 3, 6, 7, 4, 5},
    {4, 5, 6, 7, 0, 1, 2, 3}, {0, 1, 4, 5, 6, 7, 2, 3}, {2, 3, 4, 5, 6, 7, 0, 1},
    {0, 1, 2, 3, 4, 5, 6, 7}};

// The matrix as the four-at-a-time mapping holds it, for points as they lie (X Y X Y): the
// terms of X and Y for device X, those for device Y, the offsets (X Y X Y), and the pen
// position on the X lanes of four points (adding -0 keeps Y as it is).
struct FourTerms {
  __m256d forX, forY, offset;
  __m256 pen;
};

__attribute__((target("avx2"), always_inline)) inline FourTerms LoadFourTerms(const double (&Mat)[6], float PenX) {
  return {_mm256_setr_pd(Mat[0], Mat[1], Mat[0], Mat[1]), _mm256_setr_pd(Mat[3], Mat[4], Mat[3], Mat[4]),
          _mm256_setr_pd(Mat[2], Mat[5], Mat[2], Mat[5]),
          _mm256_setr_ps(PenX, -0.0f, PenX, -0.0f, PenX, -0.0f, PenX, -0.0f)};
}

// Where the processor has AVX2, the glyph points of a fill are mapped four at a time. The products and sums
// are those of the scalar route in the same order (each point's two products added, then the
// offset; no fused multiply-add: that would round once where the scalar route rounds twice),
// so every route gives the same pixels. Writes each point's pixel packed as a CanvasPoint lies
// in memory, dropping one equal to the last; returns the new count and leaves P at the first
// point not mapped. Inlined where it is called, with the terms in registers.
__attribute__((target("avx2"), always_inline)) inline std::size_t MapFour(const TzkPoint2D*& First,
                                                                         const TzkPoint2D* End,
                                                                         const FourTerms& T, CanvasPoint* Out,
                                                                         std::size_t N, std::uint64_t& Last) {
  // The point before each group, in all lanes; kept in a register, not in memory, so that one
  // group does not wait on the store of the last.
  __m256i last = _mm256_set1_epi64x(std::int64_t(Last));
  const TzkPoint2D* p = First;
  std::size_t n = N;
  for (; End - p >= 4; p += 4) {
    const __m256 v = _mm256_add_ps(_mm256_loadu_ps(&p->X), T.pen);
    // Two points a register (X Y X Y); the pairs of products summed side by side give the
    // device X and Y of each point in turn.
    const __m256d a = _mm256_cvtps_pd(_mm256_castps256_ps128(v)), b = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
    const __m256d da = _mm256_add_pd(_mm256_hadd_pd(_mm256_mul_pd(a, T.forX), _mm256_mul_pd(a, T.forY)), T.offset);
    const __m256d db = _mm256_add_pd(_mm256_hadd_pd(_mm256_mul_pd(b, T.forX), _mm256_mul_pd(b, T.forY)), T.offset);
    const __m256i both = _mm256_set_m128i(_mm256_cvtpd_epi32(db), _mm256_cvtpd_epi32(da));
    // Each point is kept when it differs from the one before it (the first from the last of
    // the group before); the kept ones are moved together and all four slots stored, which the
    // caller's buffer allows (no more pixels are written than points are mapped).
    const __m256i before = _mm256_blend_epi32(_mm256_permute4x64_epi64(both, 0x90), last, 0x03);
    const int same = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(both, before)));
    const unsigned kept = unsigned(~same) & 0xF;
    last = _mm256_permute4x64_epi64(both, 0xFF);
    const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kKeepTable[kept]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&Out[n]), _mm256_permutevar8x32_epi32(both, order));
    n += std::size_t(__builtin_popcount(kept));
  }
  First = p;
  Last = std::uint64_t(_mm256_extract_epi64(last, 0));
  return n;
}

// The pixel no point maps to while a contour is packed (its coordinates stay well inside the
// int range): the one before a ring's first point.
constexpr std::uint64_t kNoPixel = 0x8000000080000000ull;

// The device pixels (columns and rows spanned, less one each) from which a run of the level
// above the lowest has its lowest runs tested one by one.
constexpr int kLowestWorthTesting = 2;

// What MapForFillAvx2 returns for a contour that does not land well inside the int range.
constexpr std::size_t kNotPacked = ~std::size_t(0);

// The terms of a text's fill as the walk below holds them in registers, with the pen position
// of one glyph.
struct FillRegs {
  __m256d m1, m2, m3;        // the terms of lanes X X Y Y
  __m128 pen;                // the pen position on the X lanes of an extent or a point pair
  __m128i cornerX, cornerY;  // the extent lanes that give each axis's least and greatest image
};

// The terms for mapping points four at a time, from those of lanes X X Y Y (made where they
// are used, which keeps fewer registers taken through the walk).
__attribute__((target("avx2"), always_inline)) inline FourTerms SpreadFourTerms(const FillRegs& R) {
  const __m256d terms = _mm256_unpacklo_pd(R.m1, R.m2);  // xx yx xy yy
  return {_mm256_permute4x64_pd(terms, 0x44), _mm256_permute4x64_pd(terms, 0xEE),
          _mm256_permute4x64_pd(R.m3, 0x88), _mm256_set_m128(R.pen, R.pen)};
}

__attribute__((target("avx2"), always_inline)) inline FillRegs LoadFillRegs(const GlyphFillTerms& K, float PenX) {
  // Adding -0 keeps Y as it is.
  return {_mm256_load_pd(K.m1),
          _mm256_load_pd(K.m2),
          _mm256_load_pd(K.m3),
          _mm_setr_ps(PenX, -0.0f, PenX, -0.0f),
          _mm_load_si128(reinterpret_cast<const __m128i*>(K.cornerX)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(K.cornerY))};
}

// A contour mapped for a fill, where the processor has AVX2: the run tree is walked from the
// top, and a run whose pixels share a column or a row (told by the images of its extent's
// corners, see GlyphRingMapper::OnePixel) is written as its first and last pixels, or as its
// one pixel; a run of the lowest level that does neither has its points mapped. Inlined where
// it is called, with the terms in registers.
__attribute__((target("avx2"), always_inline)) inline std::size_t WalkForFill(const std::vector<TzkPoint2D>& C,
                                                                             const TzkContourRuns& Runs,
                                                                             const FillRegs& Regs, CanvasPoint* Out) {
  static_assert(kGlyphRunLevels == 3, "the walk below goes through three levels");
  const __m256d m1 = Regs.m1, m2 = Regs.m2, m3 = Regs.m3;
  const __m128 pen = Regs.pen;
  const __m128i cornerX = Regs.cornerX, cornerY = Regs.cornerY;
  // Every point maps between the images of its top run's extent corners (see OnePixel): while
  // those stay well inside the int range, the packed conversion rounds as the scalar one.
  const __m256d limit = _mm256_set1_pd(kPackedLimit);
  const FourTerms four = SpreadFourTerms(Regs);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  for (const TzkPointRun& r : Runs.Levels[kGlyphRunLevels - 1]) {
    const __m128 extent = _mm_add_ps(_mm_loadu_ps(&r.MinX), pen);
    const __m256d x = _mm256_cvtps_pd(_mm_permutevar_ps(extent, cornerX));
    const __m256d y = _mm256_cvtps_pd(_mm_permutevar_ps(extent, cornerY));
    const __m256d d = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, m1), _mm256_mul_pd(y, m2)), m3);
    const __m256d inside = _mm256_cmp_pd(_mm256_and_pd(d, magnitude), limit, _CMP_LT_OQ);
    if (_mm256_movemask_pd(inside) != 0xF) return kNotPacked;
  }
  const TzkPoint2D* const points = C.data();
  const std::size_t count = C.size();
  std::size_t n = 0;
  std::uint64_t last = kNoPixel;
  // The pixels of the lanes X X Y Y of the points whose coordinates the lanes of X and Y hold.
  // (The helpers carry the target of the function, which lambdas do not inherit.)
  auto pixels = [&](__m128 X, __m128 Y) __attribute__((target("avx2"), always_inline)) {
    const __m256d x = _mm256_cvtps_pd(X), y = _mm256_cvtps_pd(Y);
    return _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, m1), _mm256_mul_pd(y, m2)), m3));
  };
  auto push = [&](std::uint64_t v) __attribute__((target("avx2"), always_inline)) {
    std::memcpy(static_cast<void*>(&Out[n]), &v, sizeof v);
    n += v != last;
    last = v;
  };
  int span = 0;  // the pixel columns and rows the last run of the middle level spans, less one each
  // Writes the run [From, End) of points at Level whose extent is R as its one pixel or its
  // first and last; false when its pixels share neither a column nor a row. Spanned: whether
  // the run's span is asked for (only the middle level's is).
  auto shortRun = [&](const TzkPointRun& R, std::size_t From, std::size_t End, bool Spanned)
                      __attribute__((target("avx2"), always_inline)) {
    const __m128 extent = _mm_add_ps(_mm_loadu_ps(&R.MinX), pen);
    // Lanes: least X, greatest X, least Y, greatest Y.
    const __m128i corners = pixels(_mm_permutevar_ps(extent, cornerX), _mm_permutevar_ps(extent, cornerY));
    const __m128i swapped = _mm_shuffle_epi32(corners, _MM_SHUFFLE(2, 3, 0, 1));
    if (Spanned) {
      const __m128i spans = _mm_sub_epi32(swapped, corners);
      span = _mm_extract_epi32(spans, 0) + _mm_extract_epi32(spans, 2);
    }
    // Lanes 0 and 1 tell alike whether the least and greatest X are one column, lanes 2 and 3
    // whether the Y are one row.
    const int sameMask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(corners, swapped)));
    // A run on one pixel is written as its ends too, which are that pixel: one branch less to
    // mispredict.
    if ((sameMask & 0x5) == 0) return false;
    // The first and the last point as they lie (X Y X Y), mapped as MapFour maps them.
    const __m128 ends = _mm_add_ps(
        _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&points[From]))),
                     reinterpret_cast<const __m64*>(&points[End - 1])),
        pen);
    const __m256d e = _mm256_cvtps_pd(ends);
    const __m128i paired = _mm256_cvtpd_epi32(
        _mm256_add_pd(_mm256_hadd_pd(_mm256_mul_pd(e, four.forX), _mm256_mul_pd(e, four.forY)), four.offset));
    push(std::uint64_t(_mm_cvtsi128_si64(paired)));
    push(std::uint64_t(_mm_extract_epi64(paired, 1)));
    return true;
  };
  constexpr std::size_t kSpan1 = kGlyphRunLength * kGlyphRunLength;
  constexpr std::size_t kSpan2 = kSpan1 * kGlyphRunLength;
  const std::vector<TzkPointRun>& level0 = Runs.Levels[0];
  const std::vector<TzkPointRun>& level1 = Runs.Levels[1];
  const std::vector<TzkPointRun>& level2 = Runs.Levels[2];
  for (std::size_t i2 = 0; i2 < level2.size(); ++i2) {
    if (shortRun(level2[i2], i2 * kSpan2, std::min(count, (i2 + 1) * kSpan2), false)) continue;
    const std::size_t end1 = std::min(level1.size(), (i2 + 1) * kGlyphRunLength);
    for (std::size_t i1 = i2 * kGlyphRunLength; i1 < end1; ++i1) {
      if (shortRun(level1[i1], i1 * kSpan1, std::min(count, (i1 + 1) * kSpan1), true)) continue;
      // Runs of the lowest level pay for their tests where they are long on the device; on
      // small texts their points are mapped, four at a time without a branch.
      const bool testLowest = span >= kLowestWorthTesting;
      const std::size_t end0 = std::min(level0.size(), (i1 + 1) * kGlyphRunLength);
      const std::size_t step = testLowest ? 1 : kGlyphRunLength;
      for (std::size_t i0 = i1 * kGlyphRunLength; i0 < end0; i0 += step) {
        const std::size_t from = i0 * kGlyphRunLength;
        const std::size_t to = std::min(count, from + step * kGlyphRunLength);
        if (testLowest && shortRun(level0[i0], from, to, false)) continue;
        const TzkPoint2D* p = points + from;
        n = MapFour(p, points + to, four, Out, n, last);
        for (; p != points + to; ++p) {
          std::uint64_t v;
          std::memcpy(&v, p, sizeof v);
          const __m128 point = _mm_add_ps(_mm_castsi128_ps(_mm_set_epi64x(0, std::int64_t(v))), pen);
          const __m128i xy = pixels(_mm_shuffle_ps(point, point, _MM_SHUFFLE(0, 0, 0, 0)),
                                    _mm_shuffle_ps(point, point, _MM_SHUFFLE(1, 1, 1, 1)));
          push(std::uint64_t(_mm_cvtsi128_si64(_mm_shuffle_epi32(xy, _MM_SHUFFLE(3, 1, 2, 0)))));
        }
      }
    }
  }
  return n;
}

__attribute__((target("avx2"))) std::size_t MapForFillAvx2(const std::vector<TzkPoint2D>& C,
                                                            const TzkContourRuns& Runs, float PenX,
                                                            const GlyphFillTerms& K, CanvasPoint* Out) {
  return WalkForFill(C, Runs, LoadFillRegs(K, PenX), Out);
}

// The contours of a text's glyphs mapped for a fill one after the other in one call, the terms
// loaded once: each as MapForFillAvx2 maps it, or by Other(glyph, k, pen, buffer) where it
// cannot (runs that do not match, a contour not well inside the int range). See
// GlyphRingMapper::MapGlyphsForFill.
template <class OtherRoute>
__attribute__((target("avx2"))) std::size_t MapGlyphsForFillAvx2(std::span<const TzkGlyph* const> Glyphs,
                                                                  std::span<const float> Pens,
                                                                  const GlyphFillTerms& K, CanvasPoint* Out,
                                                                  std::vector<std::size_t>& Ends, OtherRoute&& Other) {
  constexpr int top = kGlyphRunLevels - 1;
  std::size_t used = 0;
  for (std::size_t g = 0; g < Glyphs.size(); ++g) {
    const TzkGlyph& G = *Glyphs[g];
    const FillRegs regs = LoadFillRegs(K, Pens[g]);
    const bool indexed = G.Runs.size() == G.Contours.size();
    for (std::size_t k = 0; k < G.Contours.size(); ++k) {
      std::size_t n = kNotPacked;
      if (indexed && G.ContourRunsMatch(k) && !G.Runs[k].Levels[top].empty())
        n = WalkForFill(G.Contours[k], G.Runs[k], regs, Out + used);
      if (n == kNotPacked) n = Other(G, k, Pens[g], Out + used);
      if (n >= 3) {
        used += n;
        Ends.push_back(used);
      }
    }
  }
  return used;
}

#endif

}  // namespace

struct GlyphRingMapper::Out {
  CanvasPoint* p;
  std::size_t n;
  void Push(long x, long y) { Push(CanvasPoint{int(x), int(y)}); }
  void Push(const CanvasPoint& d) {
    p[n] = d;
    n += n == 0 || !(p[n - 1] == d);
  }
};

GlyphRingMapper::GlyphRingMapper(const TFMatrix& M, GlyphMapRoute Route)
    : xx_(M.M[0][0]),
      yx_(M.M[1][0]),
      ox_(M.M[3][0]),
      xy_(M.M[0][1]),
      yy_(M.M[1][1]),
      oy_(M.M[3][1]),
      route_(Route) {
#if defined(__x86_64__) && defined(__GNUC__)
  fourAtATime_ = Route == GlyphMapRoute::Quickest && ProcessorHasAvx2();
#else
  fourAtATime_ = false;
#endif
  GlyphFillTerms& k = fillTerms_;
  const double mat[6] = {xx_, yx_, ox_, xy_, yy_, oy_};
  for (int i = 0; i < 4; ++i) {
    k.m1[i] = mat[i < 2 ? 0 : 3];
    k.m2[i] = mat[i < 2 ? 1 : 4];
    k.m3[i] = mat[i < 2 ? 2 : 5];
  }
  // Along each axis the least and the greatest image come from the corners that the signs of
  // the matrix pick (lanes of an extent: MinX MinY MaxX MaxY).
  const int lowX = xx_ >= 0 ? 0 : 2, lowYofX = yx_ >= 0 ? 1 : 3;
  const int lowXofY = xy_ >= 0 ? 0 : 2, lowY = yy_ >= 0 ? 1 : 3;
  const std::int32_t cornerX[4] = {lowX, 2 - lowX, lowXofY, 2 - lowXofY};
  const std::int32_t cornerY[4] = {lowYofX, 4 - lowYofX, lowY, 4 - lowY};
  std::copy(cornerX, cornerX + 4, k.cornerX);
  std::copy(cornerY, cornerY + 4, k.cornerY);
}

std::size_t GlyphRingMapper::Map(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs,
                                 float PenX, std::vector<CanvasPoint>& Ring) {
  // Every point or run gives at most one device point.
  if (Ring.size() < C.size()) Ring.resize(C.size());
  return MapInto(C, Runs, PenX, Ring.data());
}

std::size_t GlyphRingMapper::MapInto(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs,
                                     float PenX, CanvasPoint* Buffer) {
  Out out{Buffer, 0};
  constexpr int top = kGlyphRunLevels - 1;
  bool tree = false;
  if (route_ != GlyphMapRoute::OneByOne && Runs && !Runs->Levels[top].empty()) {
    TzkPointRun all = Runs->Levels[top][0];
    for (const TzkPointRun& r : Runs->Levels[top]) {
      all.MinX = std::fmin(all.MinX, r.MinX);
      all.MinY = std::fmin(all.MinY, r.MinY);
      all.MaxX = std::fmax(all.MaxX, r.MaxX);
      all.MaxY = std::fmax(all.MaxY, r.MaxY);
    }
    double x0, x1, y0, y1;
    DeviceRange(all, PenX, x0, x1, y0, y1);
    const double perimeter = 2 * ((x1 - x0) + (y1 - y0));
    tree = perimeter < kRunWorthTesting * double(Runs->Levels[0].size());
  }
  if (tree) {
    for (std::size_t i = 0; i < Runs->Levels[top].size(); ++i) Visit(C, *Runs, top, i, PenX, out);
  } else {
    MapPoints(C.data(), C.data() + C.size(), PenX, out);
  }
  return out.n;
}

std::size_t GlyphRingMapper::MapForFill(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs,
                                        float PenX, std::vector<CanvasPoint>& Ring) {
  if (Ring.size() < C.size()) Ring.resize(C.size());
  return MapForFill(C, Runs, PenX, Ring.data());
}

std::size_t GlyphRingMapper::MapForFill(const std::vector<TzkPoint2D>& C, const TzkContourRuns* Runs,
                                        float PenX, CanvasPoint* Buffer) {
#if defined(__x86_64__) && defined(__GNUC__)
  constexpr int top = kGlyphRunLevels - 1;
  if (fourAtATime_ && Runs && !Runs->Levels[top].empty()) {
    const std::size_t n = MapForFillAvx2(C, *Runs, PenX, fillTerms_, Buffer);
    if (n != kNotPacked) return n;
  }
#endif
  return MapInto(C, Runs, PenX, Buffer);
}

std::size_t GlyphRingMapper::MapGlyphsForFill(std::span<const TzkGlyph* const> Glyphs,
                                              std::span<const float> Pens, CanvasPoint* Buffer,
                                              std::vector<std::size_t>& Ends) {
  // A contour is mapped with its runs where they match it.
  auto runs = [](const TzkGlyph& G, std::size_t K) {
    return G.Runs.size() == G.Contours.size() && G.ContourRunsMatch(K) ? &G.Runs[K] : nullptr;
  };
#if defined(__x86_64__) && defined(__GNUC__)
  if (fourAtATime_) {
    return MapGlyphsForFillAvx2(Glyphs, Pens, fillTerms_, Buffer, Ends,
                                [&](const TzkGlyph& G, std::size_t K, float PenX, CanvasPoint* At) {
                                  return MapInto(G.Contours[K], runs(G, K), PenX, At);
                                });
  }
#endif
  std::size_t used = 0;
  for (std::size_t g = 0; g < Glyphs.size(); ++g) {
    for (std::size_t k = 0; k < Glyphs[g]->Contours.size(); ++k) {
      const std::size_t n = MapForFill(Glyphs[g]->Contours[k], runs(*Glyphs[g], k), Pens[g], Buffer + used);
      if (n >= 3) {
        used += n;
        Ends.push_back(used);
      }
    }
  }
  return used;
}

// X is formed in single precision like the pen position it includes; the sums keep the
// order of the plain mapping (x·m00 + y·m10 + m30), so every route rounds the same values.
long GlyphRingMapper::MapX(double x, double y) const {
  return RoundToLong(x * xx_ + y * yx_ + ox_);
}
long GlyphRingMapper::MapY(double x, double y) const {
  return RoundToLong(x * xy_ + y * yy_ + oy_);
}

// The device extent (unrounded) of the images of R's corners.
void GlyphRingMapper::DeviceRange(const TzkPointRun& R, float PenX, double& X0, double& X1,
                                  double& Y0, double& Y1) const {
  auto RawX = [&](double x, double y) { return x * xx_ + y * yx_ + ox_; };
  auto RawY = [&](double x, double y) { return x * xy_ + y * yy_ + oy_; };
  const double x0 = float(R.MinX + PenX), x1 = float(R.MaxX + PenX);
  const double y0 = R.MinY, y1 = R.MaxY;
  const double xs[] = {RawX(x0, y0), RawX(x1, y0), RawX(x0, y1), RawX(x1, y1)};
  const double ys[] = {RawY(x0, y0), RawY(x1, y0), RawY(x0, y1), RawY(x1, y1)};
  X0 = std::min({xs[0], xs[1], xs[2], xs[3]});
  X1 = std::max({xs[0], xs[1], xs[2], xs[3]});
  Y0 = std::min({ys[0], ys[1], ys[2], ys[3]});
  Y1 = std::max({ys[0], ys[1], ys[2], ys[3]});
}

void GlyphRingMapper::MapPoints(const TzkPoint2D* First, const TzkPoint2D* End, float PenX,
                                Out& O) const {
  for (const TzkPoint2D* p = First; p != End; ++p) {
    const double x = float(p->X + PenX), y = p->Y;
    O.Push(MapX(x, y), MapY(x, y));
  }
}

// Whether every point of the run maps to one pixel, and which. The mapping, rounding
// included, never decreases or never increases along each glyph axis, so the run's points
// land between the images of its extent's corners: when those round to one pixel, so does
// every point. Limit is the device extent above which the test is not worth its cost.
bool GlyphRingMapper::OnePixel(const TzkPointRun& R, float PenX, double Limit, long& X,
                               long& Y) const {
  const double w = double(R.MaxX) - R.MinX, h = double(R.MaxY) - R.MinY;
  if (std::fabs(xx_) * w + std::fabs(yx_) * h >= Limit ||
      std::fabs(xy_) * w + std::fabs(yy_) * h >= Limit)
    return false;
  // Along each axis the least and the greatest image come from the corners that the signs
  // of the matrix pick.
  const double x0 = float(R.MinX + PenX), x1 = float(R.MaxX + PenX);
  const double y0 = R.MinY, y1 = R.MaxY;
  X = MapX(xx_ >= 0 ? x0 : x1, yx_ >= 0 ? y0 : y1);
  if (MapX(xx_ >= 0 ? x1 : x0, yx_ >= 0 ? y1 : y0) != X) return false;
  Y = MapY(xy_ >= 0 ? x0 : x1, yy_ >= 0 ? y0 : y1);
  return MapY(xy_ >= 0 ? x1 : x0, yy_ >= 0 ? y1 : y0) == Y;
}

void GlyphRingMapper::Visit(const std::vector<TzkPoint2D>& C, const TzkContourRuns& Runs, int Level,
                            std::size_t Index, float PenX, Out& O) const {
  const double limit = Level == 0 ? kPointRunLimit : 1;
  long x, y;
  if (OnePixel(Runs.Levels[Level][Index], PenX, limit, x, y)) {
    O.Push(x, y);
    return;
  }
  const std::size_t first = Index * kGlyphRunLength;
  if (Level == 0) {
    MapPoints(C.data() + first, C.data() + std::min(C.size(), first + kGlyphRunLength), PenX, O);
    return;
  }
  const std::size_t end = std::min(Runs.Levels[Level - 1].size(), first + kGlyphRunLength);
  for (std::size_t i = first; i < end; ++i) Visit(C, Runs, Level - 1, i, PenX, O);
}

}  // namespace orvel
