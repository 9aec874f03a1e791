// Value types, constants and free helpers that every part of the imported-drawing model shares:
// points, boxes and affine matrices in drawing units, the number helpers, line intersection and
// the sorting and searching of pointer lists. Points are row vectors; a matrix maps by
// P.X·row0 + P.Y·row1 + P.Z·row2 + row3. Boxes have Y growing upwards (Top ≥ Bottom).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvel {

struct TFPoint {
  double X = 0, Y = 0, Z = 0;
};
struct TF2DPoint {
  double X = 0, Y = 0;
};
/// Compact point of 32-bit floats.
struct TdxfPoint {
  float X = 0, Y = 0, Z = 0;
};

/// Axis-aligned 3D box: top-left corner (Left, Top, Z1), bottom-right corner (Right, Bottom, Z2).
struct TFRect {
  double Left = 0, Top = 0, Z1 = 0, Right = 0, Bottom = 0, Z2 = 0;
  TFPoint TopLeft() const { return {Left, Top, Z1}; }
  TFPoint BottomRight() const { return {Right, Bottom, Z2}; }
};

/// Affine map, rows 0-2 the images of the unit vectors, row 3 the offset.
struct TFMatrix {
  double M[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};
using PFMatrix = TFMatrix*;

struct TzkLine {
  TFPoint Point1, Point2;
};

/// Integer rectangle of the renderer (Windows RECT order).
struct TzkIntRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

enum TzkImportMode { imView, imImport };
enum TzkBorderType { btGlobal, btRatio };
enum TzkCADSpace { cs2D, cs3D, csUndefined };
enum TzkAxes { axisX, axisY, axisZ };
enum TzkHatchStyle {
  hsSolid, hsPatternData, hsHorizontal, hsVertical, hsFDiagonal, hsBDiagonal, hsCross, hsDiagCross
};
enum TIntersectionMode { imNone, imPoint, imLine, imPlane };
enum TObjectSnapMode { osNone, osAll, osEndPt, osIntersection, osCenter, osInsert };

inline constexpr TFPoint cnstFPointZero{0, 0, 0};
inline constexpr TFPoint cnstFPointSingle{1, 1, 1};
inline constexpr TF2DPoint cnstF2DPointZero{0, 0};
inline constexpr TFRect cnstBadRect{1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
inline constexpr TzkIntRect cnstBad2DRect{32767, 32767, -32767, -32767};
inline constexpr TFMatrix cnstIdentityMat{};
inline constexpr long double fPiDividedBy180 = 3.14159265358979323846264338327950288L / 180.0L;
inline constexpr long double f180DividedByPi = 180.0L / 3.14159265358979323846264338327950288L;
/// Height of a Windows text line as a multiple of the text height.
inline constexpr double fWinTextHeightFactor = 1.6;
inline constexpr double fWinTextYOffsetFactor = 0.27;
inline constexpr double MaxTzkFloat = 1.7e308;

// Program-wide settings of the model; a new converter copies the two resolutions.
inline int iCurrentNumberOfCircleParts = 47;
inline int iCurrentNumberOfSplineParts = 24;
inline bool bUseSHXFonts = false;
inline bool bSearchSHXPaths = true;
inline std::string sDefaultSHXFont = "simplex.shx";
inline std::string sSHXSearchPaths;
inline const std::string sEncryptedByPassword = "Encrypted by password";
inline const std::string sUnsupportedOldDWGVer = "Unsupported old DWG version ID:";
inline const std::string sUnsupportedNewDWGVer = "Unsupported new DWG version ID:";

// Constructors and conversions.
inline TFPoint MakeFPoint(double X, double Y, double Z) { return {X, Y, Z}; }
inline TFPoint FltPoint3D(long double X, long double Y, long double Z) {
  return {double(X), double(Y), double(Z)};
}
inline TF2DPoint MakeF2DPoint(double X, double Y) { return {X, Y}; }
inline TdxfPoint MakeDXFPoint(float X, float Y, float Z) { return {X, Y, Z}; }
inline TFPoint MakeFPointFromDXF(const TdxfPoint& P) { return {P.X, P.Y, P.Z}; }
inline TdxfPoint MakeDXFFromFPoint(const TFPoint& P) {
  return {float(P.X), float(P.Y), float(P.Z)};
}
inline TFRect MakeFRect(double Left, double Top, double Z1, double Right, double Bottom,
                        double Z2) {
  return {Left, Top, Z1, Right, Bottom, Z2};
}
inline TFRect FloatRect(double Left, double Top, double Right, double Bottom) {
  return {Left, Top, 0, Right, Bottom, 0};
}
inline TFRect UnitRect() { return {0, 1, 0, 1, 0, 0}; }
inline TFRect BadRect() { return cnstBadRect; }

// Boxes.
void ExpandFRect(TFRect& R, const TFPoint& P);
/// Grows R by R2's two corners; an empty R2 changes nothing.
void UnionFRect(TFRect& R, const TFRect& R2);
/// True when Right < Left, Top < Bottom or Z2 < Z1.
bool IsBadRect(const TFRect& R);
void OffsetFRect(TFRect& R, double DX, double DY, double DZ);
void NormalizeFRect(TFRect& R);
/// R becomes the box of its eight corners mapped by M.
void TransRectCorners(TFRect& R, const TFMatrix& M);
/// R becomes the box of its eight corners turned by A degrees about Z (nothing for A = 0).
void RotateFRect(TFRect& R, double A);

// Matrices.
inline TFMatrix IdentityMat() { return cnstIdentityMat; }
/// Diagonal S.X, S.Y, S.Z with offset O.
TFMatrix StdMat(const TFPoint& S, const TFPoint& O);
void MatOffset(TFMatrix& M, const TFPoint& P);
TFPoint PtXMat(const TFPoint& P, const TFMatrix& M);
/// The map by A first, then by B.
TFMatrix MatXMat(const TFMatrix& A, const TFMatrix& B);
/// 3×3 part transposed, offset negated per component (an inverse only for a pure rotation).
TFMatrix TransposeMat(const TFMatrix& M);
/// True when an off-diagonal element of the 3×3 part exceeds 1e-6 in magnitude.
bool IsRotated(const TFMatrix& M);

// Points.
/// P turned by A degrees about Z.
TFPoint RotateFPoint(const TFPoint& P, double A);
double DistanceF(const TFPoint& P, const TFPoint& Q);
double DistanceI(int X1, int Y1, int X2, int Y2);
/// False only when all three coordinates agree within 1e-6.
bool FPointsDiffer(const TFPoint& P, const TFPoint& Q);
inline bool IsNonDefaultExtrusion(const TFPoint& N) {
  return !(N.X == 0 && N.Y == 0 && N.Z == 1);
}
inline bool IsNonZeroPoint(const TFPoint& P) { return !(P.X == 0 && P.Y == 0 && P.Z == 0); }
/// Scales X and Y of List[I] by Scale in place and returns it; nullptr outside the list.
TF2DPoint* GetVertex(std::vector<TF2DPoint>& List, int I, double Scale);
/// List becomes copies of Pts[0..N].
void GetSinglePts(const TFPoint* Pts, int N, std::vector<TFPoint>& List);

// Numbers.
inline double Degree(double R) { return double(R * f180DividedByPi); }
inline double Radian(double D) { return double(D * fPiDividedBy180); }
/// atan2(√|1 − X²|, X) in radians; values just beyond ±1 do not fail.
double ZKArcCos(double X);
inline double Min(double A, double B) { return A < B ? A : B; }
inline double Max(double A, double B) { return A > B ? A : B; }
inline void SwapZKFloats(double& A, double& B) { std::swap(A, B); }
inline void SwapInts(std::int32_t& A, std::int32_t& B) { std::swap(A, B); }
/// X·B/A when Inverse, else X·A/B; X itself when A or B is 0.
double Proportional(double A, double B, double X, bool Inverse);
/// Clears the low byte and reverses the four bytes (0x00RRGGBB << 8 → 0x00BBGGRR).
std::uint32_t BSwap(std::uint32_t V);
/// Direction of the vector (X, Y) in radians, from 0 to 2π.
double AngleOf(double X, double Y);
/// Rounds to the nearest integer, halves to even.
double RoundHalfEven(double V);

// Planar geometry.
/// 0 left of A→B, 1 right, 3 behind A, 2 beyond B, 5 at A, 6 at B, 4 between.
int ClassifyPoint(const TFPoint& P, const TFPoint& A, const TFPoint& B);
/// Crossing of the infinite lines in XY (Z 0): imPoint, imNone (parallel) or imLine (same line).
TFPoint GetIntersectingPoint(const TzkLine& L1, const TzkLine& L2, TIntersectionMode& Mode);
/// Up to two crossings of the line L with the sides of R (XY plane).
std::vector<TFPoint> GetIntresectingRectAndLine(const TFRect& R, const TzkLine& L,
                                                TIntersectionMode& Mode);

/// Work array of doubles, zeroed at creation.
class TzkDoubleArray {
 public:
  explicit TzkDoubleArray(int Count) : values_(Count > 0 ? Count : 0, 0.0) {}
  int Count() const { return int(values_.size()); }
  double Get(int I) const { return values_.at(I); }
  void Set(int I, double V) { values_.at(I) = V; }
  void Zero() { values_.assign(values_.size(), 0.0); }

 private:
  std::vector<double> values_;
};

// Sorting and searching of pointer lists.
/// Quicksort of Items[L..R] (middle pivot, Hoare partition; not stable).
template <class T, class Compare>
void SortList(std::vector<T*>& Items, Compare compare, int L, int R) {
  if (L < 0 || R >= int(Items.size())) return;
  while (L < R) {
    int I = L, J = R;
    T* P = Items[(L + R) >> 1];
    do {
      while (I < R && compare(Items[I], P) < 0) ++I;
      while (J > L && compare(Items[J], P) > 0) --J;
      if (I <= J) {
        std::swap(Items[I], Items[J]);
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) SortList(Items, compare, L, J);
    L = I;
  }
}

/// Binary search of a sorted list with Compare(Item, UserData); Index gets the position found
/// or the insertion position.
template <class T, class Key, class Compare>
bool BinSearch(const std::vector<T*>& List, Compare compare, int& Index, const Key& UserData) {
  int L = 0, H = int(List.size()) - 1;
  bool found = false;
  while (L <= H) {
    const int I = (L + H) >> 1;
    const int C = compare(List[I], UserData);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) found = true;
    }
  }
  Index = L;
  return found;
}

int CompareFPointByXCoord(const TFPoint* A, const TFPoint* B);
int CompareFPointByYCoord(const TFPoint* A, const TFPoint* B);
int CompareDXFPointByXCoord(const TdxfPoint* A, const TdxfPoint* B);
int CompareDXFPointByYCoord(const TdxfPoint* A, const TdxfPoint* B);

}  // namespace orvel
