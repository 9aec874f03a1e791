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

// Waits on the active drawing window for one of the accepted events; false on a stop request
// (or when no event can come any more, which is then a stop request). Refused events are read
// and the wait goes on, so that the cursor point follows the mouse again.
bool WaitForEvent(ScriptHostState& s, std::int32_t mask, std::int32_t flags, std::initializer_list<int> accepted) {
  TChildForm& w = *s.window;
  w.scriptEvent = kScriptEventNone;
  SetPickMask(w, mask);
  SetInputFlags(w, flags);
  for (;;) {
    if (w.scriptEvent == kScriptEventNone && !(s.site && s.site->WaitForEvents())) {
      w.scriptEvent = kScriptEventStop;
    }
    const std::int32_t event = w.scriptEvent;
    if (event == kScriptEventStop) return false;
    for (int a : accepted)
      if (event == a) return true;
    w.scriptEvent = kScriptEventNone;
  }
}

// Waits for a click on an entity the mask accepts: its index, or -1 after a stop request.
std::int32_t WaitForEntity(ScriptHostState& s, std::int32_t mask) {
  return WaitForEvent(s, mask, 0, {kEventEntityPicked}) ? s.window->pickedEntity : -1;
}

// Prompts and boxes ---------------------------------------------------------------------------
std::uint16_t Message(ScriptHostState& s, HostCall& c) {
  SetPrompt(*s.window, "@" + Utf8(c.GetString(0)));
  return 0;
}
std::uint16_t MsgBox(ScriptHostState&, HostCall& c) {
  c.ResultBoolean(TheUi().MessageBox(Utf8(c.GetString(0)), kScripterCaption, MsgIcon::None, MsgButtons::OkCancel) ==
                  MsgResult::Ok);
  return 0;
}
std::uint16_t OkMsgBox(ScriptHostState&, HostCall& c) {
  c.ResultBoolean(TheUi().MessageBox(Utf8(c.GetString(0)), kScripterCaption, MsgIcon::None, MsgButtons::Ok) ==
                  MsgResult::Ok);
  return 0;
}
std::optional<std::string> HostAsk(ScriptHostState& s, HostCall& c) {
  if (!s.site) return std::nullopt;
  return s.site->InputQuery(kScripterCaption, Utf8(c.GetString(0)));
}
std::uint16_t InputInt(ScriptHostState& s, HostCall& c) {
  const std::optional<std::string> text = HostAsk(s, c);
  if (text) c.SetInteger(1, ParseIntLimited(*text));
  c.ResultBoolean(text.has_value());
  return 0;
}
std::uint16_t InputFloat(ScriptHostState& s, HostCall& c) {
  const std::optional<std::string> text = HostAsk(s, c);
  double v = 0;
  const bool ok = text && script::ParseScriptFloat(*text, v);
  if (ok) c.SetReal(1, v);
  c.ResultBoolean(ok);
  return 0;
}
std::uint16_t InputStr(ScriptHostState& s, HostCall& c) {
  const std::optional<std::string> text = HostAsk(s, c);
  if (text) c.SetString(1, Utf8ToCp932(*text));
  c.ResultBoolean(text.has_value());
  return 0;
}
void Watch(const std::string& text) { TheUi().MessageBox(text, kWatchCaption, MsgIcon::None, MsgButtons::Ok); }
std::uint16_t DebInt(ScriptHostState&, HostCall& c) {
  Watch(std::to_string(c.GetInteger(0)));
  return 0;
}
std::uint16_t DebFloat(ScriptHostState&, HostCall& c) {
  Watch(script::FloatToText(c.GetReal(0)));
  return 0;
}
std::uint16_t DebStr(ScriptHostState&, HostCall& c) {
  Watch(Utf8(c.GetString(0)));
  return 0;
}

// Picks -------------------------------------------------------------------------------------
std::uint16_t GetPos(ScriptHostState& s, HostCall& c) {
  TChildForm& w = *s.window;
  const bool got = WaitForEvent(s, kMaskAny, kFlagsPoint, {kEventTyped, kEventRightClick, kEventEntityPicked,
                                                             kEventIntersection});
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
  const std::int32_t id = WaitForEntity(s, kMaskAny);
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
  const std::int32_t id = WaitForEntity(s, kMaskLines);
  if (id >= 0) {
    const EntityGeometry& g = s.window->drawing().Geometry(id);
    for (int i = 0; i < 4; ++i) c.SetReal(static_cast<std::size_t>(i), g.D(i));
  }
  c.ResultInteger(id);
  return 0;
}
std::uint16_t GetArcInfo(ScriptHostState& s, HostCall& c) {
  const std::int32_t id = WaitForEntity(s, kMaskArcs);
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
  const std::int32_t id = WaitForEntity(s, kMaskShapes);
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
  ContourTrace& trace = w.contourTrace();
  trace.result = kTraceAtLimit;  // what an abandoned branch choice leaves
  trace.state = kTraceRunning;
  w.scriptEvent = kScriptEventNone;
  bool ended = PickContourDirection(w);
  while (!ended && trace.state != kTraceIdle) {
    if (w.scriptEvent == kScriptEventStop || !(s.site && s.site->WaitForEvents())) {
      w.EndContourTrace();
      w.scriptEvent = kScriptEventStop;
      c.ResultInteger(0);
      return 0;
    }
    w.scriptEvent = kScriptEventNone;  // clicks outside the branch choice are not the script's
  }
  c.SetInteger(0, list.Count());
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
  s.dialog.Layout(c.GetInteger(0), c.GetInteger(1));
  s.dialog.caption = kUserDialogCaptionPrefix + Utf8(c.GetString(2));
  c.ResultBoolean(s.site && s.site->ShowUserDialog(s.dialog));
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
  const std::filesystem::path path =
      std::filesystem::path(s.site ? s.site->ScriptFolder() : std::string()) / Utf8(c.GetString(2));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    TheUi().MessageBox("ファイル " + path.string() + " が見つかりません。", kScriptMessageCaption, MsgIcon::Error,
                       MsgButtons::Ok);
    return 0;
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
