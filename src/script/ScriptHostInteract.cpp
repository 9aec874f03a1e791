// The interaction and user-dialog groups of the host functions.
#include "script/ScriptHostInteract.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/RunState.h"
#include "document/WindowInput.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "script/ScriptFormat.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptRunControl.h"

namespace orvel {

namespace {

using script::HostCall;

constexpr double kInteractDegToRad = 0.017453292519943295;
constexpr double kInteractRadToDeg = 57.295779513082321;
constexpr double kFullCircle = 6.283185307179586;

// Pick masks (bit n accepts entity kind n) and input flags of the waits.
constexpr std::int32_t kMaskAny = 63, kMaskLines = 2, kMaskArcs = 12, kMaskShapes = 14;
constexpr std::int32_t kFlagsPoint = kInputPair | kInputRightClick | kInputIntersection;

std::string Utf8(const std::string& cp932) { return Cp932ToUtf8(cp932); }

using Kind = ScriptQuestion::Kind;
using script::kRunWaits;

// The function the site answers the open question with, at once or later: fill writes the
// answer into the question while it is still the open one (its life holds: a site's own box
// answers here, not through the Ui's guard), and the run control hears of it.
template <typename... Args, typename Fill>
std::function<void(Args...)> Answerer(ScriptHostState& s, Fill fill) {
  return [&s, life = AskerWatch(s.questionLife), fill](Args... args) {
    if (!life.Holds() || s.question.answered) return;
    fill(s.question, args...);
    s.question.answered = true;
    if (s.answered) s.answered();
  };
}

// The question of kind with its answer once it has come, else nullptr (the run waits for it).
// ask puts the question to the site: once, when the call first asks it.
template <typename Ask>
const ScriptQuestion* Asked(ScriptHostState& s, Kind kind, Ask ask) {
  if (s.question.kind != kind) {
    OpenQuestion(s, kind);
    ask();
  }
  return s.question.answered ? &s.question : nullptr;
}

// A message box of the run: the button chosen, or nothing while the run waits for it.
std::optional<MsgResult> AskBox(ScriptHostState& s, const std::string& text, const char* caption, MsgIcon icon,
                                MsgButtons buttons) {
  const ScriptQuestion* q = Asked(s, Kind::Message, [&] {
    SiteOf(s).MessageBox(text, caption, icon, buttons, s.questionLife,
                         Answerer<MsgResult>(s, [](ScriptQuestion& q, MsgResult r) { q.result = r; }));
  });
  if (!q) return std::nullopt;
  const MsgResult result = q->result;
  CloseQuestion(s);
  return result;
}

// How a pick wait stands.
enum class Waited { Got, Stopped, Later };

// Waits on the run's drawing window for one of the accepted events: Stopped on a stop request
// (or when no event can come any more, which is then a stop request), Later while the run is
// to wait for the drawing's next event. Refused events are read and the wait goes on, so that
// the cursor point follows the mouse again. The wait's start clears ScriptEvent and sets the
// mask and flags; a call made again when the run goes on finds the wait open and reads on.
Waited WaitForEvent(ScriptHostState& s, std::int32_t mask, std::int32_t flags, std::initializer_list<int> accepted) {
  TChildForm& w = *s.window;
  if (s.question.kind != Kind::Pick) {
    OpenQuestion(s, Kind::Pick);
    w.scriptEvent = kScriptEventNone;
    SetPickMask(w, mask);
    SetInputFlags(w, flags);
  }
  for (;;) {
    const std::int32_t event = w.scriptEvent;
    if (event == kScriptEventStop) {
      CloseQuestion(s);
      return Waited::Stopped;
    }
    if (event != kScriptEventNone) {
      for (int a : accepted) {
        if (event == a) {
          CloseQuestion(s);
          return Waited::Got;
        }
      }
      w.scriptEvent = kScriptEventNone;
      continue;
    }
    switch (SiteOf(s).AwaitEvents()) {
      case ScriptHostSite::Events::Delivered: break;
      case ScriptHostSite::Events::Later: return Waited::Later;
      case ScriptHostSite::Events::None: w.scriptEvent = kScriptEventStop; break;
    }
  }
}

// Waits for a click on an entity the mask accepts: its index, -1 after a stop request, or
// nothing while the run waits.
std::optional<std::int32_t> WaitForEntity(ScriptHostState& s, std::int32_t mask) {
  switch (WaitForEvent(s, mask, 0, {kEventEntityPicked})) {
    case Waited::Got: return s.window->pickedEntity;
    case Waited::Stopped: return -1;
    case Waited::Later: break;
  }
  return std::nullopt;
}

// Prompts and boxes ---------------------------------------------------------------------------
std::uint16_t Message(ScriptHostState& s, HostCall& c) {
  SetPrompt(*s.window, "@" + Utf8(c.GetString(0)));
  return 0;
}
std::uint16_t MsgBox(ScriptHostState& s, HostCall& c) {
  const auto r = AskBox(s, Utf8(c.GetString(0)), kScripterCaption, MsgIcon::None, MsgButtons::OkCancel);
  if (!r) return kRunWaits;
  c.ResultBoolean(*r == MsgResult::Ok);
  return 0;
}
std::uint16_t OkMsgBox(ScriptHostState& s, HostCall& c) {
  const auto r = AskBox(s, Utf8(c.GetString(0)), kScripterCaption, MsgIcon::None, MsgButtons::Ok);
  if (!r) return kRunWaits;
  c.ResultBoolean(*r == MsgResult::Ok);
  return 0;
}
// The input box's text on OK, nullopt on Cancel; nothing (outer) while the run waits.
std::optional<std::optional<std::string>> HostAsk(ScriptHostState& s, HostCall& c) {
  const ScriptQuestion* q = Asked(s, Kind::Text, [&] {
    SiteOf(s).AskInput(kScripterCaption, Utf8(c.GetString(0)),
                       Answerer<std::optional<std::string>>(
                           s, [](ScriptQuestion& q, std::optional<std::string> text) { q.text = std::move(text); }));
  });
  if (!q) return std::nullopt;
  std::optional<std::string> text = q->text;
  CloseQuestion(s);
  return text;
}
std::uint16_t InputInt(ScriptHostState& s, HostCall& c) {
  const auto asked = HostAsk(s, c);
  if (!asked) return kRunWaits;
  const std::optional<std::string>& text = *asked;
  if (text) c.SetInteger(1, ParseIntLimited(*text));
  c.ResultBoolean(text.has_value());
  return 0;
}
std::uint16_t InputFloat(ScriptHostState& s, HostCall& c) {
  const auto asked = HostAsk(s, c);
  if (!asked) return kRunWaits;
  const std::optional<std::string>& text = *asked;
  double v = 0;
  const bool ok = text && script::ParseScriptFloat(*text, v);
  if (ok) c.SetReal(1, v);
  c.ResultBoolean(ok);
  return 0;
}
std::uint16_t InputStr(ScriptHostState& s, HostCall& c) {
  const auto asked = HostAsk(s, c);
  if (!asked) return kRunWaits;
  const std::optional<std::string>& text = *asked;
  if (text) c.SetString(1, Utf8ToCp932(*text));
  c.ResultBoolean(text.has_value());
  return 0;
}
std::uint16_t Watch(ScriptHostState& s, const std::string& text) {
  return AskBox(s, text, kWatchCaption, MsgIcon::None, MsgButtons::Ok) ? 0 : kRunWaits;
}
std::uint16_t DebInt(ScriptHostState& s, HostCall& c) { return Watch(s, std::to_string(c.GetInteger(0))); }
std::uint16_t DebFloat(ScriptHostState& s, HostCall& c) { return Watch(s, script::FloatToText(c.GetReal(0))); }
std::uint16_t DebStr(ScriptHostState& s, HostCall& c) { return Watch(s, Utf8(c.GetString(0))); }

// Picks -------------------------------------------------------------------------------------
std::uint16_t GetPos(ScriptHostState& s, HostCall& c) {
  TChildForm& w = *s.window;
  const Waited waited = WaitForEvent(s, kMaskAny, kFlagsPoint, {kEventTyped, kEventRightClick, kEventEntityPicked,
                                                                 kEventIntersection});
  if (waited == Waited::Later) return kRunWaits;
  const bool got = waited == Waited::Got;
  if (got) {
    WorldPoint p = w.CursorPoint();
    if (w.scriptEvent == kEventEntityPicked) {
      const Point2 q = w.PointOnPickedEntity(w.pickedEntity, {p.x, p.y});
      w.SetCursorPoint(q.x, q.y);
      p = w.CursorPoint();
    }
    c.SetReal(0, p.x);
    c.SetReal(1, p.y);
  }
  c.ResultBoolean(got);
  return 0;
}
std::uint16_t GetMousePos(ScriptHostState& s, HostCall& c) {
  const WorldPoint p = s.window->CursorPoint();
  c.SetReal(0, p.x);
  c.SetReal(1, p.y);
  return 0;
}
// Arcs and circles hand out their angles in degrees.
void SetArcAngles(HostCall& c, std::size_t first, const EntityGeometry& g) {
  c.SetReal(first, g.D(3) * kInteractRadToDeg);
  c.SetReal(first + 1, g.D(4) * kInteractRadToDeg);
}
std::uint16_t Hit(ScriptHostState& s, HostCall& c) {
  const std::optional<std::int32_t> picked = WaitForEntity(s, kMaskAny);
  if (!picked) return kRunWaits;
  const std::int32_t id = *picked;
  if (id < 0) {
    c.ResultInteger(-1);
    return 0;
  }
  const Drawing& d = s.window->drawing();
  const int kind = d.Header(id).Type();
  const EntityGeometry& g = d.Geometry(id);
  for (std::size_t i = 1; i <= 5; ++i) c.SetReal(i, 0);
  if (kind > kEntityArc) {
    c.ResultInteger(-1);
    return 0;
  }
  c.SetInteger(0, kind);
  const int used = kind == kEntityPoint ? 2 : kind == kEntityCircle ? 3 : kind == kEntityLine ? 4 : 3;
  for (int i = 0; i < used; ++i) c.SetReal(static_cast<std::size_t>(i + 1), g.D(i));
  if (kind == kEntityArc) SetArcAngles(c, 4, g);
  c.ResultInteger(id);
  return 0;
}
std::uint16_t GetLineInfo(ScriptHostState& s, HostCall& c) {
  const std::optional<std::int32_t> picked = WaitForEntity(s, kMaskLines);
  if (!picked) return kRunWaits;
  const std::int32_t id = *picked;
  if (id >= 0) {
    const EntityGeometry& g = s.window->drawing().Geometry(id);
    for (int i = 0; i < 4; ++i) c.SetReal(static_cast<std::size_t>(i), g.D(i));
  }
  c.ResultInteger(id);
  return 0;
}
std::uint16_t GetArcInfo(ScriptHostState& s, HostCall& c) {
  const std::optional<std::int32_t> picked = WaitForEntity(s, kMaskArcs);
  if (!picked) return kRunWaits;
  const std::int32_t id = *picked;
  if (id >= 0) {
    const EntityGeometry& g = s.window->drawing().Geometry(id);
    for (int i = 0; i < 3; ++i) c.SetReal(static_cast<std::size_t>(i), g.D(i));
    SetArcAngles(c, 3, g);
  }
  c.ResultInteger(id);
  return 0;
}

// A picked circle is a contour of its own; a line or arc starts the contour search, whose
// branch choices the user answers in the window while the script waits for the trace's end.
std::uint16_t ContSeek(ScriptHostState& s, HostCall& c) {
  TChildForm& w = *s.window;
  ContourTrace& trace = w.contourTrace();
  if (s.question.kind != Kind::Branch) {
    const std::optional<std::int32_t> picked = WaitForEntity(s, kMaskShapes);
    if (!picked) return kRunWaits;
    const std::int32_t id = *picked;
    if (id < 0) {
      c.ResultInteger(0);
      return 0;
    }
    ContourList& list = w.contourList();
    if (w.drawing().Header(id).Type() == kEntityCircle) {
      const EntityGeometry& g = w.drawing().Geometry(id);
      ContourSegment circle;
      circle.kind = kSegmentCircle;
      circle.entity = id;
      circle.v = {g.D(0), g.D(1), g.D(2), 0, kFullCircle};
      list.Clear();
      list.Append(circle);
      c.SetInteger(0, 1);
      c.ResultInteger(3);
      return 0;
    }
    const WorldPoint p = w.CursorPoint();
    if (SeekContour(w, id, p.x, p.y, false) != 1) {
      c.ResultInteger(0);
      return 0;
    }
    trace.result = kTraceAtLimit;  // what an abandoned branch choice leaves
    trace.state = kTraceRunning;
    w.scriptEvent = kScriptEventNone;
    if (!PickContourDirection(w)) OpenQuestion(s, Kind::Branch);
  }
  // The branch choices: each event of the window has the wait look again.
  while (s.question.kind == Kind::Branch && trace.state != kTraceIdle) {
    bool stopped = w.scriptEvent == kScriptEventStop;
    if (!stopped) {
      w.scriptEvent = kScriptEventNone;  // clicks outside the branch choice are not the script's
      const ScriptHostSite::Events events = SiteOf(s).AwaitEvents();
      if (events == ScriptHostSite::Events::Later) return kRunWaits;
      stopped = events == ScriptHostSite::Events::None;
    }
    if (stopped) {
      CloseQuestion(s);
      w.EndContourTrace();
      w.scriptEvent = kScriptEventStop;
      c.ResultInteger(0);
      return 0;
    }
  }
  CloseQuestion(s);
  c.SetInteger(0, w.contourList().Count());
  c.ResultInteger(trace.result);
  return 0;
}
std::uint16_t ContInfo(ScriptHostState& s, HostCall& c) {
  const ContourList& list = s.window->contourList();
  const std::int32_t no = c.GetInteger(0);
  if (no < 0 || no >= list.Count()) {
    c.ResultInteger(-1);
    return 0;
  }
  const ContourSegment& seg = list[no];
  c.SetInteger(1, seg.kind);
  for (std::size_t i = 0; i < 5; ++i) {
    const bool angle = seg.kind >= kSegmentCwArc && i >= 3;
    c.SetReal(i + 2, angle ? seg.v[i] * kInteractRadToDeg : seg.v[i]);
  }
  c.ResultInteger(seg.entity);
  return 0;
}

// Entities ----------------------------------------------------------------------------------
bool ValidId(const ScriptHostState& s, std::int32_t id) { return id >= 0 && id < s.window->drawing().Count(); }
bool HostIsShape(const ScriptHostState& s, std::int32_t id) {
  if (!ValidId(s, id)) return false;
  const int kind = s.window->drawing().Header(id).Type();
  return kind >= kEntityLine && kind <= kEntityArc;
}

// Erases the entity on screen, changes it and draws it again; a changed drawing is unsaved.
template <typename Change>
void Redrawn(ScriptHostState& s, std::int32_t id, Change change) {
  TChildForm& w = *s.window;
  w.DrawEntity(id, kScreenPen);
  change(w.drawing().Header(id), w.drawing().Geometry(id));
  w.DrawEntity(id, kOwnPen);
  w.modified = true;
}

std::uint16_t GetSysLineType(ScriptHostState&, HostCall& c) {
  c.ResultInteger(TheCurrentAttributes().lineType);
  return 0;
}
std::uint16_t GetSysLineWidth(ScriptHostState&, HostCall& c) {
  c.ResultInteger(TheCurrentAttributes().width + 1);
  return 0;
}
std::uint16_t GetSysPenNo(ScriptHostState&, HostCall& c) {
  c.ResultInteger(TheCurrentAttributes().pen + 1);
  return 0;
}
template <int (*kRead)(const EntityHeader&)>
std::uint16_t GetAttribute(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = c.GetInteger(0);
  if (HostIsShape(s, id)) c.ResultInteger(kRead(s.window->drawing().Header(id)));
  return 0;
}
int LineTypeOf(const EntityHeader& h) { return h.LineType(); }
int WidthOf(const EntityHeader& h) { return h.Thick() ? 2 : 1; }
int HostPenOf(const EntityHeader& h) { return h.Pen() + 1; }

std::uint16_t SetLineType(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = c.GetInteger(0), lt = c.GetInteger(1);
  if (HostIsShape(s, id) && lt >= 0 && lt <= kLineConstruction)
    Redrawn(s, id, [lt](EntityHeader& h, EntityGeometry&) { h.SetLineType(lt); });
  return 0;
}
std::uint16_t SetLineWidth(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = c.GetInteger(0), width = c.GetInteger(1);
  if (HostIsShape(s, id) && (width == 1 || width == 2))
    Redrawn(s, id, [width](EntityHeader& h, EntityGeometry&) { h.SetThick(width == 2); });
  return 0;
}
std::uint16_t SetPenNo(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = c.GetInteger(0), pen = c.GetInteger(1);
  if (HostIsShape(s, id) && pen >= 1 && pen <= 16)
    Redrawn(s, id, [pen](EntityHeader& h, EntityGeometry&) { h.SetPen(pen - 1); });
  return 0;
}

// The next trapped, shown point, line, circle or arc of the current page from index first.
std::int32_t FindTrapped(const ScriptHostState& s, std::int32_t first) {
  const Drawing& d = s.window->drawing();
  for (std::int32_t i = first; i < d.Count(); ++i) {
    const EntityState& st = d.State(i);
    if (d.Header(i).Page() == d.CurrentPage() && st.Has(EntityState::kTrapped) && !st.Erased() &&
        d.Header(i).Type() <= kEntityArc)
      return i;
  }
  return -1;
}
std::uint16_t FindTrap(ScriptHostState& s, HostCall& c, std::int32_t first) {
  const std::int32_t found = FindTrapped(s, first);
  if (found >= 0) s.trapIndex = found;
  c.ResultInteger(found);
  return 0;
}
std::uint16_t FindTrapFirst(ScriptHostState& s, HostCall& c) { return FindTrap(s, c, 0); }
std::uint16_t FindTrapNext(ScriptHostState& s, HostCall& c) { return FindTrap(s, c, s.trapIndex + 1); }

std::uint16_t GetEntitie(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = c.GetInteger(0);
  if (!ValidId(s, id)) {
    c.ResultBoolean(false);
    return 0;
  }
  const EntityHeader& h = s.window->drawing().Header(id);
  const EntityGeometry& g = s.window->drawing().Geometry(id);
  c.SetInteger(1, h.Type());
  c.SetInteger(2, h.LineType());
  c.SetInteger(3, h.Pen() + 1);
  c.SetInteger(4, h.Thick() ? 2 : 1);
  for (int i = 0; i < 5; ++i) c.SetReal(static_cast<std::size_t>(i + 5), g.D(i));
  if (h.Type() >= kEntityCircle) SetArcAngles(c, 8, g);
  c.ResultBoolean(true);
  return 0;
}

struct ScriptAttributes {
  std::int64_t lineType, color, width;
};
// The attributes of SetEntitie and SetAttrib as their absolute values; false when the kind or
// one of them is out of range (the call then answers true and changes nothing).
bool Acceptable(const ScriptHostState& s, std::int32_t id, const ScriptAttributes& a) {
  return s.window->drawing().Header(id).Type() <= kEntityArc && a.lineType <= 5 && a.color <= 16 && a.width <= 2;
}
ScriptAttributes AttributesOf(const HostCall& c) {
  return {std::llabs(c.GetInteger(1)), std::llabs(c.GetInteger(2)), std::llabs(c.GetInteger(3))};
}
void Apply(EntityHeader& h, const ScriptAttributes& a) {
  h.SetLineType(static_cast<int>(a.lineType));
  h.SetPen(static_cast<int>((a.color - 1) & 0x0F));  // 1-16 pens 0-15, 0 pen 15
  h.SetThick(((a.width - 1) & 1) != 0);              // 1 thin; 2 and 0 thick
}
std::uint16_t SetEntitie(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = c.GetInteger(0);
  if (!ValidId(s, id)) {
    c.ResultBoolean(false);
    return 0;
  }
  const ScriptAttributes a = AttributesOf(c);
  if (!Acceptable(s, id, a)) {
    c.ResultBoolean(true);
    return 0;
  }
  const int kind = s.window->drawing().Header(id).Type();
  const bool round = kind == kEntityCircle || kind == kEntityArc;
  double v[5];
  for (int i = 0; i < 5; ++i) v[i] = c.GetReal(static_cast<std::size_t>(i + 4));
  // A circle or arc without a positive radius, or any value that is no finite number, would
  // be a broken entity: it stays as it was.
  if ((round && !(v[2] > 0)) || !AllFinite({v[0], v[1], v[2], v[3], v[4]})) {
    c.ResultBoolean(false);
    return 0;
  }
  if (round) v[3] *= kInteractDegToRad, v[4] *= kInteractDegToRad;
  Redrawn(s, id, [&](EntityHeader& h, EntityGeometry& g) {
    Apply(h, a);
    for (int i = 0; i < 5; ++i) g.SetD(i, v[i]);
  });
  c.ResultBoolean(true);
  return 0;
}
std::uint16_t SetAttrib(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = c.GetInteger(0);
  if (!ValidId(s, id)) {
    c.ResultBoolean(false);
    return 0;
  }
  const ScriptAttributes a = AttributesOf(c);
  if (Acceptable(s, id, a)) Redrawn(s, id, [&](EntityHeader& h, EntityGeometry&) { Apply(h, a); });
  c.ResultBoolean(true);
  return 0;
}

// User dialog --------------------------------------------------------------------------------
UserDialogControl* Numbered(std::span<UserDialogControl> controls, std::int32_t no) {
  return no >= 1 && no <= static_cast<std::int32_t>(controls.size()) ? &controls[static_cast<std::size_t>(no - 1)]
                                                                      : nullptr;
}
void Place(UserDialogControl& control, std::int32_t left, std::int32_t top) {
  control.left = left;
  control.top = top;
  control.visible = true;
}

std::uint16_t InitDlg(ScriptHostState& s, HostCall&) {
  s.labelCount = 0;
  s.imageCount = 0;
  s.dialog.HideAll();
  return 0;
}
std::uint16_t ShowDlg(ScriptHostState& s, HostCall& c) {
  const ScriptQuestion* q = Asked(s, Kind::Dialog, [&] {
    s.dialog.Layout(c.GetInteger(0), c.GetInteger(1));
    s.dialog.caption = kUserDialogCaptionPrefix + Utf8(c.GetString(2));
    SiteOf(s).ShowUserDialog(s.dialog, Answerer<bool, const UserDialog&>(s, [](ScriptQuestion& q, bool ok,
                                                                                 const UserDialog& entries) {
                               q.accepted = ok;
                               q.entries = entries;
                             }));
  });
  if (!q) return kRunWaits;
  const bool ok = q->accepted;
  s.dialog = q->entries;
  CloseQuestion(s);
  c.ResultBoolean(ok);
  return 0;
}
std::uint16_t AddLabel(ScriptHostState& s, HostCall& c) {
  ++s.labelCount;
  UserDialogControl* label = Numbered(s.dialog.labels, s.labelCount);
  if (!label) {
    TheUi().Beep();
    return 0;
  }
  Place(*label, c.GetInteger(0), c.GetInteger(1));
  label->width = c.GetInteger(2);
  label->height = c.GetInteger(3);
  label->text = Utf8(c.GetString(4));
  return 0;
}
std::uint16_t AddEdit(ScriptHostState& s, HostCall& c) {
  UserDialogControl* edit = Numbered(s.dialog.edits, c.GetInteger(0));
  if (!edit) {
    TheUi().Beep();
    return 0;
  }
  Place(*edit, c.GetInteger(1), c.GetInteger(2));
  edit->width = c.GetInteger(3);
  edit->height = c.GetInteger(4);
  const std::string ini = c.GetString(5);
  if (!ini.empty()) edit->text = Utf8(ini);  // else the user's last entry stays
  return 0;
}
std::uint16_t AddCheckBox(ScriptHostState& s, HostCall& c) {
  UserDialogControl* box = Numbered(s.dialog.checkBoxes, c.GetInteger(0));
  if (!box) return 0;
  const std::string text = c.GetString(4);
  Place(*box, c.GetInteger(1), c.GetInteger(2));
  box->checked = c.GetBoolean(3);
  box->width = 7 * static_cast<int>(text.size()) + 17;
  box->height = 17;
  box->text = Utf8(text);
  return 0;
}
std::uint16_t CheckBoxChecked(ScriptHostState& s, HostCall& c) {
  const UserDialogControl* box = Numbered(s.dialog.checkBoxes, c.GetInteger(0));
  c.ResultBoolean(box && box->checked);
  return 0;
}
std::uint16_t GetDlgText(ScriptHostState& s, HostCall& c) {
  const UserDialogControl* edit = Numbered(s.dialog.edits, c.GetInteger(0));
  c.ResultString(edit ? Utf8ToCp932(edit->text) : std::string());
  return 0;
}
std::uint16_t AddImage(ScriptHostState& s, HostCall& c) {
  const std::filesystem::path path = std::filesystem::path(SiteOf(s).ScriptFolder()) / Utf8(c.GetString(2));
  std::error_code ec;
  // A call made again after the box about the missing file was answered goes on from there.
  if (s.question.kind == Kind::Message || !std::filesystem::is_regular_file(path, ec)) {
    return AskBox(s, "ファイル " + path.string() + " が見つかりません。", kScriptMessageCaption, MsgIcon::Error,
                  MsgButtons::Ok)
               ? 0
               : kRunWaits;
  }
  ++s.imageCount;
  UserDialogControl* image = Numbered(s.dialog.images, s.imageCount);
  if (!image) {
    TheUi().Beep();
    return 0;
  }
  Place(*image, c.GetInteger(0), c.GetInteger(1));
  image->text = path.string();
  return 0;
}

constexpr HostOperationEntry kInteract[] = {
    {"MESSAGE", Message},
    {"MSGBOX", MsgBox},
    {"OKMSGBOX", OkMsgBox},
    {"INPUTINT", InputInt},
    {"INPUTFLOAT", InputFloat},
    {"INPUTSTR", InputStr},
    {"DEBINT", DebInt},
    {"DEBFLOAT", DebFloat},
    {"DEBSTR", DebStr},
    {"GETPOS", GetPos},
    {"GETMOUSEPOS", GetMousePos},
    {"HIT", Hit},
    {"GETLINEINFO", GetLineInfo},
    {"GETARCINFO", GetArcInfo},
    {"CONTSEEK", ContSeek},
    {"CONTINFO", ContInfo},
    {"GETSYSLINETYPE", GetSysLineType},
    {"GETSYSLINEWIDTH", GetSysLineWidth},
    {"GETSYSPENNO", GetSysPenNo},
    {"GETLINETYPE", GetAttribute<LineTypeOf>},
    {"GETLINEWIDTH", GetAttribute<WidthOf>},
    {"GETPENNO", GetAttribute<HostPenOf>},
    {"SETLINETYPE", SetLineType},
    {"SETLINEWIDTH", SetLineWidth},
    {"SETPENNO", SetPenNo},
    {"FINDTRAPFIRST", FindTrapFirst},
    {"FINDTRAPNEXT", FindTrapNext},
    {"GETENTITIE", GetEntitie},
    {"SETENTITIE", SetEntitie},
    {"SETATTRIB", SetAttrib},
};
constexpr HostOperationEntry kDialog[] = {
    {"INITDLG", InitDlg},         {"SHOWDLG", ShowDlg},       {"ADDLABEL", AddLabel},
    {"ADDEDIT", AddEdit},         {"ADDCHECKBOX", AddCheckBox}, {"CHECKBOXCHECKED", CheckBoxChecked},
    {"GETDLGTEXT", GetDlgText},   {"ADDIMAGE", AddImage},
};

}  // namespace

std::span<const HostOperationEntry> InteractOperations() { return kInteract; }
std::span<const HostOperationEntry> DialogOperations() { return kDialog; }

}  // namespace orvel
