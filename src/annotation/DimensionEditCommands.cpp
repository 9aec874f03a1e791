// Moving, aligning and editing dimensions.
#include "annotation/DimensionEditCommands.h"

#include <cmath>
#include <optional>

#include "annotation/DimensionSteps.h"
#include "annotation/DimensionText.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "document/QuestionTicket.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

constexpr const char* kLinearOnlyText = "整列対象は水平.垂直.距離寸法のみです。";
// How far the helper points of the reference and perpendicular lines lie (mm).
constexpr double kHelperLength = 100;

// The dimension being moved or edited and the alignment reference of the command in progress
// in a window.
struct EditState {
  std::int32_t moved = -1;
  AlignReference reference;
  std::int32_t edited = -1;
};

// Step 0 of the three commands: a dimension of the current page is picked.
void PromptDimension(TChildForm& w, const char* prompt) {
  DeclareFirstStep(w, prompt, kPickDimensions | kPickCurrentPageOnly, 0);
  w.session().step = 1;
}

Point2 Word(const EntityGeometry& g, int w) { return {g.F(w), g.F(w + 1)}; }

}  // namespace

void MoveDimensionText(int kind, EntityGeometry& g, Point2 p, bool centre,
                       const Drawing& drawing) {
  switch (kind) {
    case kEntityProgressiveXDim: g.SetF(1, static_cast<float>(p.y)); break;
    case kEntityProgressiveYDim: g.SetF(0, static_cast<float>(p.x)); break;
    default:
      g.SetF(0, static_cast<float>(p.x));
      g.SetF(1, static_cast<float>(p.y));
      if (kind == kEntityLinearDim && centre) CentreDimensionText(g, drawing);
      break;
  }
}

AlignReference AlignReferenceOf(const EntityGeometry& g) {
  const double s = g.F(6), c = g.F(7);
  const Point2 t = Word(g, 0);
  const Point2 q{t.x + kHelperLength * c, t.y - kHelperLength * s};
  const Point2 a = Word(g, 2), b = Word(g, 4);
  const double da = DistanceToLine(q, t, a), db = DistanceToLine(q, t, b);
  AlignReference r;
  r.f1 = {a.x + da * s, a.y + da * c};
  r.f2 = {b.x + db * s, b.y + db * c};
  r.theta = PseudoAngleToAngle(PseudoAngle(r.f1, r.f2));
  return r;
}

std::optional<Point2> AlignedTextPoint(const AlignReference& r, const EntityGeometry& g) {
  const Point2 t = Word(g, 0);
  const Point2 l1{t.x + kHelperLength * std::cos(r.theta - kHalfPi),
                  t.y + kHelperLength * std::sin(r.theta - kHalfPi)};
  const Point2 l2{t.x + kHelperLength * std::cos(r.theta + kHalfPi),
                  t.y + kHelperLength * std::sin(r.theta + kHalfPi)};
  return LineLineIntersection(r.f1, r.f2, l1, l2);
}

void MoveDimensionValueCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  EditState& s = session.StepState<EditState>();
  switch (session.step) {
    case 0:
      PromptDimension(w, "移動する寸法線を選択して下さい。");
      return;
    case 1: {
      if (event != kEventEntityPicked || !w.drawing().IsEntity(event.pickedEntity)) {
        TheUi().Beep();
        return;
      }
      s.moved = event.pickedEntity;
      DeclareStep(w, "異動先の座標を入力して下さい。", kPickShapes, kInputPoint);
      // The dimension leaves its place and follows the cursor until it is put down.
      RedrawDimension(w, s.moved, kScreenPen);
      w.rubberBand().Dimension(w.context(), w.drawing(), kRubberStart | kRubberDraw,
                               {event.point.x, event.point.y}, s.moved);
      w.screen().Invalidate();
      session.step = 2;
      return;
    }
    case 2: {
      const std::optional<Point2> p = TakePoint(w, event);
      if (!p) return;
      w.StopRubberBand();
      // It was wiped when it was picked up.
      const bool centre = w.link().DimSetCenterDown();
      ChangeDimension(
          w, s.moved,
          [&](EntityHeader& h, EntityGeometry& g) {
            MoveDimensionText(h.Type(), g, *p, centre, w.drawing());
          },
          false);
      StartCommand(w, -1);
      return;
    }
  }
}

void AlignDimensionsCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  EditState& s = session.StepState<EditState>();
  if (session.step == 0) {
    PromptDimension(w, "整列基準になる寸法線を選択して下さい。");
    return;
  }
  if (!TakeDimensionOfKind(w, event, kEntityLinearDim, kLinearOnlyText)) return;
  const std::int32_t index = event.pickedEntity;
  Drawing& d = w.drawing();
  if (session.step == 1) {
    s.reference = AlignReferenceOf(d.Geometry(index));
    SetPrompt(w, "整列する寸法線を選択して下さい。");
    // Dimensions of every shown page may be aligned on the reference.
    SetPickMask(w, kPickDimensions);
    SetInputFlags(w, 0);
    session.step = 2;
    return;
  }
  const std::optional<Point2> n = AlignedTextPoint(s.reference, d.Geometry(index));
  if (!n) {
    TheUi().Beep();
    return;
  }
  ChangeDimension(w, index, [&](EntityHeader&, EntityGeometry& g) {
    g.SetF(0, static_cast<float>(n->x));
    g.SetF(1, static_cast<float>(n->y));
  });
  // The step stays, so that further dimensions can be aligned.
}

void EditDimensionCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  EditState& s = session.StepState<EditState>();
  if (session.step == 0) {
    PromptDimension(w, "編集する寸法線を選択して下さい。");
    return;
  }
  if (session.step == 2) {
    // The editor's answer, when it came after the editor closed.
    const std::optional<QuestionAnswer> answer = AnswerOf(event);
    if (answer && answer->Accepted() && w.drawing().IsEntity(s.edited)) RedrawDimension(w, s.edited, kOwnPen);
    StartCommand(w, -1);
    return;
  }
  const std::int32_t index = event.pickedEntity;
  if (event != kEventEntityPicked || !w.drawing().IsEntity(index) ||
      !IsDimensionKind(w.drawing().Header(index).Type())) {
    TheUi().Beep();
    return;
  }
  s.edited = index;
  session.step = 2;
  Question edit = DialogQuestion(QuestionKind::DimensionEdit);
  edit.entity = index;
  const std::optional<QuestionAnswer> answer = AskStep(w, edit);
  if (!answer) return;  // the answer comes as the step's event
  if (answer->Accepted()) RedrawDimension(w, index, kOwnPen);
  StartCommand(w, -1);
}

}  // namespace orvel
