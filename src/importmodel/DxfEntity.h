// The base class of every object of an imported drawing and the classes that carry the shared
// state and the simple entities: layers, line types, groups, tables and sections, vertices,
// lines, points, solids, 3D faces and the draw-order table.
//
// Two phases shape every class: reading fills fields (DXF group values, DWG objects); Loaded,
// called once per object by the converter after the object has been added to its owner,
// children before their parent, derives everything else (world coordinates, flattened points,
// dash points, boxes). Invoke hands finished objects to an iteration callback.
//
// Ownership: a group owns its children (raw pointers deleted with the group). Layers, line
// types and dash patterns are shared and never freed by the entities that use them; objects
// that a read removes from the model are kept by the converter until it is cleared, so no
// entity ever points at a freed layer, block or style.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "importmodel/EntityCast.h"
#include "importmodel/LinePattern.h"
#include "importtext/ImportGeometry.h"

namespace orvel {

class TzkDXFConverter;
class TzkDXFEntity;
class TzkDXFLayer;
class TzkDXFLineType;

/// Colour words of entities: a Windows colour value or one of these sentinels.
inline constexpr std::int32_t kColorDefault = 0x1FFFFFFF;  // ACI 7, the foreground colour
inline constexpr std::int32_t kColorByLayer = 0x2FFFFFFF;
inline constexpr std::int32_t kColorByBlock = 0x3FFFFFFF;

/// The iteration callback: called with the caller's data pointer and each entity.
using TzkCADEntityProc = void (*)(void* Data, TzkDXFEntity* Entity);
/// Receives the points of GetBoxPoints.
using TFPointProc = void (*)(void* Data, const TFPoint& P);

/// The draw event of an object: a handler and its data.
struct TzkOnDraw {
  void (*Code)(void* Data, TzkDXFEntity* Sender) = nullptr;
  void* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
};

/// The pen of a drawable object; Color holds the colour word.
struct TzkPen {
  std::int32_t Color = kColorByLayer;
  int Style = 0;
  int Width = 0;
};

/// The shared solid pattern of entities without a line type (never changed by them).
TzkLines& SolidLines();

class TzkDXFEntity {
 public:
  TzkDXFEntity() = default;
  TzkDXFEntity(const TzkDXFEntity&) = delete;
  TzkDXFEntity& operator=(const TzkDXFEntity&) = delete;
  virtual ~TzkDXFEntity() = default;

  /// The class name (as "TzkDXFLine"), from which EntName derives the DXF name.
  virtual const char* ClassName() const { return "TzkDXFEntity"; }

  virtual TFRect GetBox() { return cnstBadRect; }
  virtual std::int32_t GetColor() const { return kColorDefault; }
  virtual bool GetComplex() const { return false; }
  virtual TzkDXFConverter* GetConverter() const { return nullptr; }
  virtual int GetCount() const { return 0; }
  virtual TzkDXFEntity* GetEntity(int I) const { return nullptr; }
  virtual std::int32_t GetHandle() const { return -1; }
  virtual TzkDXFLayer* GetLayer() const { return nullptr; }
  virtual double GetLineTypeScale() const { return 1.0; }
  virtual TzkOnDraw GetOnDraw() const { return {}; }
  virtual int GetPaperSpace() const { return 0; }
  virtual const char* GetSrcEnd() const { return nullptr; }
  virtual const char* GetSrcStart() const { return nullptr; }
  /// False when the entity's layer is frozen (also in the viewport being drawn) or switched
  /// off; otherwise GetVisibility.
  virtual bool GetVisible() const;
  virtual bool GetVisibility() const { return true; }
  /// Calls Proc(Data, this) when IsInvoke allows.
  virtual void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data);
  /// The clip test of import mode: false when the box, mapped by the current iteration
  /// matrix, lies wholly outside the converter's clip box (or either box is empty).
  virtual bool IsInvoke(TzkDXFConverter* Converter);
  virtual void Loaded(TzkDXFConverter* Converter) {}
  virtual void SetHandle(std::int32_t H) {}
  virtual void SetLayer(TzkDXFLayer* L) {}
  virtual void SetLineTypeScale(double S) {}
  virtual void SetOnDraw(const TzkOnDraw& M) {}
  virtual void SetPaperSpace(int N) {}
  virtual void SetSrcEnd(const char* P) {}
  virtual void SetSrcStart(const char* P) {}
  virtual void SetVisible(bool B) {}
  virtual void SetVisibility(bool B) {}
  /// Copies the fields of E when E is of this class or a descendant.
  virtual void AssignEntity(TzkDXFEntity* E) {}
  /// Offers a child; true when it was taken (the receiver owns it then).
  virtual bool AddEntity(TzkDXFEntity* E) { return false; }
  /// Runs the draw event when one is set.
  virtual void Draw() {}
  /// The DXF name: the name line of the text the object was read from, else the class name
  /// without its six-letter prefix, in upper case.
  virtual std::string EntName();
  /// Hands out the object's own points (true) or its box corners (false).
  virtual bool GetBoxPoints(bool All, TFPointProc Proc, void* Data);
  /// Line weight in millimetres, 0 when none.
  virtual double GetThickness() const { return 0; }
  virtual void SetColor(std::int32_t C) {}
  /// nullptr gives the solid pattern; a line type gives its pattern.
  virtual void SetLType(TzkDXFEntity* E) {}
  /// W in hundredths of a millimetre.
  virtual void SetLWeight(double W) {}
};

class TzkDXFObjectEntity : public TzkDXFEntity {
 public:
  TzkDXFConverter* Converter = nullptr;
  std::int32_t Handle = -1;
  TzkDXFLayer* Layer = nullptr;
  TzkOnDraw OnDraw;
  int PaperSpace = 0;
  const char* SrcEnd = nullptr;
  const char* SrcStart = nullptr;
  bool Visibility = true;

  const char* ClassName() const override { return "TzkDXFObjectEntity"; }
  TzkDXFConverter* GetConverter() const override { return Converter; }
  std::int32_t GetHandle() const override { return Handle; }
  TzkDXFLayer* GetLayer() const override { return Layer; }
  TzkOnDraw GetOnDraw() const override { return OnDraw; }
  int GetPaperSpace() const override { return PaperSpace; }
  const char* GetSrcEnd() const override { return SrcEnd; }
  const char* GetSrcStart() const override { return SrcStart; }
  bool GetVisibility() const override { return Visibility; }
  void SetHandle(std::int32_t H) override { Handle = H; }
  void SetLayer(TzkDXFLayer* L) override { Layer = L; }
  void SetOnDraw(const TzkOnDraw& M) override { OnDraw = M; }
  void SetPaperSpace(int N) override { PaperSpace = N; }
  void SetSrcEnd(const char* P) override { SrcEnd = P; }
  void SetSrcStart(const char* P) override { SrcStart = P; }
  void SetVisibility(bool B) override { Visibility = B; }
  void AssignEntity(TzkDXFEntity* E) override;
  void Draw() override {
    if (OnDraw) OnDraw.Code(OnDraw.Data, this);
  }
};

/// End marker of a complex entity; tables and polylines refuse it.
class TzkDXFSeqend : public TzkDXFObjectEntity {
 public:
  const char* ClassName() const override { return "TzkDXFSeqend"; }
};

class TzkDXFPenEntity : public TzkDXFObjectEntity {
 public:
  TzkPen Pen;
  float LineTypeScale = 1;

  const char* ClassName() const override { return "TzkDXFPenEntity"; }
  std::int32_t GetColor() const override { return Pen.Color; }
  double GetLineTypeScale() const override { return LineTypeScale; }
  void SetLineTypeScale(double S) override { LineTypeScale = float(S); }
  void SetColor(std::int32_t C) override { Pen.Color = C; }
  void AssignEntity(TzkDXFEntity* E) override;
};

class TzkDXFPenTableItem : public TzkDXFPenEntity {
 public:
  std::string Name;

  const char* ClassName() const override { return "TzkDXFPenTableItem"; }
  std::string EntName() override;
};

class TzkDXFLineType : public TzkDXFPenTableItem {
 public:
  TzkLines Lines;

  const char* ClassName() const override { return "TzkDXFLineType"; }
  /// "CONTINUOUS" (any case) clears the pattern.
  void Loaded(TzkDXFConverter* Converter) override;
};

class TzkDXFLayer : public TzkDXFPenTableItem {
 public:
  std::uint8_t Flags = 0;  // bit 0 frozen
  TzkLines* Lines = nullptr;
  bool Plotting = true;
  bool Used = false;
  bool Visible = true;
  /// Set while a viewport that lists the layer as frozen is iterated.
  bool FrozenInViewport = false;

  const char* ClassName() const override { return "TzkDXFLayer"; }
  bool GetVisible() const override { return Visible; }
  void SetVisible(bool B) override { Visible = B; }
  bool GetFrozen() const { return (Flags & 1) != 0; }
  void SetFrozen(bool B) { Flags = B ? (Flags | 1) : (Flags & ~1); }
  /// A negative colour switches the layer off and takes the colour of its magnitude; a layer
  /// without a handle is numbered by its position in the layer table.
  void Loaded(TzkDXFConverter* Converter) override;
};

class TzkDXFBlockRecord : public TzkDXFPenTableItem {
 public:
  const char* ClassName() const override { return "TzkDXFBlockRecord"; }
};

class TzkDXFGroup : public TzkDXFObjectEntity {
 public:
  TFRect Box = cnstBadRect;
  std::vector<TzkDXFEntity*> Children;  // owned
  int ViewportCount = -1;
  TzkDXFEntity* FirstViewport = nullptr;

  ~TzkDXFGroup() override;
  const char* ClassName() const override { return "TzkDXFGroup"; }
  TFRect GetBox() override { return Box; }
  int GetCount() const override { return int(Children.size()); }
  TzkDXFEntity* GetEntity(int I) const override;
  /// Box := union of the boxes of the visible children.
  void Loaded(TzkDXFConverter* Converter) override;
  /// Invokes each child with the group's paper space while the group is in the converter's
  /// current space, until the iteration is stopped (TzkDXFConverter::Stopped).
  virtual void Iterate(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data);
  /// Frees every child.
  void ClearChildren();
  /// Removes E from the children without freeing it; false when it is not a child.
  bool TakeOut(TzkDXFEntity* E);

 protected:
  /// Numbers a viewport as a table or block does: the lowest handle holds number 0.
  void NumberViewport(TzkDXFEntity* E);
};

class TzkDXFTable : public TzkDXFGroup {
 public:
  std::string Name;  // upper case

  const char* ClassName() const override { return "TzkDXFTable"; }
  bool GetComplex() const override { return true; }
  /// Refuses an end marker; numbers viewports; appends everything else.
  bool AddEntity(TzkDXFEntity* E) override;
  std::string EntName() override;
};

class TzkDXFSection : public TzkDXFTable {
 public:
  const char* ClassName() const override { return "TzkDXFSection"; }
  /// Layouts and draw-order tables register themselves with the converter when loaded; the
  /// section takes them for the converter. Everything else as a table.
  bool AddEntity(TzkDXFEntity* E) override;
  void Loaded(TzkDXFConverter* Converter) override;
  /// Invokes each child in the converter's current space, until the iteration is stopped.
  void Iterate(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
};

class TzkDXFCustomVertex : public TzkDXFObjectEntity {
 public:
  TFPoint Point;

  const char* ClassName() const override { return "TzkDXFCustomVertex"; }
  TFRect GetBox() override { return {Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z}; }
  void AssignEntity(TzkDXFEntity* E) override;
};

/// A polyline vertex; it carries no object state of its own.
class TzkDXFVertex : public TzkDXFEntity {
 public:
  TFPoint Point;
  std::unique_ptr<std::array<std::int32_t, 4>> PolyFaceIndexes;
  double Bulge = 0;
  float EndWidth = 0;
  std::uint8_t Flags = 0;
  float StartWidth = 0;

  const char* ClassName() const override { return "TzkDXFVertex"; }
  TFRect GetBox() override { return {Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z}; }
  void AssignEntity(TzkDXFEntity* E) override;
  std::int32_t GetPolyFaceIndex(int K) const { return PolyFaceIndexes ? (*PolyFaceIndexes)[K] : 0; }
  void SetPolyFaceIndex(int K, std::int32_t V);
  std::int32_t GetPolyFaceIndex1() const { return GetPolyFaceIndex(0); }
  std::int32_t GetPolyFaceIndex2() const { return GetPolyFaceIndex(1); }
  std::int32_t GetPolyFaceIndex3() const { return GetPolyFaceIndex(2); }
  std::int32_t GetPolyFaceIndex4() const { return GetPolyFaceIndex(3); }
  void SetPolyFaceIndex1(std::int32_t V) { SetPolyFaceIndex(0, V); }
  void SetPolyFaceIndex2(std::int32_t V) { SetPolyFaceIndex(1, V); }
  void SetPolyFaceIndex3(std::int32_t V) { SetPolyFaceIndex(2, V); }
  void SetPolyFaceIndex4(std::int32_t V) { SetPolyFaceIndex(3, V); }
};

class TzkDXFPenLine : public TzkDXFPenEntity {
 public:
  TFPoint Extrusion{0, 0, 1};
  TzkLines* Lines = nullptr;  // shared
  TFPoint Point;
  float LineWeight = 0;  // millimetres
  float ZThick = 0;

  const char* ClassName() const override { return "TzkDXFPenLine"; }
  TFRect GetBox() override { return {Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z}; }
  double GetThickness() const override { return LineWeight; }
  /// Maps Point by the extrusion when it is not the default.
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  void SetLType(TzkDXFEntity* E) override;
  void SetLWeight(double W) override;
  /// Widens R by half the line weight on each side in X and Y.
  void AddThickness(TFRect& R) const;
  /// Lines := its own, the layer's, or the shared solid pattern; then checked.
  void SetLines();
};

class TzkDXFLine : public TzkDXFPenLine {
 public:
  std::vector<TFPoint> Dots;  // dash points in pairs
  TFPoint Point1;

  const char* ClassName() const override { return "TzkDXFLine"; }
  TFRect GetBox() override;
  /// Layer "0" when none; dashes of Point→Point1 in world coordinates.
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  bool GetBoxPoints(bool All, TFPointProc Proc, void* Data) override;
  /// Grows R by both ends raised by the thickness.
  void AddZThick(TFRect& R) const;
};

class TzkDXFPoint : public TzkDXFLine {
 public:
  const char* ClassName() const override { return "TzkDXFPoint"; }
  void Loaded(TzkDXFConverter* Converter) override;
  bool GetBoxPoints(bool All, TFPointProc Proc, void* Data) override;
};

class TzkDXFSolid : public TzkDXFLine {
 public:
  TFPoint Point2, Point3;

  const char* ClassName() const override { return "TzkDXFSolid"; }
  TFRect GetBox() override;
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  bool GetBoxPoints(bool All, TFPointProc Proc, void* Data) override;
};

class TzkDXF3dFace : public TzkDXFSolid {
 public:
  std::int32_t Flags = 0;  // invisible edges

  const char* ClassName() const override { return "TzkDXF3dFace"; }
  void AssignEntity(TzkDXFEntity* E) override;
};

/// Draw order: the entity with EntityHandles[i] is drawn at position SortHandles[i].
class TzkDXFSortEntsTable : public TzkDXFObjectEntity {
 public:
  std::vector<std::int32_t> SortHandles;
  std::vector<std::int32_t> EntityHandles;

  const char* ClassName() const override { return "TzkDXFSortEntsTable"; }
  /// Becomes the converter's draw-order table.
  void Loaded(TzkDXFConverter* Converter) override;
};

}  // namespace orvel
