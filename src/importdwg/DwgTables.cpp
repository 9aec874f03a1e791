// Readers of the non-graphical DWG objects the imported-drawing model needs: block headers
// (which own their entities), layers, line types, text styles, the active viewport record,
// layouts, raster image definitions and the draw-order table. They read their data whole;
// the common entity data is not read for them.
#include "importdwg/DwgTables.h"

#include <cmath>
#include <numbers>

#include "importdwg/DwgReader.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfObjects.h"
#include "importtext/ModelText.h"

namespace orvel {

namespace {
constexpr double kTableDegrees = 180.0 / std::numbers::pi;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Reads handles until one with Code has been read; the last value.
std::uint32_t HandlesUntil(TdwgBits& C, int Code, std::uint32_t Reference) {
  int code;
  std::uint32_t h;
  do h = C.ReadHandle(code, Reference);
  while (code != Code);
  return h;
}

// Four bits read in order as the flag values 1, 2, 4 and 8.
int FourFlags(TdwgBits& C) {
  int flags = 0;
  for (int bit = 1; bit <= 8; bit <<= 1)
    if (C.ReadBit()) flags |= bit;
  return flags;
}
}  // namespace

// ---- BLOCK_HEADER ----

void TdwgBlock::ReadData(TdwgBits& C) {
  auto* b = static_cast<TzkDXFBlock*>(Model.get());
  int flags;
  ReadEntryHeader(C, Version, flags, b->Name);
  flags += FourFlags(C);
  b->Flags = std::uint8_t(flags);
  if (Version >= acR2000) C.ReadBit();
  if (Version == acR2004 && (flags & 12) == 0) OwnedCount = C.ReadBitLong();
  C.Read3BitDouble(b->BasePoint);
  b->XrefPath = C.ReadText();
  if (flags & 12) return;
  if (Version >= acR2000) {
    while (C.ReadRawChar() != 0) {
    }
    C.ReadText();
    const std::int32_t preview = C.ReadBitLong();
    if (preview > 0) C.SkipBits(std::uint64_t(preview) * 8);
  }
  HandlesUntil(C, 5, Handle);
  C.SkipHandle();  // the BLOCK entity
  ReadOwnedHandles(C);
}

TzkDXFEntity* TdwgBlock::GetOwner(TdwgReader& R) { return R.Converter()->Blocks; }

// ---- LAYER ----

void TdwgLayer::ReadData(TdwgBits& C) {
  auto* l = static_cast<TzkDXFLayer*>(Model.get());
  int flags;
  ReadEntryHeader(C, Version, flags, l->Name);
  if (Version <= acR14) {
    flags += FourFlags(C);
  } else {
    flags = C.ReadBitShort() & 0x1F;
  }
  if (Version < acR2004) {
    Color = C.ReadBitShort();
  } else {
    C.ReadBits2();
    Color = C.ReadBitLong() & 0xFFFFFF;
  }
  if (flags & 2) Color = -Color;
  l->Flags = std::uint8_t(flags & 0xFD);
  if (Version >= acR2000) l->Plotting = (flags & 16) != 0;
  int code;
  C.ReadHandle(code, Handle);  // the layer control
  if (Version < acR2004) HandlesUntil(C, 3, Handle);
  else C.SkipHandle();
  C.SkipHandle();  // the external-reference block
  if (Version >= acR2000) C.SkipHandle();  // the plot style
  LType = C.ReadHandle(code, Handle);
  if (code != 5) LType = 0;
}

void TdwgLayer::References(TdwgReader& R) {
  auto* l = static_cast<TzkDXFLayer*>(Model.get());
  l->Pen.Color = TzkDXFConverter::IntToColor(Color);
  if (LType)
    if (auto* lt = R.ObjByHandleOf<TzkDXFLineType>(LType)) l->Lines = &lt->Lines;
}

TzkDXFEntity* TdwgLayer::GetOwner(TdwgReader& R) { return R.Converter()->Layers; }

// ---- LTYPE ----

void TdwgLType::ReadData(TdwgBits& C) {
  auto* lt = static_cast<TzkDXFLineType*>(Model.get());
  int flags;
  ReadEntryHeader(C, Version, flags, lt->Name);
  C.ReadText();
  C.ReadBitDouble();
  C.ReadRawChar();
  const int dashes = C.ReadRawChar();
  for (int i = 0; i < dashes; ++i) {
    lt->Lines.AddTick(C.ReadBitDouble());
    C.ReadBitShort();
    TFPoint skip;
    C.Read2RawDouble(skip);
    C.Read2BitDouble(skip);
    C.ReadBitShort();
  }
}

TzkDXFEntity* TdwgLType::GetOwner(TdwgReader& R) { return R.Converter()->LTypes; }

// ---- STYLE ----

void TdwgStyle::ReadData(TdwgBits& C) {
  auto* s = static_cast<TzkDXFStyle*>(Model.get());
  int flags;
  ReadEntryHeader(C, Version, flags, s->Name);
  if (C.ReadBit()) flags += 1;
  if (C.ReadBit()) flags += 4;
  s->Flags = std::uint8_t(flags);
  s->FixedHeight = float(C.ReadBitDouble());
  s->WidthFactor = float(C.ReadBitDouble());
  s->ObliqueAngle = float(C.ReadBitDouble() * kTableDegrees);
  s->Generation = C.ReadRawChar();
  s->LastHeight = float(C.ReadBitDouble());
  s->PrimaryFontFile = C.ReadText();
  s->BigFontFile = C.ReadText();
  int code;
  C.ReadHandle(code, Handle);  // the style control
  if (Version < acR2004) HandlesUntil(C, 3, Handle);
  else C.SkipHandle();
}

void TdwgStyle::ReadExtendedData(TdwgBits& C, std::uint64_t End) {
  auto* s = static_cast<TzkDXFStyle*>(Model.get());
  while (C.Pos < End) {
    switch (C.ReadRawChar()) {
      case 0: {
        const int length = C.ReadRawChar();
        C.ReadRawShort();
        if (length == 0) return;
        std::string face(std::size_t(length), '\0');
        C.ReadBytes(reinterpret_cast<std::uint8_t*>(face.data()), face.size());
        s->FaceName = face;
        break;
      }
      case 2: C.SkipBits(8); break;
      case 3: case 5: C.SkipBits(64); break;
      case 4: C.SkipBits(std::uint64_t(C.ReadRawChar()) * 8); break;
      case 10: case 11: case 12: case 13: C.SkipBits(192); break;
      case 40: case 41: case 42: C.SkipBits(64); break;
      case 70: C.SkipBits(16); break;
      case 71: C.SkipBits(32); break;
      default: break;
    }
  }
}

TzkDXFEntity* TdwgStyle::GetOwner(TdwgReader& R) { return R.Converter()->Styles; }

// ---- DIMSTYLE ----

void TdwgDimStyle::ReadData(TdwgBits& C) {
  int flags;
  std::string name;
  ReadEntryHeader(C, Version, flags, name);
  if (Version < acR2000) return;  // the sizes stand after many switches there
  C.ReadText();  // DIMPOST
  C.ReadText();  // DIMAPOST
  Scale = C.ReadBitDouble();
  ArrowSize = C.ReadBitDouble();
  Read = true;
}

void TdwgDimStyle::References(TdwgReader& R) {
  if (Read) R.DimStyleArrowSizes[Handle] = float(ArrowSize * (Scale > 0 ? Scale : 1.0));
}

TzkDXFEntity* TdwgDimStyle::GetOwner(TdwgReader& R) { return R.Converter()->DimStyles; }

// ---- VPORT ----

void TdwgVPort::ReadData(TdwgBits& C) {
  int flags;
  ReadEntryHeader(C, Version, flags, Name);
  Name = Upper(Name);
  if (Name != "*ACTIVE") return;
  TFPoint skip;
  C.Read2BitDouble(skip);
  C.Read2RawDouble(skip);
  C.Read3BitDouble(skip);
  C.Read3BitDouble(Direction);
  ViewTwist = float(C.ReadBitDouble() * kTableDegrees);
  C.Read3BitDouble(skip);
  C.SkipBits(4);
  if (Version >= acR2000) C.SkipBits(8);
  C.Read2RawDouble(skip);
  C.Read2RawDouble(skip);
  C.ReadBit();
  CircleZoom = C.ReadBitShort();
}

TzkDXFEntity* TdwgVPort::GetOwner(TdwgReader& R) {
  TzkDXFConverter* c = R.Converter();
  if (Name == "*ACTIVE" && !c->ActiveVportTaken) {
    c->ActiveVportTaken = true;
    c->ViewTwist = ViewTwist;
    c->ViewDirection = Direction;
    c->CircleZoom = CircleZoom;
  }
  return nullptr;
}

// ---- LAYOUT ----

void TdwgLayout::ReadData(TdwgBits& C) {
  auto* l = static_cast<TzkDXFLayout*>(Model.get());
  if (Version <= acR14) C.ReadRawLong();
  C.ReadBitLong();
  if (Version == acR2004) C.ReadBit();
  TFPoint skip;
  C.ReadText();
  C.ReadText();
  C.ReadBitShort();
  for (int i = 0; i < 6; ++i) C.ReadBitDouble();
  C.ReadText();
  C.Read2BitDouble(skip);
  PaperUnits = C.ReadBitShort();
  C.ReadBitShort();
  C.ReadBitShort();
  C.Read2BitDouble(skip);
  C.Read2BitDouble(skip);
  if (Version < acR2004) C.ReadText();
  C.Read2BitDouble(skip);
  C.ReadText();
  C.ReadBitShort();
  for (int i = 0; i < 3; ++i) C.ReadBitDouble();
  if (Version == acR2004)
    for (int i = 0; i < 3; ++i) C.ReadBitShort();
  l->Name = C.ReadText();
  C.ReadBitShort();
  C.ReadBitShort();
  C.Read3BitDouble(skip);
  C.Read2RawDouble(skip);
  C.Read2RawDouble(skip);
  C.Read3BitDouble(skip);
  C.Read3BitDouble(skip);
  C.Read3BitDouble(skip);
  C.ReadBitDouble();
  C.ReadBitShort();
  C.Read3BitDouble(skip);
  C.Read3BitDouble(skip);
  if (Version == acR2004) C.ReadBitShort();
  int code;
  std::uint32_t h;
  do h = C.ReadHandle(code, Handle);
  while (h != 0 && code != 3 && code != 5);
  do h = C.ReadHandle(code, Handle);
  while (code != 4);
  BlockRecord = h;
}

void TdwgLayout::References(TdwgReader& R) {
  auto* l = static_cast<TzkDXFLayout*>(Model.get());
  l->Flags = std::int16_t(PaperUnits);
  l->BlockRecordHandle = std::int32_t(BlockRecord);
  l->Block = R.ObjByHandleOf<TzkDXFBlock>(BlockRecord);
  Color = 0;
  LineWeight = 0;
  TdwgEntity::References(R);
}

// ---- IMAGEDEF ----

void TdwgImageDef::ReadData(TdwgBits& C) {
  auto* d = static_cast<TzkDXFImageDef*>(Model.get());
  if (Version <= acR14) C.ReadRawLong();
  C.ReadBitLong();
  if (C.ReadBit() && C.ReadBit()) C.ReadBit();
  C.SkipBits(128);
  d->FileName = C.ReadText();
}

// ---- SORTENTSTABLE ----

void TdwgSortEntsTable::ReadData(TdwgBits& C) {
  auto* t = static_cast<TzkDXFSortEntsTable*>(Model.get());
  if (Version <= acR14) C.ReadRawLong();
  const std::int32_t reactors = C.ReadBitLong();
  if (Version == acR2004) C.ReadBit();
  const std::int32_t n = C.ReadBitLong();
  C.NeedItems(std::uint64_t(n < 0 ? 0 : n), 8);
  int code;
  for (std::int32_t i = 0; i < n; ++i)
    t->SortHandles.push_back(std::int32_t(C.ReadHandle(code, Handle)));
  C.SkipHandle();  // the parent
  SkipHandles(C, reactors);
  C.SkipHandle();  // the owner
  C.NeedItems(std::uint64_t(n < 0 ? 0 : n), 8);
  for (std::int32_t i = 0; i < n; ++i)
    t->EntityHandles.push_back(std::int32_t(C.ReadHandle(code, Handle)));
}

}  // namespace orvel
