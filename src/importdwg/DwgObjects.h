// The readers of single DWG objects. Each object of a file is decoded by a short-lived
// TdwgObject made for its type (NewDwgObject): ReadData reads it from the bit cursor into a
// new model object, References resolves its handles through the reader, GetOwner names the
// model object that takes it. TdwgEntity reads the data every entity carries (mode, colour,
// line type, weight, visibility, owner, layer, links) and hands the rest to ReadEntity.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "importdwg/DwgBits.h"
#include "importmodel/DxfPolyline.h"

namespace orvel {

class TdwgReader;
class TzkDXFEntity;

/// Line weight indices of DWG files → hundredths of a millimetre (by-layer, by-block and
/// default codes give 0).
int DwgLineWeight(int Index);

class TdwgObject {
 public:
  virtual ~TdwgObject();

  std::unique_ptr<TzkDXFEntity> Model;  // handed over when attached
  /// The model object a reader replaced by another while it read (a solid hatch becomes a curve
  /// polygon): the reader's map still names it until the converter takes it to keep.
  std::unique_ptr<TzkDXFEntity> Replaced;
  std::uint32_t Handle = 0;
  std::size_t Slot = 0;  // index of the object in the reader's map
  std::int32_t OwnedCount = 0;
  std::uint32_t FirstChild = 0, LastChild = 0;
  std::vector<std::uint32_t> Owned;  // R2004: the owned handles in order
  TdwgVersion Version = acR2000;

  /// The model object that takes this one, or nullptr.
  virtual TzkDXFEntity* GetOwner(TdwgReader& R) = 0;
  virtual void ReadData(TdwgBits& C) = 0;
  virtual void References(TdwgReader& R) {}
  /// The extended data of the object, between C and End.
  virtual void ReadExtendedData(TdwgBits& C, std::uint64_t End) {}
  /// Whether the object knows children to read once it is attached.
  bool HasChildren() const { return !Owned.empty() || (FirstChild != 0 && LastChild != 0); }

  /// R13-R2000: handles up to and including the first hard owner (reactors, then the
  /// extension dictionary); R2004: exactly N handles.
  void SkipHandles(TdwgBits& C, std::int32_t N);
  /// The owned entities of a block, polyline or insert: first and last, or the R2004 list.
  void ReadOwnedHandles(TdwgBits& C);
};

/// The header of a table entry: flags get 64 (referenced) and 16 (external dependency).
void ReadEntryHeader(TdwgBits& C, TdwgVersion V, int& Flags, std::string& Name);

class TdwgEntity : public TdwgObject {
 public:
  std::uint8_t EntityMode = 0;  // 0 owner follows, 1 paper space, 2 model space
  std::uint8_t LineWeight = 0;
  std::uint8_t LTypeAbsent = 0;
  std::int32_t Color = 0x7FFFFFFF;  // 0x7FFFFFFF: leave the model's colour
  std::uint32_t Owner = 0, Layer = 0, LType = 0, Next = 0;

  TzkDXFEntity* GetOwner(TdwgReader& R) override;
  void ReadData(TdwgBits& C) override;
  void References(TdwgReader& R) override;
  virtual void ReadEntity(TdwgBits& C) {}

 private:
  bool colourBook_ = false;  // R2004: the colour refers to a colour object
};

/// The model class of all DWG polylines: vertices at z 0 take the polyline's elevation.
class TzkDWGPolyline : public TzkDXFPolyline {
 public:
  const char* ClassName() const override { return "TzkDWGPolyline"; }
  bool AddEntity(TzkDXFEntity* E) override;
};

/// A reader of class Reader holding a new model object of class Model.
template <class Reader, class Model>
std::unique_ptr<TdwgObject> MakeDwgObject() {
  auto r = std::make_unique<Reader>();
  r->Model = std::make_unique<Model>();
  return r;
}

/// The reader of an object type (after the class map) with its new model object; nullptr
/// for types that are not read.
std::unique_ptr<TdwgObject> NewDwgObject(int Type);
/// The readers of texts, block references and annotations (part of NewDwgObject).
std::unique_ptr<TdwgObject> NewDwgAnnotation(int Type);
/// The readers of hatches and ACIS bodies (part of NewDwgObject).
std::unique_ptr<TdwgObject> NewDwgBody(int Type);
/// Binary ACIS data (SAB) as SAT text with 0x7F between tokens.
std::string SabToSat(std::string_view Sab);

}  // namespace orvel
