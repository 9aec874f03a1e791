// The common data of DWG objects and entities, and the type table that picks a reader.
#include "importdwg/DwgObjects.h"

#include <array>

#include "importdwg/DwgReader.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfTables.h"

namespace orvel {

// Decodes the data that entities share and leaves them ready to join the model. The reader calls
// ReadData, then References, then GetOwner on an object. ReadData stores raw handles and colours
// in fields, since the objects they name may still be unread; References and GetOwner resolve
// them, which can make the reader decode those objects on the spot. The bit cursor runs straight
// through, so each field must be consumed in its version's order even when its value is dropped.
TdwgObject::~TdwgObject() = default;

int DwgLineWeight(int Index) {
  return Index >= 0 && Index < int(zkDXFLineWeights.size()) ? zkDXFLineWeights[std::size_t(Index)]
                                                             : 0;
}

void TdwgObject::SkipHandles(TdwgBits& C, std::int32_t N) {
  if (Version == acR2004) {
    C.NeedItems(std::uint64_t(N < 0 ? 0 : N), 8);
    for (std::int32_t i = 0; i < N; ++i) C.SkipHandle();
    return;
  }
  // N plays no part here: the run ends with the first handle of code 3, which is consumed too.
  int code;
  do C.ReadHandle(code, Handle);
  while (code != 3);  // ends at the image's end at the latest
}

void TdwgObject::ReadOwnedHandles(TdwgBits& C) {
  int code;
  if (Version != acR2004) {
    FirstChild = C.ReadHandle(code, Handle);
    LastChild = C.ReadHandle(code, Handle);
    return;
  }
  // With no owned objects both child handles stay 0, so HasChildren is false and no children are
  // read.
  if (OwnedCount <= 0) return;
  C.NeedItems(std::uint64_t(OwnedCount), 8);
  Owned.reserve(std::size_t(OwnedCount));
  for (std::int32_t i = 0; i < OwnedCount; ++i) Owned.push_back(C.ReadHandle(code, Handle));
  FirstChild = Owned.front();
  LastChild = Owned.back();
}

void ReadEntryHeader(TdwgBits& C, TdwgVersion V, int& Flags, std::string& Name) {
  if (V <= acR14) C.ReadRawLong();
  C.ReadBitLong();
  if (V == acR2004) C.ReadBit();
  Name = C.ReadText();
  Flags = 64 * C.ReadBit();
  C.ReadBitShort();
  Flags += 16 * C.ReadBit();
}

// ---- Entities ------------------------------------------------------------------------------

void TdwgEntity::ReadData(TdwgBits& C) {
  if (C.ReadBit()) {  // a graphic image
    const std::uint32_t size = C.ReadRawLong();
    C.SkipBits(std::uint64_t(size) * 8);
  }
  if (Version <= acR14) C.ReadRawLong();
  EntityMode = std::uint8_t(C.ReadBits2());
  const std::int32_t reactors = C.ReadBitLong();
  if (Version <= acR14) LTypeAbsent = std::uint8_t(C.ReadBit());
  const int noLinks = C.ReadBit();
  Color = C.ReadBitShort();
  if (Version == acR2004) {
    // The entity colour of R2004: a true colour and a transparency follow their flags. A
    // colour of a colour book is kept by the colour object it refers to (a handle among the
    // entity's references): its true colour is not stored here.
    colourBook_ = (Color & 0x4000) != 0;
    if ((Color & 0x8000) && !colourBook_) C.ReadBitLong();
    if (Color & 0x2000) C.ReadBitLong();
  }
  // 256 is kept whole because it means by-layer; other values lose their flag bits, so 0x8007
  // becomes 7.
  if (Color != 256) Color &= 0xFF;
  Model->SetLineTypeScale(float(C.ReadBitDouble()));
  int plotStyle = 0;
  if (Version >= acR2000) {
    const int ltFlags = C.ReadBits2();
    LTypeAbsent = ltFlags != 3;
    if (ltFlags == 2) Model->SetLType(nullptr);
    plotStyle = C.ReadBits2();
  }
  Model->SetVisibility(C.ReadBitShort() == 0);
  if (Version >= acR2000) LineWeight = std::uint8_t(DwgLineWeight(C.ReadRawChar()));
  // ReadEntity must stop exactly at the end of its own data, because the handles below are read
  // from where it leaves the cursor.
  ReadEntity(C);
  int code;
  if (EntityMode == 0) Owner = C.ReadHandle(code, Handle);
  SkipHandles(C, reactors);
  auto layerAndLType = [&] {
    Layer = C.ReadHandle(code, Handle);
    if (code != 5) Layer = 0;
    if (!LTypeAbsent) LType = C.ReadHandle(code, Handle);
  };
  // Up to R14 these handles precede the links; from R2000 they follow the links and the colour
  // object.
  if (Version <= acR14) layerAndLType();
  if (!noLinks) {
    if (Version == acR2004) {
      Next = C.ReadHandle(code, Handle);
    } else {
      C.ReadHandle(code, Handle);  // previous entity
      Next = C.ReadHandle(code, Handle);
    }
  } else {
    // Without stored links the next entity is assumed at the following handle, 0x2A giving 0x2B;
    // ReadPart drops the guess if nothing unread is there.
    Next = Handle + 1;
  }
  if (colourBook_) C.ReadHandle(code, Handle);  // the colour object
  if (Version >= acR2000) layerAndLType();
  if (plotStyle == 3) C.ReadHandle(code, Handle);
}

void TdwgEntity::References(TdwgReader& R) {
  if (LType) Model->SetLType(R.ObjByHandleOf<TzkDXFLineType>(LType));
  if (Layer) Model->SetLayer(R.ObjByHandleOf<TzkDXFLayer>(Layer));
  if (Color != 0x7FFFFFFF) Model->SetColor(TzkDXFConverter::IntToColor(Color));
  Model->SetLWeight(LineWeight);
}

TzkDXFEntity* TdwgEntity::GetOwner(TdwgReader& R) {
  TzkDXFEntity* owner;
  if (Owner) {
    owner = R.ObjByHandle(Owner);
  } else {
    if (EntityMode == 1) Model->SetPaperSpace(1);
    owner = R.Converter()->Entities;
  }
  // Set only after the owner is resolved, since ObjByHandle may run ReadObject, which clears
  // NextHandle.
  R.NextHandle = Next;
  return owner;
}

bool TzkDWGPolyline::AddEntity(TzkDXFEntity* E) {
  if (!TzkDXFPolyline::AddEntity(E)) return false;
  // In a polyline at z 5, a vertex at z 0 moves to 5 and one at z 3 stays.
  if (auto* v = dynamic_cast<TzkDXFVertex*>(E); v && v->Point.Z == 0) v->Point.Z = Point.Z;
  return true;
}

}  // namespace orvel
