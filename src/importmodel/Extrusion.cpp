// The arbitrary-axis rule of DXF and the maps built on it.
#include "importmodel/Extrusion.h"

#include <cmath>

namespace orvel {

namespace {
double ExtrusionDot(const TFPoint& A, const TFPoint& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
}  // namespace

TFPoint Vector(const TFPoint& A, const TFPoint& B) {
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}

TFPoint Ort(const TFPoint& A) {
  const double l = std::sqrt(ExtrusionDot(A, A));
  if (l == 0) return A;  // a damaged extrusion collapses instead of turning into NaN
  return {A.X / l, A.Y / l, A.Z / l};
}

TFPoint Reverse(const TFPoint& A) { return {-A.X, -A.Y, -A.Z}; }

void DoNewAutoCADAxes(const TFPoint& N, TFPoint& Ax, TFPoint& Ay, TFPoint& Az) {
  constexpr double kLimit = 1.0 / 64.0;
  const TFPoint W = (std::fabs(N.X) < kLimit && std::fabs(N.Y) < kLimit) ? TFPoint{0, 1, 0}
                                                                          : TFPoint{0, 0, 1};
  Ax = Ort(Vector(W, N));
  Ay = Ort(Vector(N, Ax));
  Az = Ort(N);
}

void DoPreExtrusion(TFPoint& P, const TFPoint& N) {
  TFPoint Ax, Ay, Az;
  DoNewAutoCADAxes(N, Ax, Ay, Az);
  P = {ExtrusionDot(P, Ax), ExtrusionDot(P, Ay), ExtrusionDot(P, Az)};
}

void DoExtrusion(TFPoint& P, const TFPoint& N) {
  TFPoint Ax, Ay, Az;
  DoNewAutoCADAxes(N, Ax, Ay, Az);
  P = {P.X * Ax.X + P.Y * Ay.X + P.Z * Az.X, P.X * Ax.Y + P.Y * Ay.Y + P.Z * Az.Y,
       P.X * Ax.Z + P.Y * Ay.Z + P.Z * Az.Z};
}

TFMatrix MatFromExtr(const TFPoint& N, double Angle) {
  const double a = Radian(Angle), c = std::cos(a), s = std::sin(a);
  TFMatrix rot;
  rot.M[0][0] = c;
  rot.M[0][1] = s;
  rot.M[1][0] = -s;
  rot.M[1][1] = c;
  TFPoint Ax, Ay, Az;
  DoNewAutoCADAxes(N, Ax, Ay, Az);
  TFMatrix axes;
  const TFPoint rows[3] = {Ax, Ay, Az};
  for (int i = 0; i < 3; ++i) {
    axes.M[i][0] = rows[i].X;
    axes.M[i][1] = rows[i].Y;
    axes.M[i][2] = rows[i].Z;
  }
  return MatXMat(rot, axes);
}

TFPoint TurnAroundOfVector(const TFPoint& P, const TFPoint& Axis, double Angle) {
  const TFPoint u = Ort(Axis);
  const double x = u.X, y = u.Y, z = u.Z;
  const double c = std::cos(Angle), s = std::sin(Angle), t = 1 - c;
  return {P.X * (c + x * x * t) + P.Y * (x * y * t - z * s) + P.Z * (x * z * t + y * s),
          P.X * (x * y * t + z * s) + P.Y * (c + y * y * t) + P.Z * (y * z * t - x * s),
          P.X * (x * z * t - y * s) + P.Y * (y * z * t + x * s) + P.Z * (c + z * z * t)};
}

TFMatrix GetViewTwistMatrix(const TFPoint& Dir, double Twist) {
  TFPoint Ax, Ay, Az;
  DoNewAutoCADAxes(Dir, Ax, Ay, Az);
  const double a = -Radian(Twist);
  Ax = TurnAroundOfVector(Ax, Az, a);
  Ay = TurnAroundOfVector(Ay, Az, a);
  TFMatrix m;
  const TFPoint cols[3] = {Ax, Ay, Az};
  for (int c = 0; c < 3; ++c) {
    m.M[0][c] = cols[c].X;
    m.M[1][c] = cols[c].Y;
    m.M[2][c] = cols[c].Z;
  }
  return m;
}

}  // namespace orvel
