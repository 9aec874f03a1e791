// Readers of the DWG table records and control objects (see DwgTables.cpp).
#pragma once

#include <string>

#include "importdwg/DwgObjects.h"

namespace orvel {

class TdwgBlock : public TdwgObject {
 public:
  TzkDXFEntity* GetOwner(TdwgReader& R) override;
  void ReadData(TdwgBits& C) override;
};

class TdwgLayer : public TdwgObject {
 public:
  std::uint32_t LType = 0;
  std::int32_t Color = 0;
  TzkDXFEntity* GetOwner(TdwgReader& R) override;
  void ReadData(TdwgBits& C) override;
  void References(TdwgReader& R) override;
};

class TdwgLType : public TdwgObject {
 public:
  TzkDXFEntity* GetOwner(TdwgReader& R) override;
  void ReadData(TdwgBits& C) override;
};

/// A dimension style: R2000 and later give the reader its arrow size (DIMASZ × DIMSCALE), for
/// the leaders that name the style (R13 and R14 leaders carry their own).
class TdwgDimStyle : public TdwgObject {
 public:
  double Scale = 0, ArrowSize = 0;
  bool Read = false;
  TzkDXFEntity* GetOwner(TdwgReader& R) override;
  void ReadData(TdwgBits& C) override;
  void References(TdwgReader& R) override;
};

class TdwgStyle : public TdwgEntity {
 public:
  TzkDXFEntity* GetOwner(TdwgReader& R) override;
  void ReadData(TdwgBits& C) override;
  void References(TdwgReader&) override {}
  void ReadExtendedData(TdwgBits& C, std::uint64_t End) override;
};

/// Only the "*ACTIVE" record is read; it gives the converter its view once.
class TdwgVPort : public TdwgObject {
 public:
  std::string Name;
  float ViewTwist = 0;
  std::int32_t CircleZoom = 0;
  TFPoint Direction{0, 0, 1};
  TzkDXFEntity* GetOwner(TdwgReader& R) override;
  void ReadData(TdwgBits& C) override;
};

class TdwgLayout : public TdwgEntity {
 public:
  std::int32_t PaperUnits = 0;
  std::uint32_t BlockRecord = 0;
  void ReadData(TdwgBits& C) override;
  void References(TdwgReader& R) override;
};

class TdwgImageDef : public TdwgEntity {
 public:
  void ReadData(TdwgBits& C) override;
  void References(TdwgReader&) override {}
};

class TdwgSortEntsTable : public TdwgObject {
 public:
  TzkDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }
  void ReadData(TdwgBits& C) override;
};

}  // namespace orvel
