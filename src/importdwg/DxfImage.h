// The picture of a DXF drawing: it owns a converter (shared by reference counting), reads a
// DXF file into it, derives the bordered extents and the nominal picture size, and draws the
// current layout on a Canvas: the world-to-device matrix, per-entity visibility, culling, pen
// colour and width, and one painter per entity class (lines and curves, areas and images,
// texts through SHX strokes, glyph outlines or plain text output, viewports). It also turns the
// view in 3D, converts picture positions back to drawing coordinates and collects object snap
// points while drawing. External references and the DXF/DWG import load drawings through it;
// a script's picture box draws it.
//
// Device coordinates are canvas pixels, Y down. Drawing units are the file's, Y up.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "importdwg/ScanFill.h"
#include "importmodel/CadImage.h"
#include "importmodel/DxfConverter.h"
#include "importtext/ShxFontList.h"
#include "platform/Canvas.h"

namespace orvel {

class TzkDXFInsert;
class TzkDXFViewport;
class TzkBitmap;
class TzkTextGlyph;
class TzkGlyph;
struct TzkPointsExtent;

enum TzkDXFDrawMode { dmNormal, dmBlack, dmGray };
enum TzkDXFViewDirection {
  vdTop, vdBottom, vdLeft, vdRight, vdFront, vdBack,
  vdSWIsometric, vdSEIsometric, vdNWIsometric, vdNEIsometric
};

/// Colour words of the picture that are not colours.
inline constexpr ColorRef clNone = 0x1FFFFFFF;
inline constexpr ColorRef clGray = 0x808080;
/// The pixel coordinate GetPoint gives for values beyond the integer range.
inline constexpr int kFarPixel = 2147483647;

/// Position of a picture point for GetCADCoords, and what CalcCADCoordsParameters derives.
struct TzkCalcCoordsStruct {
  long double X = 0, Y = 0;  // fractions of the picture's width and height
  double U = 0, V = 0;
  TFMatrix P;
  double CenterX = 0, CenterY = 0, CenterZ = 0;
  std::int32_t Kind = 0;  // 0 plan view, 1 along X, 2 along Y
};

/// One collected snap point.
struct TSnapData {
  std::int32_t Marker = 1;
  TzkDXFEntity* Entity = nullptr;
  TObjectSnapMode Kind = osNone;
  TFPoint Point;
};

class TzkDXFImage : public TzkCADImage {
 public:
  TzkDXFImage();
  ~TzkDXFImage() override;
  TzkDXFImage(const TzkDXFImage&) = delete;
  TzkDXFImage& operator=(const TzkDXFImage&) = delete;

  // Loading.
  /// Reads the file; false when it cannot be opened. A damaged file raises EDxfReadError with
  /// the reader's message; what was read before stays in the converter. The process's current
  /// folder is never changed.
  bool LoadFromFile(const std::string& FileName) override;
  /// Reads a DXF text (or binary DXF) held in memory; Folder is where files it names are
  /// looked up (empty: nowhere).
  void LoadFromBytes(std::span<const char> Bytes, const std::string& Folder = {});
  /// The converter's kept copy of the source (empty after SetOwnSource(false)).
  std::string SaveToStream() const;
  TzkDXFConverter* GetConverter() const override { return converter_; }
  bool IsDXFImage() const override { return true; }
  /// The current layout's box (the model's view of a picture's extents).
  TFRect GetExtents() const override;
  void SetIsWithoutBorder(bool B) override;
  TzkDXFLayout* GetLayout(int I) const override;
  int GetLayoutsCount() const { return converter_->GetLayoutsCount(); }
  void SetCurrentLayout(TzkDXFLayout* L) override;
  TzkDXFLayout* GetCurrentLayout() const { return current_; }
  void SetOwnSource(bool B) override;
  /// Shares Source's converter and copies its view settings.
  void Assign(const TzkDXFImage& Source);

  // Size and extents.
  /// Charset from the drawing's code-page evidence, the converter's extents, the layout again.
  void UpdateExtents();
  void RefreshCurrentLayout();
  void SetExtentsParameters(const TFRect& Box, bool Transform);
  void ResetExtents();
  /// Nominal picture size in device units: Round(AbsWidth·SizeFactor + 0.5), at least 1.
  int GetWidth() const;
  int GetHeight() const;
  double AbsWidth() const;
  double AbsHeight() const;
  void SetDrawingBox(const TFRect& Box);
  void ResetDrawingBox() { SetDrawingBox(cnstBadRect); }
  /// nullopt removes the clipping rectangle (drawing units from BorderedBox's top-left, Y down).
  void SetClippingRect(const std::optional<TFRect>& R);
  /// True unless the drawing's "$MEASUREMENT" says inches.
  bool GetMillimetres();
  void SetMillimetres(bool B) { Millimetres = B ? 1 : 0; }
  virtual double GetLineScale() const { return 1.0; }
  void SetDimensionsVisible(bool B);
  void SetTextVisible(bool B);
  void SetIs3D(bool B);
  void SetShowImages(bool B);

  // Drawing.
  /// Paints the current layout into Rect of the canvas.
  void Draw(Canvas& C, const CanvasRect& Rect);
  /// Paints the part Box (drawing units) into Rect.
  void DrawRect(Canvas& C, TFRect Box, const CanvasRect& Rect);
  /// Device point of a drawing point under the current matrix.
  CanvasPoint GetPoint(const TFPoint& P) const;
  TzkIntRect GetRect(const TFRect& Box) const;
  virtual ColorRef GetEntityColor(TzkDXFEntity* E, TzkDXFInsert* Insert);
  /// Installs the painter of E's class as its draw event.
  void SetDraw(TzkDXFEntity* E);

  // View rotation, coordinates and snapping.
  bool GetIsDrawingRotated() const;
  TFMatrix GetRealImageMatrix() const;
  TFPoint GetRealImagePoint(const TFPoint& P) const { return PtXMat(P, GetRealImageMatrix()); }
  void Rotate(TzkAxes Axis, double Angle);
  void RotDefault();
  void RotToView(TzkDXFViewDirection Direction);
  /// Drawing coordinates of a picture position given as fractions of its width and height.
  TFPoint GetCADCoords(long double X, long double Y);
  bool CalcCADCoordsParameters(TzkCalcCoordsStruct& C);
  bool CoordinateBorderCorrect(long double& X, long double& Y) const;
  virtual void FillBoxForCoordsCalc(int Kind, TFRect& Box) const;
  void SetObjectSnapMode(TObjectSnapMode Mode);
  void SetupSnapMatrix();
  bool IsIndexInArray(CanvasPoint P) const;
  /// The snap cell at P (1-based column X, row Y), nullptr outside or empty. A point drawn at
  /// device pixel (x, y) lands in cell (x - SnapArea.left, y - SnapArea.top).
  const TSnapData* GetSnapData(CanvasPoint P) const;

  // Settings (Parts of the picture's state the holder may change).
  ColorRef BackgroundColor = kColorWhite;
  double BorderSize = 0.125;
  TzkBorderType BorderType = btRatio;
  std::uint8_t Charset = 1;
  std::vector<std::string> PenWidths;  // "colour=width in mm"
  ColorRef DefaultColor = kColorBlack;
  TzkDXFDrawMode DrawMode = dmNormal;
  bool ShowAxes = false;
  bool IsShowBackground = true;
  bool IsShowLineWeight = true;
  bool LineScaled = true;
  bool KeepAllPoints = false;
  bool Stretch = true;
  bool UseWinEllipse = false;
  bool Transparent = false;
  /// Entities off the canvas are skipped (a metafile export keeps them all).
  bool CullEntities = true;
  double LineWeightScale = 1.0;
  /// Millimetres per device pixel of the canvas drawn on (a 96-dpi screen unless set).
  double DeviceMillimetresPerPixel = 25.4 / 96;
  std::function<void()> OnChange;
  std::function<void(TzkDXFImage*)> OnLayoutChange;

  // State read by the painters and tests.
  float DefaultViewTwist = 0;
  TFPoint DefaultViewDirection;
  TFPoint Center;
  std::optional<TFRect> ClippingRect;
  TFRect DrawingBox = cnstBadRect;
  double ScreenOffsetX = 0, ScreenOffsetY = 0;
  bool ExportingMetafile = false;
  TFRect BorderedBox{};
  TFRect ExtentsBox{};
  int BoxPointCount = 0;
  std::array<CanvasPoint, 8> BoxPoints{};
  TzkIntRect EntityScreenBox{};
  bool BoxPointsValid = false;
  std::vector<CanvasPoint> ScreenPoints, PolyPoints;
  bool IsWithoutBorder = false;
  std::int32_t Millimetres = -1;
  double MillimetresPerPixel = 0;
  double ZRotation = 0;
  TFPoint Scale{1, 1, 1};
  double ExtRight = 0, ExtLeft = 0, ExtTop = 0, ExtBottom = 0, ExtZ2 = 0, ExtZ1 = 0;
  double SizeFactor = 0;
  bool DimensionsVisible = true, TextVisible = true;
  bool ShowImages = true;
  double BorderOffsetX = 0, BorderOffsetY = 0;
  TzkCADIterate Iterate;
  bool IsRotatedMatrix = false;
  // Snapping.
  TObjectSnapMode ObjectSnapMode = osNone;
  TObjectSnapMode SnapKind = osNone;
  TzkDXFEntity* SnapEntity = nullptr;
  bool SnapOnly = false;
  /// The device rectangle snap cells cover, one cell a pixel: the one the last Draw drew into
  /// (empty before the first, so nothing is collected then).
  CanvasRect SnapArea{};
  /// The cells that hold a point, by (row - 1) * columns + (column - 1): a page drawn in print
  /// units has far more pixels than snap points, so only the filled cells are kept.
  std::unordered_map<std::uint64_t, std::unique_ptr<TSnapData>> SnapMatrix;

  // Painters (they draw on the picture whose Draw runs).
  void DrawEntity(TzkDXFEntity* E);
  void ApplyPen(TzkDXFEntity* E);
  /// The brush colour after the draw mode (white stays white).
  ColorRef ApplyBrush(ColorRef C) const;
  void ApplyText();
  /// The device points of List into ScreenPoints, thinned; Extent, when known, is List's exact
  /// extent.
  void CreateIntList(const std::vector<TFPoint>& List, const TzkPointsExtent* Extent = nullptr);
  void DrawLine(TzkDXFEntity* E);
  void DrawPoint(TzkDXFEntity* E);
  void DrawArc(TzkDXFEntity* E);
  void DrawCircle(TzkDXFEntity* E);
  void DrawFace(TzkDXFEntity* E);
  void DrawPoly(TzkDXFEntity* E);
  void DrawSpline(TzkDXFEntity* E);
  void DrawSolid(TzkDXFEntity* E);
  void DrawLeader(TzkDXFEntity* E);
  void DrawFlatPoly(TzkDXFEntity* E);
  void DrawInsert(TzkDXFEntity* E);
  void DrawHatch(TzkDXFEntity* E);
  void DrawFlatHatch(TzkDXFEntity* E);
  void DrawImage(TzkDXFEntity* E);
  void DrawOle2Frame(TzkDXFEntity* E);
  void DrawText(TzkDXFEntity* E);
  void DrawViewPort(TzkDXFEntity* E);
  void EnterInsert(TzkDXFInsert* Insert);
  void EnterViewport(TzkDXFViewport* Viewport);

 protected:
  /// Takes the converter (one reference) of a picture of another kind.
  explicit TzkDXFImage(TzkDXFConverter* Converter);
  /// After a read: the extents and the layout to show.
  void Finish();

 private:
  void Read();
  void Changed() {
    if (OnChange) OnChange();
  }
  void SetVisibleKind(bool TzkDXFImage::*Flag, bool B);
  void ApplyScale(int W, int H);
  void SetMatrix();
  void SetClip();
  void Draw3DAxes();
  void BoxPoint(const TFPoint& P);
  bool RectVisible(const TzkIntRect& R) const;
  void CollectSnapPoints(TzkDXFEntity* E);
  void SetPixelSnap(const TFPoint& P);
  /// Restricts drawing to R within the clip in force.
  void ClipTo(const CanvasRect& R);
  void SetCanvasClip(const std::optional<CanvasRect>& R);
  void PolylineOfScreenPoints();
  void DashesOfScreenPoints();
  void DrawMesh(class TzkDXFPolyline* P);
  void DrawPolyFace(class TzkDXFPolyline* P);
  void FillFromFlat(class TzkFlatEntity* F);
  void DrawGradient(class TzkCADPolyPolygon* A, const std::vector<std::vector<CanvasPoint>>& Rings);
  bool DrawSHXStrokes(class TzkDXFText* T, const TFMatrix& M);
  void DrawGlyphText(class TzkDXFText* T, bool AllowGlyphs, const TFPoint& P);
  // What the drawing core asks of an entity's class, found once per class.
  struct EntityTraits {
    bool Insert = false, Point = false, Viewport = false, Image = false, PenLine = false,
         Attdef = false, Dimension = false;
  };
  EntityTraits TraitsOf(TzkDXFEntity* E);
  void DrawTextLines(class TzkDXFText* T, class TzkTextGlyph& Glyphs, double Advance,
                     const TFMatrix& M);

  TzkDXFConverter* converter_;
  TzkDXFLayout* current_ = nullptr;
  Canvas* canvas_ = nullptr;
  std::optional<CanvasRect> clip_;  // the clip rectangle in force on canvas_
  std::optional<CanvasRect> viewportSavedClip_;
  bool viewportActive_ = false;
  CanvasFont savedViewportFont_;
  ColorRef fontColor_ = kColorBlack;
  bool drawnOnce_ = false;
  // What making a text's rows from its glyph outlines works in, kept between texts for its
  // storage: the glyphs of the text and their pen positions, their outlines on their way to the
  // fill, mapped into the scanner's storage, where their rings end there, and the kept
  // rectangles (their ends and index) that end on the row being scanned and those the row adds
  // or extends (a span repeating the one above it lengthens that rectangle).
  struct GlyphTextWork {
    struct OpenRect {
      int left, right;
      std::size_t index;
    };
    PolygonScanner scanner;
    std::vector<const TzkGlyph*> glyphs;
    std::vector<float> pens;
    std::vector<std::size_t> ringEnds;
    std::vector<OpenRect> rowsAbove, rowsHere;
  };
  GlyphTextWork glyphWork_;
  // The pixels a text filled from glyph outlines covered, as rectangles of rows, kept for the next redraw at the
  // same matrix, bounds, glyph set and characters: a repaint of an unchanged view copies them.
  struct GlyphTextRows {
    TFMatrix matrix;
    CanvasRect bounds;
    const void* glyphs = nullptr;
    std::vector<std::uint32_t> codes;
    float advance = 0;
    std::vector<CanvasRect> rows;
    int aheadJob = -1;  // its job in textJobs_ while rows are made ahead of a walk
  };
  std::unordered_map<const void*, GlyphTextRows> glyphTextRows_;
  std::vector<std::uint32_t> textCodes_;  // the characters of the text drawn, kept for its storage
  static bool SameRows(const GlyphTextRows& Kept, const TFMatrix& M, const CanvasRect& Bounds,
                       const void* Glyphs, const std::vector<std::uint32_t>& Codes);
  /// Makes the rows of the text of Codes in Glyphs at matrix M within Bounds into Kept, with
  /// the matrix, bounds, glyph set and characters they were made for; returns the ring points
  /// the fill took.
  static std::size_t MakeGlyphTextRows(GlyphTextWork& Work, const TzkTextGlyph& Glyphs,
                                const std::vector<std::uint32_t>& Codes, bool Wide, const TFMatrix& M,
                                const CanvasRect& Bounds, GlyphTextRows& Kept);
  // Rows made ahead: when the texts of the last redraw took much filling and the view has changed
  // since, a walk that draws nothing first gathers the texts whose rows the view lacks (they are
  // made on every usable core at once), and the drawing walk then finds them kept. The drawing
  // walk still checks each as it checks kept rows, so a text the gathering missed or got wrong
  // is made there.
  struct GlyphTextJob {
    TzkTextGlyph* glyphs;
    std::vector<std::uint32_t> codes;
    bool wide;
    TFMatrix matrix;
    CanvasRect bounds;
    GlyphTextRows* kept;
    bool drop;  // the text is drawn more than once in the view: left to the drawing walk
    std::size_t written;  // the ring points its fill took
  };
  void MakeTextRowsAhead(const CanvasRect& View);
  bool gathering_ = false;       // the walk only gathers texts
  bool gatherFailed_ = false;    // it met what it cannot walk without drawing
  std::vector<GlyphTextJob> textJobs_;
  std::vector<GlyphTextWork> aheadWork_;
  std::size_t textRingPoints_ = 0;  // the ring points the last redraw's texts were filled from
  TFMatrix lastViewMatrix_{};
  CanvasRect lastView_{};
  std::vector<std::pair<const std::type_info*, EntityTraits>> entityTraits_;
  /// The class last asked about and its traits: an entity is asked about more than once, and
  /// entities of one class tend to come in runs.
  const std::type_info* lastTraitsType_ = nullptr;
  EntityTraits lastTraits_;
};

/// Turns the bitmap by 90 (clockwise on the screen), 180 or 270 degrees; every bitmap becomes
/// 24 bits per pixel, other angles leave the pixels where they are. Never raises; the colour is
/// not used.
void RotateBitmap(TzkBitmap& Bitmap, double Angle, ColorRef Color);

/// Largest DXF file read.
inline constexpr std::size_t kMaxDxfFileBytes = std::size_t(1) << 30;

/// The picture class for a file by its lower-cased extension (".dxf", ".dwg"); nullptr for
/// any other extension or a kind no reader exists for.
std::unique_ptr<TzkCADImage> CreateCADImageByExtension(std::string_view Extension);

}  // namespace orvel
