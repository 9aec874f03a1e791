// The element information command and its report.
#include "commands/ElementInfoCommand.h"

#include <cmath>
#include <cstdint>

#include "commands/InfoReport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

constexpr std::int32_t kElementInfoPickMask = 0x23F;
constexpr const char* kCrLf = "\r\n";

/// "label" + value + CR LF.
std::string Line(const char* label, const std::string& value) { return label + value + kCrLf; }

std::string Degrees(double radians) { return FormatMeasure(RadToDeg(radians)) + "°\r\n"; }

/// Letters compared without case; a double-byte character is compared as it is, so its trail
/// byte is never folded.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    if (IsSjisLeadByte(ca)) {
      if (ca != cb || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; };
    if (fold(ca) != fold(cb)) return false;
  }
  return true;
}

/// Live symbol references of the current page with the same name (the picked one included);
/// none while the current page is not shown.
int SymbolCount(const Drawing& d, const std::string& name) {
  const int page = d.CurrentPage();
  if (!d.PageShown(page)) return 0;
  int count = 0;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const EntityHeader& h = d.Header(i);
    if (h.Type() != kEntitySymbol || h.Page() != page || d.State(i).Erased()) continue;
    if (SameNameIgnoringCase(d.GetPoolString(GetSymbol(d.Geometry(i)).name), name)) ++count;
  }
  return count;
}

}  // namespace

const char* LineTypeName(int lineType) {
  static constexpr const char* kNames[] = {"実線", "破線", "点線", "一点鎖線", "二点鎖線", "太線", "作図線"};
  return lineType >= 0 && lineType <= 6 ? kNames[lineType] : kNames[0];
}

std::string ElementReport(const Drawing& d, std::int32_t index) {
  if (!d.IsEntity(index)) return {};
  const EntityHeader& h = d.Header(index);
  const EntityGeometry& g = d.Geometry(index);
  const std::string id = Line("ID : ", std::to_string(index));
  const std::string pen = "ペン番号 : " + std::to_string(h.Pen() + 1);
  const std::string lineType = LineTypeName(h.LineType());
  std::string r;
  switch (h.Type()) {
    case kEntityPoint: {
      const PointGeometry p = GetPoint(g);
      r = "要素 : 点\r\n" + id + Line("X : ", FormatMeasure(p.x)) + Line("Y : ", FormatMeasure(p.y)) + pen;
      break;
    }
    case kEntityLine: {
      const LineGeometry l = GetLine(g);
      const Point2 a{l.x1, l.y1}, b{l.x2, l.y2};
      r = "要素 : 直線\r\n" + id + Line("X1 : ", FormatMeasure(l.x1)) + Line("Y1 : ", FormatMeasure(l.y1)) +
          Line("X2 : ", FormatMeasure(l.x2)) + Line("Y2 : ", FormatMeasure(l.y2)) +
          "角度 : " + Degrees(PseudoAngleToAngle(PseudoAngle(a, b))) +
          Line("長さ : ", FormatMeasure(Distance(a, b))) + pen + kCrLf + "線種 : " + lineType;
      break;
    }
    case kEntityCircle: {
      const ArcGeometry c = GetArc(g);
      r = "要素 : 円\r\n" + id + Line("中心X : ", FormatMeasure(c.cx)) + Line("中心Y : ", FormatMeasure(c.cy)) +
          Line("半径 : ", FormatMeasure(c.r)) + Line("直径 : ", FormatMeasure(2 * c.r)) + pen + kCrLf +
          "線種 : " + lineType;
      break;
    }
    case kEntityArc: {
      const ArcGeometry a = GetArc(g);
      const double length = RadToDeg(std::abs(a.end - a.start)) * a.r * kPi / 180;
      r = "要素 : 円弧\r\n" + id + Line("中心X : ", FormatMeasure(a.cx)) + Line("中心Y : ", FormatMeasure(a.cy)) +
          Line("半径 : ", FormatMeasure(a.r)) + Line("直径 : ", FormatMeasure(2 * a.r)) +
          "開始角度 : " + Degrees(a.start) + "終了角度 : " + Degrees(a.end) +
          Line("弧長 : ", FormatMeasure(length)) + pen + kCrLf + "線種 : " + lineType;
      break;
    }
    case kEntitySymbol: {
      const SymbolGeometry s = GetSymbol(g);
      const std::string& name = d.GetPoolString(s.name);
      r = "要素 : シンボル\r\n" + id + Line("名前 : ", Cp932ToUtf8(name)) + Line("配置X : ", FormatMeasure(s.x)) +
          Line("配置Y : ", FormatMeasure(s.y)) + Line("倍率 : ", FormatMeasure(s.scale)) +
          "配置角度 : " + Degrees(s.angle);
      if (h.Page() == d.CurrentPage()) r += "配置数 : " + std::to_string(SymbolCount(d, name));
      else r += "他ページ要素\r\n";
      break;
    }
    case kEntityEllipse: {
      const EllipseGeometry e = GetEllipse(g);
      r = "要素 : 楕円\r\n" + id + Line("中心X : ", FormatMeasure(e.cx)) + Line("中心Y : ", FormatMeasure(e.cy)) +
          "配置角度 : " + Degrees(e.rotation) + Line("長径 : ", FormatMeasure(2 * e.a)) +
          Line("短径 : ", FormatMeasure(2 * e.b)) + "開始角度 : " + Degrees(e.start) +
          "終了角度 : " + Degrees(e.end) + pen + kCrLf + "線種: " + lineType;
      break;
    }
    case kEntityNote:
      r = "要素 : 注記\r\n" + id + Line("配置X : ", FormatMeasure(g.F(0))) + Line("配置Y : ", FormatMeasure(g.F(1))) +
          "配置角度 : " + Degrees(g.F(2)) + Line("文字サイズ : ", FormatMeasure(g.F(3))) +
          (h.Slanted() ? "スラント : On" : "スラント : Off") + "\r\n文字 : " +
          Cp932ToUtf8(d.GetPoolString(g.I(4))) + kCrLf + pen + kCrLf;
      break;
    default: return {};
  }
  return r + "\r\nページ : " + std::to_string(h.Page()) + kCrLf;
}

void ElementInfoCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    SetPrompt(w, "解析要素選択して下さい。");
    SetPickMask(w, kElementInfoPickMask);
    SetInputFlags(w, 0);
    session.step = 1;
    return;
  }
  if (event == kEventEntityPicked) {
    const std::string report = ElementReport(w.drawing(), event.pickedEntity);
    if (report.empty()) {
      // Leader notes, arrows and balloons have no report: the step waits for another pick.
      TheUi().Beep();
      return;
    }
    WriteInformation(w, report);
  } else {
    TheUi().Beep();
  }
  w.screen().TakeFocus();
  StartCommand(w, -1);
}

}  // namespace orvel
