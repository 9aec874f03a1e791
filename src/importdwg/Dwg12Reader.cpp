// The DWG reader R9-R12 and the readers of its entity records.
#include "importdwg/Dwg12Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <set>

#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfPolyline.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfText.h"
#include "platform/ByteOrder.h"

namespace orvel {

namespace {

// ReadHeader takes its last field, the ten-byte line type table entry, at byte 74, so a file
// shorter than 74 + 10 = 84 bytes has no full head.
constexpr std::size_t kHeadBytes = 84;
constexpr std::uint64_t kViewportTableAt = 0x500;
constexpr std::size_t kNameBytes = 32;
// Section words and block offsets keep flags in their top two bits (AutoCAD R11 writes a
// block-section size of 0x4000xxxx and an extras size of 0x8000xxxx); the rest is the value.
constexpr std::uint32_t kOffsetMask = 0x3FFFFFFF;
// An entity record whose type has the top bit set was deleted (or moved into a block); the
// file keeps it, but it is no part of the drawing.
constexpr std::uint8_t kDeletedType = 0x80;
// A JUMP record carries, where other records have their layer and options, the address at
// which the entities go on: bit 31 names the extras section and bit 30 the block section (an
// offset from their start), neither the entity section (a file offset).
constexpr int kJumpType = 18;
constexpr std::uint32_t kJumpExtras = 0x80000000, kJumpBlocks = 0x40000000;
// Bits 24 to 29 of an address are dropped, so a jump reaches at most 0xFFFFFF bytes from its base.
constexpr std::uint32_t kJumpOffsetMask = 0x00FFFFFF;

// Reads the whole 32-byte field even when the name ends early, so that the position lands on the
// field behind it. A name that fills the field has no zero byte and keeps its 32 characters.
std::string Name32(Tdwg12Reader& R) {
  char name[kNameBytes];
  for (char& c : name) c = char(R.ReadByte());
  return std::string(name, strnlen(name, kNameBytes));
}

// ---- Entity records ----

class Tdwg12Object {
 public:
  virtual ~Tdwg12Object() = default;
  // Owned here until ReadEntities hands it to a group or to the converter. It is null for ENDBLK,
  // which has an effect but no model object.
  std::unique_ptr<TzkDXFEntity> Entity;
  // The Z of points stored in two dimensions. ReadEntities must set it before it calls ReadData;
  // it stays 0 when the record has none.
  double Elevation = 0;
  // Tells which optional fields the record holds. The same bit means different fields in different
  // record types, so each ReadData tests it in its own way.
  std::uint16_t Opts = 0;
  std::uint8_t Flags = 0;
  // Set when the entity is not complete with its own record: ReadEntities then leaves out the
  // Loads call, and SEQEND or ENDBLK makes it later.
  bool Deferred = false;

  bool Opt(int n) const { return (Opts >> n) & 1; }
  // Takes 16 or 24 bytes from the record. A wrong ThreeD shifts the fields behind the point, so it
  // must match what the record stores.
  TFPoint ReadPoint(Tdwg12Reader& R, bool ThreeD) const {
    TFPoint p;
    p.X = R.ReadDouble();
    p.Y = R.ReadDouble();
    p.Z = ThreeD ? R.ReadDouble() : Elevation;
    return p;
  }
  // Called after ReadData, for its side effects as well as its result: it remembers the entity, so
  // that vertices or attributes in the next records find their parent. While a block is open, the
  // block is the owner instead of model space.
  virtual TzkDXFEntity* GetOwner(Tdwg12Reader& R) {
    R.LastEntity = Entity.get();
    if (R.CurrentBlock) return R.CurrentBlock;
    return R.Converter()->Entities;
  }
  virtual void ReadData(Tdwg12Reader&) {}
  // The length word does not count itself: it is read first, and the skip starts behind it.
  void SkipExtData(Tdwg12Reader& R) { R.Skip(R.ReadWord()); }
};

// An unchecked cast: it holds as long as NewObject pairs the reader with the model class that its
// ReadData names here.
template <class M>
M& Model12Of(Tdwg12Object& O) {
  return static_cast<M&>(*O.Entity);
}

class Tdwg12Line : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& l = Model12Of<TzkDXFLine>(*this);
    // A flat line stores no Z for its ends, which then take Elevation. After R9, ReadEntities
    // reads no elevation for this type, so a line with flag 4 lies at Z 0.
    const bool flat = R.Version == acR09 || (Flags & 4);
    l.Point = ReadPoint(R, !flat);
    l.Point1 = ReadPoint(R, !flat);
    if (Opt(0)) l.Extrusion = ReadPoint(R, true);
  }
};

class Tdwg12Point : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& p = Model12Of<TzkDXFPoint>(*this);
    p.Point = ReadPoint(R, (Flags & 4) == 0 ? false : true);
    p.Point1 = p.Point;
    if (Opt(0)) p.Extrusion = ReadPoint(R, true);
  }
};

class Tdwg12Circle : public Tdwg12Object {
 protected:
  // Kept apart from ReadData because an arc stores its two angles between the radius and the
  // extrusion, and so cannot reuse the circle's whole read.
  void ReadCircle(Tdwg12Reader& R) {
    auto& c = Model12Of<TzkDXFCircle>(*this);
    c.Point = ReadPoint(R, false);
    c.Radius = R.ReadDouble();
  }
  void ReadData(Tdwg12Reader& R) override {
    ReadCircle(R);
    if (Opt(0)) Model12Of<TzkDXFCircle>(*this).Extrusion = ReadPoint(R, true);
  }
};

class Tdwg12Arc : public Tdwg12Circle {
  void ReadData(Tdwg12Reader& R) override {
    ReadCircle(R);
    auto& a = Model12Of<TzkDXFArc>(*this);
    a.StartAngle = R.ReadAngle();
    a.EndAngle = R.ReadAngle();
    if (Opt(0)) a.Extrusion = ReadPoint(R, true);
  }
};

class Tdwg12Solid : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& s = Model12Of<TzkDXFSolid>(*this);
    for (TFPoint* p : {&s.Point, &s.Point1, &s.Point2, &s.Point3}) *p = ReadPoint(R, false);
    if (Opt(0)) s.Extrusion = ReadPoint(R, true);
  }
};

class Tdwg12Face : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& f = Model12Of<TzkDXF3dFace>(*this);
    const bool flat = R.OldVer() || (Flags & 4);
    for (TFPoint* p : {&f.Point, &f.Point1, &f.Point2, &f.Point3}) *p = ReadPoint(R, !flat);
  }
};

class Tdwg12Text : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& t = Model12Of<TzkDXFText>(*this);
    t.Point = ReadPoint(R, false);
    t.Height = R.ReadDouble();
    t.SetTextValue(R.ReadString());
    if (Opt(0)) t.Rotation = float(R.ReadAngle());
    if (Opt(1)) t.WidthFactor = float(R.ReadDouble());
    if (Opt(2)) t.SetOblique(R.ReadAngle());
    // The bytes of options 3 and 4 are not used, but they must be read for the alignment fields
    // behind them to be found.
    if (Opt(3)) R.ReadByte();
    if (Opt(4)) R.ReadByte();
    if (Opt(5)) t.HAlign = R.ReadByte();
    if (Opt(6)) t.Point1 = ReadPoint(R, false);
    if (Opt(8)) t.VAlign = R.ReadByte();
  }
};

class Tdwg12Attdef : public Tdwg12Object {
 public:
  // Attribute definitions and attributes share this layout but for one string, which the
  // definition stores ahead of its tag. Tdwg12Attrib clears this in its constructor.
  bool IsAttdef = true;
  void ReadData(Tdwg12Reader& R) override {
    auto& a = Model12Of<TzkDXFAttdef>(*this);
    a.Point = ReadPoint(R, false);
    a.Height = R.ReadDouble();
    a.SetTextValue(R.ReadString());
    if (IsAttdef) R.ReadString();
    a.Tag = R.ReadString();
    R.ReadByte();
    if (Opt(0)) R.ReadByte();
    if (Opt(1)) a.Rotation = float(R.ReadAngle());
    if (Opt(2)) a.WidthFactor = float(R.ReadDouble());
    if (Opt(3)) R.ReadDouble();
    if (Opt(4)) R.ReadByte();
    if (Opt(5)) R.ReadByte();
    if (Opt(6)) a.HAlign = R.ReadByte();
    if (Opt(7)) a.Point1 = ReadPoint(R, false);
  }
};

class Tdwg12Attrib : public Tdwg12Attdef {
 public:
  Tdwg12Attrib() { IsAttdef = false; }
  // Leaves LastEntity as it is, so that several attributes in a row find the same insert. Without
  // an insert before it the attribute gets no owner, and ReadEntities passes it to Keep.
  TzkDXFEntity* GetOwner(Tdwg12Reader& R) override {
    return dynamic_cast<TzkDXFInsert*>(R.LastEntity) ? R.LastEntity : nullptr;
  }
};

class Tdwg12Block : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& b = Model12Of<TzkDXFBlock>(*this);
    b.BasePoint = ReadPoint(R, false);
    // The name comes from the block table, matched by the offset of this record, so ReadBlks must
    // have run.
    b.Name = R.NextBlkName();
    if ((Opts & 6) == 4) {
      const std::string own = R.ReadString();
      // ReadBlks may have added the table index to the name: a stored "*D" in table record 7
      // became "*D7". The record still says "*D", which the table name begins with, so the longer
      // name stays; inserts look the block up by it.
      if (b.Name.rfind(own, 0) != 0) b.Name = own;
    } else if (Opt(1)) {
      b.XrefPath = R.ReadString();
      b.Flags |= 4;
    }
  }
  TzkDXFEntity* GetOwner(Tdwg12Reader& R) override {
    // The entities of the block follow as records of their own, so loading waits for ENDBLK. From
    // here on CurrentBlock makes this block the owner of what is read.
    Deferred = true;
    R.CurrentBlock = &Model12Of<TzkDXFBlock>(*this);
    return R.Converter()->Blocks;
  }
};

class Tdwg12EndBlk : public Tdwg12Object {
  TzkDXFEntity* GetOwner(Tdwg12Reader& R) override {
    // Does its work in GetOwner because ReadEntities calls that even for a reader without an
    // entity. CurrentBlock stays set: the next BLOCK replaces it, and ReadObjects clears it before
    // the entity section.
    if (R.CurrentBlock) R.Converter()->Loads(R.CurrentBlock);
    return nullptr;
  }
};

class Tdwg12Seqend : public Tdwg12Object {
  TzkDXFEntity* GetOwner(Tdwg12Reader& R) override {
    // The polyline has its vertices by now and can be loaded. An insert with attributes also ends
    // in a SEQEND but was loaded at its own record, so the exact type is asked for.
    if (R.LastEntity && typeid(*R.LastEntity) == typeid(TzkDXFPolyline))
      R.Converter()->Loads(R.LastEntity);
    return nullptr;
  }
};

class Tdwg12Insert : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& i = Model12Of<TzkDXFInsert>(*this);
    R.FindBlock(i);
    // Factors that the record leaves out stay 1. The Z factor is stored behind the angle, not
    // beside X and Y, and the reads must keep that order.
    TFPoint scale{1, 1, 1};
    i.Point = ReadPoint(R, false);
    if (Opt(0)) scale.X = R.ReadDouble();
    if (Opt(1)) scale.Y = R.ReadDouble();
    if (Opt(2)) i.SetAngle(R.ReadAngle());
    if (Opt(3)) scale.Z = R.ReadDouble();
    // A MINSERT is an INSERT with its grid: column and row counts, then their spacings.
    if (Opt(4)) i.ColumnCount = R.ReadWord();
    if (Opt(5)) i.RowCount = R.ReadWord();
    if (Opt(6)) i.ColumnSpacing = R.ReadDouble();
    if (Opt(7)) i.RowSpacing = R.ReadDouble();
    if (Opt(8)) i.Extrusion = ReadPoint(R, true);
    i.Scale = scale;
  }
};

class Tdwg12Dim : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& d = Model12Of<TzkDXFDimension>(*this);
    // The block reference, the definition point, the type and the extrusion are what is kept of a
    // dimension; the other fields are read to get past them.
    R.FindBlock(d);
    ReadPoint(R, R.Version != acR09);  // R9 files keep this point in two dimensions
    ReadPoint(R, false);
    std::uint16_t opts = Opts;
    if (opts & 1) d.Point = ReadPoint(R, false);
    // Up to R10 the first point does not rule out the type byte. With options 3, an R10 record
    // reads the point, is left with 2 and reads the type; an R12 record keeps 3 and skips it.
    if (R.OldVer()) opts &= ~1u;
    if ((opts & 3) == 2) d.DimType = R.ReadByte();
    if (opts & 4) R.ReadString();
    for (int n = 3; n <= 6; ++n)
      if (Opt(n)) ReadPoint(R, true);
    if (Opt(7)) R.ReadDouble();
    for (int n = 8; n <= 11; ++n)
      if (Opt(n)) R.ReadDouble();
    if (Opt(14)) d.Extrusion = ReadPoint(R, true);
  }
};

class Tdwg12PLine : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    // The vertices come as records of their own, so the polyline is loaded at its SEQEND.
    Deferred = true;
    auto& p = Model12Of<TzkDXFPolyline>(*this);
    if (Opt(0)) {
      p.Flags = R.ReadByte();
      p.SetClosed((p.Flags & 1) != 0);
    }
    if (Opt(1)) R.ReadDouble();
    if (Opt(2)) R.ReadDouble();
    if (Opt(3)) p.Extrusion = ReadPoint(R, true);
    if (Opt(4)) p.MeshM = R.ReadWord();
    if (Opt(5)) p.MeshN = R.ReadWord();
    // These counts come last and replace those of options 4 and 5 when a record holds both.
    if (Opt(6)) {
      p.MeshM = R.ReadWord();
      p.MeshN = R.ReadWord();
    }
  }
};

class Tdwg12Vertex : public Tdwg12Object {
  void ReadData(Tdwg12Reader& R) override {
    auto& v = Model12Of<TzkDXFVertex>(*this);
    if (!Opt(5)) v.Point = ReadPoint(R, false);
    if (Opt(0)) v.StartWidth = float(R.ReadDouble());
    if (Opt(1)) v.EndWidth = float(R.ReadDouble());
    if (Opt(2)) v.Bulge = R.ReadDouble();
    if (Opt(3)) v.Flags = R.ReadByte();
    // Exactly 128 marks a face of a polyface mesh, which holds vertex numbers; 192 (128 + 64) is a
    // corner with coordinates. The numbers are signed, as a minus marks an invisible edge: the
    // word 0xFFFE is read as -2.
    if (v.Flags == 128) {
      for (int k = 0; k < 3; ++k) v.SetPolyFaceIndex(k, std::int16_t(R.ReadWord()));
      if (Opt(8)) v.SetPolyFaceIndex(3, std::int16_t(R.ReadWord()));
    }
    // Vertices of meshes (64) and polyface meshes (128) have no widths, so what options 0 and 1
    // brought is dropped.
    if (v.Flags >= 64) v.StartWidth = v.EndWidth = 0;
  }
  TzkDXFEntity* GetOwner(Tdwg12Reader& R) override {
    return dynamic_cast<TzkDXFPolyline*>(R.LastEntity) ? R.LastEntity : nullptr;
  }
};

template <class Reader, class Model>
std::unique_ptr<Tdwg12Object> MakeObject12() {
  auto r = std::make_unique<Reader>();
  r->Entity = std::make_unique<Model>();
  return r;
}

// Null for a type not listed, whose record ReadEntities then passes over by its length. A new type
// needs its reader paired with the model class that the reader casts to.
std::unique_ptr<Tdwg12Object> NewObject(int Type) {
  switch (Type) {
    case 1: return MakeObject12<Tdwg12Line, TzkDXFLine>();
    case 2: return MakeObject12<Tdwg12Point, TzkDXFPoint>();
    case 3: return MakeObject12<Tdwg12Circle, TzkDXFCircle>();
    case 7: return MakeObject12<Tdwg12Text, TzkDXFText>();
    case 8: return MakeObject12<Tdwg12Arc, TzkDXFArc>();
    case 11: return MakeObject12<Tdwg12Solid, TzkDXFSolid>();
    case 12: return MakeObject12<Tdwg12Block, TzkDXFBlock>();
    case 13: return std::make_unique<Tdwg12EndBlk>();
    case 14: return MakeObject12<Tdwg12Insert, TzkDXFInsert>();
    case 15: return MakeObject12<Tdwg12Attdef, TzkDXFAttdef>();
    case 16: return MakeObject12<Tdwg12Attrib, TzkDXFAttrib>();
    case 17: return MakeObject12<Tdwg12Seqend, TzkDXFSeqend>();
    case 19: return MakeObject12<Tdwg12PLine, TzkDXFPolyline>();
    case 20: return MakeObject12<Tdwg12Vertex, TzkDXFVertex>();
    case 22: return MakeObject12<Tdwg12Face, TzkDXF3dFace>();
    case 23: return MakeObject12<Tdwg12Dim, TzkDXFDimension>();
    default: return nullptr;
  }
}

}  // namespace

Tdwg12Reader::Tdwg12Reader(TzkDXFConverter* Converter, std::span<const std::uint8_t> File)
    : TdwgReader(Converter, File) {}

// The end of the file itself is a valid position; it is the next read there that throws. Thus pos_
// does not pass the file size, which ReadString relies on when it subtracts.
void Tdwg12Reader::Seek(std::uint64_t Offset) {
  if (Offset > file_.size()) throw EdwgError(sDwgTruncated);
  pos_ = Offset;
}

void Tdwg12Reader::Skip(std::uint64_t N) { Seek(pos_ + N); }

std::uint8_t Tdwg12Reader::ReadByte() {
  if (pos_ >= file_.size()) throw EdwgError(sDwgTruncated);
  return file_[pos_++];
}

std::uint16_t Tdwg12Reader::ReadWord() {
  // Read in a statement of its own, because C++ does not fix which operand of | is evaluated
  // first.
  const std::uint16_t lo = ReadByte();
  return std::uint16_t(lo | (ReadByte() << 8));
}

double Tdwg12Reader::ReadDouble() {
  std::uint64_t u = 0;
  // Built from single bytes, so that the result does not depend on the byte order of the machine.
  for (int i = 0; i < 8; ++i) u |= std::uint64_t(ReadByte()) << (8 * i);
  double d;
  std::memcpy(&d, &u, 8);
  // Noted instead of thrown: ReadEntities clears the mark before a record and checks it
  // afterwards, so one bad number costs one entity and not the drawing.
  if (!std::isfinite(d)) nonFinite_ = true;
  return d;
}

double Tdwg12Reader::ReadAngle() { return ReadDouble() * 180.0 / std::numbers::pi; }

std::string Tdwg12Reader::ReadString() {
  const std::uint16_t n = ReadWord();
  if (n > file_.size() - pos_) throw EdwgError(sDwgTruncated);
  std::string s(reinterpret_cast<const char*>(file_.data() + pos_), n);
  pos_ += n;
  return s;
}

// Reads a ten-byte entry: record size, count and offset. The count is checked by division, so that
// no product can overflow: with 100 bytes behind the offset and records of 40, at most 2 are
// accepted. A table that fails is treated as empty, and is reported as damage if it claimed
// records.
Tdwg12Reader::Table Tdwg12Reader::ReadTableAt(std::uint64_t At) {
  Seek(At);
  Table t;
  t.size = ReadWord();
  t.count = ReadWord() | (std::uint32_t(ReadWord()) << 16);
  t.offset = ReadWord() | (std::uint32_t(ReadWord()) << 16);
  // Records must lie inside the file.
  if (t.size == 0 || std::uint64_t(t.offset) > file_.size() ||
      std::uint64_t(t.count) > (file_.size() - t.offset) / t.size) {
    if (t.count != 0) converter_->Damage.OutsideFile = true;
    t.count = 0;
  }
  return t;
}

void Tdwg12Reader::ReadHeader() {
  if (file_.size() < kHeadBytes) throw EdwgError(sDwgTruncated);
  auto le32 = [this](std::size_t at) { return LoadU32(file_.data() + at); };
  entityStart_ = le32(20) & kOffsetMask;
  entityEnd_ = le32(24) & kOffsetMask;
  blockStart_ = le32(28) & kOffsetMask;
  // The block section ends where its size word says; a file without one (the word is 0) ends
  // it at the next section's start, and where that is 0 too, at the end of the file.
  const std::uint32_t blockSize = le32(32);
  // With a start of 0x1000 and a size word of 0x40000200, the mask leaves 0x200 and the section
  // ends at 0x1200.
  if (blockSize != 0) {
    blockEnd_ = std::uint32_t(std::min<std::uint64_t>(
        std::uint64_t(blockStart_) + (blockSize & kOffsetMask), file_.size()));
  } else {
    blockEnd_ = le32(36) & kOffsetMask;
    if (blockEnd_ == 0) blockEnd_ = std::uint32_t(file_.size());
  }
  // The extras section holds records moved out of the others, reached by their jumps.
  extrasStart_ = le32(36) & kOffsetMask;
  extrasEnd_ = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(extrasStart_) + (le32(40) & kOffsetMask), file_.size()));
  // Sections that end past the end of the file were cut: what lies inside is read.
  const std::uint64_t size = file_.size();
  // Compares the stored words again, since blockEnd_ and extrasEnd_ may already have been cut to
  // the file size and would hide the damage.
  if (entityEnd_ > size || std::uint64_t(blockStart_) + (blockSize & kOffsetMask) > size ||
      (le32(36) & kOffsetMask) > size || std::uint64_t(extrasStart_) + (le32(40) & kOffsetMask) > size)
    converter_->Damage.OutsideFile = true;
  blocks_ = ReadTableAt(44);
  layers_ = ReadTableAt(54);
  ltypes_ = ReadTableAt(74);
  // The converter keeps the file as its source, as it does for later releases.
  converter_->SetSourceStream(
      std::span<const char>(reinterpret_cast<const char*>(file_.data()), file_.size()));
}

void Tdwg12Reader::Progress(TdwgProgressStage Stage) {
  if (OnProgress) OnProgress(Stage, int(progressPos_), int(progressMax_));
}

std::string Tdwg12Reader::NextBlkName() const {
  // For a record ahead of the block section the unsigned difference wraps to a huge value, which
  // matches no 32-bit table offset, so the name is empty.
  const std::uint64_t relative = EntityOffset - blockStart_;
  for (const auto& [name, offset] : BlockNames)
    if (offset == relative) return name;
  return {};
}

void Tdwg12Reader::FindBlock(TzkDXFInsert& Insert) {
  const std::uint16_t index = ReadWord();
  Insert.PendingConverter = converter_;
  // The index counts block table records, not blocks read so far. One outside the table leaves the
  // insert without a block from here and does not stop the read.
  if (index < BlockNames.size())
    Insert.Block = Insert.FindBlock(converter_, BlockNames[index].first);
}

void Tdwg12Reader::ReadBlks() {
  BlockNames.clear();
  for (std::uint32_t i = 0; i < blocks_.count; ++i) {
    Seek(std::uint64_t(blocks_.offset) + std::uint64_t(i) * blocks_.size);
    const std::uint8_t flags = ReadByte();
    std::string name = Name32(*this);
    // Table records of R12 hold two more bytes between the name and the offset.
    if (Version == acR12) Skip(2);
    const std::uint32_t offset = (ReadWord() | (std::uint32_t(ReadWord()) << 16)) & kOffsetMask;
    // Anonymous blocks can share one stored name; the table index tells them apart. NextBlkName
    // and FindBlock both take names from this list, so block and insert agree.
    if (flags & 1) name += std::to_string(i);
    BlockNames.emplace_back(std::move(name), offset);
  }
}

void Tdwg12Reader::ReadVPorts() {
  if (file_.size() < kViewportTableAt + 10) return;  // no viewport table in so small a file
  const Table t = ReadTableAt(kViewportTableAt);
  for (std::uint32_t i = 0; i < t.count; ++i) {
    Seek(std::uint64_t(t.offset) + std::uint64_t(i) * t.size);
    ReadByte();
    if (Name32(*this) != "*ACTIVE") continue;
    // The direction is found from the start of the record, not from where the name ended. Without
    // an *ACTIVE record ViewDirection keeps its value.
    Seek(std::uint64_t(t.offset) + std::uint64_t(i) * t.size + 91);
    TFPoint& d = converter_->ViewDirection;
    d.X = ReadDouble();
    d.Y = ReadDouble();
    d.Z = ReadDouble();
    return;
  }
}

void Tdwg12Reader::ReadLTypes() {
  for (std::uint32_t i = 0; i < ltypes_.count && !Stopped(); ++i) {
    const std::uint64_t at = std::uint64_t(ltypes_.offset) + std::uint64_t(i) * ltypes_.size;
    Seek(at);
    progressPos_ += std::int64_t(at - ltypes_.offset);
    Progress(psRunning);
    auto lt = std::make_unique<TzkDXFLineType>();
    ReadByte();
    lt->Name = Name32(*this);
    Seek(at + (OldVer() ? 82 : 84));
    // The count is a byte and could say 255; the cap keeps the loop from taking what lies behind
    // the dashes as more of them.
    const int count = std::min<int>(ReadByte(), kDwg12MaxDashes);
    ReadDouble();  // the pattern length
    for (int k = 0; k < count; ++k) lt->Lines.AddTick(ReadDouble());
    lt->Converter = converter_;
    // The pointer is given up before the call, because either the table or, when that refuses it,
    // Keep takes it over.
    TzkDXFEntity* e = lt.release();
    if (converter_->LTypes->AddEntity(e)) converter_->Loads(e);
    else converter_->Keep(e);
  }
}

void Tdwg12Reader::ReadLayers() {
  for (std::uint32_t i = 0; i < layers_.count && !Stopped(); ++i) {
    const std::uint64_t at = std::uint64_t(layers_.offset) + std::uint64_t(i) * layers_.size;
    Seek(at);
    progressPos_ += std::int64_t(at - layers_.offset);
    Progress(psRunning);
    auto layer = std::make_unique<TzkDXFLayer>();
    layer->Flags = ReadByte();
    layer->Name = Name32(*this);
    layer->Converter = converter_;
    // A layer without a name skips its fields but is still offered to the table, since entities
    // name their layers by index.
    if (!layer->Name.empty()) {
      Seek(at + (Version == acR12 ? 35 : 33));
      const std::int16_t colour = std::int16_t(ReadWord());
      Seek(at + 37);
      const std::int16_t ltype = std::int16_t(ReadWord());
      if (colour < 0) layer->Flags |= 1;
      else layer->Pen.Color = TzkDXFConverter::IntToColor(colour);
      // Points into the line type object instead of copying the dashes, so line types must be read
      // before layers and must outlive them.
      if (ltype >= 0 && ltype < converter_->GetCount(csLTypes))
        layer->Lines = &static_cast<TzkDXFLineType*>(converter_->GetLType(ltype))->Lines;
    }
    TzkDXFEntity* e = layer.release();
    if (converter_->Layers->AddEntity(e)) converter_->Loads(e);
    else converter_->Keep(e);
  }
}

void Tdwg12Reader::ReadEntities(std::uint64_t Start, std::uint64_t End) {
  End = std::min<std::uint64_t>(End, file_.size());
  // Each place a jump leads to is jumped to once, so that jumps of a damaged file cannot loop.
  std::set<std::uint64_t> jumpedTo;
  // The step is the length in the record head, not how far its reader got, so fields left unread
  // at the end of a record do no harm.
  for (std::uint64_t at = Start; at < End && !Stopped();) {
    EntityOffset = at;
    Seek(at);
    const std::uint8_t type = ReadByte();
    const std::uint8_t flags = ReadByte();
    const std::uint16_t length = ReadWord();
    const std::uint16_t layerIndex = ReadWord();
    const std::uint16_t opts = ReadWord();
    if (length < kDwg12RecordHead || length > End - at) {
      // A record that would not advance, or that runs past its section, does not parse: it
      // ends the read of its section.
      ++converter_->Damage.UnreadObjects;
      break;
    }
    if (type == kJumpType) {
      // A JUMP has its address where the layer and options words are: 0x0200 and 0x4000 give
      // 0x40000200, which is offset 0x200 in the block section.
      const std::uint32_t address = layerIndex | (std::uint32_t(opts) << 16);
      const auto [target, end] = JumpTarget(address);
      // A jump to no section, or to a place a jump led to before (a damaged file's loop), is
      // passed over like any record the reader does not read.
      if (target < end && jumpedTo.insert(target).second) {
        at = target;
        End = end;
        continue;
      }
    }
    std::unique_ptr<Tdwg12Object> obj = (type & kDeletedType) ? nullptr : NewObject(type);
    // Cleared ahead of the optional head fields, because an elevation that is no number spoils the
    // record too.
    nonFinite_ = false;
    if (obj) {
      obj->Flags = flags;
      obj->Opts = opts;
      TzkDXFEntity* e = obj->Entity.get();
      if (e) {
        if (auto* o = dynamic_cast<TzkDXFObjectEntity*>(e)) o->Converter = converter_;
        if (converter_->OnCreate) converter_->OnCreate(e);
        // A layer index outside the table gives no layer.
        if (layerIndex < converter_->GetCount(csLayers))
          e->SetLayer(static_cast<TzkDXFLayer*>(converter_->GetLayer(layerIndex)));
        // The optional fields from here to ReadData have a fixed order and no marks of their own;
        // a field read out of turn, or left out, shifts those behind it.
        std::uint8_t extra = 0;
        if (flags & 0x40) {
          extra = ReadByte();
          if (extra & 2) obj->SkipExtData(*this);
        }
        if (flags & 0x01) e->SetColor(TzkDXFConverter::IntToColor(ReadByte()));
        if (flags & 0x02) {
          const int lt = Version == acR12 ? ReadWord() : ReadByte();
          if (lt < converter_->GetCount(csLTypes)) e->SetLType(converter_->GetLType(lt));
        }
        if (flags & 0x04) {
          // In files after R9, flag 4 on lines, points and 3D faces tells how their points are
          // stored, and no elevation follows it.
          if (Version == acR09 || ((type & 0x7F) > 2 && (type & 0x7F) != 22))
            obj->Elevation = ReadDouble();
        }
        if (flags & 0x08) ReadDouble();
        if (flags & 0x20) Skip(ReadByte());
        if (extra & 4) e->SetPaperSpace(ReadWord() != 0 ? 1 : 0);
        obj->ReadData(*this);
      }
      // Comes after ReadData on purpose: when a read throws, the entity dies with obj, and
      // LastEntity or CurrentBlock must not point to it by then.
      TzkDXFEntity* owner = obj->GetOwner(*this);
      if (e) {
        obj->Entity.release();
        if (nonFinite_) {
          // A record with a coordinate that is no number is left out with what it holds: the
          // vertices and attributes that follow find no owner, and a block keeps its entities
          // out of model space.
          if (LastEntity == e) LastEntity = nullptr;
          converter_->Keep(e);
        } else if (owner && owner != e && owner->AddEntity(e)) {
          ++recordsRead_;
          if (!obj->Deferred) converter_->Loads(e);
        } else {
          // Reached by what no group takes, such as a SEQEND or a vertex without its polyline.
          // Clearing the pointer keeps later vertices and attributes from joining an entity that
          // is not in the drawing.
          if (LastEntity == e) LastEntity = nullptr;
          if (CurrentBlock == e) CurrentBlock = nullptr;
          converter_->Keep(e);
        }
      }
    }
    progressPos_ += length;
    Progress(psRunning);
    at += length;
  }
}

// Returning the end twice makes the caller's test target < end fail. With the block section at
// 0x1000, address 0x40000200 leads to 0x1200. If both top bits are set, the extras section wins.
std::pair<std::uint64_t, std::uint64_t> Tdwg12Reader::JumpTarget(std::uint32_t Address) const {
  const std::uint64_t offset = Address & kJumpOffsetMask;
  const auto within = [this](std::uint64_t start, std::uint64_t end, std::uint64_t at) {
    end = std::min<std::uint64_t>(end, file_.size());
    return at >= start && at < end ? std::pair{at, end} : std::pair{end, end};
  };
  if (Address & kJumpExtras) return within(extrasStart_, extrasEnd_, extrasStart_ + offset);
  if (Address & kJumpBlocks) return within(blockStart_, blockEnd_, blockStart_ + offset);
  return within(entityStart_, entityEnd_, offset);
}

void Tdwg12Reader::ReadObjects() {
  progressPos_ = 0;
  recordsRead_ = 0;
  progressMax_ = std::int64_t(layers_.size) * layers_.count + std::int64_t(ltypes_.size) * ltypes_.count +
                 std::int64_t(entityEnd_ > entityStart_ ? entityEnd_ - entityStart_ : 0) +
                 std::int64_t(blockEnd_ > blockStart_ ? blockEnd_ - blockStart_ : 0);
  // The order matters: block names serve BLOCK and INSERT records, layers point to line types, and
  // entities look up both by index. ReadHeader must have filled the tables and section bounds
  // before.
  ReadBlks();
  if (Version >= acR10) ReadVPorts();
  Progress(psStarting);
  ReadLTypes();
  ReadLayers();
  ReadEntities(blockStart_, blockEnd_);
  // ENDBLK leaves the last block open, so without this the model space entities would be added to
  // it; a stray vertex could likewise join a polyline of the block section.
  CurrentBlock = nullptr;
  LastEntity = nullptr;
  ReadEntities(entityStart_, entityEnd_);
  converter_->Loads(converter_->Entities);
  Progress(psEnding);
  // Sections that hold records of which not one was read are a file this reader does not
  // understand, which must not look like an empty drawing.
  const auto holds = [this](std::uint64_t start, std::uint64_t end) {
    return std::min<std::uint64_t>(end, file_.size()) > start;
  };
  // A read that was stopped may rightly have accepted nothing, so it does not count as a failure
  // here.
  if (recordsRead_ == 0 && !Stopped() &&
      (holds(entityStart_, entityEnd_) || holds(blockStart_, blockEnd_)))
    throw EdwgError(sDwgNothingRead);
}

}  // namespace orvel
