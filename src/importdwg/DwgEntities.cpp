// Readers of the DWG entities that are plain geometry: lines, circles, arcs, ellipses,
// points, solids and traces, 3D faces, the four kinds of POLYLINE with their vertices,
// light-weight polylines and splines; and the type table that picks the reader of an object.
#include <cmath>
#include <numbers>

#include "importdwg/DwgObjects.h"
#include "importdwg/DwgReader.h"
#include "importdwg/DwgTables.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfObjects.h"

namespace orvel {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

template <class M>
M& ModelOf(TdwgObject& O) {
  return static_cast<M&>(*O.Model);
}

class TdwgLine : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& l = ModelOf<TzkDXFLine>(*this);
    if (Version <= acR14) {
      C.Read3BitDouble(l.Point);
      C.Read3BitDouble(l.Point1);
    } else {
      const int zIsZero = C.ReadBit();
      l.Point.X = C.ReadRawDouble();
      l.Point1.X = C.ReadDefaultDouble(l.Point.X);
      l.Point.Y = C.ReadRawDouble();
      l.Point1.Y = C.ReadDefaultDouble(l.Point.Y);
      l.Point.Z = l.Point1.Z = 0;
      if (!zIsZero) {
        l.Point.Z = C.ReadRawDouble();
        l.Point1.Z = C.ReadDefaultDouble(l.Point.Z);
      }
    }
    l.ZThick = float(C.ReadThickness(Version));
    C.ReadExtrusion(Version, l.Extrusion);
  }
};

class TdwgCircle : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& c = ModelOf<TzkDXFCircle>(*this);
    C.Read3BitDouble(c.Point);
    c.Radius = C.ReadBitDouble();
    c.ZThick = float(C.ReadThickness(Version));
    C.ReadExtrusion(Version, c.Extrusion);
  }
};

class TdwgArc : public TdwgCircle {
 public:
  void ReadEntity(TdwgBits& C) override {
    TdwgCircle::ReadEntity(C);
    auto& a = ModelOf<TzkDXFArc>(*this);
    a.StartAngle = C.ReadBitDouble() * kDegrees;
    a.EndAngle = C.ReadBitDouble() * kDegrees;
  }
};

class TdwgEllipse : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& e = ModelOf<TzkDXFEllipse>(*this);
    C.Read3BitDouble(e.Point);
    C.Read3BitDouble(e.MajorAxis);
    C.Read3BitDouble(e.Extrusion);
    e.Ratio = C.ReadBitDouble();
    e.StartAngle = C.ReadBitDouble() * kDegrees;
    e.EndAngle = C.ReadBitDouble() * kDegrees;
  }
};

class TdwgPoint : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& p = ModelOf<TzkDXFPoint>(*this);
    C.Read3BitDouble(p.Point);
    p.Point1 = p.Point;
    p.ZThick = float(C.ReadThickness(Version));
    C.ReadExtrusion(Version, p.Extrusion);
    C.ReadBitDouble();
  }
};

class TdwgSolid : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& s = ModelOf<TzkDXFSolid>(*this);
    s.ZThick = float(C.ReadThickness(Version));
    C.ReadBitDouble();  // the elevation never reaches the corners
    C.Read2RawDouble(s.Point);
    C.Read2RawDouble(s.Point1);
    C.Read2RawDouble(s.Point2);
    C.Read2RawDouble(s.Point3);
    C.ReadExtrusion(Version, s.Extrusion);
  }
};

class Tdwg3DFace : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& f = ModelOf<TzkDXF3dFace>(*this);
    TFPoint* corners[4] = {&f.Point, &f.Point1, &f.Point2, &f.Point3};
    if (Version <= acR14) {
      for (TFPoint* p : corners) C.Read3BitDouble(*p);
      f.Flags = C.ReadBitShort();
      return;
    }
    const int noFlags = C.ReadBit();
    const int zIsZero = C.ReadBit();
    f.Point.X = C.ReadRawDouble();
    f.Point.Y = C.ReadRawDouble();
    f.Point.Z = zIsZero ? 0 : C.ReadRawDouble();
    for (int i = 1; i < 4; ++i) {
      corners[i]->X = C.ReadDefaultDouble(corners[i - 1]->X);
      corners[i]->Y = C.ReadDefaultDouble(corners[i - 1]->Y);
      corners[i]->Z = C.ReadDefaultDouble(corners[i - 1]->Z);
    }
    if (!noFlags) f.Flags = C.ReadBitShort();
  }
};

class TdwgVertex : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& v = ModelOf<TzkDXFVertex>(*this);
    v.Flags = C.ReadRawChar();
    C.Read3BitDouble(v.Point);
  }
};

class TdwgVertex2D : public TdwgVertex {
 public:
  void ReadEntity(TdwgBits& C) override {
    TdwgVertex::ReadEntity(C);
    auto& v = ModelOf<TzkDXFVertex>(*this);
    const double start = C.ReadBitDouble();
    if (start < 0) {
      v.StartWidth = v.EndWidth = float(-start);
    } else {
      v.StartWidth = float(start);
      v.EndWidth = float(C.ReadBitDouble());
    }
    v.Bulge = C.ReadBitDouble();
    C.ReadBitDouble();
  }
};

class TdwgVertexFace : public TdwgVertex {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& v = ModelOf<TzkDXFVertex>(*this);
    v.Flags = 128;
    for (int k = 0; k < 4; ++k) v.SetPolyFaceIndex(k, C.ReadBitShort());
  }
};

class TdwgPolyline : public TdwgEntity {
 public:
  void ReadData(TdwgBits& C) override {
    TdwgEntity::ReadData(C);
    ReadOwnedHandles(C);
  }
  void ReadEntity(TdwgBits& C) override {
    auto& p = ModelOf<TzkDWGPolyline>(*this);
    p.SetClosed(C.ReadBitShort() & 1);
    C.ReadBitShort();
    C.ReadBitDouble();
    C.ReadBitDouble();
    p.ZThick = float(C.ReadThickness(Version));
    p.Point = {0, 0, C.ReadBitDouble()};
    C.ReadExtrusion(Version, p.Extrusion);
    ReadOwnedCount(C);
  }

 protected:
  void ReadOwnedCount(TdwgBits& C) {
    if (Version == acR2004) OwnedCount = C.ReadBitLong();
  }
};

class TdwgPolyline3D : public TdwgPolyline {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& p = ModelOf<TzkDWGPolyline>(*this);
    C.ReadRawChar();
    p.SetClosed(C.ReadRawChar() & 1);
    ReadOwnedCount(C);
  }
};

class TdwgPFace : public TdwgPolyline {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& p = ModelOf<TzkDWGPolyline>(*this);
    p.Flags = 64;
    p.MeshM = C.ReadBitShort();
    p.MeshN = C.ReadBitShort();
    ReadOwnedCount(C);
  }
};

class TdwgMesh : public TdwgPolyline {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& p = ModelOf<TzkDWGPolyline>(*this);
    p.Flags = C.ReadBitShort();
    C.ReadBitShort();
    p.MeshM = C.ReadBitShort();
    p.MeshN = C.ReadBitShort();
    if (const int m = C.ReadBitShort()) p.MeshM = m;
    if (const int n = C.ReadBitShort()) p.MeshN = n;
    ReadOwnedCount(C);
  }
};

class TdwgLWPline : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& p = ModelOf<TzkDWGPolyline>(*this);
    const int flags = C.ReadBitShort();
    p.SetClosed((flags & 0x200) != 0);
    if (flags & 4) p.GlobalWidth = float(C.ReadBitDouble());
    const double elevation = (flags & 8) ? C.ReadBitDouble() : 0.0;
    if (flags & 2) p.ZThick = float(C.ReadBitDouble());
    if (flags & 1) C.Read3BitDouble(p.Extrusion);
    const std::int32_t points = C.ReadBitLong();
    const std::int32_t bulges = (flags & 0x10) ? C.ReadBitLong() : 0;
    const std::int32_t widths = (flags & 0x20) ? C.ReadBitLong() : 0;
    // Each point takes at least 2 bits (two DD of code 00), each bulge and width 2 bits.
    for (std::int32_t n : {points, bulges, widths})
      if (n < 0) throw EdwgError(sDwgTruncated);
    C.NeedItems(std::uint64_t(points) + std::uint64_t(bulges) + std::uint64_t(widths), 2);
    TFPoint last;
    for (std::int32_t i = 0; i < points; ++i) {
      TFPoint pt;
      if (i == 0 || Version <= acR14) {
        C.Read2RawDouble(pt);
      } else {
        pt.X = C.ReadDefaultDouble(last.X);
        pt.Y = C.ReadDefaultDouble(last.Y);
      }
      last = pt;
      auto* v = new TzkDXFVertex;
      v->Point = {pt.X, pt.Y, elevation};
      if (!p.AddEntity(v)) delete v;
    }
    for (std::int32_t i = 0; i < bulges; ++i) {
      const double b = C.ReadBitDouble();
      if (i < int(p.Vertexes.size())) p.Vertexes[std::size_t(i)]->Bulge = b;
    }
    for (std::int32_t i = 0; i < widths; ++i) {
      const double s = C.ReadBitDouble(), e = C.ReadBitDouble();
      if (i < int(p.Vertexes.size())) {
        p.Vertexes[std::size_t(i)]->StartWidth = float(s);
        p.Vertexes[std::size_t(i)]->EndWidth = float(e);
      }
    }
  }
};

class TdwgSpline : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto& s = ModelOf<TzkDXFSpline>(*this);
    const int scenario = C.ReadBitShort();
    C.ReadBitLong();
    std::int32_t fits = 0, knots = 0, controls = 0;
    int weighted = 0;
    if (scenario & 2) {
      C.ReadBitDouble();
      C.Read3BitDouble(s.StartTangent);
      C.Read3BitDouble(s.EndTangent);
      fits = C.ReadBitLong();
    }
    if (scenario & 1) {
      C.ReadBit();
      s.SetClosed(C.ReadBit());
      C.ReadBit();
      C.ReadBitDouble();
      C.ReadBitDouble();
      knots = C.ReadBitLong();
      controls = C.ReadBitLong();
      weighted = C.ReadBit();
    }
    for (std::int32_t n : {fits, knots, controls})
      if (n < 0) throw EdwgError(sDwgTruncated);
    // A BD takes at least 2 bits, a point three of them.
    C.NeedItems(std::uint64_t(knots) + 3 * std::uint64_t(controls) + 3 * std::uint64_t(fits), 2);
    for (std::int32_t i = 0; i < knots; ++i) s.AddKnot(C.ReadBitDouble());
    for (std::int32_t i = 0; i < controls; ++i) {
      TFPoint p;
      C.Read3BitDouble(p);
      s.Controls.push_back(p);
      if (weighted) C.ReadBitDouble();
    }
    for (std::int32_t i = 0; i < fits; ++i) {
      TFPoint p;
      C.Read3BitDouble(p);
      s.Fits.push_back(p);
    }
  }
};

// The DWG polyline model with the DXF name it came from.
template <const char* Name>
class TzkDWGPolylineOf : public TzkDWGPolyline {
 public:
  std::string EntName() override { return Name; }
};
constexpr char kPolyline[] = "POLYLINE";
constexpr char kLWPolyline[] = "LWPOLYLINE";
constexpr char kTrace[] = "TRACE";

class TzkDWGTrace : public TzkDXFSolid {
 public:
  std::string EntName() override { return kTrace; }
};

}  // namespace

std::unique_ptr<TdwgObject> NewDwgObject(int Type) {
  switch (Type) {
    case 10: return MakeDwgObject<TdwgVertex2D, TzkDXFVertex>();
    case 11: case 12: case 13: return MakeDwgObject<TdwgVertex, TzkDXFVertex>();
    case 14: return MakeDwgObject<TdwgVertexFace, TzkDXFVertex>();
    case 15: return MakeDwgObject<TdwgPolyline, TzkDWGPolylineOf<kPolyline>>();
    case 16: return MakeDwgObject<TdwgPolyline3D, TzkDWGPolylineOf<kPolyline>>();
    case 17: return MakeDwgObject<TdwgArc, TzkDXFArc>();
    case 18: return MakeDwgObject<TdwgCircle, TzkDXFCircle>();
    case 19: return MakeDwgObject<TdwgLine, TzkDXFLine>();
    case 27: return MakeDwgObject<TdwgPoint, TzkDXFPoint>();
    case 28: return MakeDwgObject<Tdwg3DFace, TzkDXF3dFace>();
    case 29: return MakeDwgObject<TdwgPFace, TzkDWGPolylineOf<kPolyline>>();
    case 30: return MakeDwgObject<TdwgMesh, TzkDWGPolylineOf<kPolyline>>();
    case 31: return MakeDwgObject<TdwgSolid, TzkDXFSolid>();
    case 32: return MakeDwgObject<TdwgSolid, TzkDWGTrace>();
    case 35: return MakeDwgObject<TdwgEllipse, TzkDXFEllipse>();
    case 36: return MakeDwgObject<TdwgSpline, TzkDXFSpline>();
    case 49: return MakeDwgObject<TdwgBlock, TzkDXFBlock>();
    case 51: return MakeDwgObject<TdwgLayer, TzkDXFLayer>();
    case 53: return MakeDwgObject<TdwgStyle, TzkDXFStyle>();
    case 55: return MakeDwgObject<TdwgImageDef, TzkDXFImageDef>();
    case 57: return MakeDwgObject<TdwgLType, TzkDXFLineType>();
    case 58: return MakeDwgObject<TdwgSortEntsTable, TzkDXFSortEntsTable>();
    case 65: return MakeDwgObject<TdwgVPort, TzkDXFVport>();
    case 69: return MakeDwgObject<TdwgDimStyle, TzkDXFEntity>();
    case 77: return MakeDwgObject<TdwgLWPline, TzkDWGPolylineOf<kLWPolyline>>();
    case 82: return MakeDwgObject<TdwgLayout, TzkDXFLayout>();
    default: return NewDwgAnnotation(Type);
  }
}

}  // namespace orvel
