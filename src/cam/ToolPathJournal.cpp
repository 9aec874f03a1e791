// The tool-path journal: its records, its file and how its moves are drawn.
#include "cam/ToolPathJournal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cam/CamJob.h"
#include "cam/CamRunState.h"
#include "document/ChildForm.h"
#include "document/DrawingView.h"
#include "document/RubberBand.h"
#include "platform/ByteOrder.h"
#include "platform/ProgramPath.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::size_t kPenOffset = 4;
constexpr std::size_t kOperationOffset = 8;
constexpr std::size_t kValuesOffset = 12;
/// Line types the path is drawn with: rapid moves and dashed circles broken, the rest solid.
constexpr int kPathBrokenLine = 2;
constexpr int kPathSolidLine = 0;

constexpr const char* kJournalFailedText = "軌跡用一時ファイルが作成できません。";
/// Records the replay reads at a time.
constexpr std::size_t kRecordsPerRead = 1260;

/// The arrowhead whose tip is at tip and whose base centre lies at distance A behind it
/// along back (a unit vector pointing away from the travel).
void DrawArrowHead(RenderContext& ctx, Point2 tip, Point2 back) {
  const double a = ctx.sizes.arrowWidth;
  const double h = ctx.sizes.arrowHeight;
  const Point2 base{tip.x + back.x * a / 2, tip.y + back.y * a / 2};
  // The barbs lie across the travel on either side of the base.
  const Point2 p1{base.x + back.y * h / 2, base.y - back.x * h / 2};
  const Point2 p2{base.x - back.y * h / 2, base.y + back.x * h / 2};
  ViewPainter& p = ctx.painter;
  p.DrawLine(tip.x, tip.y, p1.x, p1.y);
  p.DrawLine(tip.x, tip.y, p2.x, p2.y);
  p.DrawLine(p1.x, p1.y, p2.x, p2.y);
}

}  // namespace

void ToolPathRecord::Encode(std::span<std::uint8_t, kBytes> out) const {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  out[0] = kind;
  StoreI32(&out[kPenOffset], pen);
  out[kOperationOffset] = static_cast<std::uint8_t>(operation);
  out[kOperationOffset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(operation) >> 8);
  for (std::size_t i = 0; i < v.size(); ++i) StoreF64(&out[kValuesOffset + 8 * i], v[i]);
}

ToolPathRecord ToolPathRecord::Decode(std::span<const std::uint8_t, kBytes> in) {
  ToolPathRecord r;
  r.kind = in[0];
  r.pen = LoadI32(&in[kPenOffset]);
  r.operation = static_cast<std::int16_t>(in[kOperationOffset] | (in[kOperationOffset + 1] << 8));
  for (std::size_t i = 0; i < r.v.size(); ++i) r.v[i] = LoadF64(&in[kValuesOffset + 8 * i]);
  return r;
}

void ToolPathJournal::Append(const ToolPathRecord& r) {
  std::array<std::uint8_t, ToolPathRecord::kBytes> bytes{};
  r.Encode(bytes);
  file_.Append({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void ToolPathJournal::ForEach(const std::function<void(const ToolPathRecord&)>& fn) const {
  // Whole records a read at a time: a full redraw replays the journal, which may be long.
  std::vector<char> chunk(ToolPathRecord::kBytes * kRecordsPerRead);
  for (std::uint64_t at = 0;;) {
    const std::ptrdiff_t n = file_.Read(at, chunk);
    const std::size_t records = n > 0 ? static_cast<std::size_t>(n) / ToolPathRecord::kBytes : 0;
    for (std::size_t i = 0; i < records; ++i)
      fn(ToolPathRecord::Decode(std::span<const std::uint8_t, ToolPathRecord::kBytes>(
          reinterpret_cast<const std::uint8_t*>(chunk.data()) + i * ToolPathRecord::kBytes, ToolPathRecord::kBytes)));
    if (records < kRecordsPerRead) return;
    at += chunk.size();
  }
}

ToolPathJournal& TheToolPathJournal() {
  static ToolPathJournal journal;
  return journal;
}

void OpenToolPathFile() {
  if (!TheToolPathJournal().Open(ProgramPath("WORK/", "CTPT.DAT"))) ShowWarning(kJournalFailedText);
}

void CloseToolPathFile() { TheToolPathJournal().Close(); }

void DrawPathLine(RenderContext& ctx, double x1, double y1, double x2, double y2) {
  const UnitVectorResult u = UnitVector({x1, y1}, {x2, y2});
  DrawArrowHead(ctx, {x2, y2}, {-u.ux, -u.uy});
  ctx.painter.DrawLine(x1, y1, x2, y2);
}

void DrawPathArc(RenderContext& ctx, bool clockwise, double cx, double cy, double r,
                 double angle1, double angle2) {
  ctx.painter.DrawArc(cx, cy, r, angle1, angle2);
  const double at = clockwise ? angle1 : angle2;
  const Point2 tip{cx + r * std::cos(at), cy + r * std::sin(at)};
  const UnitVectorResult u = UnitVector({cx, cy}, tip);
  // Backwards along the travel at the tip: a clockwise move travels along (u.y, -u.x).
  const Point2 back = clockwise ? Point2{-u.uy, u.ux} : Point2{u.uy, -u.ux};
  DrawArrowHead(ctx, tip, back);
}

void DrawToolPathRecord(RenderContext& ctx, const ToolPathRecord& r) {
  ViewPainter& p = ctx.painter;
  const bool dashed = r.kind == kPathRapid || r.kind == kPathDashedCircle;
  p.SelectPen(dashed ? kPathBrokenLine : kPathSolidLine, r.pen, 0);
  const auto& v = r.v;
  switch (r.kind) {
    case kPathRapid:
    case kPathCut: DrawPathLine(ctx, v[0], v[1], v[2], v[3]); break;
    case kPathCwArc: DrawPathArc(ctx, true, v[0], v[1], v[2], v[3], v[4]); break;
    case kPathCcwArc: DrawPathArc(ctx, false, v[0], v[1], v[2], v[3], v[4]); break;
    case kPathCircle:
    case kPathCircle30:
    case kPathDashedCircle: p.DrawCircle(v[0], v[1], v[2]); break;
    case kPathToolSlot:
      DrawToolSlot(p, v[0], v[1], v[2], v[3], v[4]);
      DrawPathLine(ctx, v[0], v[1], v[2], v[3]);
      break;
    default: break;
  }
}

void RecordToolPathSegment(TChildForm& w, const CamJob& job, int kind, int pen, double v1, double v2,
                           double v3, double v4, double v5) {
  CamRunState& run = job.run;
  ToolPathRecord r;
  r.kind = static_cast<std::uint8_t>(kind);
  r.pen = pen;
  r.operation = run.OperationCount;
  r.v = {v1, v2, v3, v4, v5};
  RenderContext& ctx = w.context();
  ctx.painter.canvas().SetPenMode(PenMode::Copy);
  DrawToolPathRecord(ctx, r);
  w.screen().Invalidate();
  job.journal.Append(r);
  ++run.ToolPathRecordCount;
}

void RedrawToolPath(TChildForm& w, const CamJob& job, RenderContext& ctx) {
  ctx.painter.canvas().SetPenMode(PenMode::Copy);
  if (w.drawing().Origin().active) DrawLocalOriginMark(w.view(), w.drawing(), false);
  const CamRunState& run = job.run;
  job.journal.ForEach([&](const ToolPathRecord& r) {
    if (r.operation < 0 || r.operation >= kCamOperationSlots) return;
    if (!run.OperationActive[static_cast<std::size_t>(r.operation)]) return;
    DrawToolPathRecord(ctx, r);
  });
}

}  // namespace orvel
