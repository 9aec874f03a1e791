// View rotation of the DXF picture, conversion of picture positions back into drawing
// coordinates, and the object snap points collected while drawing.
#include <cmath>

#include "importdwg/DxfImage.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/Extrusion.h"

namespace orvel {

namespace {

// The largest gap between a matrix entry and the identity's that still counts as rounding noise
// from multiplied turns.
constexpr double kIdentityTolerance = 1e-6;
// The angle whose cosine is 1/√3: the tilt of the isometric views.
constexpr double kIsometricTilt = 54.735610317245345688;

// Only the 3×3 rotation part is compared, so a shift alone does not count as a rotation.
bool DiffersFromIdentity(const TFMatrix& M) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(M.M[r][c] - (r == c ? 1.0 : 0.0)) > kIdentityTolerance) return true;
  return false;
}

double ViewDot(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

}  // namespace

bool TzkDXFImage::GetIsDrawingRotated() const {
  return (current_ && DiffersFromIdentity(current_->RotMatrix)) ||
         DiffersFromIdentity(converter_->ViewTwistMatrix);
}

// The view twist joins the layout's own rotation only when CurrentSpace is 0 and the layout has no
// entities of its own; otherwise RotMatrix stands alone. CalcCADCoordsParameters inverts the same
// matrix, so a change here moves the converted positions too.
TFMatrix TzkDXFImage::GetRealImageMatrix() const {
  if (!current_) return converter_->ViewTwistMatrix;
  if (converter_->CurrentSpace != 0 || current_->HasOwnEntities()) return current_->RotMatrix;
  return MatXMat(converter_->ViewTwistMatrix, current_->RotMatrix);
}

void TzkDXFImage::Rotate(TzkAxes Axis, double Angle) {
  // Angle is in degrees. The bound keeps std::lround below within the range of a 32-bit long.
  if (std::fabs(Angle) > 2147483647.0 || !current_) return;
  if (!converter_->YFlip && Axis != axisX) Angle = -Angle;
  // Rounding to whole degrees lets a Z turn of 89.8 pass as 90 and keep the images shown, while 45
  // hides them. A nonzero turn about X or Y hides them whatever its size.
  const long quarter = std::lround(std::fabs(Angle));
  if (((Axis == axisX || Axis == axisY) && Angle != 0) || (Axis == axisZ && quarter % 90 != 0))
    SetShowImages(false);
  TFMatrix R;
  // a and b are the two axes that span the plane being turned; the third axis keeps its default
  // entries.
  int a = 0, b = 1;
  if (Axis == axisX) a = 1, b = 2;
  if (Axis == axisY) a = 0, b = 2;
  if (Axis == axisZ) ZRotation += Angle;
  const double c = std::cos(Radian(Angle));
  double s = std::sin(Radian(Angle));
  // The pair (X, Z) runs against the cyclic order Z to X, so the sine changes sign to give Y turns
  // the same handedness as the other two.
  if (Axis == axisY) s = -s;
  R.M[a][a] = R.M[b][b] = c;
  R.M[a][b] = s;
  R.M[b][a] = -s;
  // The turn is multiplied onto the present rotation, so successive calls add up and their order
  // matters.
  current_->SetRotMatrix(MatXMat(current_->RotMatrix, R));
  Changed();
}

void TzkDXFImage::RotDefault() {
  if (!current_) return;
  current_->SetRotMatrix(TFMatrix{});
  TFPoint dir = DefaultViewDirection;
  // A zero vector gives no direction to look along, so the view falls back to +Z.
  if (dir.X == 0 && dir.Y == 0 && dir.Z == 0) dir.Z = 1;
  converter_->ViewDirection = dir;
  converter_->ViewTwist = DefaultViewTwist;
  ZRotation = -current_->ZRotation;
  converter_->DoExtents();
}

// The converter's view and the layout's rotation are reset first, because Rotate builds on what is
// already there. For vdFront, the -90 turn about X then sends the drawing's Z axis to (0, 1, 0),
// upright in the picture.
void TzkDXFImage::RotToView(TzkDXFViewDirection Direction) {
  if (!current_) return;
  converter_->ViewDirection = {0, 0, 1};
  converter_->ViewTwist = 0;
  converter_->DoExtents();
  current_->SetRotMatrix(TFMatrix{});
  switch (Direction) {
    case vdTop: ZRotation = -current_->ZRotation; break;
    case vdBottom: Rotate(axisY, 180); break;
    case vdLeft: Rotate(axisY, 90); Rotate(axisZ, 90); break;
    case vdRight: Rotate(axisY, -90); Rotate(axisZ, -90); break;
    case vdFront: Rotate(axisX, -90); break;
    case vdBack: Rotate(axisX, 90); Rotate(axisZ, 180); break;
    // The Z turn has to come before the tilt, while Z is still the view axis. After both, each
    // drawing axis appears at about 0.816 of its length: X, for example, covers 0.707 across and
    // 0.408 up.
    case vdSWIsometric: Rotate(axisZ, 45); Rotate(axisX, -kIsometricTilt); break;
    case vdSEIsometric: Rotate(axisZ, -45); Rotate(axisX, -kIsometricTilt); break;
    case vdNWIsometric: Rotate(axisZ, 135); Rotate(axisX, -kIsometricTilt); break;
    case vdNEIsometric: Rotate(axisZ, -135); Rotate(axisX, -kIsometricTilt); break;
  }
}

// Turns fractions of the bordered picture into fractions of the drawing inside it. With a box 120
// wide, a BorderSize of 10 and no offset, w is 100 and b is 0.1, so 0 becomes -0.1, 0.5 stays and
// 1 becomes 1.1. On false, X may already be changed, so the caller passes copies.
bool TzkDXFImage::CoordinateBorderCorrect(long double& X, long double& Y) const {
  if (IsWithoutBorder) return true;
  long double a = 0;
  if (BorderType == btRatio) {
    const long double b = BorderSize + BorderOffsetX;
    X = (2 * b + 1) * X - b;
    a = BorderSize;
  } else if (BorderType == btGlobal) {
    const long double w = (BorderedBox.Right - BorderedBox.Left) - 2 * BorderSize;
    if (w == 0) return false;
    const long double b = BorderSize / w + BorderOffsetX;
    X = (2 * b + 1) * X - b;
    const long double h = (BorderedBox.Top - BorderedBox.Bottom) - 2 * BorderSize;
    if (h == 0) return false;
    a = BorderSize / h;
  } else {
    return false;
  }
  const long double b = a + BorderOffsetY;
  Y = (2 * b + 1) * Y - b;
  return true;
}

// Kind 1 puts the Z range in place of X, and kind 2 puts it in place of Y; the displaced range
// becomes the depth. The copy b is needed because the fields are overwritten in turn.
void TzkDXFImage::FillBoxForCoordsCalc(int Kind, TFRect& Box) const {
  Box = current_ ? current_->Box : cnstBadRect;
  const TFRect b = Box;
  if (Kind == 1) {
    Box.Left = b.Z1;
    Box.Right = b.Z2;
    Box.Z1 = b.Left;
    Box.Z2 = b.Right;
  } else if (Kind == 2) {
    Box.Top = b.Z2;
    Box.Bottom = b.Z1;
    Box.Z1 = b.Bottom;
    Box.Z2 = b.Top;
  }
}

bool TzkDXFImage::CalcCADCoordsParameters(TzkCalcCoordsStruct& C) {
  if (!current_ || IsBadRect(current_->Box)) return false;
  long double X = C.X, Y = C.Y;
  if (!CoordinateBorderCorrect(X, Y)) return false;
  const TFMatrix M = GetRealImageMatrix();
  TFRect B;
  double W = 0, H = 0;
  auto prepare = [&](int k) {
    C.Kind = k;
    FillBoxForCoordsCalc(k, B);
    C.P = M;
    if (k == 1) {
      C.P = TFMatrix{};
      C.P.M[0][0] = M.M[2][0]; C.P.M[0][1] = M.M[2][1]; C.P.M[0][2] = 0;
      C.P.M[1][0] = M.M[1][0]; C.P.M[1][1] = M.M[1][1]; C.P.M[1][2] = 0;
      C.P.M[2][0] = C.P.M[2][1] = C.P.M[2][2] = 0;
    } else if (k == 2) {
      C.P = TFMatrix{};
      C.P.M[0][0] = M.M[0][0]; C.P.M[0][1] = M.M[0][1]; C.P.M[0][2] = 0;
      C.P.M[1][0] = M.M[2][0]; C.P.M[1][1] = M.M[2][1]; C.P.M[1][2] = 0;
      C.P.M[2][0] = C.P.M[2][1] = C.P.M[2][2] = 0;
    }
    const auto& p = C.P.M;
    // W and H are the projected size of the box's face without its depth. A 100 by 50 face turned
    // 30 degrees gives W = 86.6 + 25 = 111.6.
    W = std::fabs((B.Right - B.Left) * p[0][0]) + std::fabs((B.Top - B.Bottom) * p[1][0]);
    H = std::fabs((B.Top - B.Bottom) * p[1][1]) + std::fabs((B.Right - B.Left) * p[0][1]);
  };
  prepare(0);
  // An entry of ±1 here means that Y, or X in the next test, points straight along the view and
  // cannot be recovered from the picture. The calculation then uses the plane of Z and the
  // remaining axis.
  if (std::fabs(std::fabs(C.P.M[1][2]) - 1) < 1e-6) prepare(2);
  else if (std::fabs(std::fabs(C.P.M[0][2]) - 1) < 1e-6) prepare(1);
  if (W == 0 || H == 0) return false;
  const auto& p = C.P.M;
  // dx and dy are what the depth adds to the projected size, so the whole picture spans dx + W by
  // dy + H.
  const double dx = std::fabs((B.Z2 - B.Z1) * p[2][0]), dy = std::fabs((B.Z2 - B.Z1) * p[2][1]);
  const double ox = B.Z1 * p[2][0] / (dx + W), oy = B.Z1 * p[2][1] / (dy + H);
  C.CenterX = (B.Right + B.Left) / 2;
  C.CenterY = (B.Top + B.Bottom) / 2;
  C.CenterZ = 0;
  const double x = double(X), y = double(Y);
  // U is measured from the centre of the face at Z = 0. The sign of p[2][0] tells which end of the
  // depth range lies at the left edge. Without depth this is (x - 0.5) * W: x = 0.75 and W = 200
  // give 50.
  C.U = p[2][0] > 0 ? ((x + ox) * (dx + W) / W - 0.5) * W
                    : ((x - dx / (dx + W) + ox) * (dx + W) / W - 0.5) * W;
  C.V = p[2][1] > 0 ? ((y + oy) * (dy + H) / H - 0.5) * H
                    : ((y - dy / (dy + H) + oy) * (dy + H) / H - 0.5) * H;
  return true;
}

// Gives the origin when the parameters cannot be worked out. Otherwise one coordinate of the
// result is 0, since a picture position fixes only two.
TFPoint TzkDXFImage::GetCADCoords(long double X, long double Y) {
  TzkCalcCoordsStruct c;
  c.X = X;
  c.Y = Y;
  if (!CalcCADCoordsParameters(c)) return {0, 0, 0};
  // Move (U, V, 0) along -Z onto the plane through the origin whose normal is Z mapped by P.
  const auto& p = c.P.M;
  const TFPoint n{p[2][0], p[2][1], p[2][2]};
  const TFPoint q{c.U, c.V, 0};
  const double div = ViewDot(n, {0, 0, -1});
  // With a 60 degree tilt about X, n is (0, -0.866, 0.5), and q = (0, 1, 0) moves to Z = 1.732,
  // which maps back to y = 2. Kinds 1 and 2 have a zero n, so div is 0 and the point stays put.
  const double t = div != 0 ? ViewDot(n, {-q.X, -q.Y, -q.Z}) / div : 0;
  const TFPoint on{q.X, q.Y, q.Z - t};
  // The transpose of P's 3×3 part maps back.
  const double x = on.X * p[0][0] + on.Y * p[0][1] + on.Z * p[0][2];
  double y = on.X * p[1][0] + on.Y * p[1][1] + on.Z * p[1][2];
  if (c.Kind == 1) return {0, y + c.CenterY, x + c.CenterX};
  if (c.Kind == 2) return {x + c.CenterX, 0, y + c.CenterY};
  if (!converter_->YFlip) y = -y;
  return {x + c.CenterX, y + c.CenterY, 0};
}

// Drops the old points, then runs the layout's entities through DrawEntity with SnapOnly set. The
// changed converter and image state is put back afterwards. Before the first drawing, only the
// mode is stored.
void TzkDXFImage::SetObjectSnapMode(TObjectSnapMode Mode) {
  ObjectSnapMode = Mode;
  SetupSnapMatrix();
  if (Mode == osNone || !drawnOnce_ || !current_) return;
  const bool savedSnap = SnapOnly, savedExpand = converter_->ExpandInserts;
  TzkCADIterate* savedIterate = converter_->CurrentIterate;
  SnapOnly = true;
  converter_->ExpandInserts = Mode == osAll;
  converter_->CurrentIterate = &Iterate;
  current_->Iterate(converter_, [](void* d, TzkDXFEntity* e) { static_cast<TzkDXFImage*>(d)->DrawEntity(e); }, this);
  converter_->CurrentIterate = savedIterate;
  converter_->ExpandInserts = savedExpand;
  SnapOnly = savedSnap;
}

namespace {

// Numbers the cells row by row from 1-based positions: in an area 800 wide, (3, 2) gives 802. P
// must have passed IsIndexInArray, or the subtraction can wrap and keys can collide.
std::uint64_t SnapCellKey(CanvasPoint P, const CanvasRect& Area) {
  return std::uint64_t(P.y - 1) * std::uint64_t(Area.right - Area.left) + std::uint64_t(P.x - 1);
}

}  // namespace

void TzkDXFImage::SetupSnapMatrix() {
  if (ObjectSnapMode == osNone && SnapMatrix.empty()) return;
  SnapMatrix.clear();
}

bool TzkDXFImage::IsIndexInArray(CanvasPoint P) const {
  return P.y >= 1 && P.y <= SnapArea.bottom - SnapArea.top && P.x >= 1 &&
         P.x <= SnapArea.right - SnapArea.left;
}

// P is relative to the corner of SnapArea. SnapMatrix owns the result, which dies when a later
// point takes the same cell or SetupSnapMatrix clears the map.
const TSnapData* TzkDXFImage::GetSnapData(CanvasPoint P) const {
  if (!IsIndexInArray(P)) return nullptr;
  const auto cell = SnapMatrix.find(SnapCellKey(P, SnapArea));
  return cell == SnapMatrix.end() ? nullptr : cell->second.get();
}

// SnapEntity and SnapKind must be set beforehand, as CollectSnapPoints does. The last point to
// land on a pixel replaces the earlier one.
void TzkDXFImage::SetPixelSnap(const TFPoint& P) {
  CanvasPoint d = GetPoint(P);
  d.x -= SnapArea.left;
  d.y -= SnapArea.top;
  if (!IsIndexInArray(d)) return;
  auto data = std::make_unique<TSnapData>();
  data->Entity = SnapEntity;
  data->Kind = SnapKind;
  data->Point = PtXMat(P, converter_->Transform3d);
  SnapMatrix[SnapCellKey(d, SnapArea)] = std::move(data);
}

void TzkDXFImage::CollectSnapPoints(TzkDXFEntity* E) {
  SnapEntity = E;
  auto snap = [this](TObjectSnapMode kind, const TFPoint& p) {
    SnapKind = kind;
    SetPixelSnap(p);
  };
  if (ObjectSnapMode == osInsert) {
    auto* insert = dynamic_cast<TzkDXFInsert*>(E);
    // Inserts met inside another insert are passed over, so only the outermost gives a point.
    if (!insert || Iterate.Insert) return;
    if (auto* dim = dynamic_cast<TzkDXFDimension*>(E)) snap(osInsert, dim->DefPoint);
    else snap(osInsert, insert->Point);
    return;
  }
  // The first matching cast decides, so a derived type must be tested before its base.
  if (auto* solid = dynamic_cast<TzkDXFSolid*>(E)) {
    snap(osEndPt, solid->Point);
    snap(osEndPt, solid->Point1);
    snap(osEndPt, solid->Point2);
    snap(osEndPt, solid->Point3);
  } else if (auto* line = dynamic_cast<TzkDXFLine*>(E)) {
    snap(osEndPt, line->Point);
    snap(osEndPt, line->Point1);
  } else if (auto* ellipse = dynamic_cast<TzkDXFEllipse*>(E)) {
    TFPoint c = ellipse->Point;
    if (IsNonDefaultExtrusion(ellipse->Extrusion)) DoExtrusion(c, ellipse->Extrusion);
    snap(osCenter, c);
    // An end angle 360 below the start, such as 0 and -360, marks a full ellipse, which has no end
    // points.
    if (ellipse->EndAngle != ellipse->StartAngle - 360 && !ellipse->FlatPoints().empty()) {
      snap(osEndPt, ellipse->FlatPoints().front());
      snap(osEndPt, ellipse->FlatPoints().back());
    }
  } else if (auto* arc = dynamic_cast<TzkDXFArc*>(E)) {
    snap(osCenter, arc->Point);
    snap(osEndPt, arc->GetStartingPoint());
    snap(osEndPt, arc->GetEndingPoint());
  } else if (auto* circle = dynamic_cast<TzkDXFCircle*>(E)) {
    snap(osCenter, circle->Point);
  } else if (auto* spline = dynamic_cast<TzkDXFSpline*>(E)) {
    if (!spline->FlatPoints().empty()) {
      snap(osEndPt, spline->FlatPoints().front());
      snap(osEndPt, spline->FlatPoints().back());
    }
  } else if (auto* poly = dynamic_cast<TzkDXFPolyline*>(E)) {
    for (const TzkDXFVertex* v : poly->Vertexes) snap(osEndPt, v->Point);
  } else if (auto* flat = dynamic_cast<TzkFlatPoly*>(E)) {
    for (int i = 0; i < flat->PCount(); ++i) snap(osEndPt, flat->GetXY(i));
  }
}

}  // namespace orvel
