// The viewer panel's own small drawing model: a growing array of entity records (TDrawBase), a
// pool of points the records index into, one point list per hatch or curve record and the list
// of layer names. The panel's readers fill it, the panel paints it and the ordinary DXF import
// copies it into a drawing window record by record. Records, points and lists are only
// appended, in the order they are painted and read back, until Clear; there is no undo, no
// selection and no page here, and layers are names only. Units are drawing units (mm), Y up,
// angles in radians counter-clockwise from +X.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exchange/DxfTextAlignment.h"
#include "platform/Canvas.h"

namespace orvel {

/// The record kinds, in their stored order.
enum TEntitie : std::uint8_t {
  etPoint, etLine, etCircle, etArc, etElps, etSolid, etHatch, etSpln, etDim, etDimPie, etDimR,
  etDimRin, etDimAngl, etDimCf, etText, etArrow, etSecAr1, etSecAr2, etSecAr3, etBaln
};

struct TDPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const TDPoint&, const TDPoint&) = default;
};
using TArrayDPoint = std::vector<TDPoint>;

/// One record. Line type is a pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot);
/// Color an index of the panel's 16-colour palette (1 black .. 16), or one of the two
/// background-dependent indices below (0 and any other value paint black); P1-P4 index the
/// point pool, List the point lists.
struct TDrawBase {
  TEntitie Kind = etPoint;
  std::uint8_t LineType = 0;
  std::uint8_t Width = 0;
  std::uint8_t Color = 0;
  std::int32_t Layer = 0;
  std::string Text;
  std::int32_t P1 = 0, P2 = 0, P3 = 0, P4 = 0;
  std::int32_t List = 0;
  double Radius = 0, Radius2 = 0, Leader = 0, Angle = 0, StartAngle = 0, EndAngle = 0;
  double RadiusX = 0, RadiusY = 0, Height = 0;
  std::uint8_t Closed = 0, Arrow1 = 0, Arrow2 = 0;
  /// A DXF text's justification (DxfHAlign, DxfVAlign); P2 its second point unless both are 0.
  std::uint8_t HAlign = 0, VAlign = 0;
};

/// What ReadHeader hands back.
struct TPanelHeader {
  int kind = 0;
  int lineType = 0;
  int width = 0;
  int color = 0;
  std::string layer;
};

/// The view's scale range: a scale outside it is refused.
inline constexpr double kPanelMinScale = 0.00001;
inline constexpr double kPanelMaxScale = 10000;
/// Drawing units per pixel at scale 1 (a 1:1 picture on a screen of 0.28 mm pixels).
inline constexpr double kPanelUnitsPerPixel = 0.28;
/// One wheel zoom step.
inline constexpr double kPanelWheelFactor = 1.5;

/// The panel's fixed 16-colour palette: index 1 black .. 16 grey; 0 and above 16 black.
ColorRef GetRGB(int index);

/// Colour indices past the palette for the two DXF colours whose look depends on the
/// background. DXF colour 7 is the foreground: black (index 1) on a light background, white
/// (index 8) on a dark one. DXF yellow does not show on a light background, so there it takes
/// the palette's ochre (index 10), and yellow (index 5) on a dark one.
inline constexpr int kPanelForeground = 17;
inline constexpr int kPanelDxfYellow = 18;
/// Palette index of the ochre that stands for yellow on a light background.
inline constexpr int kPanelOchre = 10;

/// Whether a background is light (its luma at least half of full scale).
bool IsLightBackground(ColorRef background);
/// The palette index a record colour is painted and imported with on the background: the two
/// background-dependent indices are resolved, every other index is returned unchanged.
int ResolvePanelColor(int index, ColorRef background);

/// The seven dimension sizes (drawing units), all proportional to DimScale.
struct TDimSizes {
  double FExtGap = 1.0;       // measured point to the start of its extension line
  double FOutsideLen = 4.0;   // dimension line beyond an arrowhead drawn from outside
  double FExtOver = 2.5;      // extension line beyond the dimension line
  double FCharWidth = 1.6;    // one byte of value text
  double FTextGap = 0.5;      // value text baseline above its dimension line
  double FArrowWidth = 0.5;   // half the arrowhead's base
  double FArrowLength = 2.5;  // arrowhead tip to base
};

/// The base panel's face colour (the system's button face) until a caller sets Color.
inline constexpr ColorRef kPanelFaceColor = 0x00F0F0F0;

/// Shorter than this (mm) a line, radius or semi-axis is refused by the append operations.
inline constexpr double kPanelMinLength = 0.00005;
/// The record array and the point pool first take room for this many entries, and double
/// their room each time they are full.
inline constexpr std::size_t kPanelGrowth = 10000;

class TCADPanel {
 public:
  TCADPanel() = default;
  virtual ~TCADPanel() = default;
  TCADPanel(const TCADPanel&) = delete;
  TCADPanel& operator=(const TCADPanel&) = delete;

  /// "$EXTMIN" of the last DXF read (0 when the file gave none); the DXF import's origin.
  double ExtMinX = 0;
  double ExtMinY = 0;

  /// A preview's budget, 0 for none (the import, where the readers' own limits hold): the DXF
  /// reader reads no more than PreviewBytes of a file's start, and the DXF and drawing-file
  /// readers stop quietly at PreviewRecords records, keeping what they read. A preview at its
  /// size needs no more, and choosing a file then costs a moment and a few tens of MB whatever
  /// the file holds (a large block inserted many times).
  std::size_t PreviewBytes = 0;
  int PreviewRecords = 0;
  /// The import's budget, 0 for none: the DXF reader stops reading and expanding once the
  /// store holds this many records, and says so in DxfOmissions (the import sets twice the
  /// drawing's entity limit, so that a file far past the limit costs no more than one at it).
  int ImportRecords = 0;
  /// The most records a reader whose own limit is ownLimit may append.
  int RecordLimit(int ownLimit) const {
    int limit = ownLimit;
    for (const int budget : {PreviewRecords, ImportRecords})
      if (budget > 0 && budget < limit) limit = budget;
    return limit;
  }

  /// What the last DXF read left out, for the import to say. Reset by each read.
  struct TDxfOmissions {
    bool binary = false;      // a binary DXF file: the reader takes text only
    bool recordsCut = false;  // stopped at a budget of records or of expansion steps
    bool nestingCut = false;  // references nested deeper than the reader follows, or in themselves
    /// Entities of kinds the reader passes over, by name, each with how many times it was met
    /// (one in a block as often as the block is placed), in the order first met; names past
    /// kMaxLeftKinds, or that are no entity name, are counted in otherLeft.
    std::vector<std::pair<std::string, int>> leftKinds;
    int otherLeft = 0;
    /// Entities left out for a number of the file that no double holds ("nan", 1e999; in a
    /// block once for each place the block is put), and circles and arcs where a block
    /// reference carried a value past what a double holds (the import counts them with the
    /// records it leaves for their values).
    int notFinite = 0;
  };
  static constexpr std::size_t kMaxLeftKinds = 16;
  TDxfOmissions DxfOmissions;

  /// When set, the DXF and drawing-file readers look at it as they go and stop quietly once it
  /// is true, keeping what they read (a preview read on another thread that is no longer wanted).
  const std::atomic<bool>* StopRequest = nullptr;
  bool StopRequested() const {
    return StopRequest != nullptr && StopRequest->load(std::memory_order_relaxed);
  }

  // View ----------------------------------------------------------------------------------
  // Pixel coordinates are client pixels, y down; the drawing's y runs up.
  bool MouseAction = true;  // reacts to the wheel and the pan; false: fits on every resize
  bool ShowGrid = true;
  ColorRef GridColor = 0x00C0C0C0;
  double Scale = 1.0;  // 1.0: 0.28 drawing units per pixel
  int DimRound = 2;
  float Version = 2.04f;
  ColorRef Color = kPanelFaceColor;  // background (the preview dialogs set white)

  /// Size factor of dimension graphics; setting it recomputes the derived sizes.
  double DimScale() const { return FDimScale; }
  void SetDimScale(double value);
  const TDimSizes& DimSizes() const { return FDimSizes; }
  /// The value with DimRound decimals (C locale); cut drops trailing zeros and then a
  /// trailing point. Empty for a DimRound outside 0..4.
  std::string Num2DimText(double value, bool cut) const;

  /// Paints the panel on the canvas (client pixels): background and bevel, grid, then every
  /// record in store order. Sets the grid pitch to 10 / Scale when the grid is shown.
  void Paint(Canvas& canvas);
  int BevelWidth() const { return FBevelWidth; }

  /// The client area changed: drawing rectangle inside the bevels, the centre two pixels below
  /// the middle; without MouseAction the view is fitted again.
  void Resize(int clientWidth, int clientHeight, int bevelWidth);
  /// Drawing to pixel coordinates, rounded to whole pixels (halves away from zero).
  void DispPos(double x, double y, double& px, double& py) const;
  /// Pixel to drawing coordinates.
  void RealPos(int px, int py, double& x, double& y) const;
  /// RealPos snapped to the nearest grid multiple in each coordinate (ties to even).
  void GridPos(int px, int py, double& x, double& y) const;
  /// Sets the scale keeping the drawing point at the centre there; false (after a beep) and
  /// nothing changed when s lies outside kPanelMinScale..kPanelMaxScale.
  bool ScaleCalc(double s);
  /// Fits scale and pan to the extents of the store with a 5 % margin; an empty store, or a fit
  /// outside the scale range, keeps the scale.
  void AutoScale();
  /// One wheel notification at client position (mx, my): every second one over the client
  /// area zooms by kPanelWheelFactor about the mouse. True when the panel must be repainted.
  bool Wheel(int delta, int mx, int my);
  /// The coordinate hint for a mouse position: "X12.35 Y-4.00".
  std::string CoordinateHint(int px, int py) const;
  /// Starts, moves and ends a pan with the middle button (moves return true: repaint).
  void StartPan(int px, int py);
  bool MovePan(int px, int py);
  void EndPan() { FPanning = false; }
  bool Panning() const { return FPanning; }
  /// The drawing rectangle in client pixels (left, top, right, bottom).
  const double* DrawRect() const { return FDrawRect; }
  int CenterX() const { return FCenterX; }
  int CenterY() const { return FCenterY; }
  int PanX() const { return FPanX; }
  int PanY() const { return FPanY; }
  double GridPitch() const { return FGridPitch; }
  void SetGridPitch(double pitch) { FGridPitch = pitch; }

  /// Reads an ASCII DXF file into the store (see CadPanelDxf.h): "" on success, the file name
  /// followed by "Is Not Found..." when it cannot be read, or the syntax message.
  std::string ReadDXF(const std::string& FileName);

  /// Reads a symbol file into the store (see CadPanelSymbol.h); always "": a missing or
  /// foreign file adds nothing.
  std::string ReadQMS(const std::string& FileName);

  /// Reads a drawing file and page 0's title frame (from the TitleFolder setting) into the
  /// store (see CadPanelDrawing.h); never throws: a file that cannot be opened gives its path
  /// followed by " が開けません", a damaged one the reader's message.
  std::string ReadDG4(const std::string& FileName, bool PageZeroOnly);

  // Append operations: each appends at most one record and reports nothing when it refuses.
  void AddPoint(double x, double y, int color, const std::string& layer);
  /// Refused when the ends are closer than kPanelMinLength.
  void AddLine(double x1, double y1, double x2, double y2, int lineType, int width, int color,
               const std::string& layer);
  /// Refused for r < kPanelMinLength.
  void AddCircle(double cx, double cy, double r, int lineType, int width, int color,
                 const std::string& layer);
  /// Refused for r < kPanelMinLength; start > end lowers start by 2π once, and the arc is
  /// refused when start is still above end.
  void AddArc(double cx, double cy, double r, double start, double end, int lineType, int width,
              int color, const std::string& layer);
  /// Refused when a semi-axis is below kPanelMinLength or start > end.
  void AddElps(double cx, double cy, double angle, double rx, double ry, double start,
               double end, int lineType, int width, int color, const std::string& layer);
  /// Corners in outline order; refused when corner 1 equals 2 or 2 equals 3 exactly.
  void AddSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4, int color, const std::string& layer);
  /// Refused when two consecutive points are exactly equal.
  void AddHatch(const TArrayDPoint& points, int color, const std::string& layer);
  /// Refused when two consecutive points are exactly equal; the width is not stored.
  void AddSpline(const TArrayDPoint& points, bool closed, int lineType, int width, int color,
                 const std::string& layer);
  void AddDim(double x1, double y1, double x2, double y2, double x3, double y3, double angle,
              int arrow1, int arrow2, int color, const std::string& text,
              const std::string& layer);
  void AddDimPie(double x1, double y1, double x2, double y2, double r, int arrow1, int arrow2,
                 int color, const std::string& text, const std::string& layer);
  void AddDimR(double x1, double y1, double x2, double y2, double r, double leader, int arrow,
               int color, const std::string& text, const std::string& layer);
  void AddDimRin(double x1, double y1, double x2, double y2, double r, double leader, int arrow,
                 int color, const std::string& text, const std::string& layer);
  void AddDimAngl(double x1, double y1, double x2, double y2, double start, double end,
                  double r1, double r2, int arrow1, int arrow2, int color,
                  const std::string& text, const std::string& layer);
  void AddDimCf(double x1, double y1, double x2, double y2, double x3, double y3, int arrow,
                int color, const std::string& text, const std::string& layer);
  void AddText(double x, double y, double angle, double height, int color,
               const std::string& text, const std::string& layer);
  /// A DXF text with its justification and both points; the painter and the DXF import each
  /// place it with their own text width (DxfTextAlignment.h).
  void AddText(const DxfTextPlacement& placement, int color, const std::string& text,
               const std::string& layer);
  void AddTxArrow(double x1, double y1, double x2, double y2, int arrow, int color,
                  const std::string& text, const std::string& layer);
  void AddSecAr1(double x1, double y1, double x2, double y2, int arrow, int color,
                 const std::string& layer);
  void AddSecAr2(double x1, double y1, double x2, double y2, double x3, double y3, int arrow,
                 int color, const std::string& layer);
  void AddSecAr3(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4, int arrow, int color, const std::string& layer);
  void AddBaln(double x1, double y1, double x2, double y2, double r, int arrow, int color,
               const std::string& text, const std::string& layer);

  // Read operations: false (nothing written) when i ≥ RecordLength. They do not check the
  // kind; callers dispatch on ReadHeader's kind.
  bool ReadHeader(int i, TPanelHeader& header) const;
  bool ReadPoint(int i, double& x, double& y) const;
  bool ReadLine(int i, double& x1, double& y1, double& x2, double& y2) const;
  bool ReadCircle(int i, double& cx, double& cy, double& r) const;
  bool ReadArc(int i, double& cx, double& cy, double& r, double& start, double& end) const;
  bool ReadElps(int i, double& cx, double& cy, double& angle, double& rx, double& ry,
                double& start, double& end) const;
  bool ReadSolid(int i, TDPoint (&corners)[4]) const;
  /// An empty list leaves the output as it was.
  bool ReadHatch(int i, TArrayDPoint& points) const;
  bool ReadSpline(int i, TArrayDPoint& points, bool& closed) const;
  bool ReadDim(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, double& angle, int& arrow1,
               int& arrow2, std::string& text) const;
  bool ReadDimPie(int i, TDPoint& p1, TDPoint& p2, double& r, int& arrow1, int& arrow2,
                  std::string& text) const;
  bool ReadDimR(int i, TDPoint& p1, TDPoint& p2, double& r, double& leader, int& arrow,
                std::string& text) const;
  bool ReadDimRin(int i, TDPoint& p1, TDPoint& p2, double& r, double& leader, int& arrow,
                  std::string& text) const;
  bool ReadDimAngl(int i, TDPoint& p1, TDPoint& p2, double& start, double& end, double& r1,
                   double& r2, int& arrow1, int& arrow2, std::string& text) const;
  bool ReadDimCf(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, int& arrow,
                 std::string& text) const;
  bool ReadText(int i, double& x, double& y, double& angle, double& height,
                std::string& text) const;
  /// A text's points, angle, height and justification (a text added without one reads as
  /// left/baseline with its point twice).
  bool ReadTextPlacement(int i, DxfTextPlacement& placement) const;
  bool ReadTxArrow(int i, TDPoint& p1, TDPoint& p2, int& arrow, std::string& text) const;
  bool ReadSecAr1(int i, TDPoint& p1, TDPoint& p2, int& arrow, std::string& text) const;
  bool ReadSecAr2(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, int& arrow,
                  std::string& text) const;
  bool ReadSecAr3(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, TDPoint& p4, int& arrow,
                  std::string& text) const;
  bool ReadBaln(int i, TDPoint& p1, TDPoint& p2, double& r, int& arrow,
                std::string& text) const;

  // Store operations.
  int RecordLength() const { return static_cast<int>(FRecords.size()); }
  /// Empties records, points, lists and layers; the view is left alone.
  void Clear();
  /// Takes what a reader put into another panel (records, points, lists, layers, "$EXTMIN" and
  /// the dimension scale), leaving it empty; the view keeps its own settings.
  void TakeContents(TCADPanel& from);
  /// Room for this many records and pool points (a reader's estimate); nothing when that much
  /// memory cannot be had, the store then grows as it fills.
  void Reserve(std::size_t records, std::size_t points);
  /// Index of a new zero-filled record, or -1 (after a beep) when memory ran out.
  int AddDBase();
  /// Index of a new pool point, or -1 (after a beep) when memory ran out.
  int CreatePoint(double x, double y);
  /// A new list of points[0..high] (high −1: empty); its index.
  int CreateMultiPoint(const TArrayDPoint& points, int high);
  /// The pool point (the origin for an index outside the pool).
  TDPoint GetPoint(int index) const;
  void GetPoint(int index, double& x, double& y) const;
  /// Position of the name in the layer list, appending it on first use (exact comparison).
  int AddLayer(const std::string& name);
  /// The name at that position; empty past the end.
  std::string QueryLayer(int index) const;
  const std::vector<std::string>& GetLayerList() const { return FLayers; }
  /// Record access for painting (i within RecordLength).
  const TDrawBase& Record(int i) const { return FRecords[static_cast<std::size_t>(i)]; }
  const TArrayDPoint& PointList(int list) const;
  int PointCount() const { return static_cast<int>(FPoints.size()); }
  /// Room reserved by the growth steps (never below the counts).
  std::size_t RecordCapacity() const { return FRecords.capacity(); }
  std::size_t PointCapacity() const { return FPoints.capacity(); }

 private:
  /// A new record of the kind with colour and layer set, or null when memory ran out.
  TDrawBase* NewRecord(TEntitie kind, int color, const std::string& layer);
  /// Pool index of a new point; a point that could not be stored gives -1 and reads back as
  /// the origin.
  int Pt(double x, double y) { return CreatePoint(x, y); }
  const TDrawBase* At(int i) const;

  double FDrawRect[4] = {0, 0, 0, 0};
  double FDimScale = 1.0;
  TDimSizes FDimSizes;
  int FBevelWidth = 1;
  double FGridPitch = 10.0;
  int FCenterX = 0, FCenterY = 0, FPanX = 0, FPanY = 0;
  int FDragX = 0, FDragY = 0;
  bool FPanning = false;
  bool FWheelArmed = false;
  int FClientWidth = 0, FClientHeight = 0;

  std::vector<TDrawBase> FRecords;
  std::vector<TDPoint> FPoints;
  std::vector<TArrayDPoint> FPointLists;
  std::vector<std::string> FLayers;
  // Positions in FLayers by name: every record names its layer, and a drawing may hold as
  // many layers as entities.
  std::unordered_map<std::string, int> FLayerIndex;
};

}  // namespace orvel
