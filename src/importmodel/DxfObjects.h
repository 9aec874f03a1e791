// The smaller object kinds of an imported drawing: text styles, raster images and their
// definitions, OLE frames, ACAD_TABLE entities, and the flat entities the renderer builds to
// draw many polylines or filled areas at once. OLE data is kept as bytes and never
// instantiated; raster files are looked up only in the drawing's folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "importmodel/DxfEntity.h"
#include "importtext/ZkBitmap.h"

namespace orvel {

class TzkDXFInsert;
class TzkDXFPolyline;
class TzkCADPolyPolygon;

class TzkDXFStyle : public TzkDXFPenTableItem {
 public:
  TzkDXFStyle() { Name = "STANDARD"; }
  std::string BigFontFile;
  std::uint8_t Flags = 0;  // 4 vertical
  float FixedHeight = 0;
  std::string FaceName;  // TrueType face from the extended data
  float LastHeight = 2.5f;
  float ObliqueAngle = 0;
  std::string PrimaryFontFile = "txt";
  std::uint8_t Generation = 0;  // 2 backward, 4 upside down
  float WidthFactor = 1;

  const char* ClassName() const override { return "TzkDXFStyle"; }
  bool GetBackward() const { return (Generation & 2) != 0; }
  bool GetUpsideDown() const { return (Generation & 4) != 0; }
  /// Registers the style with the drawing's SHX font list and settles the face name.
  void Loaded(TzkDXFConverter* Converter) override;
};

class TzkDXFImageDef : public TzkDXFObjectEntity {
 public:
  TzkBitmap Picture;  // empty until the file is read
  std::string FileName;

  const char* ClassName() const override { return "TzkDXFImageDef"; }
  /// Registers the definition and reads its BMP file from the drawing's folder.
  void Loaded(TzkDXFConverter* Converter) override;
};

class TzkDXFImageEnt : public TzkDXFSolid {
 public:
  ~TzkDXFImageEnt() override;
  TzkBitmap* Picture = nullptr;
  std::int32_t ImageDefHandle = -1;
  bool Borrowed = false;  // Picture belongs to an image definition
  bool Monochrome = false;
  double RotationAngle = 0;  // degrees

  const char* ClassName() const override { return "TzkDXFImageEnt"; }
  /// Turns the U and V vectors and the pixel size into the four corners.
  void Loaded(TzkDXFConverter* Converter) override;
  std::string EntName() override;
  /// Takes the picture of the image definition with the entity's handle, once.
  void FindPicture(TzkDXFConverter* Converter);
  /// Gives the entity a picture of its own.
  void SetImage(const TzkBitmap& Graphic);
  void SetMonochrome();

 private:
  bool pictureSearched_ = false;
};

class TzkDXFOle2Frame : public TzkDXFCustomVertex {
 public:
  std::vector<std::uint8_t> BinData;
  TFPoint Point1;  // lower-right corner
  std::uint8_t OleVersion = 2;
  std::uint8_t OleType = 0;

  const char* ClassName() const override { return "TzkDXFOle2Frame"; }
  TFRect GetBox() override;
  void AssignEntity(TzkDXFEntity* E) override;
  /// Appends the bytes of the hexadecimal pairs. Data whose first piece does not start with
  /// the compound-document signature only gives the object type (its 25th byte).
  void SetBinData(std::string_view Hex);
  void DestroyOleObject() {}

 private:
  bool firstPiece_ = true;
};

class TzkDXFAcadTable : public TzkDXFObjectEntity {
 public:
  std::int32_t RowCount = 1, ColumnCount = 1;
  TFPoint Point;
  std::string BlockName;
  TzkDXFInsert* Insert = nullptr;  // lives in the entities section

  const char* ClassName() const override { return "TzkDXFAcadTable"; }
  TFRect GetBox() override;
  void Loaded(TzkDXFConverter* Converter) override;
  /// Hands on the table, then its block's entities.
  void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
  /// Adds a reference to the table's block to the entities section (once).
  void DoInsert(TzkDXFConverter* Converter);
};

/// Points of many polylines or areas in one object, X and Y as floats.
class TzkFlatEntity : public TzkDXFObjectEntity {
 public:
  TFRect Box = cnstBadRect;
  std::vector<float> Coords;
  std::vector<std::int32_t> Counts;
  std::int32_t Color = kColorByLayer;

  const char* ClassName() const override { return "TzkFlatEntity"; }
  int PCount() const { return int(Coords.size() / 2); }
  TFPoint GetXY(int I) const;
  void SetXY(int I, const TFPoint& P);
  TFRect GetBox() override { return Box; }
  std::int32_t GetColor() const override { return Color; }
};

/// A flat entity holds fewer points than this.
inline constexpr int kMaxFlatPolyPoints = 0x4000;
inline constexpr int kMaxFlatHatchCounts = 4097;

class TzkFlatPoly : public TzkFlatEntity {
 public:
  float LineWeight = 0;
  const char* ClassName() const override { return "TzkFlatPoly"; }
  double GetThickness() const override { return LineWeight; }
  bool Accepts(TzkDXFPolyline* P) const;
  void Add(TzkDXFPolyline* P);
};

class TzkFlatHatch : public TzkFlatEntity {
 public:
  const char* ClassName() const override { return "TzkFlatHatch"; }
  bool Accepts(TzkCADPolyPolygon* A) const;
  void Add(TzkCADPolyPolygon* A);
};

}  // namespace orvel
