// The Symbol page's commands that place and change symbol references. A reference stores the
// name of its file relative to the symbol folder; the commands that take a name check its file
// first, and every name that goes into the text pool is checked against the pool's room, so no
// reference is ever stored without its name.
#include <cmath>

#include "annotation/NoteSteps.h"
#include "annotation/SymbolNames.h"
#include "annotation/SymbolPageCommands.h"
#include "annotation/SymbolRegistration.h"
#include "document/DocumentTolerance.h"
#include "document/RunState.h"
#include "document/SymbolPlacement.h"
#include "document/UndoJournal.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kNamePickMask = kPickSymbols;
constexpr std::int32_t kNameInputFlags = kInputText | kInputSymbolFile;
constexpr std::int32_t kEditSymbolPickMask = kPickSymbols | kPickCurrentPageOnly;
constexpr double kMaxSymbolAngleDegrees = 360.0;
constexpr double kMinSymbolScale = 0.01;
constexpr double kMaxSymbolScale = 100.0;
/// A flipped angle this close to 0 becomes 0.
constexpr double kFlipZero = 0.00005;

constexpr const char* kPathTooLongText = "シンボルのパスが長すぎます。";
constexpr const char* kNotFoundText = "指定シンボルが見つかりません。";
constexpr const char* kSymbolWrongFormatText = "シンボルのファイル形式が違います。";
constexpr const char* kNotSearchableText = "指定シンボルが検索できません。";
constexpr const char* kAngleRangeText = "角度設定範囲は ±360.0度です。";

void DeclareNameStep(TChildForm& w, std::string_view prompt) {
  DeclareStep(w, prompt, kNamePickMask, kNameInputFlags);
}

void DeclareSymbolPickStep(TChildForm& w, std::string_view prompt) {
  DeclareStep(w, prompt, kEditSymbolPickMask, 0);
  ShowDefaultValue(w, false, 0);
}

/// The name a name step takes: a typed text with ".QMS" appended (always), a picked
/// reference's name, or a chosen file's path without the symbol folder. Right clicks and
/// intersections beep.
std::optional<std::string> TakeSymbolName(TChildForm& w, const CommandEvent& event) {
  switch (event.kind) {
    case kEventTyped: return event.text + std::string(kSymbolExtension);
    case kEventFileChosen: return StripSymbolFolderPrefix(event.text);
    case kEventEntityPicked:
      if (pagesteps::PickedKind(w, event) == kEntitySymbol)
        return w.drawing().GetPoolString(GetSymbol(w.drawing().Geometry(event.pickedEntity)).name);
      break;
    default: break;
  }
  TheUi().Beep();
  return std::nullopt;
}

/// The name is short enough for the drawing to store; else the warning.
bool NameFits(const std::string& name) {
  if (name.size() <= kMaxSymbolNameBytes) return true;
  ShowWarning(kPathTooLongText);
  return false;
}

/// The direction of a picked line from its first to its second point, in [0, 2π).
std::optional<double> PickedLineAngle(const TChildForm& w, const CommandEvent& event) {
  if (pagesteps::PickedKind(w, event) != kEntityLine) return std::nullopt;
  const LineGeometry l = GetLine(w.drawing().Geometry(event.pickedEntity));
  return PseudoAngleToAngle(PseudoAngle({l.x1, l.y1}, {l.x2, l.y2}));
}

/// Whether a picking step was given a symbol reference; any other event beeps.
bool PickedSymbol(TChildForm& w, const CommandEvent& event) {
  if (event == kEventEntityPicked && pagesteps::PickedKind(w, event) == kEntitySymbol) return true;
  TheUi().Beep();
  return false;
}

/// Changes reference index in place (journalled, wiped, changed, drawn again).
void ChangeSymbol(TChildForm& w, std::int32_t index, const std::function<void(SymbolGeometry&)>& change,
                  bool inGroup = false) {
  pagesteps::ChangeInPlace(w, index, [&](EntityGeometry& g) {
    SymbolGeometry s = GetSymbol(g);
    change(s);
    SetSymbol(g, s);
  }, inGroup);
}

bool IsLiveDrawnSymbol(const Drawing& d, std::int32_t i) {
  const EntityState& s = d.State(i);
  return d.Header(i).Type() == kEntitySymbol && !s.Erased() && s.Has(EntityState::kDrawn);
}

/// Whether the pool takes n more strings; a full one shows the capacity message.
bool PoolHasRoomFor(TChildForm& w, std::int32_t n) {
  const Drawing& d = w.drawing();
  if (d.PoolCount() + n <= d.Limits().stringLimit - 1) return true;
  ReportCapacityExceeded();
  return false;
}

}  // namespace

double FlippedSymbolAngle(double angle) {
  double a = angle + kPi;
  if (a > kTwoPi) a -= kTwoPi;
  if (std::fabs(a) < kFlipZero || a == kTwoPi) a = 0.0;
  return a;
}

void PlaceSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  SymbolUnit& u = session.StepState<SymbolUnit>();
  RememberedSymbolValues& last = session.Remembered<RememberedSymbolValues>();
  switch (session.step) {
    case 0:
      DeclareNameStep(w, "配置シンボル名を入力して下さい。");
      ShowDefaultValue(w, false, 0);
      session.step = 1;
      return;
    case 1: {
      const auto name = TakeSymbolName(w, event);
      if (!name || !NameFits(*name)) return;
      switch (ReadSymbolFileOfName(*name).status) {
        case SymbolFileRead::Status::Missing: ShowWarning(kNotFoundText); return;
        case SymbolFileRead::Status::Foreign: ShowWarning(kSymbolWrongFormatText); return;
        case SymbolFileRead::Status::Ok: break;
      }
      u.name = *name;
      DeclareStep(w, "配置角度を入力して下さい、直線も引用できます。", kPickLines, kInputNumber);
      ShowDefaultValue(w, true, RadToDeg(last.placementAngle));
      session.step = 2;
      return;
    }
    case 2:
      if (event == kEventTyped) {
        if (std::fabs(event.value) > kMaxSymbolAngleDegrees) {
          ShowWarning(kAngleRangeText);
          return;
        }
        last.placementAngle = DegToRad(event.value);
      } else if (const auto angle =
                     event == kEventEntityPicked ? PickedLineAngle(w, event) : std::nullopt) {
        last.placementAngle = *angle;
      } else {
        TheUi().Beep();
        return;
      }
      DeclareStep(w, "配置座標を入力して下さい。", kPointPickMask, kPointInputFlags);
      ShowDefaultValue(w, false, 0);
      session.step = 3;
      return;
    case 3: {
      const auto p = TakePoint(w, event);
      if (!p || !pagesteps::TextPoolCanTakeOne(w)) return;
      const std::int32_t index = w.drawing().AddSymbol(u.name, true, p->x, p->y, last.placementAngle, 1.0);
      if (LogUndo(w, kUndoAdded, index)) CloseUndoGroup(w);
      return;  // every further point places one more copy
    }
  }
}

void MoveSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  SymbolUnit& u = session.StepState<SymbolUnit>();
  switch (session.step) {
    case 0:
      DeclareSymbolPickStep(w, "再配置シンボルを選択して下さい。");
      session.step = 1;
      return;
    case 1: {
      if (!PickedSymbol(w, event)) return;
      u.moved = event.pickedEntity;
      w.highlightedEntity = u.moved;  // picks skip the symbol being moved
      DeclareStep(w, "移動先座標を入力して下さい。", kPointPickMask, kPointInputFlags);
      w.DrawEntity(u.moved, kScreenPen);
      const Point2 c = event.point;
      w.rubberBand().Symbol(w.context(), w.drawing(), kRubberStart | kRubberDraw, {c.x, c.y}, u.moved);
      session.step = 2;
      return;
    }
    case 2: {
      const auto p = TakePoint(w, event);
      if (!p) return;
      if (LogUndo(w, kUndoModified, u.moved)) CloseUndoGroup(w);
      w.StopRubberBand();
      EntityGeometry& g = w.drawing().Geometry(u.moved);
      SymbolGeometry s = GetSymbol(g);
      s.x = p->x;
      s.y = p->y;
      SetSymbol(g, s);
      RedrawChanged(w, u.moved);
      w.highlightedEntity = -1;
      RestartCommand(w);
      return;
    }
  }
}

void ScaleSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  RememberedSymbolValues& last = session.Remembered<RememberedSymbolValues>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "変更倍率を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, last.newScale);
      session.step = 1;
      return;
    case 1:
      if (event == kEventRightClick || event == kEventEntityPicked || event == kEventIntersection) {
        TheUi().Beep();
        return;
      }
      if (event == kEventTyped) {
        // A refused scale stays remembered too.
        last.newScale = event.value;
        if (last.newScale < kMinSymbolScale || last.newScale > kMaxSymbolScale) {
          ShowWarning("倍率設定範囲は 0.01～100 倍です。");
          return;
        }
      }
      DeclareSymbolPickStep(w, "倍率変更シンボルを選択して下さい。");
      session.step = 2;
      return;
    case 2:
      if (!PickedSymbol(w, event)) return;
      ChangeSymbol(w, event.pickedEntity, [&](SymbolGeometry& s) { s.scale = last.newScale; });
      return;
  }
}

void RotateSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  RememberedSymbolValues& last = session.Remembered<RememberedSymbolValues>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "変更配置角度を入力して下さい。", kPickLines, kInputNumber);
      ShowDefaultValue(w, true, RadToDeg(last.newAngle));
      session.step = 1;
      return;
    case 1:
      if (event == kEventTyped) {
        if (std::fabs(event.value) > kMaxSymbolAngleDegrees) {
          ShowWarning(kAngleRangeText);
          return;
        }
        last.newAngle = DegToRad(event.value);
      } else if (event == kEventEntityPicked) {
        const auto angle = PickedLineAngle(w, event);
        if (!angle) {
          TheUi().Beep();
          return;
        }
        last.newAngle = *angle;
      } else if (event == kEventRightClick || event == kEventIntersection) {
        TheUi().Beep();
        return;
      }
      DeclareSymbolPickStep(w, "角度変更シンボルを選択して下さい。");
      session.step = 2;
      return;
    case 2:
      if (!PickedSymbol(w, event)) return;
      ChangeSymbol(w, event.pickedEntity, [&](SymbolGeometry& s) { s.angle = last.newAngle; });
      return;
  }
}

void FlipSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareSymbolPickStep(w, "180ﾟ反転シンボルを選択して下さい。");
    session.step = 2;
    return;
  }
  if (!PickedSymbol(w, event)) return;
  ChangeSymbol(w, event.pickedEntity,
               [](SymbolGeometry& s) { s.angle = FlippedSymbolAngle(s.angle); });
}

void QuoteSymbolPositionCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  SymbolUnit& u = session.StepState<SymbolUnit>();
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      DeclareStep(w, "座標引用するシンボルを選択して下さい。", kPickSymbols, 0);
      ShowDefaultValue(w, false, 0);
      session.step = 2;
      return;
    case 2:
      if (!PickedSymbol(w, event)) return;
      if (d.Header(event.pickedEntity).Page() == d.CurrentPage()) {
        ShowWarning("実行ページ以外の要素を選択して下さい。");
        return;
      }
      u.name = d.GetPoolString(GetSymbol(d.Geometry(event.pickedEntity)).name);
      DeclareNameStep(w, "配置するシンボル名を入力して下さい。");
      session.step = 3;
      return;
    case 3: {
      const auto name = TakeSymbolName(w, event);
      if (!name || !NameFits(*name)) return;
      if (ReadSymbolFileOfName(*name).status == SymbolFileRead::Status::Missing) {
        ShowWarning(kNotSearchableText);
        return;
      }
      int placed = 0;
      const std::int32_t count = d.Count();  // not the references this run appends
      for (std::int32_t i = 0; i < count; ++i) {
        const EntityHeader& h = d.Header(i);
        if (h.Page() == d.CurrentPage() || !d.PageShown(h.Page()) || !IsLiveDrawnSymbol(d, i)) continue;
        const SymbolGeometry s = GetSymbol(d.Geometry(i));
        if (!SameSymbolName(d.GetPoolString(s.name), u.name)) continue;
        if (!pagesteps::TextPoolCanTakeOne(w)) break;
        const std::int32_t index = d.AddSymbol(*name, true, s.x, s.y, 0.0, 1.0);
        if (index < 0) break;
        if (LogUndo(w, kUndoAdded, index)) CloseUndoGroup(w);
        ++placed;
      }
      if (placed == 0) ShowWarning("引用するシンボルが検索できません。");
      RestartCommand(w);
      return;
    }
  }
}

void ReplaceSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  SymbolUnit& u = session.StepState<SymbolUnit>();
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      DeclareSymbolPickStep(w, "置換えるシンボルを選択して下さい。");
      session.step = 2;
      return;
    case 2:
      if (!PickedSymbol(w, event)) return;
      u.name = d.GetPoolString(GetSymbol(d.Geometry(event.pickedEntity)).name);
      DeclareNameStep(w, "置換後のシンボル名を入力して下さい。");
      session.step = 3;
      return;
    case 3: {
      const auto name = TakeSymbolName(w, event);
      if (!name || !NameFits(*name)) return;
      if (ReadSymbolFileOfName(*name).status == SymbolFileRead::Status::Missing) {
        ShowWarning(kNotSearchableText);
        return;
      }
      std::vector<std::int32_t> found;
      for (std::int32_t i = 0; i < d.Count(); ++i) {
        if (d.Header(i).Page() != d.CurrentPage() || !IsLiveDrawnSymbol(d, i)) continue;
        if (SameSymbolName(d.GetPoolString(GetSymbol(d.Geometry(i)).name), u.name)) found.push_back(i);
      }
      if (found.empty()) {
        ShowWarning("置換するシンボルが検索できません。");
      } else if (PoolHasRoomFor(w, static_cast<std::int32_t>(found.size()))) {
        for (std::int32_t i : found)
          ChangeSymbol(w, i, [&](SymbolGeometry& s) { s.name = d.AddPoolString(*name); }, true);
        CloseUndoGroup(w);
      }
      RestartCommand(w);
      return;
    }
  }
}

bool ExplodeSymbol(TChildForm& w, std::int32_t index) {
  Drawing& d = w.drawing();
  const SymbolGeometry ref = GetSymbol(d.Geometry(index));
  const SymbolFileRead file = ReadSymbolFileOfName(d.GetPoolString(ref.name));
  switch (file.status) {
    case SymbolFileRead::Status::Missing: ShowWarning("指定シンボルがオープンできません。"); return false;
    case SymbolFileRead::Status::Foreign: ShowWarning(kSymbolWrongFormatText); return false;
    case SymbolFileRead::Status::Ok: break;
  }
  // Every record must find room before the reference goes.
  if (static_cast<std::size_t>(d.Limits().entityLimit - d.Count()) < file.primitives.size()) {
    ReportCapacityExceeded();
    return false;
  }
  if (LogUndo(w, kUndoDeleted, index)) CloseUndoGroup(w);
  w.DrawEntity(index, kScreenPen);
  d.State(index).Set(EntityState::kErased, true);

  CurrentAttributes& attrs = TheCurrentAttributes();
  const CurrentAttributes kept = attrs;
  attrs.pen = d.Header(index).Pen();
  bool logged = false;
  for (const SymbolPrimitive& record : file.primitives) {
    attrs.lineType = record.lineType;
    attrs.width = record.width;
    const SymbolPrimitive p =
        PlaceSymbolPrimitive(record, ref.x, ref.y, ref.angle, ref.scale, SymbolArcFold::WhenTurned);
    std::int32_t added = -1;
    switch (p.kind) {
      case kEntityLine: added = d.AddLine(true, p.v[0], p.v[1], p.v[2], p.v[3]); break;
      case kEntityCircle: added = d.AddCircle(true, p.v[0], p.v[1], p.v[2]); break;
      case kEntityArc: added = d.AddArc(true, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]); break;
      default: break;
    }
    logged = LogUndo(w, kUndoGroupAdded, added) || logged;
  }
  if (logged) CloseUndoGroup(w);
  attrs = kept;
  return true;
}

void ExplodeSymbolCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareSymbolPickStep(w, "分解するシンボルを選択して下さい。");
    session.step = 2;
    return;
  }
  if (!PickedSymbol(w, event)) return;
  if (ExplodeSymbol(w, event.pickedEntity)) RestartCommand(w);
}

}  // namespace orvel
