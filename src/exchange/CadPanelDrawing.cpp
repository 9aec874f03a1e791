// Drawing files into the viewer panel's store, for the open dialog's preview.
#include "exchange/CadPanelDrawing.h"

#include <array>
#include <cmath>
#include <new>

#include "document/DrawingFile.h"
#include "document/DrawingRecords.h"
#include "document/EntityRecords.h"
#include "document/RunState.h"
#include "document/TitleFrameFile.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelFullWidth.h"
#include "platform/ByteOrder.h"
#include "platform/FileBytes.h"
#include "platform/Settings.h"

namespace orvel {

namespace {

/// The file is read through a window of this size, never held whole.
constexpr std::size_t kReadWindowBytes = std::size_t{1} << 20;
constexpr int kPageNames = 256;

/// A fault that ends the reading with its own name as the message.
struct NamedFault {
  const char* name;
};

// Drawing line type → panel pen style: dashed is shown dotted like dotted; the old thick and
// the construction line types are shown solid.
int Dg4RecordLineType(int drawingLineType) {
  static constexpr int kStyles[8] = {0, 2, 2, 3, 4, 0, 0, 0};
  return kStyles[drawingLineType & 7];
}
int Dg4RecordColor(const EntityHeader& h) { return h.Pen() + 1; }
int Dg4RecordWidth(const EntityHeader& h) { return h.Thick() ? 2 : 1; }

std::string ReadError(std::int32_t counter) {
  return "DG4 Read Error Line is : " + std::to_string(counter);
}

class DrawingPreviewReader {
 public:
  DrawingPreviewReader(TCADPanel& panel, ByteReader& r, bool pageZeroOnly,
                       const PanelTitleFrames& titleFrames, std::int32_t recordLimit)
      : panel_(panel), r_(r), pageZeroOnly_(pageZeroOnly), titleFrames_(titleFrames),
        recordLimit_(recordLimit) {}

  std::string Run() {
    panel_.SetDimScale(1.0);
    // The magic is not compared: whatever the dialog was pointed at is read as a drawing.
    if (r_.Take(kDrawingHeaderBytes).empty()) return r_.SourceFailed() ? ReadError(counter_) : "";
    try {
      while (panel_.RecordLength() < recordLimit_ && !panel_.StopRequested()) {
        EntityHeader h;
        if (!r_.Read(h.bytes)) {
          // Fewer than four bytes left end the records; a file that could not be read on is
          // reported.
          if (r_.SourceFailed()) return ReadError(counter_);
          break;
        }
        if (h.Type() == kPageMarker) {
          if (!ReadPageMarker(h)) return ReadError(counter_);
          continue;
        }
        const KindLayout layout = LayoutOfKind(h.Type());
        if (!layout.known) break;  // an unknown kind ends the reading, without a message
        EntityGeometry g;
        std::array<std::string, 3> strings;
        if (!ReadEntityBody(r_, h, g, strings)) return ReadError(counter_);
        Append(h, g, strings);
      }
    } catch (const NamedFault& fault) {
      return fault.name;
    } catch (const std::exception&) {
      return ReadError(counter_);
    }
    return {};
  }

 private:
  bool ReadPageMarker(const EntityHeader& h) {
    const auto body = r_.Take(PageRecord::kBytes);
    if (body.empty()) return false;
    const PageRecord page = PageRecord::Decode(body.first<PageRecord::kBytes>());
    std::string frameName, pageName;
    if (page.titleFrameName != -1 && !ReadStoredString(r_, frameName)) return false;
    if (page.pageName != -1 && !ReadStoredString(r_, pageName)) return false;
    pageNames_[h.Page()] = pageName;
    if (h.Page() == 0) {
      drawingScale_ = page.drawingScale;
      panel_.SetDimScale(page.dimensionScale);
      LoadTitleOverlay(page, frameName);
    }
    return true;
  }

  // Page 0's title frame from the title-frame folder, scaled by page 0's drawing scale and
  // placed at its base point, before the drawing's own records.
  void LoadTitleOverlay(const PageRecord& page, const std::string& frameName) {
    if (!titleFrames_) return;
    const std::shared_ptr<const TitleFrameContent> frame = titleFrames_(frameName);
    if (!frame || !frame->valid) return;
    if (drawingScale_ == 0) throw NamedFault{"ZeroDivide"};
    const double s = 1.0 / drawingScale_;
    const double bx = page.titleBaseX, by = page.titleBaseY;
    const std::string& layer = pageNames_[0];
    for (const TitleFrameRecord& rec : frame->records) {
      if (panel_.RecordLength() >= recordLimit_) return;
      const int lt = Dg4RecordLineType(rec.LineType());
      const double* d = rec.d;
      switch (rec.Kind()) {
        case kEntityLine:
          panel_.AddLine(d[0] * s + bx, d[1] * s + by, d[2] * s + bx, d[3] * s + by, lt, 1,
                         kPanelTitleColor, layer);
          break;
        case kEntityCircle:
          panel_.AddCircle(d[0] * s + bx, d[1] * s + by, d[2] * s, lt, 1, kPanelTitleColor, layer);
          break;
        case kEntityArc:
          panel_.AddArc(d[0] * s + bx, d[1] * s + by, d[2] * s, d[3], d[4], lt, 1,
                        kPanelTitleColor, layer);
          break;
        case kEntityNote:
          if (rec.textSlot != -1)
            panel_.AddText(rec.note[0] * s + bx, rec.note[1] * s + by, rec.note[2],
                           rec.note[3] * s, kPanelTitleColor, rec.text, layer);
          break;
        default: break;
      }
    }
  }

  // Page test A (shapes, notes, leaders, balloons) honours pageZeroOnly; test B (hatch lines
  // and the dimensions the panel draws) takes page 0 alone in any case.
  bool PassesA(const EntityHeader& h) const { return !pageZeroOnly_ || h.Page() == 0; }
  static bool PassesB(const EntityHeader& h) { return h.Page() == 0; }

  void Append(const EntityHeader& h, const EntityGeometry& g,
              const std::array<std::string, 3>& strings) {
    const int lt = Dg4RecordLineType(h.LineType());
    const int wd = Dg4RecordWidth(h);
    const int col = Dg4RecordColor(h);
    const std::string& layer = pageNames_[h.Page()];
    auto d = [&g](int i) { return g.D(i); };
    auto w = [&g](int i) { return static_cast<double>(g.F(i)); };
    constexpr int a = kPanelDrawingArrow;
    switch (h.Type()) {
      case kEntityPoint:
        if (!PassesA(h)) return;
        panel_.AddPoint(d(0), d(1), col, layer);
        ++counter_;
        return;
      case kEntityLine:
        if (!PassesA(h)) return;
        panel_.AddLine(d(0), d(1), d(2), d(3), lt, wd, col, layer);
        ++counter_;
        return;
      case kEntityCircle:
        if (!PassesA(h)) return;
        panel_.AddCircle(d(0), d(1), d(2), lt, wd, col, layer);
        ++counter_;
        return;
      case kEntityArc:
        if (!PassesA(h)) return;
        panel_.AddArc(d(0), d(1), d(2), d(3), d(4), lt, wd, col, layer);
        ++counter_;
        return;
      case kEntityEllipse:
        if (!PassesA(h)) return;
        panel_.AddElps(d(0), d(1), d(2), d(3), d(4), d(5), d(6), lt, wd, 0, layer);
        return;
      case kEntityHatching: {
        if (!PassesB(h)) return;
        // The count bits reach 15, the record holds four lines.
        const int count = std::min(h.ChainCount(), kPanelMaxHatchLines);
        for (int i = 0; i < count; ++i)
          panel_.AddLine(w(i), w(4 + i), w(8 + i), w(12 + i), lt, wd, col, layer);
        return;
      }
      case kEntityLinearDim: {
        if (!PassesB(h)) return;
        // Words 6-7 are the direction of the extension lines (cos, sin), as the main view
        // reads them; a horizontal dimension stores (0, 1).
        const double cosine = w(6), sine = w(7);
        if (!std::isfinite(cosine) || !std::isfinite(sine)) throw NamedFault{"InvalidOp"};
        const double angle = std::atan2(sine, cosine);
        panel_.AddDim(w(0), w(1), w(2), w(3), w(4), w(5), angle, a, a, col,
                      ToFullWidth(strings[0]), layer);
        return;
      }
      case kEntityChamferDim:
        if (!PassesB(h)) return;
        panel_.AddDimCf(w(0), w(1), w(2), w(3), w(4), w(5), a, col, ToFullWidth(strings[0]),
                        layer);
        return;
      case kEntityRadiusDim:
        if (!PassesB(h)) return;
        if (h.InsideRadius())
          panel_.AddDimRin(w(0), w(1), w(2), w(3), w(4), w(5), a, col, ToFullWidth(strings[0]),
                           layer);
        else
          panel_.AddDimR(w(0), w(1), w(2), w(3), w(4), w(5), a, col, ToFullWidth(strings[0]),
                         layer);
        return;
      case kEntityDiameterDim:
        if (!PassesB(h)) return;
        panel_.AddDimPie(w(0), w(1), w(2), w(3), w(4), a, a, col, ToFullWidth(strings[0]),
                         layer);
        return;
      case kEntityAngleDim:
        if (!PassesB(h)) return;
        panel_.AddDimAngl(w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7), a, a, col,
                          ToFullWidth(strings[0]), layer);
        return;
      case kEntityNote:
        if (!PassesA(h)) return;
        panel_.AddText(w(0), w(1), w(2), w(3) * panel_.DimScale(), col, ToFullWidth(strings[0]),
                       layer);
        return;
      case kEntityLeaderNote:
        if (!PassesA(h)) return;
        panel_.AddTxArrow(w(0), w(1), w(2), w(3), a, col, strings[0], layer);
        return;
      case kEntityArrow:
        if (!PassesA(h)) return;
        panel_.AddSecAr1(w(0), w(1), w(2), w(3), a, col, layer);
        return;
      case kEntityArrowOneBend:
        if (!PassesA(h)) return;
        panel_.AddSecAr2(w(0), w(1), w(2), w(3), w(4), w(5), a, col, layer);
        return;
      case kEntityArrowTwoBends:
        if (!PassesA(h)) return;
        panel_.AddSecAr3(w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7), a, col, layer);
        return;
      case kEntityBalloon:
        if (!PassesA(h)) return;
        panel_.AddBaln(w(0), w(1), w(2), w(3), w(4), a, col, ToFullWidth(strings[0]), layer);
        return;
      default:
        // Symbol references, curves, coordinate, automatic and progressive dimensions: their
        // bytes and strings were read, nothing is shown.
        return;
    }
  }

  TCADPanel& panel_;
  ByteReader& r_;
  const bool pageZeroOnly_;
  const PanelTitleFrames& titleFrames_;
  const std::int32_t recordLimit_;
  std::array<std::string, kPageNames> pageNames_;
  double drawingScale_ = 1.0;
  std::int32_t counter_ = 0;  // points, lines, circles and arcs read
};

}  // namespace

std::string ReadPanelDrawing(TCADPanel& panel, ByteReader& reader, bool pageZeroOnly,
                             const PanelTitleFrames& titleFrames, std::int32_t recordLimit) {
  return DrawingPreviewReader(panel, reader, pageZeroOnly, titleFrames, recordLimit).Run();
}

std::string TCADPanel::ReadDG4(const std::string& FileName, bool PageZeroOnly) {
  // Every failure is caught here: a preview never throws at the dialog showing it.
  try {
    RegularFileReader file(FileName);
    if (!file.IsOpen()) return FileName + kCannotOpenSuffix;
    ByteReader r([&file](std::span<std::uint8_t> into) { return file.Read(into); },
                 kReadWindowBytes);
    // The title frames live in the program's title-frame folder, as for the drawing window.
    TitleFrameFolder titles(Settings.TitleFolder, &ParseValidTitleFrame);
    return ReadPanelDrawing(
        *this, r, PageZeroOnly,
        [&titles](std::string_view name) { return titles.Load(name); },
        RecordLimit(TheRunState().maxEntities));
  } catch (const std::exception&) {
    return FileName + kCannotOpenSuffix;
  }
}

}  // namespace orvel
