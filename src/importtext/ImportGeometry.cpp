// Points, boxes, matrices and planar helpers of the imported-drawing model.
#include "importtext/ImportGeometry.h"

#include <bit>
#include <cmath>
#include <cstdint>


namespace orvel {

// Computes with boxes, affine matrices, points and lines of a drawing in double precision. Boxes
// are built by growing: the transforming functions copy the eight corners, reset the box to the
// inverted cnstBadRect and feed each mapped corner to ExpandFRect, whose separate tests let the
// first point set both ends of an axis. Matrices act on row vectors, so products read left to
// right in order of application. The line functions work in XY only and report their outcome
// through a mode that must be read before the point.
void ExpandFRect(TFRect& R, const TFPoint& P) {
  if (P.X < R.Left) R.Left = P.X;
  if (P.Y > R.Top) R.Top = P.Y;
  if (P.Z < R.Z1) R.Z1 = P.Z;
  if (P.X > R.Right) R.Right = P.X;
  if (P.Y < R.Bottom) R.Bottom = P.Y;
  if (P.Z > R.Z2) R.Z2 = P.Z;
}

void UnionFRect(TFRect& R, const TFRect& R2) {
  // The corners of an empty box lie at ±1e20 and would blow R up.
  if (IsBadRect(R2)) return;
  ExpandFRect(R, R2.TopLeft());
  ExpandFRect(R, R2.BottomRight());
}

bool IsBadRect(const TFRect& R) {
  // Strict comparisons: a flat box or a single point still counts as valid.
  return R.Right < R.Left || R.Top < R.Bottom || R.Z2 < R.Z1;
}

void OffsetFRect(TFRect& R, double DX, double DY, double DZ) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
  R.Z1 += DZ;
  R.Z2 += DZ;
}

// Only X and Y are put in order; Z1 and Z2 stay as they are.
void NormalizeFRect(TFRect& R) {
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Bottom > R.Top) std::swap(R.Top, R.Bottom);
}

namespace {

// The eight corners of a box.
void Corners(const TFRect& R, TFPoint out[8]) {
  // Z varies fastest, so corners differing only in height are neighbours; TransRectCorners relies
  // on this order when it skips every second one.
  int k = 0;
  for (double x : {R.Left, R.Right})
    for (double y : {R.Top, R.Bottom})
      for (double z : {R.Z1, R.Z2}) out[k++] = {x, y, z};
}

}  // namespace

void TransRectCorners(TFRect& R, const TFMatrix& M) {
  TFPoint c[8];
  Corners(R, c);
  // A flat box (both heights the same bits) has each corner twice in a row, and growing a box
  // by one point twice is growing it once.
  const int step = std::bit_cast<std::uint64_t>(R.Z1) == std::bit_cast<std::uint64_t>(R.Z2) ? 2 : 1;
  // Reset only after the corners are copied, since they come from R itself.
  R = cnstBadRect;
  for (int k = 0; k < 8; k += step) ExpandFRect(R, PtXMat(c[k], M));
}

void RotateFRect(TFRect& R, double A) {
  if (A == 0) return;
  TFPoint c[8];
  Corners(R, c);
  R = cnstBadRect;
  for (const TFPoint& p : c) ExpandFRect(R, RotateFPoint(p, A));
}

// Scales first, then shifts: S = (2, 2, 1) and O = (10, 0, 0) take (3, 4, 0) to (16, 8, 0).
TFMatrix StdMat(const TFPoint& S, const TFPoint& O) {
  TFMatrix m;
  for (auto& row : m.M)
    for (double& v : row) v = 0;
  m.M[0][0] = S.X;
  m.M[1][1] = S.Y;
  m.M[2][2] = S.Z;
  m.M[3][0] = O.X;
  m.M[3][1] = O.Y;
  m.M[3][2] = O.Z;
  return m;
}

void MatOffset(TFMatrix& M, const TFPoint& P) {
  M.M[3][0] = P.X;
  M.M[3][1] = P.Y;
  M.M[3][2] = P.Z;
}

TFPoint PtXMat(const TFPoint& P, const TFMatrix& M) {
  return {P.X * M.M[0][0] + P.Y * M.M[1][0] + P.Z * M.M[2][0] + M.M[3][0],
          P.X * M.M[0][1] + P.Y * M.M[1][1] + P.Z * M.M[2][1] + M.M[3][1],
          P.X * M.M[0][2] + P.Y * M.M[1][2] + P.Z * M.M[2][2] + M.M[3][2]};
}

// The missing fourth column is taken as 0, 0, 0, 1, so only the offset row picks up B's offset.
// Order matters: doubling and then shifting by 10 takes x = 1 to 12, the other order to 22.
TFMatrix MatXMat(const TFMatrix& A, const TFMatrix& B) {
  TFMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j)
      r.M[i][j] = A.M[i][0] * B.M[0][j] + A.M[i][1] * B.M[1][j] + A.M[i][2] * B.M[2][j] +
                  (i == 3 ? B.M[3][j] : 0.0);
  }
  return r;
}

TFMatrix TransposeMat(const TFMatrix& M) {
  TFMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.M[i][j] = M.M[j][i];
  // The offset is not run through the transposed part: (5, 0, 0) becomes (-5, 0, 0) whatever the
  // rotation.
  for (int j = 0; j < 3; ++j) r.M[3][j] = -M.M[3][j];
  return r;
}

// Looks only off the diagonal, so shear counts as rotated, while a half turn about Z or a mirrored
// axis does not.
bool IsRotated(const TFMatrix& M) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j && std::fabs(M.M[i][j]) > 1e-6) return true;
  return false;
}

TFPoint RotateFPoint(const TFPoint& P, double A) {
  const double r = Radian(A), c = std::cos(r), s = std::sin(r);
  return {P.X * c - P.Y * s, P.X * s + P.Y * c, P.Z};
}

double DistanceF(const TFPoint& P, const TFPoint& Q) {
  const double dx = P.X - Q.X, dy = P.Y - Q.Y, dz = P.Z - Q.Z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double DistanceI(int X1, int Y1, int X2, int Y2) {
  // Converted before subtracting, so far-apart coordinates cannot overflow int.
  const double dx = double(X1) - X2, dy = double(Y1) - Y2;
  return std::sqrt(dx * dx + dy * dy);
}

bool FPointsDiffer(const TFPoint& P, const TFPoint& Q) {
  // Written as a negated match so that a NaN coordinate counts as different.
  return !(std::fabs(P.X - Q.X) <= 1e-6 && std::fabs(P.Y - Q.Y) <= 1e-6 &&
           std::fabs(P.Z - Q.Z) <= 1e-6);
}

TF2DPoint* GetVertex(std::vector<TF2DPoint>& List, int I, double Scale) {
  if (I < 0 || I >= int(List.size())) return nullptr;
  // The list itself changes, so repeated calls accumulate: two with Scale 2 leave the vertex four
  // times as large.
  List[I].X *= Scale;
  List[I].Y *= Scale;
  return &List[I];
}

void GetSinglePts(const TFPoint* Pts, int N, std::vector<TFPoint>& List) {
  // N is the last index, not a count: N = 3 copies four points.
  List.assign(Pts, Pts + N + 1);
}

double ZKArcCos(double X) { return std::atan2(std::sqrt(std::fabs(1 - X * X)), X); }

double Proportional(double A, double B, double X, bool Inverse) {
  // Either value may be the divisor, depending on Inverse, so both are tested.
  if (A == 0 || B == 0) return X;
  return Inverse ? X * B / A : X * A / B;
}

std::uint32_t BSwap(std::uint32_t V) {
  // With the low byte cleared, the top byte of the result is 0: 0x11223344 gives 0x00332211.
  V &= 0xFFFFFF00u;
  return ((V & 0xFF) << 24) | ((V & 0xFF00) << 8) | ((V >> 8) & 0xFF00) | (V >> 24);
}

double AngleOf(double X, double Y) {
  double a = std::atan2(Y, X);
  // atan2 answers from -π to π; the lower half plane is moved up, so (0, -1) gives 3π/2.
  if (a < 0) a += 2 * M_PI;
  return a;
}

// The program never changes the rounding mode, so nearbyint rounds halves to even.
double RoundHalfEven(double V) { return std::nearbyint(V); }

int ClassifyPoint(const TFPoint& P, const TFPoint& A, const TFPoint& B) {
  const double ax = B.X - A.X, ay = B.Y - A.Y;
  const double bx = P.X - A.X, by = P.Y - A.Y;
  // The cross product of A→B and A→P; its sign tells the side, and it is compared with exactly 0,
  // without tolerance.
  const double s = ax * by - bx * ay;
  if (s > 0) return 0;
  if (s < 0) return 1;
  // From here P is on the line, so the order of tests decides. For A = (0, 0) and B = (4, 0), x =
  // -1 gives 3, x = 5 gives 2 and x = 2 gives 4.
  if (ax * bx < 0 || ay * by < 0) return 3;
  if (ax * ax + ay * ay < bx * bx + by * by) return 2;
  if (A.X == P.X && A.Y == P.Y) return 5;
  if (B.X == P.X && B.Y == P.Y) return 6;
  return 4;
}

TFPoint GetIntersectingPoint(const TzkLine& L1, const TzkLine& L2, TIntersectionMode& Mode) {
  // Each line is written as a·x + b·y = c and the pair solved by determinants. The lines
  // (0,0)-(2,2) and (0,2)-(2,0) give det = -8 and the point (1, 1).
  const double a1 = L1.Point2.Y - L1.Point1.Y, b1 = L1.Point1.X - L1.Point2.X;
  const double c1 = a1 * L1.Point1.X + b1 * L1.Point1.Y;
  const double a2 = L2.Point2.Y - L2.Point1.Y, b2 = L2.Point1.X - L2.Point2.X;
  const double c2 = a2 * L2.Point1.X + b2 * L2.Point1.Y;
  const double det = a1 * b2 - a2 * b1;
  // A line whose two points coincide also ends here, as its a and b are 0.
  if (det == 0) {
    // Parallel: the same line when a point of L2 lies on L1.
    const double side = a1 * L2.Point1.X + b1 * L2.Point1.Y - c1;
    Mode = (side == 0) ? imLine : imNone;
    return {0, 0, 0};
  }
  Mode = imPoint;
  return {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det, 0};
}

std::vector<TFPoint> GetIntresectingRectAndLine(const TFRect& R, const TzkLine& L,
                                                TIntersectionMode& Mode) {
  std::vector<TFPoint> result;
  Mode = imNone;
  const TFPoint c[4] = {{R.Left, R.Top, 0}, {R.Right, R.Top, 0}, {R.Right, R.Bottom, 0},
                        {R.Left, R.Bottom, 0}};
  for (int i = 0; i < 4 && result.size() < 2; ++i) {
    const TzkLine side{c[i], c[(i + 1) % 4]};
    TIntersectionMode m;
    const TFPoint p = GetIntersectingPoint(L, side, m);
    // A side parallel to L is skipped even when L runs along it; the two adjoining sides then
    // supply its ends.
    if (m != imPoint) continue;
    // L is endless but the side is not, so the crossing must fall within the side's extent. The
    // margin absorbs rounding, which matters where a side has no extent in X or Y.
    const double lo = std::fmin(side.Point1.X, side.Point2.X) - 1e-9;
    const double hi = std::fmax(side.Point1.X, side.Point2.X) + 1e-9;
    const double blo = std::fmin(side.Point1.Y, side.Point2.Y) - 1e-9;
    const double bhi = std::fmax(side.Point1.Y, side.Point2.Y) + 1e-9;
    if (p.X < lo || p.X > hi || p.Y < blo || p.Y > bhi) continue;
    // A line through a corner meets two sides there; the repeated point must not take the second
    // place in the result.
    bool dup = false;
    for (const TFPoint& q : result)
      if (!FPointsDiffer(p, q)) dup = true;
    if (!dup) result.push_back(p);
  }
  if (!result.empty()) Mode = imPoint;
  return result;
}

namespace {
template <class T>
int Sign3(T a, T b) {
  return a > b ? 1 : (a < b ? -1 : 0);
}
}  // namespace

int CompareFPointByXCoord(const TFPoint* A, const TFPoint* B) { return Sign3(A->X, B->X); }
int CompareFPointByYCoord(const TFPoint* A, const TFPoint* B) { return Sign3(A->Y, B->Y); }
int CompareDXFPointByXCoord(const TdxfPoint* A, const TdxfPoint* B) { return Sign3(A->X, B->X); }
int CompareDXFPointByYCoord(const TdxfPoint* A, const TdxfPoint* B) { return Sign3(A->Y, B->Y); }

}  // namespace orvel
