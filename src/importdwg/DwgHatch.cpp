// Readers of the DWG entities whose data is a structure of its own: HATCH (boundary paths of
// line, arc, ellipse, spline and polyline edges, pattern lines, and in R2004 a gradient) and
// the ACIS bodies REGION, 3DSOLID and BODY, whose solid-modeller data becomes the SAT text the
// model turns into wire curves (binary data is converted to that text first).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

#include "importdwg/DwgObjects.h"
#include "importdwg/DwgReader.h"
#include "importmodel/DxfAcis.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/HatchEdges.h"

namespace orvel {

namespace {

constexpr double kHatchDegrees = 180.0 / std::numbers::pi;
constexpr std::size_t kSabChunk = 1024;
constexpr char kSatSeparator = '\x7F';
constexpr std::uint8_t kAcisVersionCode = 0x40;
constexpr int kRegionHandleSearch = 64;
// The end marker of binary ACIS data.
constexpr char kSabEnd[] = "End\x0E\x02of\x0E\x04" "ACIS\x0D\x04" "data";
constexpr std::size_t kSabEndBytes = sizeof kSabEnd - 1;

TF2DPoint Read2D(TdwgBits& C) {
  TF2DPoint p;
  p.X = C.ReadRawDouble();
  p.Y = C.ReadRawDouble();
  return p;
}

// A count read from the file, checked against what its items need at least.
std::int32_t Count(TdwgBits& C, std::uint64_t MinBits) {
  const std::int32_t n = C.ReadBitLong();
  if (n < 0) throw EdwgError(sDwgTruncated);
  C.NeedItems(std::uint64_t(n), MinBits);
  return n;
}

// The colour of a gradient: three bytes as a Windows colour value between skipped bits.
std::int32_t GradientColour(TdwgBits& C) {
  const std::int32_t b0 = C.ReadRawChar(), b1 = C.ReadRawChar(), b2 = C.ReadRawChar();
  C.SkipBits(22);
  return b0 * 65536 + b1 * 256 + b2;
}

// A solid hatch: the model's curve polygon, named as the DXF entity it came from.
class TzkDWGSolidHatch : public TzkCADCurvePolygon {
 public:
  std::string EntName() override { return "HATCH"; }
};

class TdwgHatch : public TdwgEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    auto* hatch = static_cast<TzkCADHatch*>(Model.get());
    std::string gradientName;
    bool gradient = false;
    std::int32_t gradientColour = -1, secondColour = -1;
    if (Version == acR2004) {
      gradient = C.ReadBitLong() != 0;
      C.ReadBitLong();
      C.ReadBitDouble();
      C.ReadBitDouble();
      const std::int32_t single = C.ReadBitLong();
      C.ReadBitDouble();
      const std::int32_t colours = C.ReadBitLong();
      C.ReadBitShort();
      if (!gradient && colours != 0 && single != 1) return;
      if (colours != 0) {
        C.SkipBits(4);
        gradientColour = GradientColour(C);
        secondColour = GradientColour(C);
        const int h = C.ReadBits2();
        const int l = C.ReadBits2();
        for (int i = 0; i < 4 * h + l; ++i) gradientName.push_back(char(C.ReadRawChar()));
      }
      if (gradient) Color = 0x7FFFFFFF;
    }
    if (gradient) {
      if (gradientColour >= 0) hatch->SetColor(gradientColour);
      hatch->GradientColor2 = secondColour;
      hatch->GradientName = gradientName;
    }
    hatch->Elevation = {0, 0, C.ReadBitDouble()};
    C.Read3BitDouble(hatch->Extrusion);
    hatch->PatternName = C.ReadText();
    TzkCADCurvePolygon* target = hatch;
    const bool solid = C.ReadBit() != 0;
    if (solid) {
      auto polygon = std::make_unique<TzkDWGSolidHatch>();
      polygon->AssignEntity(hatch);
      target = polygon.get();
      // The hatch object stays with this reader until the converter takes it to keep (the
      // map entry names it until then), even when the rest of the data is damaged.
      Replaced = std::move(Model);
      Model = std::move(polygon);
      hatch = nullptr;
    }
    C.ReadBit();
    bool pixelSize = false;
    const std::int32_t paths = Count(C, 4);
    for (std::int32_t p = 0; p < paths; ++p) {
      const std::int32_t flags = C.ReadBitLong();
      target->BoundaryData.push_back(std::make_unique<Tzk2DBoundaryList>());
      Tzk2DBoundaryList& list = *target->BoundaryData.back();
      list.Flags = std::uint8_t(flags);
      if (flags & 4) pixelSize = true;
      auto add = [&](std::unique_ptr<Tzk2DCurve> edge) {
        if (!(flags & 0x20)) list.Edges.push_back(std::move(edge));
      };
      if (flags & 2) {
        const bool bulges = C.ReadBit() != 0;
        C.ReadBit();
        const std::int32_t n = Count(C, 128);
        auto poly = std::make_unique<Tzk2DPolyline>();
        for (std::int32_t i = 0; i < n; ++i) {
          poly->AddVertex(Read2D(C));
          if (bulges) poly->AddBulge(float(C.ReadBitDouble()));
        }
        add(std::move(poly));
      } else {
        const std::int32_t segments = Count(C, 8);
        for (std::int32_t s = 0; s < segments; ++s) {
          switch (C.ReadRawChar()) {
            case 1: {
              auto line = std::make_unique<Tzk2DLine>();
              line->StartPoint = Read2D(C);
              line->EndPoint = Read2D(C);
              add(std::move(line));
              break;
            }
            case 2: {
              auto arc = std::make_unique<Tzk2DArc>();
              arc->Center = Read2D(C);
              arc->Radius = C.ReadBitDouble();
              arc->StartAngle = C.ReadBitDouble() * kHatchDegrees;
              arc->EndAngle = C.ReadBitDouble() * kHatchDegrees;
              arc->SetCounterClockWise(C.ReadBit() != 0);
              add(std::move(arc));
              break;
            }
            case 3: {
              auto e = std::make_unique<Tzk2DEllipse>();
              e->Center = Read2D(C);
              e->MajorAxis = Read2D(C);
              e->Radius = C.ReadBitDouble();
              e->StartAngle = C.ReadBitDouble() * kHatchDegrees;
              e->EndAngle = C.ReadBitDouble() * kHatchDegrees;
              e->SetCounterClockWise(C.ReadBit() != 0);
              e->SetIsAngleInParam(false);
              add(std::move(e));
              break;
            }
            case 4: {
              auto spline = std::make_unique<Tzk2DSpline>();
              C.ReadBitLong();
              const bool rational = C.ReadBit() != 0;
              C.ReadBit();
              const std::int32_t knots = Count(C, 2);
              const std::int32_t controls = Count(C, 128);
              for (std::int32_t i = 0; i < knots; ++i) spline->AddKnot(C.ReadBitDouble());
              for (std::int32_t i = 0; i < controls; ++i) {
                spline->AddControl(Read2D(C));
                if (rational) C.ReadBitDouble();
              }
              add(std::move(spline));
              break;
            }
            default: break;
          }
        }
      }
      C.ReadBitLong();  // boundary objects; their handles are not read
    }
    C.ReadBitShort();
    C.ReadBitShort();
    if (hatch) {
      C.ReadBitDouble();
      C.ReadBitDouble();
      C.ReadBit();
      const std::int32_t lines = C.ReadBitShort();
      if (lines < 0) throw EdwgError(sDwgTruncated);
      C.NeedItems(std::uint64_t(lines), 10);
      hatch->PatternLineCount = lines;
      for (std::int32_t i = 0; i < lines; ++i) {
        auto line = std::make_unique<TzkHatchPatternData>();
        line->Angle = C.ReadBitDouble() * kHatchDegrees;
        C.Read2BitDouble(line->BasePoint);
        C.Read2BitDouble(line->Offset);
        line->DashCount = C.ReadBitShort();
        if (line->DashCount < 0) throw EdwgError(sDwgTruncated);
        if (line->DashCount != 0) {
          C.NeedItems(std::uint64_t(line->DashCount), 2);
          line->Lines = std::make_unique<TzkLines>();
          for (std::int32_t k = 0; k < line->DashCount; ++k)
            line->Lines->AddTick(C.ReadBitDouble());
          line->IsDash = true;
        }
        hatch->PatternData.push_back(std::move(line));
      }
    }
    if (pixelSize) C.ReadBitDouble();
    const std::int32_t seeds = Count(C, 128);
    C.SkipBits(std::uint64_t(seeds) * 128);
  }
};

// ---- ACIS ----

void AppendNumber(std::string& out, const char* format, double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, format, v);
  out += kSatSeparator;
  out += buf;
}

}  // namespace

std::string SabToSat(std::string_view Sab) {
  std::string out;
  std::size_t at = 0;
  bool intcurve = false;
  auto need = [&](std::size_t n) { return Sab.size() - at >= n; };
  auto le32 = [&] {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(Sab[at + std::size_t(i)]);
    at += 4;
    return v;
  };
  auto f64 = [&] {
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | std::uint8_t(Sab[at + std::size_t(i)]);
    at += 8;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  };
  while (at < Sab.size()) {
    const std::uint8_t tag = std::uint8_t(Sab[at++]);
    switch (tag) {
      case 4:
        if (!need(4)) return out;
        out += kSatSeparator;
        out += std::to_string(std::int32_t(le32()));
        break;
      case 6:
        if (!need(8)) return out;
        AppendNumber(out, "%g", f64());
        break;
      case 7: case 13: case 14: {
        if (!need(1)) return out;
        const std::size_t n = std::uint8_t(Sab[at++]);
        if (!need(n)) return out;
        const std::string_view s = Sab.substr(at, n);
        at += n;
        if (tag == 7) {
          out += kSatSeparator;
          out += std::to_string(n);
          out += kSatSeparator;
          out += s;
        } else if (tag == 13) {
          out += s;
        } else {
          out += s;
          out += '-';
          intcurve = s == "intcurve";
        }
        break;
      }
      case 12:
        if (!need(4)) return out;
        out += kSatSeparator;
        out += "$" + std::to_string(std::int32_t(le32()));
        break;
      case 15: out += kSatSeparator; out += '{'; break;
      case 16: out += kSatSeparator; out += '}'; break;
      case 17: out += kSatSeparator; out += '#'; break;
      case 19: case 20:
        if (!need(24)) return out;
        for (int i = 0; i < 3; ++i) AppendNumber(out, "%g", f64());
        break;
      case 21: {
        if (!need(1)) return out;
        const std::uint8_t e = std::uint8_t(Sab[at++]);
        if (e == 0) {
          out += kSatSeparator;
          out += intcurve ? "full" : "open";
        } else if (e == 2) {
          out += kSatSeparator;
          out += "periodic";
        }
        intcurve = false;
        break;
      }
      default: break;
    }
  }
  return out;
}

namespace {

class TdwgACISEntity : public TdwgEntity {
 public:
  bool HandlesLocated = false;
  void ReadEntity(TdwgBits& C) override {
    auto& a = static_cast<TzkDXFACISEntity&>(*Model);
    a.Data.clear();
    const int empty = C.ReadBit();
    const int after = C.ReadBit();
    const bool textMode = empty != 0 || after != 0;
    if (C.ReadRawChar() != kAcisVersionCode) return;
    C.ReadBitDouble();
    if (textMode) {
      for (;;) {
        const std::int32_t size = C.ReadBitLong();
        if (size <= 0) break;
        C.Need(std::uint64_t(size) * 8);
        for (std::int32_t i = 0; i < size; ++i) {
          std::uint8_t b = C.ReadRawChar();
          if (b == 9) b = 32;
          if (b >= 32 && b <= 127) a.Data.push_back(char((159 - b) ^ 0x5F));
        }
      }
      return;
    }
    // Binary: 1024-byte chunks up to the end marker; the cursor then stands right after it.
    std::string sab;
    std::size_t marker = std::string::npos;
    while (marker == std::string::npos) {
      const std::size_t n = std::size_t(std::min<std::uint64_t>(kSabChunk, C.BitsLeft() / 8));
      if (n == 0) throw EdwgError(sDwgTruncated);
      const std::size_t before = sab.size();
      sab.resize(before + n);
      C.ReadBytes(reinterpret_cast<std::uint8_t*>(sab.data() + before), n);
      marker = sab.find(std::string_view(kSabEnd, kSabEndBytes),
                        before > kSabEndBytes ? before - kSabEndBytes : 0);
    }
    C.BackBits(std::uint64_t(sab.size() - marker - kSabEndBytes) * 8);
    sab.resize(marker);
    for (char c : SabToSat(sab)) a.Data.push_back(char(c ^ 0x5F));
  }
  void References(TdwgReader& R) override {
    if (!HandlesLocated) Layer = LType = 0;
    TdwgEntity::References(R);
  }
};

class TdwgRegion : public TdwgACISEntity {
 public:
  void ReadEntity(TdwgBits& C) override {
    TdwgACISEntity::ReadEntity(C);
    for (int i = 0; i < kRegionHandleSearch && C.BitsLeft() >= 16; ++i) {
      if (C.ReadRawChar() != 0x41) continue;
      if (C.ReadRawChar() == 0x35) {
        HandlesLocated = true;
        return;
      }
      C.BackBits(8);
    }
  }
};

}  // namespace

std::unique_ptr<TdwgObject> NewDwgBody(int Type) {
  switch (Type) {
    case 37: return MakeDwgObject<TdwgRegion, TzkDXFRegion>();
    case 38: return MakeDwgObject<TdwgACISEntity, TzkDXF3dSolid>();
    case 39: return MakeDwgObject<TdwgACISEntity, TzkDXFBody>();
    case 78: return MakeDwgObject<TdwgHatch, TzkCADHatch>();
    default: return nullptr;
  }
}

}  // namespace orvel
