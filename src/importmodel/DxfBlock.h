// Blocks and block references. A block is a named group of entities with a base point; a
// block reference (INSERT) places it with a scale, rotation and extrusion. The reference's
// derivation builds its block-to-world matrix and its world box; its Invoke either hands the
// reference itself to the iteration callback or, when the converter expands inserts, iterates
// the block's entities under the composed matrix. References to blocks defined later in the
// file are resolved, and the boxes of the blocks holding them completed, on first use.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importmodel/DxfEntity.h"

namespace orvel {

class TzkDXFXref;
class TzkDXFAttrib;
class TzkDXFAttdef;

class TzkDXFBlock : public TzkDXFGroup {
 public:
  std::uint8_t Flags = 0;  // 4 external reference, 32 resolved external reference
  int UnresolvedInsert = -1;
  int AddedCount = 0;
  bool BoxFinal = false;
  std::string Name;
  TFPoint BasePoint;
  std::string OwnerHandle;  // upper case
  bool IsPaperSpace = false;
  TzkDXFXref* Xref = nullptr;  // also one of the children
  std::string XrefPath;
  /// A reference is handing out this block's objects: a reference to it met meanwhile would
  /// repeat them without end.
  bool Expanding = false;

  const char* ClassName() const override { return "TzkDXFBlock"; }
  bool GetComplex() const override { return true; }
  /// Loads the external drawing of an external-reference block, then computes the box.
  void Loaded(TzkDXFConverter* Converter) override;
  bool AddEntity(TzkDXFEntity* E) override;
  std::string EntName() override;
  bool DeleteEntity(TzkDXFEntity* E, bool Free);
  void ChkBox(TzkDXFConverter* Converter) { Loaded(Converter); }
  /// Box of the visible children; stops at a reference whose own block is not final.
  void ApplyBox();

 private:
  bool computing_ = false;  // a box computation of this block is running
  // The converter's LoadSerial when a box that is not final was last computed: until another
  // object is derived the same computation would give the same, and a block above it asks
  // once for every reference to it (which multiplied at every level).
  bool computed_ = false;
  std::uint64_t computedAt_ = 0;
};

class TzkDXFInsert : public TzkDXFCustomVertex {
 public:
  TzkDXFInsert() = default;
  ~TzkDXFInsert() override;

  /// Degrees, kept as read: a float would place the far points of a large block visibly off.
  double Angle = 0;
  std::vector<TzkDXFAttrib*> Attribs;  // owned
  TzkDXFBlock* Block = nullptr;
  std::int32_t Color = kColorByLayer;
  bool Expanding = false;
  TFPoint Extrusion{0, 0, 1};
  TFMatrix Matrix;
  std::string BlockName;
  TzkDXFInsert* Owner = nullptr;
  const TFMatrix* OuterMatrix = nullptr;
  TFPoint Scale{1, 1, 1};
  TFRect Box = cnstBadRect;
  TzkDXFConverter* PendingConverter = nullptr;
  /// A MINSERT's grid (DXF 70, 71, 44, 45): copies along the reference's turned x and y axes.
  std::int32_t ColumnCount = 1, RowCount = 1;
  double ColumnSpacing = 0, RowSpacing = 0;

  const char* ClassName() const override { return "TzkDXFInsert"; }
  TFRect GetBox() override;
  std::int32_t GetColor() const override { return Color; }
  void SetColor(std::int32_t C) override { Color = C; }
  int GetCount() const override { return int(Attribs.size()); }
  TzkDXFEntity* GetEntity(int I) const override;
  void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  /// Accepts attributes only.
  bool AddEntity(TzkDXFEntity* E) override;
  std::string EntName() override;
  virtual void InitializeMatrix() { Matrix = TFMatrix{}; }

  /// The layer of the reference, or of its owner when it lies on layer "0" inside another.
  TzkDXFLayer* RealLayer() const;
  /// C, or for by-layer the reference's colour (its owner's when that is by-layer too).
  std::int32_t RealColor(std::int32_t C) const;
  void SetAngle(double A) { Angle = A; }
  const TFMatrix& GetMatrix() const { return Matrix; }
  void SetMatrix(const TFMatrix& M) { Matrix = M; }
  /// The block of that name (exact case); keeps the name for later resolution when absent.
  TzkDXFBlock* FindBlock(TzkDXFConverter* Converter, std::string_view Name);
  /// Resolves a pending block name, completes the block's box and derives the reference.
  void Resolve(TzkDXFConverter* Converter);
  /// The attribute with that tag; while expanding, P gets its start point mapped outwards.
  TzkDXFAttrib* Attrib(const std::string& Tag, TFPoint* P = nullptr);
  /// The copies the grid places: a row or column whose spacing is 0 would repeat the first
  /// (and one that is no number places none).
  int GridColumns() const { return Spaced(ColumnSpacing) && ColumnCount > 1 ? ColumnCount : 1; }
  int GridRows() const { return Spaced(RowSpacing) && RowCount > 1 ? RowCount : 1; }
  /// Where the grid moves the copy of that row and column, in world coordinates: its spacings
  /// along the reference's turned axes (not scaled).
  TFPoint GridOffset(int Row, int Column) const;

 protected:
  /// Composes Matrix: −base point, scale, rotation with extrusion, insertion point.
  void ComposeMatrix();

 private:
  static bool Spaced(double Spacing) { return Spacing != 0 && std::isfinite(Spacing); }
  /// The first attribute definition of each tag among the block's children.
  using AttdefsByTag = std::unordered_map<std::string_view, TzkDXFAttdef*>;
  AttdefsByTag BlockAttdefs() const;
  /// Hands out one copy of the block, moved by Offset (world coordinates); Attdefs is
  /// BlockAttdefs(), made once for all copies of a grid.
  void ExpandCopy(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data,
                  const TFPoint& Offset, const AttdefsByTag& Attdefs);
  TFMatrix ownOuter_;  // a copied outer matrix (AssignEntity)
};

}  // namespace orvel
