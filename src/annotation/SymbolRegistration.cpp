// The symbol registration command and what it collects and writes.
#include "annotation/SymbolRegistration.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "annotation/NoteSteps.h"
#include "annotation/StrokeFont.h"
#include "annotation/SymbolFile.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "document/ViewPainter.h"
#include "platform/AngleTurns.h"
#include "platform/AtomicSave.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/RectOutcode.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr const char* kSymbolFilter = "ORVEL シンボル形式(*.QMS)|*.QMS";
constexpr const char* kSymbolPathTooLongText = "シンボルのパスが長すぎます。";
constexpr const char* kCannotWriteText = "シンボルファイルを保存できません。";

// The origin and corners of the registration in progress in a window.
struct Registration {
  Point2 origin;
  Point2 corner1;
  Point2 corner2;
  std::string path;  // the file chosen, while the command asks whether to replace it
};

bool Inside(Point2 lo, Point2 hi, double x, double y) {
  return RectOutcode(lo.x, hi.y, hi.x, lo.y, x, y) == 0;
}

// Samples the circle from start in fixed steps while below end (the start always), a turn at
// most; true at the first sample inside the window.
bool CircleSampleInside(const ArcGeometry& a, double end, Point2 lo, Point2 hi) {
  const int maxSamples = StepsInATurn(kRegistrationSampleStep);
  double t = a.start;
  int samples = 0;
  do {
    if (Inside(lo, hi, a.cx + a.r * std::cos(t), a.cy + a.r * std::sin(t))) return true;
    t += kRegistrationSampleStep;
  } while (t < end && ++samples < maxSamples);
  return false;
}

bool Collected(const Drawing& d, std::int32_t i, Point2 lo, Point2 hi) {
  const EntityHeader& h = d.Header(i);
  const EntityGeometry& g = d.Geometry(i);
  const bool construction = h.LineType() == kLineConstruction;
  switch (h.Type()) {
    case kEntityLine: {
      if (construction) return false;
      const LineGeometry l = GetLine(g);
      return ClipSegment(lo.x, hi.y, hi.x, lo.y, l.x1, l.y1, l.x2, l.y2);
    }
    case kEntityCircle: {
      if (construction) return false;
      ArcGeometry a = GetArc(g);
      a.start = 0;
      return CircleSampleInside(a, kTwoPi, lo, hi);
    }
    case kEntityArc: {
      if (construction) return false;
      const ArcGeometry a = GetArc(g);
      return CircleSampleInside(a, a.end, lo, hi);
    }
    case kEntityNote: return Inside(lo, hi, g.F(0), g.F(1));
    default: return false;
  }
}

SymbolPrimitive ShapeRecord(const EntityHeader& h, const EntityGeometry& g, Point2 o) {
  SymbolPrimitive p;
  p.kind = h.Type();
  p.lineType = h.LineType();
  p.pen = h.Pen();
  p.width = h.Thick() ? 1 : 0;
  if (p.kind == kEntityLine) {
    const LineGeometry l = GetLine(g);
    p.v[0] = l.x1 - o.x;
    p.v[1] = l.y1 - o.y;
    p.v[2] = l.x2 - o.x;
    p.v[3] = l.y2 - o.y;
    p.v[4] = 0.0;
  } else {
    const ArcGeometry a = GetArc(g);
    p.v[0] = a.cx - o.x;
    p.v[1] = a.cy - o.y;
    p.v[2] = a.r;
    p.v[3] = p.kind == kEntityCircle ? 0.0 : a.start;
    p.v[4] = p.kind == kEntityCircle ? kTwoPi : a.end;
  }
  return p;
}

/// The steps at which the command waits for the file dialog's answer and for the answer
/// whether to replace the file chosen.
constexpr std::int32_t kFileStep = 4;
constexpr std::int32_t kReplaceStep = 5;

/// Writes the collected elements as the symbol file path; the command ends.
void SaveSymbol(TChildForm& w, const std::string& path) {
  const Registration& r = w.session().StepState<Registration>();
  const std::vector<std::uint8_t> bytes = EncodeSymbolFile(RegistrationRecords(w, r.origin));
  // Through a temporary file: a failed write leaves an existing symbol as it was.
  const AtomicSaveResult saved =
      WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!saved) {
    ShowWarning(std::string(kCannotWriteText) + "\n" + path + "\n" + saved.error);
  } else {
    const Drawing& d = w.drawing();
    for (std::int32_t i = 0; i < d.Count(); ++i)
      if (d.State(i).Has(EntityState::kTempMark)) w.DrawEntity(i, kOwnPen);
  }
  StartCommand(w, -1);
}

/// The answer whether to replace the chosen file: OK writes it, else another second corner may
/// be given.
void ReplaceAnswered(TChildForm& w, const QuestionAnswer& replace) {
  if (replace.result != MsgResult::Ok) {
    w.session().step = 3;
    return;
  }
  SaveSymbol(w, w.session().StepState<Registration>().path);
}

/// The file dialog's answer: no file ends the command, a path too long is refused, a file that
/// exists is replaced only when the user says so (asked at kReplaceStep).
void FileAnswered(TChildForm& w, const QuestionAnswer& file) {
  if (!file.Accepted()) {
    StartCommand(w, -1);  // no file chosen: the command ends
    return;
  }
  const std::string& path = file.text;
  if (Utf8ToCp932(path).size() > kMaxSymbolPathBytes) {
    w.session().step = 3;
    ShowWarning(kSymbolPathTooLongText);
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    SaveSymbol(w, path);
    return;
  }
  w.session().StepState<Registration>().path = path;
  w.session().step = kReplaceStep;
  const std::optional<QuestionAnswer> now =
      AskStep(w, MessageQuestion(path, "シンボル更新しますか！", MsgIcon::None, MsgButtons::OkCancel));
  if (now) ReplaceAnswered(w, *now);
}

// Step 3 once corner 2 is known: collect, then ask the file at kFileStep and write. Nothing to
// collect keeps the step at 3.
void CollectAndAsk(TChildForm& w) {
  const Registration& r = w.session().StepState<Registration>();
  if (Distance(r.corner1, r.corner2) < kMinEntityLength) {
    TheUi().Beep();
    return;
  }
  w.StopRubberBand();
  const Point2 lo{std::min(r.corner1.x, r.corner2.x), std::min(r.corner1.y, r.corner2.y)};
  const Point2 hi{std::max(r.corner1.x, r.corner2.x), std::max(r.corner1.y, r.corner2.y)};
  if (CollectForRegistration(w, lo, hi) == 0) {
    ShowWarning("指定範囲に対象要素がありません。");
    return;
  }
  SetPrompt(w, "保存シンボル名を入力して下さい。");
  SetPickMask(w, 0);
  FileDialogRequest request;
  request.filter = kSymbolFilter;
  request.defaultExtension = "QMS";
  request.initialFolder = Settings.SymbolFolder;
  request.confirmOverwrite = false;  // the command asks itself
  w.session().step = kFileStep;
  if (const std::optional<QuestionAnswer> now = AskStep(w, FileQuestion(request, true))) FileAnswered(w, *now);
}

}  // namespace

int CollectForRegistration(TChildForm& w, Point2 lo, Point2 hi) {
  Drawing& d = w.drawing();
  int count = 0;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    EntityState& s = d.State(i);
    s.Set(EntityState::kTempMark, false);
    if (!s.Has(EntityState::kDrawn) || s.Erased() || d.Header(i).Page() != d.CurrentPage()) continue;
    if (!Collected(d, i, lo, hi)) continue;
    w.DrawEntity(i, kHighlightPen);
    s.Set(EntityState::kTempMark, true);
    ++count;
  }
  return count;
}

std::vector<SymbolPrimitive> NoteStrokeRecords(const TChildForm& w, std::int32_t index,
                                               Point2 origin) {
  const Drawing& d = w.drawing();
  const EntityHeader& h = d.Header(index);
  const EntityGeometry& g = d.Geometry(index);
  StrokeTextStyle style;
  style.height = g.F(3) * d.Page(d.CurrentPage()).dimensionScale;
  style.angle = g.F(2);
  style.slanted = h.Slanted();
  style.slantFactor = TheRunState().slantFactor;
  std::vector<SymbolPrimitive> out;
  for (const StrokeSegment& s : StrokeTextSegments(StrokeFont::BuiltIn(), d.GetPoolString(g.I(4)),
                                                   g.F(0), g.F(1), style)) {
    SymbolPrimitive p;
    p.kind = kEntityLine;
    p.pen = h.Pen();
    p.width = h.Thick() ? 1 : 0;
    p.v[0] = s.x1 - origin.x;
    p.v[1] = s.y1 - origin.y;
    p.v[2] = s.x2 - origin.x;
    p.v[3] = s.y2 - origin.y;
    out.push_back(p);
  }
  return out;
}

std::vector<SymbolPrimitive> RegistrationRecords(const TChildForm& w, Point2 origin) {
  const Drawing& d = w.drawing();
  std::vector<SymbolPrimitive> out;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (!d.State(i).Has(EntityState::kTempMark)) continue;
    const int kind = d.Header(i).Type();
    if (kind == kEntityNote) {
      const std::vector<SymbolPrimitive> strokes = NoteStrokeRecords(w, i, origin);
      out.insert(out.end(), strokes.begin(), strokes.end());
    } else if (kind == kEntityLine || kind == kEntityCircle || kind == kEntityArc) {
      out.push_back(ShapeRecord(d.Header(i), d.Geometry(i), origin));
    }
  }
  return out;
}

void RegisterSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  Registration& r = session.StepState<Registration>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "登録原点を入力して下さい。", kPointPickMask, kPointInputFlags);
      ShowDefaultValue(w, false, 0);
      session.step = 1;
      return;
    case 1:
      if (const auto p = TakePoint(w, event)) {
        r.origin = *p;
        SetPrompt(w, "登録範囲１を入力して下さい。");
        session.step = 2;
      }
      return;
    case 2:
      if (const auto p = TakePoint(w, event)) {
        r.corner1 = *p;
        SetPrompt(w, "登録範囲２を入力して下さい。");
        w.rubberBand().Rectangle(w.context(), kRubberStart | kRubberDraw, {p->x, p->y});
        session.step = 3;
      }
      return;
    case 3:
      if (const auto p = TakePoint(w, event)) {
        r.corner2 = *p;
        CollectAndAsk(w);
      }
      return;
    case kFileStep:
    case kReplaceStep: {
      const std::optional<QuestionAnswer> answer = AnswerOf(event);
      if (!answer) TheUi().Beep();  // the question is still open
      else if (session.step == kFileStep) FileAnswered(w, *answer);
      else ReplaceAnswered(w, *answer);
      return;
    }
  }
}

}  // namespace orvel
