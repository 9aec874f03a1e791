// FreeType rasterising, Zhang-Suen thinning and skeleton tracing.
#include "OutlineSkeleton.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace orvel::strokefont {

namespace {

constexpr int kEmPixels = 128;        // fine enough to keep the strokes of dense kanji apart
constexpr int kSpurPixels = 7;        // end branches shorter than this are thinning noise
constexpr int kMinStrokePixels = 3;   // isolated dots shorter than this are dropped

struct Px {
  int x = 0;
  int y = 0;
  friend bool operator==(const Px&, const Px&) = default;
  friend auto operator<=>(const Px&, const Px&) = default;
};

class Grid {
 public:
  Grid(int w, int h) : w_(w), h_(h), v_(static_cast<std::size_t>(w * h), 0) {}
  int W() const { return w_; }
  int H() const { return h_; }
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ && v_[y * w_ + x]; }
  void Set(int x, int y, bool on) { v_[y * w_ + x] = on ? 1 : 0; }

 private:
  int w_, h_;
  std::vector<unsigned char> v_;
};

// Zhang-Suen thinning, in place.
void Thin(Grid& g) {
  bool changed = true;
  std::vector<Px> drop;
  while (changed) {
    changed = false;
    for (int pass = 0; pass < 2; ++pass) {
      drop.clear();
      for (int y = 0; y < g.H(); ++y) {
        for (int x = 0; x < g.W(); ++x) {
          if (!g.At(x, y)) continue;
          // Neighbours P2..P9 clockwise from north.
          const bool p[8] = {g.At(x, y - 1), g.At(x + 1, y - 1), g.At(x + 1, y), g.At(x + 1, y + 1),
                             g.At(x, y + 1), g.At(x - 1, y + 1), g.At(x - 1, y), g.At(x - 1, y - 1)};
          int b = 0, a = 0;
          for (int i = 0; i < 8; ++i) {
            b += p[i];
            if (!p[i] && p[(i + 1) % 8]) ++a;
          }
          if (b < 2 || b > 6 || a != 1) continue;
          const bool ok = pass == 0 ? (!(p[0] && p[2] && p[4]) && !(p[2] && p[4] && p[6]))
                                    : (!(p[0] && p[2] && p[6]) && !(p[0] && p[4] && p[6]));
          if (ok) drop.push_back({x, y});
        }
      }
      for (const auto& d : drop) g.Set(d.x, d.y, false);
      if (!drop.empty()) changed = true;
    }
  }
}

// Skeleton neighbours: 4-neighbours, and diagonal ones only when no 4-neighbour already links the
// two pixels (so staircases do not look like junctions).
std::vector<Px> Neighbours(const Grid& g, Px p) {
  std::vector<Px> n;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx == 0 && dy == 0) || !g.At(p.x + dx, p.y + dy)) continue;
      if (dx != 0 && dy != 0 && (g.At(p.x + dx, p.y) || g.At(p.x, p.y + dy))) continue;
      n.push_back({p.x + dx, p.y + dy});
    }
  }
  return n;
}

using Chain = std::vector<Px>;

std::vector<Chain> TraceChains(const Grid& g) {
  std::vector<Chain> chains;
  std::set<std::pair<Px, Px>> used;
  auto edgeKey = [](Px a, Px b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
  auto walk = [&](Px start, Px next) {
    Chain c{start, next};
    used.insert(edgeKey(start, next));
    Px prev = start, cur = next;
    for (;;) {
      const auto n = Neighbours(g, cur);
      if (n.size() != 2 || cur == start) break;
      const Px nx = n[0] == prev ? n[1] : n[0];
      if (used.count(edgeKey(cur, nx))) break;
      used.insert(edgeKey(cur, nx));
      c.push_back(nx);
      prev = cur;
      cur = nx;
    }
    chains.push_back(std::move(c));
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < g.H(); ++y) {
      for (int x = 0; x < g.W(); ++x) {
        const Px p{x, y};
        if (!g.At(x, y)) continue;
        const auto n = Neighbours(g, p);
        // First from the ends and junctions, then what is left: closed loops.
        if (pass == 0 && n.size() == 2) continue;
        for (const auto& q : n) {
          if (!used.count(edgeKey(p, q))) walk(p, q);
        }
      }
    }
  }
  return chains;
}

double ChainLength(const Chain& c) {
  double len = 0;
  for (std::size_t i = 1; i < c.size(); ++i) len += std::hypot(c[i].x - c[i - 1].x, c[i].y - c[i - 1].y);
  return len;
}

// Removes short branches that end freely at one side and meet other strokes at the other.
std::vector<Chain> PruneSpurs(std::vector<Chain> chains) {
  for (int round = 0; round < 2; ++round) {
    std::map<Px, int> degree;
    for (const auto& c : chains) {
      ++degree[c.front()];
      ++degree[c.back()];
    }
    std::vector<Chain> kept;
    for (const auto& c : chains) {
      const int a = degree[c.front()], b = degree[c.back()];
      const bool spur = (a == 1) != (b == 1) && ChainLength(c) < kSpurPixels;
      const bool dot = a == 1 && b == 1 && ChainLength(c) < kMinStrokePixels;
      if (!spur && !dot) kept.push_back(c);
    }
    chains = std::move(kept);
  }
  return chains;
}

double Heading(const Chain& c, bool atEnd) {
  // Direction over a few pixels, leaving the chain at the given end.
  const std::size_t k = std::min<std::size_t>(5, c.size() - 1);
  const Px a = atEnd ? c[c.size() - 1 - k] : c[k];
  const Px b = atEnd ? c.back() : c.front();
  return std::atan2(b.y - a.y, b.x - a.x);
}

// Joins chains end to end through their shared pixels, going straight on where strokes cross.
std::vector<Chain> JoinChains(std::vector<Chain> chains) {
  std::vector<bool> used(chains.size(), false);
  std::vector<Chain> out;
  auto extend = [&](Chain& path) {
    for (;;) {
      const Px end = path.back();
      const double heading = path.size() >= 2 ? Heading(path, true) : 0.0;
      int best = -1;
      bool bestReverse = false;
      double bestTurn = 10.0;
      for (std::size_t i = 0; i < chains.size(); ++i) {
        if (used[i]) continue;
        for (const bool rev : {false, true}) {
          if (!((rev ? chains[i].back() : chains[i].front()) == end)) continue;
          Chain c = chains[i];
          if (rev) std::reverse(c.begin(), c.end());
          // Leaving direction of c at its start, as a continuation of the path.
          double d = Heading(c, false) + M_PI - heading;
          d = std::fabs(std::remainder(d, 2 * M_PI));
          if (d < bestTurn) {
            bestTurn = d;
            best = static_cast<int>(i);
            bestReverse = rev;
          }
        }
      }
      // Sharp turns are separate strokes; a pen-up costs one point, a wrong join a bad glyph.
      if (best < 0 || bestTurn > M_PI * 0.45) return;
      used[best] = true;
      Chain c = chains[best];
      if (bestReverse) std::reverse(c.begin(), c.end());
      path.insert(path.end(), c.begin() + 1, c.end());
    }
  };
  // Longest chains first so the main strokes stay whole.
  std::vector<std::size_t> order(chains.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return ChainLength(chains[a]) > ChainLength(chains[b]); });
  for (const std::size_t i : order) {
    if (used[i]) continue;
    used[i] = true;
    Chain path = chains[i];
    extend(path);
    std::reverse(path.begin(), path.end());
    extend(path);
    out.push_back(std::move(path));
  }
  return out;
}

}  // namespace

struct OutlineSkeleton::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

OutlineSkeleton::OutlineSkeleton() : impl_(std::make_unique<Impl>()) {}
OutlineSkeleton::~OutlineSkeleton() = default;

bool OutlineSkeleton::Open(const std::string& path, std::string& error) {
  if (FT_Init_FreeType(&impl_->lib) != 0) {
    error = "FreeType cannot start";
    return false;
  }
  if (FT_New_Face(impl_->lib, path.c_str(), 0, &impl_->face) != 0) {
    error = "FreeType cannot open " + path;
    return false;
  }
  FT_Set_Pixel_Sizes(impl_->face, 0, kEmPixels);
  return true;
}

std::vector<GlyphPolyline> OutlineSkeleton::CentreLines(char32_t codePoint) {
  FT_Face face = impl_->face;
  if (!face) return {};
  const FT_UInt gi = FT_Get_Char_Index(face, codePoint);
  if (gi == 0 || FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return {};
  // One pixel of margin so the thinning never sees the border.
  Grid g(static_cast<int>(bm.width) + 2, static_cast<int>(bm.rows) + 2);
  for (unsigned r = 0; r < bm.rows; ++r) {
    for (unsigned c = 0; c < bm.width; ++c) {
      if (bm.buffer[r * bm.pitch + c] >= 128) g.Set(static_cast<int>(c) + 1, static_cast<int>(r) + 1, true);
    }
  }
  Thin(g);
  const auto chains = JoinChains(PruneSpurs(TraceChains(g)));
  const double left = face->glyph->bitmap_left - 1;
  const double top = face->glyph->bitmap_top + 1;
  std::vector<GlyphPolyline> lines;
  for (const auto& c : chains) {
    GlyphPolyline l;
    for (const auto& p : c) l.push_back({(left + p.x + 0.5) / kEmPixels, (top - p.y - 0.5) / kEmPixels});
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace orvel::strokefont
