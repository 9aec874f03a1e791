// Readers of the DWG entities that carry text, refer to blocks or annotate: TEXT, ATTRIB,
// ATTDEF, MTEXT, INSERT, MINSERT, the dimension kinds, LEADER, VIEWPORT, raster IMAGE and
// OLE2FRAME.
#include <cmath>
#include <numbers>

#include "importdwg/DwgObjects.h"
#include "importdwg/DwgReader.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/DxfText.h"

namespace orvel {

namespace {

constexpr double kAnnotationDegrees = 180.0 / std::numbers::pi;
constexpr std::size_t kOleHeaderBytes = 128;

template <class M>
M& AnnotationModelOf(TdwgObject& O) {
  return static_cast<M&>(*O.Model);
}

// The 8 bytes of an extended-data handle, most significant first; the last four count.
std::uint32_t EedHandle(TdwgBits& C) {
  std::uint8_t b[8];
  C.ReadBytes(b, 8);
  return (std::uint32_t(b[4]) << 24) | (std::uint32_t(b[5]) << 16) | (std::uint32_t(b[6]) << 8) |
         b[7];
}

// Skips one extended-data item of Code (the code already read) by its size.
void SkipEedItem(TdwgBits& C, int Code) {
  switch (Code) {
    case 0: {
      const int length = C.ReadRawChar();
      C.ReadRawShort();
      C.SkipBits(std::uint64_t(length) * 8);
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

// ---- TEXT, ATTDEF, ATTRIB ----

class TdwgText : public TdwgEntity {
 public:
  std::uint32_t StyleHandle = 0;
  void ReadData(TdwgBits& C) override {
    TdwgEntity::ReadData(C);
    int code;
    StyleHandle = C.ReadHandle(code, Handle);
  }
  void ReadEntity(TdwgBits& C) override {
    auto& t = AnnotationModelOf<TzkDXFText>(*this);
    if (Version <= acR14) {
      C.ReadBitDouble();
      C.Read2RawDouble(t.Point);
      C.Read2RawDouble(t.Point1);
      C.Read3BitDouble(t.Extrusion);
      C.ReadBitDouble();
      t.SetOblique(C.ReadBitDouble() * kAnnotationDegrees);
      t.Rotation = float(C.ReadBitDouble() * kAnnotationDegrees);
      t.Height = C.ReadBitDouble();
      t.WidthFactor = float(C.ReadBitDouble());
      t.SetTextValue(C.ReadText());
      t.SetGeneration(std::uint8_t(C.ReadBitShort()));
      t.HAlign = std::uint8_t(C.ReadBitShort());
      t.VAlign = std::uint8_t(C.ReadBitShort());
      return;
    }
    const int flags = C.ReadRawChar();
    const double elevation = (flags & 1) ? 0.0 : C.ReadRawDouble();
    C.Read2RawDouble(t.Point);
    t.Point.Z = elevation;
    if (flags & 2) {
      t.Point1 = t.Point;
    } else {
      t.Point1.X = C.ReadDefaultDouble(t.Point.X);
      t.Point1.Y = C.ReadDefaultDouble(t.Point.Y);
    }
    t.Point1.Z = elevation;
    C.ReadExtrusion(Version, t.Extrusion);
    C.ReadThickness(Version);
    if (!(flags & 4)) t.SetOblique(C.ReadRawDouble() * kAnnotationDegrees);
    if (!(flags & 8)) t.Rotation = float(C.ReadRawDouble() * kAnnotationDegrees);
    t.Height = C.ReadRawDouble();
    if (!(flags & 0x10)) t.WidthFactor = float(C.ReadRawDouble());
    t.SetTextValue(C.ReadText());
    if (!(flags & 0x20)) t.SetGeneration(std::uint8_t(C.ReadBitShort()));
    if (!(flags & 0x40)) t.HAlign = std::uint8_t(C.ReadBitShort());
    if (!(flags & 0x80)) t.VAlign = std::uint8_t(C.ReadBitShort());
  }
  void References(TdwgReader& R) override {
    if (StyleHandle) AnnotationModelOf<TzkDXFText>(*this).SetStyle(R.ObjByHandleOf<TzkDXFStyle>(StyleHandle));
    TdwgEntity::References(R);
  }
};

class TdwgAttrib : public TdwgText {
 public:
  void ReadEntity(TdwgBits& C) override {
    TdwgText::ReadEntity(C);
    auto& a = AnnotationModelOf<TzkDXFAttdef>(*this);
    a.Tag = C.ReadText();
    C.ReadBitShort();
    a.AttFlags = C.ReadRawChar();
  }
};

class TdwgAttdef : public TdwgAttrib {
 public:
  void ReadEntity(TdwgBits& C) override {
    TdwgAttrib::ReadEntity(C);
    C.ReadText();  // the prompt
  }
};

// ---- MTEXT ----

class TdwgMText : public TdwgEntity {
 public:
  std::uint32_t StyleHandle = 0;
  void ReadData(TdwgBits& C) override {
    TdwgEntity::ReadData(C);
    int code;
    StyleHandle = C.ReadHandle(code, Handle);
  }
  void ReadEntity(TdwgBits& C) override {
    auto& m = AnnotationModelOf<TzkDXFMText>(*this);
    C.Read3BitDouble(m.Point);
    C.Read3BitDouble(m.Extrusion);
    C.Read3BitDouble(m.Direction);
    m.RefWidth = float(C.ReadBitDouble());
    m.Height = C.ReadBitDouble();
    m.Attachment = MTextAttachmentOf(C.ReadBitShort());
    C.ReadBitShort();
    C.ReadBitDouble();
    C.ReadBitDouble();
    m.Text = MTextContents(C.ReadText());
    if (Version >= acR2000) {
      C.ReadBitShort();
      m.LineSpacingFactor = float(C.ReadBitDouble());
      C.ReadBit();
    }
    if (Version == acR2004) C.SkipBits(2);
  }
  void References(TdwgReader& R) override {
    if (StyleHandle) AnnotationModelOf<TzkDXFMText>(*this).Style = R.ObjByHandleOf<TzkDXFStyle>(StyleHandle);
    TdwgEntity::References(R);
  }
  /// Tabs and line feeds in the form of DXF texts; one trailing zero removed.
  static std::string MTextContents(std::string S) {
    if (!S.empty() && S.back() == '\0') S.pop_back();
    std::string out;
    out.reserve(S.size());
    for (char c : S) {
      if (c == '\t') out += "^I";
      else if (c == '\n') out += "^J";
      else out += c;
    }
    return out;
  }
};

// ---- INSERT, MINSERT, DIMENSION ----

class TdwgInsert : public TdwgEntity {
 public:
  bool HasAttribs = false;
  std::uint32_t BlockHandle = 0;
  void ReadData(TdwgBits& C) override {
    TdwgEntity::ReadData(C);
    int code;
    BlockHandle = C.ReadHandle(code, Handle);
    if (HasAttribs) ReadOwnedHandles(C);
  }
  void ReadEntity(TdwgBits& C) override {
    auto& i = AnnotationModelOf<TzkDXFInsert>(*this);
    C.Read3BitDouble(i.Point);
    if (Version <= acR14) {
      C.Read3BitDouble(i.Scale);
    } else {
      switch (C.ReadBits2()) {
        case 3: i.Scale = {1, 1, 1}; break;
        case 2: {
          const double x = C.ReadRawDouble();
          i.Scale = {x, x, x};
          break;
        }
        case 1:
          i.Scale.X = 1;
          i.Scale.Y = C.ReadDefaultDouble(1);
          i.Scale.Z = C.ReadDefaultDouble(1);
          break;
        default:
          i.Scale.X = C.ReadRawDouble();
          i.Scale.Y = C.ReadDefaultDouble(i.Scale.X);
          i.Scale.Z = C.ReadDefaultDouble(i.Scale.X);
          break;
      }
    }
    i.SetAngle(C.ReadBitDouble() * kAnnotationDegrees);
    C.Read3BitDouble(i.Extrusion);
    HasAttribs = C.ReadBit() != 0;
    if (Version == acR2004 && HasAttribs) OwnedCount = C.ReadBitLong();
  }
  void References(TdwgReader& R) override {
    auto& i = AnnotationModelOf<TzkDXFInsert>(*this);
    if (BlockHandle) i.Block = R.ObjByHandleOf<TzkDXFBlock>(BlockHandle);
    TdwgEntity::References(R);
  }
};

class TdwgMInsert : public TdwgInsert {
 public:
  void ReadEntity(TdwgBits& C) override {
    TdwgInsert::ReadEntity(C);
    auto& i = AnnotationModelOf<TzkDXFInsert>(*this);
    i.ColumnCount = C.ReadBitShort();
    i.RowCount = C.ReadBitShort();
    i.ColumnSpacing = C.ReadBitDouble();
    i.RowSpacing = C.ReadBitDouble();
  }
};

class TdwgDimension : public TdwgInsert {
 public:
  void ReadData(TdwgBits& C) override {
    TdwgInsert::ReadData(C);
    int code;
    BlockHandle = C.ReadHandle(code, Handle);  // the anonymous block, not the style
  }
  void ReadEntity(TdwgBits& C) override {
    auto& d = AnnotationModelOf<TzkDXFDimension>(*this);
    TFPoint skip;
    C.Read3BitDouble(d.Extrusion);
    C.Read2RawDouble(d.TextPoint);
    C.ReadBitDouble();
    d.DimType = C.ReadRawChar();
    C.ReadText();
    C.ReadBitDouble();
    C.ReadBitDouble();
    C.Read3BitDouble(d.Scale);
    d.SetAngle(C.ReadBitDouble() * kAnnotationDegrees);
    if (Version >= acR2000) {
      C.ReadBitShort();
      C.ReadBitShort();
      C.ReadBitDouble();
      C.ReadBitDouble();
    }
    C.Read2RawDouble(d.Point);
    ReadKind(C, d);
  }
  virtual void ReadKind(TdwgBits& C, TzkDXFDimension& d) = 0;
};

class TdwgDimOrdinate : public TdwgDimension {
 public:
  void ReadKind(TdwgBits& C, TzkDXFDimension& d) override {
    C.Read3BitDouble(d.DefPoint);
    C.Read3BitDouble(d.ExtLine1Origin);
    C.Read3BitDouble(d.ExtLine2Origin);
    d.DimType |= C.ReadRawChar();
  }
};

class TdwgDimLinear : public TdwgDimension {
 public:
  void ReadKind(TdwgBits& C, TzkDXFDimension& d) override {
    C.Read3BitDouble(d.ExtLine1Origin);
    C.Read3BitDouble(d.ExtLine2Origin);
    C.Read3BitDouble(d.DefPoint);
    C.ReadBitDouble();
    C.ReadBitDouble();
  }
};

class TdwgDimAligned : public TdwgDimension {
 public:
  void ReadKind(TdwgBits& C, TzkDXFDimension& d) override {
    C.Read3BitDouble(d.ExtLine1Origin);
    C.Read3BitDouble(d.ExtLine2Origin);
    C.Read3BitDouble(d.DefPoint);
    C.ReadBitDouble();
  }
};

class TdwgDimAngular3P : public TdwgDimension {
 public:
  void ReadKind(TdwgBits& C, TzkDXFDimension& d) override {
    TFPoint skip;
    C.Read3BitDouble(d.DefPoint);
    C.Read3BitDouble(d.ExtLine1Origin);
    C.Read3BitDouble(d.ExtLine2Origin);
    C.Read3BitDouble(skip);
  }
};

class TdwgDimAngular2L : public TdwgDimension {
 public:
  void ReadKind(TdwgBits& C, TzkDXFDimension& d) override {
    TFPoint skip;
    C.Read2RawDouble(skip);
    C.Read3BitDouble(d.ExtLine1Origin);
    C.Read3BitDouble(d.ExtLine2Origin);
    C.Read3BitDouble(skip);
    C.Read3BitDouble(d.DefPoint);
  }
};

class TdwgDimRadius : public TdwgDimension {
 public:
  void ReadKind(TdwgBits& C, TzkDXFDimension& d) override {
    TFPoint skip;
    C.Read3BitDouble(d.DefPoint);
    C.Read3BitDouble(skip);
    C.ReadBitDouble();
  }
};

// ---- LEADER ----

class TdwgLeader : public TdwgEntity {
 public:
  std::uint32_t ArrowBlock = 0, DimStyle = 0;
  void ReadExtendedData(TdwgBits& C, std::uint64_t End) override {
    auto& l = AnnotationModelOf<TzkDXFLeader>(*this);
    int lastInteger = 0;
    while (C.Pos < End) {
      const int code = C.ReadRawChar();
      if (code == 70) {
        lastInteger = C.ReadRawShort();
      } else if (code == 40) {
        const double v = C.ReadRawDouble();
        if (lastInteger == 40) l.DimScale = float(v);
        if (lastInteger == 41) l.ArrowSize = float(v);
      } else if (code == 5) {
        ArrowBlock = EedHandle(C);
      } else {
        SkipEedItem(C, code);
      }
    }
  }
  void ReadEntity(TdwgBits& C) override {
    auto& l = AnnotationModelOf<TzkDXFLeader>(*this);
    TFPoint p;
    C.ReadBit();
    C.ReadBitShort();
    l.IsSplinePath = C.ReadBitShort() == 1;
    const std::int32_t n = C.ReadBitLong();
    if (n < 0) throw EdwgError(sDwgTruncated);
    C.NeedItems(std::uint64_t(n), 6);
    for (std::int32_t i = 0; i < n; ++i) {
      C.Read3BitDouble(p);
      l.Controls.push_back(p);
    }
    C.Read3BitDouble(p);
    C.Read3BitDouble(l.Extrusion);
    C.Read3BitDouble(p);
    l.ArrowInsert->SetAngle(std::atan2(p.Y, p.X) * kAnnotationDegrees);
    C.Read3BitDouble(p);
    if (Version > acR13) C.Read3BitDouble(p);
    if (Version <= acR14) C.ReadBitDouble();
    C.ReadBitDouble();
    C.ReadBitDouble();
    C.ReadBit();
    l.ArrowHead = C.ReadBit() != 0;
    if (Version <= acR14) {
      C.ReadBitShort();
      const double size = C.ReadBitDouble();
      if (l.ArrowSize == 0) l.ArrowSize = float(size);
      C.SkipBits(2);
      C.ReadBitShort();
    }
    C.ReadBitShort();
    C.SkipBits(2);
  }
  void ReadData(TdwgBits& C) override {
    TdwgEntity::ReadData(C);
    // After the entity's references: its annotation, then its dimension style.
    int code;
    if (Version >= acR2000 && C.BitsLeft() >= 16) {
      C.ReadHandle(code, Handle);
      DimStyle = C.ReadHandle(code, Handle);
    }
  }
  void References(TdwgReader& R) override {
    TdwgEntity::References(R);
    auto& l = AnnotationModelOf<TzkDXFLeader>(*this);
    // Without a size of its own, the arrow is its dimension style's, else the drawing's.
    if (l.ArrowSize == 0 && DimStyle) {
      (void)R.ObjByHandle(DimStyle);  // read once, on first use
      const auto it = R.DimStyleArrowSizes.find(DimStyle);
      if (it != R.DimStyleArrowSizes.end()) l.ArrowSize = it->second;
    }
    if (l.ArrowSize == 0) l.ArrowSize = R.ArrowSize;
    if (l.DimScale != 0) l.ArrowSize /= l.DimScale;
    if (ArrowBlock)
      if (auto* b = R.ObjByHandleOf<TzkDXFBlock>(ArrowBlock)) l.ArrowInsert->Block = b;
  }
};

// ---- VIEWPORT ----

class TdwgViewport : public TdwgEntity {
 public:
  int Points = 0, Reals = 0;
  std::int32_t FrozenCount = 0;
  std::uint32_t Boundary = 0;
  void ReadExtendedData(TdwgBits& C, std::uint64_t End) override {
    auto& v = AnnotationModelOf<TzkDXFViewport>(*this);
    while (C.Pos < End) {
      const int code = C.ReadRawChar();
      switch (code) {
        case 10: {
          TFPoint p;
          C.Read3RawDouble(p);
          if (++Points == 1) v.ViewTarget = p;
          else if (Points == 2) v.ViewDirection = p;
          break;
        }
        case 40: {
          const double x = C.ReadRawDouble();
          ++Reals;
          if (Reals == 1) v.Twist = float(x * kAnnotationDegrees);
          else if (Reals == 2) v.ViewHeight = float(x);
          else if (Reals == 3) v.Offset({x, 0, 0});
          else if (Reals == 4) v.Offset({0, x, 0});
          break;
        }
        case 3: v.FrozenLayers.push_back(std::int32_t(EedHandle(C))); break;
        case 5: Handle = EedHandle(C); break;
        default: SkipEedItem(C, code); break;
      }
    }
  }
  void ReadEntity(TdwgBits& C) override {
    auto& v = AnnotationModelOf<TzkDXFViewport>(*this);
    C.Read3BitDouble(v.Center);
    v.Width = float(C.ReadBitDouble());
    v.Height = float(C.ReadBitDouble());
    if (Version < acR2000) return;
    TFPoint skip;
    C.Read3BitDouble(v.ViewTarget);
    C.Read3BitDouble(v.ViewDirection);
    v.Twist = float(C.ReadBitDouble() * kAnnotationDegrees);
    v.ViewHeight = float(C.ReadBitDouble());
    C.ReadBitDouble();
    v.FrontClip = float(C.ReadBitDouble());
    v.BackClip = C.ReadBitDouble();
    C.ReadBitDouble();
    C.Read2RawDouble(skip);
    v.ViewCenterX = skip.X;
    v.ViewCenterY = skip.Y;
    for (int i = 0; i < 3; ++i) C.Read2RawDouble(skip);
    C.ReadBitShort();
    FrozenCount = C.ReadBitLong();
    v.StatusFlags = C.ReadBitLong();
    C.ReadText();
    C.ReadRawChar();
    C.SkipBits(2);
    for (int i = 0; i < 3; ++i) C.Read3BitDouble(skip);
    C.ReadBitDouble();
    C.ReadBitShort();
    if (Version == acR2004) C.SkipBits(2);
  }
  void ReadData(TdwgBits& C) override {
    TdwgEntity::ReadData(C);
    auto& v = AnnotationModelOf<TzkDXFViewport>(*this);
    int code;
    if (Version <= acR14) {
      C.SkipHandle();
      return;
    }
    if (FrozenCount < 0) throw EdwgError(sDwgTruncated);
    C.NeedItems(std::uint64_t(FrozenCount), 8);
    for (std::int32_t i = 0; i < FrozenCount; ++i)
      v.FrozenLayers.push_back(std::int32_t(C.ReadHandle(code, Handle)));
    Boundary = C.ReadHandle(code, Handle);
    v.BoundaryHandle = std::int32_t(Boundary);
    for (int i = 0; i < 3; ++i) C.SkipHandle();
  }
  void References(TdwgReader& R) override {
    auto& v = AnnotationModelOf<TzkDXFViewport>(*this);
    v.SetBoundary(Boundary ? R.ObjByHandle(Boundary) : nullptr);
    TdwgEntity::References(R);
  }
};

// ---- IMAGE, OLE2FRAME ----

class TdwgImageEnt : public TdwgEntity {
 public:
  void ReadData(TdwgBits& C) override {
    TdwgEntity::ReadData(C);
    int code;
    AnnotationModelOf<TzkDXFImageEnt>(*this).ImageDefHandle = std::int32_t(C.ReadHandle(code, Handle));
  }
  void ReadEntity(TdwgBits& C) override {
    auto& i = AnnotationModelOf<TzkDXFImageEnt>(*this);
    C.ReadBitLong();
    C.Read3BitDouble(i.Point);
    C.Read3BitDouble(i.Point1);
    C.Read3BitDouble(i.Point2);
    C.Read2RawDouble(i.Point3);
    C.ReadBitShort();
    C.SkipBits(25);
    if (C.ReadBitShort() == 1) {
      C.SkipBits(256);
    } else {
      const std::int32_t n = C.ReadBitLong();
      if (n < 0) throw EdwgError(sDwgTruncated);
      C.SkipBits(std::uint64_t(n) * 128);
    }
  }
};

class TdwgOLE2Frame : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& o = AnnotationModelOf<TzkDXFOle2Frame>(*this);
    o.OleType = std::uint8_t(C.ReadBitShort());
    if (Version >= acR2000) C.ReadBitShort();
    const std::int32_t length = C.ReadBitLong();
    if (length < 0) throw EdwgError(sDwgTruncated);
    C.Need(std::uint64_t(length) * 8);
    if (std::size_t(length) > kOleHeaderBytes) {
      TFPoint skip;
      C.SkipBits(16);
      C.Read3RawDouble(o.Point);
      C.Read3RawDouble(skip);
      C.Read3RawDouble(o.Point1);
      C.Read3RawDouble(skip);
      C.SkipBits(22 * 8);
      o.OleVersion = C.ReadRawChar();
      C.SkipBits(7 * 8);
      o.BinData.resize(std::size_t(length) - kOleHeaderBytes);
      C.ReadBytes(o.BinData.data(), o.BinData.size());
    } else {
      C.SkipBits(std::uint64_t(length) * 8);
    }
    if (Version >= acR2000) C.ReadRawChar();
  }
};

}  // namespace

std::unique_ptr<TdwgObject> NewDwgAnnotation(int Type) {
  switch (Type) {
    case 1: return MakeDwgObject<TdwgText, TzkDXFText>();
    case 2: return MakeDwgObject<TdwgAttrib, TzkDXFAttrib>();
    case 3: return MakeDwgObject<TdwgAttdef, TzkDXFAttdef>();
    case 7: return MakeDwgObject<TdwgInsert, TzkDXFInsert>();
    case 8: return MakeDwgObject<TdwgMInsert, TzkDXFInsert>();
    case 20: return MakeDwgObject<TdwgDimOrdinate, TzkDXFDimension>();
    case 21: return MakeDwgObject<TdwgDimLinear, TzkDXFDimension>();
    case 22: return MakeDwgObject<TdwgDimAligned, TzkDXFDimension>();
    case 23: return MakeDwgObject<TdwgDimAngular3P, TzkDXFDimension>();
    case 24: return MakeDwgObject<TdwgDimAngular2L, TzkDXFDimension>();
    case 25: case 26: return MakeDwgObject<TdwgDimRadius, TzkDXFDimension>();
    case 34: return MakeDwgObject<TdwgViewport, TzkDXFViewport>();
    case 44: return MakeDwgObject<TdwgMText, TzkDXFMText>();
    case 45: return MakeDwgObject<TdwgLeader, TzkDXFLeader>();
    case 54: return MakeDwgObject<TdwgImageEnt, TzkDXFImageEnt>();
    case 74: return MakeDwgObject<TdwgOLE2Frame, TzkDXFOle2Frame>();
    default: return NewDwgBody(Type);
  }
}

}  // namespace orvel
