// The drawing core of the DXF picture: the world-to-device matrix, the canvas state kept
// around a drawing, the walk over the layout's entities with visibility, culling, pen colour
// and width, and the table that gives every entity class its painter.
#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "importdwg/DeviceRound.h"
#include "importdwg/DxfImage.h"
#include "importdwg/QuickRoutes.h"
#include "importmodel/DxfAcis.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/DxfText.h"
#include "importtext/ModelText.h"

namespace orvel {

namespace {

// The picture whose Draw runs: painters installed by one picture paint on whichever picture
// shares its converter and is drawing.
TzkDXFImage* PictureBeingDrawn = nullptr;

constexpr int kBoxStart = 32767;
constexpr int kMaxBoxPoints = 8;
constexpr double kIntLimit = 2147483647.0;

template <void (TzkDXFImage::*Painter)(TzkDXFEntity*)>
void Paint(void*, TzkDXFEntity* E) {
  if (PictureBeingDrawn) (PictureBeingDrawn->*Painter)(E);
}
void PaintNothing(void*, TzkDXFEntity*) {}

void DrawEntityProc(void* Data, TzkDXFEntity* E) { static_cast<TzkDXFImage*>(Data)->DrawEntity(E); }

int RoundToInt(double V) { return int(RoundHalfEven(V)); }

// Named colours of the pen-width table.
struct NamedColor {
  const char* name;
  ColorRef color;
};
constexpr NamedColor kColorNames[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},
    {"clOlive", 0x008080},  {"clNavy", 0x800000},   {"clPurple", 0x800080},
    {"clTeal", 0x808000},   {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},  {"clNone", clNone},     {"clDkGray", 0x808080},
    {"clLtGray", 0xC0C0C0},
};

ColorRef ColorOfName(std::string_view S) {
  for (const NamedColor& n : kColorNames)
    if (SameText(S, n.name)) return n.color;
  if (!S.empty() && S[0] == '$') return ColorRef(StringHexToIntDef(S.substr(1), 0));
  return ColorRef(StrToIntDef(S, 0));
}

}  // namespace

void TzkDXFImage::SetDraw(TzkDXFEntity* E) {
  TzkOnDraw d;
  // The most derived listed class decides, so a point is not painted as a line.
  if (dynamic_cast<TzkDXFPoint*>(E)) d.Code = Paint<&TzkDXFImage::DrawPoint>;
  else if (dynamic_cast<TzkDXFImageEnt*>(E)) d.Code = Paint<&TzkDXFImage::DrawImage>;
  else if (dynamic_cast<TzkDXF3dFace*>(E)) d.Code = Paint<&TzkDXFImage::DrawFace>;
  else if (dynamic_cast<TzkDXFSolid*>(E)) d.Code = Paint<&TzkDXFImage::DrawSolid>;
  else if (dynamic_cast<TzkDXFLine*>(E)) d.Code = Paint<&TzkDXFImage::DrawLine>;
  else if (dynamic_cast<TzkDXFLeader*>(E)) d.Code = Paint<&TzkDXFImage::DrawLeader>;
  else if (dynamic_cast<TzkDXFSpline*>(E)) d.Code = Paint<&TzkDXFImage::DrawSpline>;
  else if (dynamic_cast<TzkDXFArc*>(E)) d.Code = Paint<&TzkDXFImage::DrawArc>;
  else if (dynamic_cast<TzkDXFCircle*>(E)) d.Code = Paint<&TzkDXFImage::DrawCircle>;
  else if (dynamic_cast<TzkDXFPolyline*>(E)) d.Code = Paint<&TzkDXFImage::DrawPoly>;
  else if (dynamic_cast<TzkDXFInsert*>(E)) d.Code = Paint<&TzkDXFImage::DrawInsert>;
  else if (dynamic_cast<TzkDXFText*>(E)) d.Code = Paint<&TzkDXFImage::DrawText>;
  else if (dynamic_cast<TzkDXFViewport*>(E)) d.Code = Paint<&TzkDXFImage::DrawViewPort>;
  else if (dynamic_cast<TzkCADPolyPolygon*>(E)) d.Code = Paint<&TzkDXFImage::DrawHatch>;
  else if (dynamic_cast<TzkDXFACISEntity*>(E)) d.Code = PaintNothing;
  else if (dynamic_cast<TzkFlatPoly*>(E)) d.Code = Paint<&TzkDXFImage::DrawFlatPoly>;
  else if (dynamic_cast<TzkDXFOle2Frame*>(E)) d.Code = Paint<&TzkDXFImage::DrawOle2Frame>;
  else if (dynamic_cast<TzkFlatHatch*>(E)) d.Code = Paint<&TzkDXFImage::DrawFlatHatch>;
  if (d) {
    d.Data = this;
    E->SetOnDraw(d);
  }
}

ColorRef TzkDXFImage::GetEntityColor(TzkDXFEntity* E, TzkDXFInsert* Insert) {
  return ColorRef(EntColor(E, Insert));
}

void TzkDXFImage::ApplyScale(int W, int H) {
  if (W == 0) W = 1;
  if (H == 0) H = 1;
  double dx = BorderedBox.Right - BorderedBox.Left, dy = BorderedBox.Top - BorderedBox.Bottom;
  if (dx == 0) dx = W;
  if (dy == 0) dy = H;
  double sx = W / dx, sy = H / dy;
  const double smaller = std::fabs(sx) < std::fabs(sy) ? sx : sy;
  if (!Stretch) sx = sy = smaller;
  Scale = {sx, sy, smaller};
  Iterate.Matrix = GetRealImageMatrix();
  SetMatrix();
  const TFPoint p = PtXMat(Center, Iterate.Matrix);
  ScreenOffsetX = W / 2 - p.X;
  ScreenOffsetY = H / 2 - p.Y;
}

void TzkDXFImage::SetMatrix() {
  TFMatrix& m = Iterate.Matrix;
  m.M[3][0] = m.M[3][1] = m.M[3][2] = 0;
  m = MatXMat(m, StdMat(Scale, cnstFPointZero));
  if (converter_->YFlip) m = MatXMat(m, StdMat({1, -1, 1}, cnstFPointZero));
}

namespace {
// A drawing point to the device through the drawing matrix; coordinates beyond the int range
// become kFarPixel.
inline CanvasPoint MapToDevice(const TFPoint& P, const double (&m)[4][3]) {
  const double x = P.X * m[0][0] + P.Y * m[1][0] + P.Z * m[2][0] + m[3][0];
  const double y = P.X * m[0][1] + P.Y * m[1][1] + P.Z * m[2][1] + m[3][1];
  // Within the int range, RoundToLong rounds as RoundToInt does.
  auto toInt = [](double v) { return std::fabs(v) < kIntLimit ? int(RoundToLong(v)) : kFarPixel; };
  return {toInt(x), toInt(y)};
}
}  // namespace

CanvasPoint TzkDXFImage::GetPoint(const TFPoint& P) const { return MapToDevice(P, Iterate.Matrix.M); }

TzkIntRect TzkDXFImage::GetRect(const TFRect& Box) const {
  TzkIntRect r{kFarPixel, kFarPixel, -kFarPixel, -kFarPixel};
  for (double x : {Box.Left, Box.Right})
    for (double y : {Box.Top, Box.Bottom})
      for (double z : {Box.Z1, Box.Z2}) {
        const CanvasPoint p = GetPoint({x, y, z});
        r.Left = std::min(r.Left, p.x);
        r.Top = std::min(r.Top, p.y);
        r.Right = std::max(r.Right, p.x);
        r.Bottom = std::max(r.Bottom, p.y);
      }
  return r;
}

void TzkDXFImage::SetCanvasClip(const std::optional<CanvasRect>& R) {
  clip_ = R;
  if (canvas_) canvas_->SetClipRect(R);
}

void TzkDXFImage::ClipTo(const CanvasRect& R) {
  CanvasRect r = R;
  if (clip_) {
    r.left = std::max(r.left, clip_->left);
    r.top = std::max(r.top, clip_->top);
    r.right = std::min(r.right, clip_->right);
    r.bottom = std::min(r.bottom, clip_->bottom);
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
  }
  SetCanvasClip(r);
}

bool TzkDXFImage::RectVisible(const TzkIntRect& R) const {
  CanvasRect c{0, 0, canvas_ ? canvas_->Width() : 0, canvas_ ? canvas_->Height() : 0};
  if (clip_) {
    c.left = std::max(c.left, clip_->left);
    c.top = std::max(c.top, clip_->top);
    c.right = std::min(c.right, clip_->right);
    c.bottom = std::min(c.bottom, clip_->bottom);
  }
  return R.Left < c.right && R.Right > c.left && R.Top < c.bottom && R.Bottom > c.top;
}

void TzkDXFImage::Draw(Canvas& C, const CanvasRect& Rect) {
  SnapArea = Rect;
  SetupSnapMatrix();
  CanvasRect R = Rect;
  if (ClippingRect) {
    // Widen R so that the clipping rectangle lands on Rect.
    const TFRect& c = *ClippingRect;
    const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
    double k = 1;
    const double cw = c.Right - c.Left, ch = c.Bottom - c.Top;
    if (cw != 0) k = (R.right - R.left) / cw;
    R.left -= RoundToInt(c.Left * k);
    if (cw != 0) k = (BorderedBox.Right - BorderedBox.Left) / cw;
    R.right = R.left + RoundToInt(w * k);
    if (ch != 0) k = (R.bottom - R.top) / ch;
    R.top -= RoundToInt(c.Top * k);
    if (ch != 0) k = (BorderedBox.Top - BorderedBox.Bottom) / std::fabs(ch);
    R.bottom = R.top + RoundToInt(h * k);
  }
  PictureBeingDrawn = this;
  canvas_ = &C;
  ApplyScale(R.right - R.left, R.bottom - R.top);
  if (!std::isfinite(Scale.X) || !std::isfinite(Scale.Y)) return;  // nothing sensible to draw
  ScreenOffsetX += R.left;
  ScreenOffsetY += R.top;
  IsRotatedMatrix = IsRotated(Iterate.Matrix);
  Iterate.Matrix.M[3][0] += ScreenOffsetX;
  Iterate.Matrix.M[3][1] += ScreenOffsetY;
  MillimetresPerPixel = DeviceMillimetresPerPixel > 0 ? DeviceMillimetresPerPixel : 25.4 / 96;
  const ColorRef savedPen = C.PenColor();
  const int savedWidth = C.PenWidth();
  const PenStyle savedStyle = C.GetPenStyle();
  const PenMode savedMode = C.GetPenMode();
  const CanvasFont savedFont = C.Font();
  TzkCADIterate* savedIterate = converter_->CurrentIterate;
  const bool savedExpand = converter_->ExpandInserts;
  // Whatever happens while drawing, the canvas and the converter get their state back.
  struct Restore {
    TzkDXFImage* self;
    std::function<void()> run;
    ~Restore() { run(); }
  } restore{this, [&] {
    if (current_) current_->ZRotation += ZRotation;
    ZRotation = 0;
    SetCanvasClip(std::nullopt);
    C.SetPenColor(savedPen);
    C.SetPenWidth(savedWidth);
    C.SetPenStyle(savedStyle);
    C.SetPenMode(savedMode);
    C.SetFont(savedFont);
    C.SetBrush(kColorWhite, BrushStyle::Clear);
    converter_->CurrentIterate = savedIterate;
    converter_->ExpandInserts = savedExpand;
    converter_->OnInsert = nullptr;
    converter_->OnViewport = nullptr;
    viewportActive_ = false;
    PictureBeingDrawn = nullptr;
  }};
  clip_.reset();
  if (!Transparent) {
    C.SetBrush(BackgroundColor, BrushStyle::Solid);
    if (IsShowBackground) C.FillRect(R, BackgroundColor);
  }
  if (current_ && current_->Clipped) SetClip();
  C.SetPenMode(PenMode::Copy);
  C.SetPenStyle(PenStyle::Solid);
  C.SetBrush(BackgroundColor, BrushStyle::Clear);
  converter_->ExpandInserts = false;
  converter_->OnInsert = [this](TzkDXFInsert* I) { EnterInsert(I); };
  converter_->OnViewport = [this](TzkDXFViewport* V) { EnterViewport(V); };
  converter_->CurrentIterate = nullptr;
  if (!IsBadRect(DrawingBox)) {
    const TzkIntRect g = GetRect(DrawingBox);
    ClipTo({g.Left - 1, g.Top - 1, g.Right + 2, g.Bottom + 2});
  }
  if (ClippingRect) ClipTo(Rect);
  drawnOnce_ = true;
  if (current_) {
    converter_->CurrentIterate = &Iterate;
    converter_->ExpandedInserts = 0;
    MakeTextRowsAhead(R);
    converter_->ExpandedInserts = 0;
    current_->Iterate(converter_, DrawEntityProc, this);
  }
  if (ShowAxes) Draw3DAxes();
}

void TzkDXFImage::DrawRect(Canvas& C, TFRect Box, const CanvasRect& Rect) {
  NormalizeFRect(Box);
  ClippingRect = TFRect{Box.Left - BorderedBox.Left, BorderedBox.Top - Box.Top, 0,
                        Box.Right - BorderedBox.Left, BorderedBox.Top - Box.Bottom, 0};
  Draw(C, Rect);
}

void TzkDXFImage::BoxPoint(const TFPoint& P) {
  const CanvasPoint d = GetPoint(P);
  EntityScreenBox.Left = std::min(EntityScreenBox.Left, d.x);
  EntityScreenBox.Top = std::min(EntityScreenBox.Top, d.y);
  EntityScreenBox.Right = std::max(EntityScreenBox.Right, d.x);
  EntityScreenBox.Bottom = std::max(EntityScreenBox.Bottom, d.y);
  if (BoxPointCount < kMaxBoxPoints) BoxPoints[std::size_t(BoxPointCount++)] = d;
}

TzkDXFImage::EntityTraits TzkDXFImage::TraitsOf(TzkDXFEntity* E) {
  const std::type_info* type = &typeid(*E);
  if (type == lastTraitsType_) return lastTraits_;
  lastTraitsType_ = type;
  for (const auto& [t, traits] : entityTraits_)
    if (t == type) return lastTraits_ = traits;
  EntityTraits traits;
  traits.Insert = dynamic_cast<TzkDXFInsert*>(E) != nullptr;
  traits.Point = dynamic_cast<TzkDXFPoint*>(E) != nullptr;
  traits.Viewport = dynamic_cast<TzkDXFViewport*>(E) != nullptr;
  traits.Image = dynamic_cast<TzkDXFImageEnt*>(E) != nullptr;
  traits.PenLine = dynamic_cast<TzkDXFPenLine*>(E) != nullptr;
  traits.Attdef = *type == typeid(TzkDXFAttdef);
  traits.Dimension = *type == typeid(TzkDXFDimension);
  entityTraits_.emplace_back(type, traits);
  return lastTraits_ = traits;
}

void TzkDXFImage::DrawEntity(TzkDXFEntity* E) {
  if (!canvas_ && !SnapOnly) return;
  const EntityTraits traits = TraitsOf(E);
  const bool isInsert = traits.Insert;
  bool visible = E->GetVisibility();
  if (TzkDXFLayer* layer = EntLayer(E, Iterate.Insert)) {
    if (!isInsert && !layer->GetVisible()) visible = false;
    if (layer->GetFrozen() || layer->FrozenInViewport) visible = false;
  }
  if (traits.Point && converter_->GetPointDisplayMode() != 0) visible = false;
  if (gathering_) {
    // Only texts and what holds them are walked; a viewport changes the clip as it is drawn.
    if (traits.Viewport) gatherFailed_ = true;
    const auto draw = E->GetOnDraw().Code;
    if (!visible || (draw != Paint<&TzkDXFImage::DrawText> && draw != Paint<&TzkDXFImage::DrawInsert>)) return;
  }
  if (traits.Viewport) {
    auto* vp = static_cast<TzkDXFViewport*>(E);
    if (SnapOnly) return;  // the model walks its model space for the snap points all the same
    vp->Framed = visible;
    ColorRef c = GetEntityColor(E, Iterate.Insert);
    if (c == clNone || DrawMode == dmBlack) c = DefaultColor;
    canvas_->SetPenColor(c);
    E->Draw();
    return;
  }
  if (traits.Image) static_cast<TzkDXFImageEnt*>(E)->RotationAngle += ZRotation;
  if (!visible) return;
  if (ObjectSnapMode != osNone && !gathering_) CollectSnapPoints(E);
  if (SnapOnly) return;
  const bool attdef = traits.Attdef;
  BoxPointsValid = false;
  if (!attdef) {
    EntityScreenBox = {kBoxStart, kBoxStart, -kBoxStart, -kBoxStart};
    BoxPointCount = 0;
    BoxPointsValid = E->GetBoxPoints(
        IsRotatedMatrix,
        [](void* d, const TFPoint& p) { static_cast<TzkDXFImage*>(d)->BoxPoint(p); }, this);
    EntityScreenBox.Right += 1;
    EntityScreenBox.Bottom += 1;
    const int grow =
        int(std::ceil(E->GetThickness() * GetLineScale() * 0.5 / MillimetresPerPixel));
    EntityScreenBox.Left -= grow;
    EntityScreenBox.Top -= grow;
    EntityScreenBox.Right += grow;
    EntityScreenBox.Bottom += grow;
    // Culled, a block reference with its block; while snapping, a reference inside the snap
    // area is still expanded so that its entities give their snap points.
    const CanvasRect& snap = SnapArea;
    const bool forSnap = isInsert && ObjectSnapMode != osNone &&
                         EntityScreenBox.Left >= snap.left && EntityScreenBox.Right <= snap.right &&
                         EntityScreenBox.Top >= snap.top && EntityScreenBox.Bottom <= snap.bottom;
    if (CullEntities && !forSnap && !RectVisible(EntityScreenBox)) return;
  }
  ColorRef c = GetEntityColor(E, Iterate.Insert);
  if (c == clNone || DrawMode == dmBlack) c = DefaultColor;
  if (!gathering_) canvas_->SetPenColor(c);
  fontColor_ = c;
  E->Draw();
}

void TzkDXFImage::DrawInsert(TzkDXFEntity* E) {
  auto* insert = static_cast<TzkDXFInsert*>(E);
  if (!insert->Block) return;
  if (TraitsOf(insert).Dimension && !DimensionsVisible) return;
  // The model expands the reference; its block is walked with the same culling again.
  converter_->ExpandInserts = true;
  insert->Invoke(converter_, DrawEntityProc, this);
  converter_->ExpandInserts = false;
}

void TzkDXFImage::EnterInsert(TzkDXFInsert*) {
  converter_->ExpandInserts = false;
  IsRotatedMatrix = IsRotated(Iterate.Matrix);
}

void TzkDXFImage::ApplyPen(TzkDXFEntity* E) {
  const double lw = E->GetThickness();
  auto* pl = TraitsOf(E).PenLine ? static_cast<TzkDXFPenLine*>(E) : nullptr;
  int w = 0;
  if (!(pl && pl->Pen.Style != 0) && lw != 0 && IsShowLineWeight)
    w = int(std::ceil(GetLineScale() * lw / MillimetresPerPixel));
  if (w < 1) w = 0;
  w = RoundToInt(w * LineWeightScale);
  const ColorRef pen = canvas_->PenColor();
  if (!PenWidths.empty()) {
    for (const std::string& line : PenWidths) {
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const ColorRef c = ColorOfName(TrimView(std::string_view(line).substr(0, eq)));
      if (c == pen || (pen == clNone && c == 0) || (c == clNone && pen == DefaultColor))
        w = RoundToInt(ConvToFloatDef(TrimView(std::string_view(line).substr(eq + 1)), 0) /
                       MillimetresPerPixel);
    }
    w = RoundToInt(w * LineWeightScale);
  }
  canvas_->SetPenWidth(LineScaled ? w : 0);
  if (pen != kColorWhite) {
    if (DrawMode == dmBlack) canvas_->SetPenColor(DefaultColor);
    if (DrawMode == dmGray) canvas_->SetPenColor(clGray);
  }
}

ColorRef TzkDXFImage::ApplyBrush(ColorRef C) const {
  if (C == kColorWhite) return C;
  if (DrawMode == dmBlack) return DefaultColor;
  if (DrawMode == dmGray) return clGray;
  return C;
}

void TzkDXFImage::ApplyText() {
  if (DrawMode == dmBlack) fontColor_ = DefaultColor;
  if (DrawMode == dmGray) fontColor_ = clGray;
  if (DrawMode != dmNormal && !gathering_) canvas_->SetPenColor(fontColor_);
}

namespace {

// min(q, lo) is q < lo ? q : lo: a NaN among the points is passed over.
inline void Widen(TFPoint& Lo, TFPoint& Hi, const TFPoint& q) {
  Lo = {q.X < Lo.X ? q.X : Lo.X, q.Y < Lo.Y ? q.Y : Lo.Y, q.Z < Lo.Z ? q.Z : Lo.Z};
  Hi = {q.X > Hi.X ? q.X : Hi.X, q.Y > Hi.Y ? q.Y : Hi.Y, q.Z > Hi.Z ? q.Z : Hi.Z};
}

}  // namespace

void WidenPointsExtent(const TFPoint* First, const TFPoint* End, TFPoint& Lo, TFPoint& Hi) {
  // Four extents, each of every fourth point, so that no comparison waits for the one before;
  // joined they are the extent of one walk.
  constexpr std::ptrdiff_t kLanes = 4;
  TFPoint los[kLanes] = {Lo, Lo, Lo, Lo}, his[kLanes] = {Hi, Hi, Hi, Hi};
  const TFPoint* p = First;
  for (; End - p >= kLanes; p += kLanes)
    for (std::ptrdiff_t k = 0; k < kLanes; ++k) Widen(los[k], his[k], p[k]);
  for (; p != End; ++p) Widen(los[0], his[0], *p);
  for (std::ptrdiff_t k = 1; k < kLanes; ++k) Widen(los[0], his[0], los[k]), Widen(los[0], his[0], his[k]);
  Lo = los[0];
  Hi = his[0];
}

#if defined(__x86_64__) && defined(__GNUC__)
// Each lane keeps one coordinate of every fourth point; min(q, lo) is q < lo ? q : lo here too.
__attribute__((target("avx2"))) void WidenPointsExtentFourAtATime(const TFPoint* First, const TFPoint* End,
                                                                   TFPoint& Lo, TFPoint& Hi) {
  static_assert(sizeof(TFPoint) == 3 * sizeof(double));
  // Lanes of four points in a row: X Y Z X, Y Z X Y, Z X Y Z.
  __m256d lo0 = _mm256_setr_pd(Lo.X, Lo.Y, Lo.Z, Lo.X), lo1 = _mm256_setr_pd(Lo.Y, Lo.Z, Lo.X, Lo.Y),
          lo2 = _mm256_setr_pd(Lo.Z, Lo.X, Lo.Y, Lo.Z);
  __m256d hi0 = _mm256_setr_pd(Hi.X, Hi.Y, Hi.Z, Hi.X), hi1 = _mm256_setr_pd(Hi.Y, Hi.Z, Hi.X, Hi.Y),
          hi2 = _mm256_setr_pd(Hi.Z, Hi.X, Hi.Y, Hi.Z);
  const TFPoint* p = First;
  for (; End - p >= 4; p += 4) {
    const double* d = &p->X;
    const __m256d a = _mm256_loadu_pd(d), b = _mm256_loadu_pd(d + 4), c = _mm256_loadu_pd(d + 8);
    lo0 = _mm256_min_pd(a, lo0);
    lo1 = _mm256_min_pd(b, lo1);
    lo2 = _mm256_min_pd(c, lo2);
    hi0 = _mm256_max_pd(a, hi0);
    hi1 = _mm256_max_pd(b, hi1);
    hi2 = _mm256_max_pd(c, hi2);
  }
  alignas(32) double l[12], h[12];
  _mm256_store_pd(l, lo0);
  _mm256_store_pd(l + 4, lo1);
  _mm256_store_pd(l + 8, lo2);
  _mm256_store_pd(h, hi0);
  _mm256_store_pd(h + 4, hi1);
  _mm256_store_pd(h + 8, hi2);
  for (int k = 0; k < 12; ++k) {
    double& lo = k % 3 == 0 ? Lo.X : k % 3 == 1 ? Lo.Y : Lo.Z;
    double& hi = k % 3 == 0 ? Hi.X : k % 3 == 1 ? Hi.Y : Hi.Z;
    lo = l[k] < lo ? l[k] : lo;
    hi = h[k] > hi ? h[k] : hi;
  }
  for (; p != End; ++p) Widen(Lo, Hi, *p);
}
#endif

namespace {

// Whether every corner of the box Lo..Hi maps to the pixel P.
bool ExtentOnOnePixel(const TFPoint& Lo, const TFPoint& Hi, const double (&m)[4][3], const CanvasPoint& P) {
  for (int c = 0; c < 8; ++c) {
    const TFPoint corner{c & 1 ? Hi.X : Lo.X, c & 2 ? Hi.Y : Lo.Y, c & 4 ? Hi.Z : Lo.Z};
    const CanvasPoint d = MapToDevice(corner, m);
    if (!(d == P)) return false;
  }
  return true;
}

// Whether every point of List[First, End) maps to the pixel P: the mapping never decreases or
// never increases along each drawing axis, so the points land between the images of their
// extent's corners, and when those round to P (well inside the int range) so does every point.
// A NaN is passed over unless the first point holds it.
bool OnOnePixel(const std::vector<TFPoint>& List, std::size_t First, std::size_t End,
                const double (&m)[4][3], const CanvasPoint& P) {
  TFPoint lo = List[First], hi = List[First];
  const TFPoint* const from = List.data() + First + 1;
  const TFPoint* const end = List.data() + End;
#if defined(__x86_64__) && defined(__GNUC__)
  if (ProcessorHasAvx2()) {
    WidenPointsExtentFourAtATime(from, end, lo, hi);
    return ExtentOnOnePixel(lo, hi, m, P);
  }
#endif
  WidenPointsExtent(from, end, lo, hi);
  return ExtentOnOnePixel(lo, hi, m, P);
}

}  // namespace

void TzkDXFImage::CreateIntList(const std::vector<TFPoint>& List, const TzkPointsExtent* Extent) {
  // Polylines of many points come here on every redraw: the list keeps its storage.
  ScreenPoints.clear();
  ScreenPoints.reserve(List.size());
  CanvasPoint* out = ScreenPoints.data();
  std::size_t kept = 0;
  const auto& m = Iterate.Matrix.M;
  CanvasPoint before;
  auto thinned = [&](const CanvasPoint& d) {
    if (KeepAllPoints || kept < 2) return false;
    const CanvasPoint& a = out[kept - 1];
    const CanvasPoint& b = out[kept - 2];
    return std::abs(d.x - a.x) < 2 && std::abs(d.y - a.y) < 2 && std::abs(d.x - b.x) <= 1 &&
           std::abs(d.y - b.y) <= 1;
  };
  // Dense polylines put many points in a row on one pixel. Once a few have, a block of the
  // points that follow is tested as a whole: when all of it lands on that pixel and the
  // thinning drops such points whichever alternate form they take, the block adds nothing.
  constexpr int kRepeatsBeforeBlock = 2;
  constexpr std::size_t kFirstBlock = 32, kLargestBlock = 4096;
  constexpr int kSafe = 1 << 29;  // no int overflow in the thinning's differences
  auto safe = [](const CanvasPoint& p) { return std::abs(p.x) < kSafe && std::abs(p.y) < kSafe; };
  int repeats = 0;
  std::size_t block = kFirstBlock;
  // When the whole list lands on the pixel of its first point, so does every block of it.
  const bool whole = Extent && !List.empty() &&
                     ExtentOnOnePixel(Extent->Lo, Extent->Hi, m, MapToDevice(List.front(), m));
  for (std::size_t i = 0; i < List.size();) {
    if (repeats >= kRepeatsBeforeBlock && !KeepAllPoints && kept >= 2 && safe(before) &&
        safe(out[kept - 1]) && safe(out[kept - 2])) {
      const CanvasPoint shifted{before.x + 1, before.y};
      const std::size_t end = whole ? List.size() : std::min(List.size(), i + block);
      if (thinned(before) && thinned(shifted) && (whole || OnOnePixel(List, i, end, m, before))) {
        // Each point would map to before (and odd ones alternate with shifted): all dropped.
        i = end;
        block = std::min(block * 2, kLargestBlock);
        continue;
      }
      repeats = 0;
      block = kFirstBlock;
    }
    const CanvasPoint mapped = MapToDevice(List[i], m);
    CanvasPoint d = mapped;
    // A dash of zero length still shows a pixel.
    if ((i & 1) && d == before) d.x += 1;
    repeats = i > 0 && mapped == before ? repeats + 1 : 0;
    before = mapped;
    ++i;
    if (!thinned(d)) {
      ScreenPoints.push_back(d);
      ++kept;
    }
  }
}

void TzkDXFImage::Draw3DAxes() {
  double size = std::max(AbsWidth(), AbsHeight()) / 4;
  if (!(size > 0)) size = 1;
  const CanvasPoint o = GetPoint(Center);
  canvas_->SetPenWidth(2);
  struct Axis {
    TFPoint d;
    ColorRef color;
    const char* name;
  };
  const Axis axes[] = {{{size, 0, 0}, 0x0000FF, "X"},
                       {{0, size, 0}, MakeColorRef(68, 235, 140), "Y"},
                       {{0, 0, size}, 0xFF0000, "Z"}};
  for (const Axis& a : axes) {
    canvas_->SetPenColor(a.color);
    CanvasFont f = canvas_->Font();
    f.color = a.color;
    canvas_->SetFont(f);
    const CanvasPoint e = GetPoint({Center.X + a.d.X, Center.Y + a.d.Y, Center.Z + a.d.Z});
    const CanvasPoint line[] = {o, e};
    canvas_->Polyline(line);
    canvas_->TextOut(e.x, e.y, a.name);
  }
  CanvasFont f = canvas_->Font();
  f.heightPx = 8;
  canvas_->SetFont(f);
  canvas_->SetPenColor(0xFFFF00);
  canvas_->SetBrush(0xFFFF00, BrushStyle::Clear);
  canvas_->Ellipse(o.x - 1, o.y - 1, o.x + 2, o.y + 2);
}

}  // namespace orvel
