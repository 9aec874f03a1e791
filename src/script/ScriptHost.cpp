// Registration and dispatch of the host functions.
#include "script/ScriptHost.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <random>

#include "document/ChildForm.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "script/ScriptFormat.h"
#include "script/ScriptHostInteract.h"
#include "script/ScriptLibrary.h"

namespace orvel {

namespace {

using script::HostCall;

// Lets scripts call into the program: the declaration texts below are what the engine is given,
// and the tables near the end tie each upper-case name to the function that carries it out.
// RegisterScriptFunctions binds every declaration to DispatchHostCall together with its group; at
// a call, that function searches the group's table and runs the entry found. Operations read their
// parameters by position from the HostCall and write var parameters and the result back into it.
// The drawing functions also share the ScriptHostState, so a Rotation call affects the points,
// lines, arcs, symbols and texts drawn after it. Declaration and table entry are linked by name
// alone, so both have to change together.
constexpr HostFunction kHostFunctions[] = {
    {HostGroup::System, "procedure Beep"},
    {HostGroup::System, "function Random(i:integer):integer"},
    {HostGroup::System, "procedure Randomize"},
    {HostGroup::System, "procedure InitEditor(Caption:String)"},
    {HostGroup::System, "procedure Writeln(s:string)"},
    {HostGroup::System, "procedure Inc(var n:integer)"},
    {HostGroup::System, "procedure Dec(var n:integer)"},
    {HostGroup::System, "function IsNumeric(c:char):boolean"},
    {HostGroup::System, "function IntToStrF(s:string, n:integer):string"},
    {HostGroup::System, "function StrToFloat(s:string):double"},
    {HostGroup::System, "function FloatToStrF(s:string, f:double):string"},
    {HostGroup::Maths, "function Abs(x:double):double"},
    {HostGroup::Maths, "function Distance(x1:double, y1:double, x2:double, y2:double):double"},
    {HostGroup::Maths, "function PosToAngl(cx:double, cy:double, x:double, Y:double):double"},
    {HostGroup::Maths, "procedure AnglCheck(var sa:double, var ea:double)"},
    {HostGroup::Maths, "function DegToRad(f:double):double"},
    {HostGroup::Maths, "function RadToDeg(f:double):double"},
    {HostGroup::Maths, "function sin(s: double): double"},
    {HostGroup::Maths, "function cos(s: double): double"},
    {HostGroup::Maths, "function tan(s: double): double"},
    {HostGroup::Maths, "function ArcSin(s: double): double"},
    {HostGroup::Maths, "function ArcCos(s: double): double"},
    {HostGroup::Maths, "function ArcTan(s: double): double"},
    {HostGroup::Maths, "function Log(s: double): double"},
    {HostGroup::Maths, "function LineLineCross(L1sx:double, L1sy:double, L1ex:double, L1ey:double, L2sx:double, L2sy:double, L2ex:double, L2ey:double, var Px:double, var Py:double):Boolean"},
    {HostGroup::Maths, "function LineArcCross(Lx1:double, Ly1:double, Lx2:double, Ly2:double, Cx:double, Cy:double, Cr:double, var P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer"},
    {HostGroup::Maths, "function ArcArcCross(Cx1:double, Cy1:double, Cr1:double, Cx2:double, Cy2:double, Cr2:double, var P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer"},
    {HostGroup::Draw, "procedure ActivePage(n:integer)"},
    {HostGroup::Draw, "function GetActivePage:integer"},
    {HostGroup::Draw, "procedure LineType(n:integer)"},
    {HostGroup::Draw, "procedure LineWidth(w:integer)"},
    {HostGroup::Draw, "procedure PenNo(n:integer)"},
    {HostGroup::Draw, "function Point(x:double, y:double):integer"},
    {HostGroup::Draw, "function Line(x1:double, y1:double, x2:double, y2:double):integer"},
    {HostGroup::Draw, "function Circle(x:double, y:double, r:double):integer"},
    {HostGroup::Draw, "function Arc(x:double, y:double, r:double, sa:double, ea:double):integer"},
    {HostGroup::Draw, "function DimHorizon(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer"},
    {HostGroup::Draw, "function DimVertical(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer"},
    {HostGroup::Draw, "function DimDistance(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer"},
    {HostGroup::Draw, "function Symbol(x:double, y:double, a:double, s:double, tx:string):integer"},
    {HostGroup::Draw, "function Text(x:double, y:double, a:double, s:double, tx:string):integer"},
    {HostGroup::Draw, "function ArrowText(ax:double, ay:double, tx:double, ty:double, tx:string):integer"},
    {HostGroup::Draw, "procedure Rotation(x:double, y:double, a:double)"},
    {HostGroup::Draw, "function GetScale:double"},
    {HostGroup::Draw, "function GetDimScale:double"},
    {HostGroup::Draw, "function GetDimParmA:double"},
    {HostGroup::Draw, "function GetDimParmB:double"},
    {HostGroup::Draw, "function GetDimParmC:double"},
    {HostGroup::Draw, "function GetDimParmD:double"},
    {HostGroup::Draw, "function GetDimParmE:double"},
    {HostGroup::Draw, "function GetDimParmF:double"},
    {HostGroup::Draw, "function Erase(id:integer):boolean"},
    {HostGroup::Interact, "procedure Message(s:string)"},
    {HostGroup::Interact, "function MsgBox(s:string):boolean"},
    {HostGroup::Interact, "function OkMsgBox(s:string):boolean"},
    {HostGroup::Interact, "function InputInt(s:string, var i:integer):boolean"},
    {HostGroup::Interact, "function InputFloat(s:string, var v:double):boolean"},
    {HostGroup::Interact, "function InputStr(s:string, var sv:string):boolean"},
    {HostGroup::Interact, "procedure DebInt(v:integer)"},
    {HostGroup::Interact, "procedure DebFloat(v:double)"},
    {HostGroup::Interact, "procedure DebStr(v:string)"},
    {HostGroup::Interact, "function GetPos(var x:double, var y:double):boolean"},
    {HostGroup::Interact, "procedure GetMousePos(var x:double, var y:double)"},
    {HostGroup::Interact, "function Hit(var ty:integer, var d1:double, var d2:double, var d3:double, var d4:double, var d5:double):integer"},
    {HostGroup::Interact, "function GetLineInfo(var x1:double, var y1:double, var x2:double, var y2:double):integer"},
    {HostGroup::Interact, "function GetArcInfo(var x:double, var y:double, var r:double, var sa:double, var ea:double):integer"},
    {HostGroup::Interact, "function ContSeek(var length:integer):integer"},
    {HostGroup::Interact, "function ContInfo(No:integer, var EType:integer, var v1:double, var v2:double, var v3:double, var v4:double, var v5:double):integer"},
    {HostGroup::Interact, "function GetSysLineType:integer"},
    {HostGroup::Interact, "function GetSysLineWidth:integer"},
    {HostGroup::Interact, "function GetSysPenNo:integer"},
    {HostGroup::Interact, "function GetLineType(id:integer):integer"},
    {HostGroup::Interact, "function GetLineWidth(id:integer):integer"},
    {HostGroup::Interact, "function GetPenNo(id:integer):integer"},
    {HostGroup::Interact, "procedure SetLineType(id:integer; lt:integer)"},
    {HostGroup::Interact, "procedure SetLineWidth(id:integer; w:integer)"},
    {HostGroup::Interact, "procedure SetPenNo(id:integer; pen:integer)"},
    {HostGroup::Interact, "function FindTrapFirst:integer"},
    {HostGroup::Interact, "function FindTrapNext:integer"},
    {HostGroup::Interact, "function GetEntitie(id:integer, var EType:integer, var LineType:integer, var LineColor:integer, var LineWidth:integer, var v1:double, var v2:double, var v3:double, var v4:double, var v5:double):boolean"},
    {HostGroup::Interact, "function SetEntitie(id:integer, LineType:integer, LineColor:integer, LineWidth:integer, v1:double, v2:double, v3:double, v4:double, v5:double):boolean"},
    {HostGroup::Interact, "function SetAttrib(id:integer, LineType:integer, LineColor:integer, LineWidth:integer):boolean"},
    {HostGroup::Dialog, "procedure InitDlg"},
    {HostGroup::Dialog, "function ShowDlg(width:integer, height:integer, caption:string):boolean"},
    {HostGroup::Dialog, "procedure AddLabel(left:integer, top:integer, width:integer, height:integer, text:string)"},
    {HostGroup::Dialog, "procedure AddEdit(no:integer, left:integer, top:integer, width:integer, height:integer, ini:string)"},
    {HostGroup::Dialog, "function GetDlgText(no:integer):string"},
    {HostGroup::Dialog, "procedure AddCheckBox(no:integer, left:integer, top:integer, checked:boolean, text:string)"},
    {HostGroup::Dialog, "function CheckBoxChecked(no:integer):boolean"},
    {HostGroup::Dialog, "procedure AddImage(left:integer, top:integer, fname:string)"},
};

// System group ----------------------------------------------------------------------------
constexpr double kHostDegToRad = 0.017453292519943295;
// Scripts give and receive angles in degrees, while the C++ maths functions and the stored
// rotation angle use radians. 180 times the first factor is about 3.14159, and that times this one
// is 180 again, up to rounding.
constexpr double kHostRadToDeg = 57.295779513082321;

// One generator serves every script run of the process. It starts from its default seed, so until
// Randomize is called the numbers come in the same sequence after each program start.
std::minstd_rand& Generator() {
  static std::minstd_rand generator;
  return generator;
}

std::uint16_t HostBeep(ScriptHostState&, HostCall&) {
  TheUi().Beep();
  return 0;
}
// The sign of the argument is ignored: Random(10) and Random(-10) both give 0 to 9, and Random(0)
// gives 0 instead of dividing by zero.
std::uint16_t Random(ScriptHostState&, HostCall& c) {
  const std::int64_t i = c.GetInteger(0);
  // The 64-bit type matters here: negating -2147483648 would overflow in 32 bits. The remainder is
  // below 2147483648, so it fits the 32-bit result.
  const std::int64_t range = i < 0 ? -i : i;
  c.ResultInteger(range == 0 ? 0 : static_cast<std::int32_t>(Generator()() % static_cast<std::uint64_t>(range)));
  return 0;
}
std::uint16_t Randomize(ScriptHostState&, HostCall&) {
  // The seed is the clock in whole seconds, so two calls within the same second restart the same
  // sequence.
  Generator().seed(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
  return 0;
}
// Without a site there is no editor pane to act on, and the call does nothing; Writeln behaves the
// same way.
std::uint16_t InitEditor(ScriptHostState& s, HostCall& c) {
  if (s.site) s.site->InitEditor(c.GetString(0));
  return 0;
}
std::uint16_t Writeln(ScriptHostState& s, HostCall& c) {
  if (s.site) s.site->AppendEditorLine(c.GetString(0));
  return 0;
}
// Integer arithmetic wraps at 32 bits, as the language's own does.
std::uint16_t Inc(ScriptHostState&, HostCall& c) {
  // The sum is made in unsigned arithmetic because signed overflow is undefined in C++. 2147483647
  // becomes -2147483648, and Dec takes the same step the other way.
  c.SetInteger(0, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.GetInteger(0)) + 1u));
  return 0;
}
std::uint16_t Dec(ScriptHostState&, HostCall& c) {
  c.SetInteger(0, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.GetInteger(0)) - 1u));
  return 0;
}
// The format text goes to the library's own Format, never to printf; a text that does not fit
// its one argument is the run error a script can catch.
std::string FormatOne(const std::string& format, const script::FormatArg& arg) {
  // The single argument is passed as a span of length one, so the format can draw on this one
  // value and no other.
  std::string out;
  if (!script::FormatText(format, {&arg, 1}, out))
    script::RaiseLibraryError(script::LibraryError::BadFormat, format);
  return out;
}
// The format is parameter 0 and the number parameter 1. The kind set in the argument has to match
// the member that is filled, i here and d in FloatToStrF.
std::uint16_t IntToStrF(ScriptHostState&, HostCall& c) {
  script::FormatArg arg;
  arg.kind = script::FormatArg::Integer;
  arg.i = c.GetInteger(1);
  c.ResultString(FormatOne(c.GetString(0), arg));
  return 0;
}
std::uint16_t FloatToStrF(ScriptHostState&, HostCall& c) {
  script::FormatArg arg;
  arg.kind = script::FormatArg::Real;
  arg.d = c.GetReal(1);
  c.ResultString(FormatOne(c.GetString(0), arg));
  return 0;
}
// An empty text counts as 0 and raises nothing. Any other text that ParseScriptFloat rejects is a
// run error that carries the text.
std::uint16_t HostStrToFloat(ScriptHostState&, HostCall& c) {
  const std::string text = c.GetString(0);
  double v = 0;
  if (!text.empty() && !script::ParseScriptFloat(text, v))
    script::RaiseLibraryError(script::LibraryError::NotAReal, text);
  c.ResultReal(v);
  return 0;
}

// Maths group -----------------------------------------------------------------------------
// A result outside the reals (ArcSin(2), Log(0)) is the run error of an invalid operation.
double Checked(double v) {
  // The test catches NaN and both infinities, so ArcSin(2), which gives NaN, and Log(0), which
  // gives minus infinity, end in the same error.
  if (!std::isfinite(v)) script::RaiseLibraryError(script::LibraryError::InvalidOperation);
  return v;
}
std::uint16_t AbsOp(ScriptHostState&, HostCall& c) {
  c.ResultReal(std::fabs(c.GetReal(0)));
  return 0;
}
std::uint16_t DistanceOp(ScriptHostState&, HostCall& c) {
  c.ResultReal(Distance({c.GetReal(0), c.GetReal(1)}, {c.GetReal(2), c.GetReal(3)}));
  return 0;
}
// Parameters 0 and 1 are the centre and 2 and 3 the point seen from it. The pseudo angle is an
// intermediate value that has to be turned into a real angle before the factor for degrees
// applies.
std::uint16_t PosToAngl(ScriptHostState&, HostCall& c) {
  const double v = PseudoAngle({c.GetReal(0), c.GetReal(1)}, {c.GetReal(2), c.GetReal(3)});
  c.ResultReal(PseudoAngleToAngle(v) * kHostRadToDeg);
  return 0;
}
std::uint16_t AnglCheck(ScriptHostState&, HostCall& c) {
  // NormalizeArcSpan works in place on radians, so both angles are converted before it and back
  // after it. Through this round trip even angles it leaves alone may differ in their last digits.
  double start = c.GetReal(0) * kHostDegToRad, end = c.GetReal(1) * kHostDegToRad;
  NormalizeArcSpan(start, end);
  c.SetReal(0, start * kHostRadToDeg);
  c.SetReal(1, end * kHostRadToDeg);
  return 0;
}
// Degrees in (sin, cos, tan) or out (the inverse functions); radians elsewhere.
std::uint16_t DegreesIn(HostCall& c, double (*f)(double)) {
  // The check is on the function's result, not on the argument. Tan(90) passes it: 90 degrees has
  // no exact value in radians, so the tangent comes out huge, about 1.6e16, but finite.
  c.ResultReal(Checked(f(c.GetReal(0) * kHostDegToRad)));
  return 0;
}
std::uint16_t DegreesOut(HostCall& c, double (*f)(double)) {
  // The check comes before the conversion to degrees. ArcSin(1) gives about 1.5708 radians, which
  // passes and is returned as 90.
  c.ResultReal(Checked(f(c.GetReal(0))) * kHostRadToDeg);
  return 0;
}
std::uint16_t DegToRadOp(ScriptHostState&, HostCall& c) {
  c.ResultReal(c.GetReal(0) * kHostDegToRad);
  return 0;
}
std::uint16_t RadToDegOp(ScriptHostState&, HostCall& c) {
  c.ResultReal(c.GetReal(0) * kHostRadToDeg);
  return 0;
}
std::uint16_t SinOp(ScriptHostState&, HostCall& c) { return DegreesIn(c, [](double v) { return std::sin(v); }); }
std::uint16_t CosOp(ScriptHostState&, HostCall& c) { return DegreesIn(c, [](double v) { return std::cos(v); }); }
std::uint16_t TanOp(ScriptHostState&, HostCall& c) { return DegreesIn(c, [](double v) { return std::tan(v); }); }
std::uint16_t ArcSinOp(ScriptHostState&, HostCall& c) { return DegreesOut(c, [](double v) { return std::asin(v); }); }
std::uint16_t ArcCosOp(ScriptHostState&, HostCall& c) { return DegreesOut(c, [](double v) { return std::acos(v); }); }
std::uint16_t ArcTanOp(ScriptHostState&, HostCall& c) { return DegreesOut(c, [](double v) { return std::atan(v); }); }
// This is the natural logarithm, and no angle conversion applies. Zero and negative arguments fail
// in Checked.
std::uint16_t LogOp(ScriptHostState&, HostCall& c) {
  c.ResultReal(Checked(std::log(c.GetReal(0))));
  return 0;
}
// The crossing functions find nothing on lines or circles that are not all finite numbers.
bool FiniteArguments(const HostCall& c, std::size_t count) {
  // The count covers the input parameters only. The var parameters after them are left out, since
  // a script may pass variables holding anything there.
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(c.GetReal(i))) return false;
  return true;
}
// Parameters 0 to 7 are the two points of each line, and 8 and 9 receive the crossing. The result
// tells the script whether those two were written.
std::uint16_t LineLineCross(ScriptHostState&, HostCall& c) {
  if (!FiniteArguments(c, 8)) {
    c.ResultBoolean(false);
    return 0;
  }
  const std::optional<Point2> p = LineLineIntersection({c.GetReal(0), c.GetReal(1)}, {c.GetReal(2), c.GetReal(3)},
                                                       {c.GetReal(4), c.GetReal(5)}, {c.GetReal(6), c.GetReal(7)});
  // Without a crossing the point variables keep their values.
  if (p) c.SetReal(8, p->x), c.SetReal(9, p->y);
  c.ResultBoolean(p.has_value());
  return 0;
}
// Writes as many points as were found, starting at parameter index first, and returns their
// number. With one crossing the second pair of variables keeps its old values, and with none all
// four do, so a script has to look at the count before it uses them.
void SetCrossings(HostCall& c, std::size_t first, const Intersections& x) {
  if (x.count >= 1) c.SetReal(first, x.first.x), c.SetReal(first + 1, x.first.y);
  if (x.count >= 2) c.SetReal(first + 2, x.second.x), c.SetReal(first + 3, x.second.y);
  c.ResultInteger(x.count);
}
// Inputs are parameters 0 to 6, the line's two points, the centre and the radius; the crossings go
// to 7 to 10.
std::uint16_t LineArcCross(ScriptHostState&, HostCall& c) {
  if (!FiniteArguments(c, 7)) {
    c.ResultInteger(0);
    return 0;
  }
  SetCrossings(c, 7, LineCircleIntersection({c.GetReal(0), c.GetReal(1)}, {c.GetReal(2), c.GetReal(3)},
                                            {c.GetReal(4), c.GetReal(5)}, c.GetReal(6)));
  return 0;
}
std::uint16_t ArcArcCross(ScriptHostState&, HostCall& c) {
  if (!FiniteArguments(c, 6)) {
    c.ResultInteger(0);
    return 0;
  }
  // The parameters run centre, radius, centre, radius, so the second centre starts at index 3,
  // after the first radius at 2. The crossings go to 6 to 9.
  const Point2 c1{c.GetReal(0), c.GetReal(1)}, c2{c.GetReal(3), c.GetReal(4)};
  // Concentric circles have no crossing point to give.
  const Intersections x = Distance(c1, c2) == 0 ? Intersections{}
                                                : CircleCircleIntersection(c1, c.GetReal(2), c2, c.GetReal(5));
  SetCrossings(c, 6, x);
  return 0;
}

// Drawing group ---------------------------------------------------------------------------
void RotatePoint(const ScriptHostState& s, double& x, double& y) {
  // With no rotation set the coordinates pass through untouched, free of the rounding that
  // subtracting and adding the centre would bring.
  if (s.rotationAngle == 0) return;
  double c = std::cos(s.rotationAngle), n = std::sin(s.rotationAngle);
  // Both offsets are taken before x and y are overwritten, because each new coordinate needs both
  // old ones. With the centre at (10, 0) and 90 degrees, the point (15, 0) has the offset (5, 0)
  // and lands on (10, 5).
  double dx = x - s.rotationX, dy = y - s.rotationY;
  x = s.rotationX + c * dx - n * dy;
  y = s.rotationY + n * dx + c * dy;
}

// Logs an appended entity into the run's undo group.
std::int32_t Logged(ScriptHostState& s, std::int32_t index) {
  // The flag is set only when LogUndo reports success, and is never cleared here. The index is
  // handed back unchanged so that a caller can pass it straight on as the script's result.
  if (LogUndo(*s.window, kUndoGroupAdded, index)) s.undoPending = true;
  return index;
}

/// Guard of Line, Circle and Arc: shorter lengths give no entity.
constexpr double kScriptMinLength = 0.00005;
/// Guard of the dimensions: points closer along the measured direction give none.
constexpr double kScriptMinDimension = 0.001;
/// Guard of ArrowText: leader and text point closer than this give no note.
constexpr double kScriptMinLeader = 0.01;
constexpr double kScriptMinTextHeight = 0.01;
constexpr double kScriptMaxTextHeight = 100;

// The float words of a dimension or note record hold only what a float can: a larger value
// would be stored as an infinity.
bool FitFloat(std::initializer_list<double> values) {
  // The comparison is written as a negated "not greater" so that NaN fails too; a plain "greater
  // than" test would let it through. A value such as 1e39 is finite as a double but fails here.
  for (double v : values)
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
  return true;
}

// An empty text takes no pool entry and is recorded as index -1. Callers come here only after
// their checks have passed, so a refused call leaves no unused string in the pool.
std::int32_t PoolText(ScriptHostState& s, const std::string& text) {
  return text.empty() ? -1 : s.window->drawing().AddPoolString(text);
}

std::uint16_t ActivePage(ScriptHostState& s, HostCall& c) {
  const std::int32_t n = c.GetInteger(0);
  // The drawing has pages 0-255; any other number changes nothing.
  if (n < 0 || n >= kPageCount) return 0;
  Drawing& d = s.window->drawing();
  // The page is marked used and shown before it becomes the current one. The undo log is reset
  // after the switch, even if n was the current page already.
  d.SetPageUsed(n, true);
  d.SetPageShown(n, true);
  d.SetCurrentPage(n);
  ResetUndoLog(*s.window);
  return 0;
}
std::uint16_t GetActivePage(ScriptHostState& s, HostCall& c) {
  c.ResultInteger(s.window->drawing().CurrentPage());
  return 0;
}
std::uint16_t LineTypeOp(ScriptHostState& s, HostCall& c) {
  const std::int32_t n = c.GetInteger(0);
  // Only 1, 2, 3, 4 and 6 are taken as they are. Everything else, 5 included, selects type 0,
  // whereas PenNo ignores a number it does not know.
  const bool known = n == 1 || n == 2 || n == 3 || n == 4 || n == 6;
  TheCurrentAttributes().lineType = known ? n : 0;
  s.window->link().ShowAttributeButtons();
  return 0;
}
std::uint16_t LineWidth(ScriptHostState& s, HostCall& c) {
  // Only 2 selects the second width, stored as 1. All other numbers, including 0 and negative
  // ones, give width 0.
  TheCurrentAttributes().width = c.GetInteger(0) == 2 ? 1 : 0;
  s.window->link().ShowAttributeButtons();
  return 0;
}
std::uint16_t PenNo(ScriptHostState& s, HostCall& c) {
  const std::int32_t n = c.GetInteger(0);
  // Numbers 0 to 16 are accepted and stored one lower, as -1 to 15. Outside that range the current
  // pen stays and the buttons are not refreshed.
  if (n < 0 || n > 16) return 0;
  TheCurrentAttributes().pen = n - 1;  // 0 is the automatic pen, -1
  s.window->link().ShowAttributeButtons();
  return 0;
}
std::uint16_t PointOp(ScriptHostState& s, HostCall& c) {
  double x = c.GetReal(0), y = c.GetReal(1);
  // The finite check follows the rotation because turning very large coordinates can itself
  // overflow. As in the other functions that add entities, -1 tells the script that nothing was
  // drawn.
  RotatePoint(s, x, y);
  if (!AllFinite({x, y})) {
    c.ResultInteger(-1);
    return 0;
  }
  c.ResultInteger(Logged(s, s.window->drawing().AddPoint(true, x, y)));
  return 0;
}
std::uint16_t Line(ScriptHostState& s, HostCall& c) {
  double x1 = c.GetReal(0), y1 = c.GetReal(1), x2 = c.GetReal(2), y2 = c.GetReal(3);
  // Measuring before the rotation is enough, since turning both ends about one centre keeps their
  // distance. A NaN coordinate makes this comparison false and is caught by the finite check below
  // instead.
  if (Distance({x1, y1}, {x2, y2}) < kScriptMinLength) {
    c.ResultInteger(-1);
    return 0;
  }
  RotatePoint(s, x1, y1);
  RotatePoint(s, x2, y2);
  if (!AllFinite({x1, y1, x2, y2})) {
    c.ResultInteger(-1);
    return 0;
  }
  c.ResultInteger(Logged(s, s.window->drawing().AddLine(true, x1, y1, x2, y2)));
  return 0;
}
std::uint16_t CircleOp(ScriptHostState& s, HostCall& c) {
  double x = c.GetReal(0), y = c.GetReal(1);
  const double r = c.GetReal(2);
  // Written as a negated comparison, the guard turns away zero, negative and NaN radii at once. An
  // infinite radius passes it and is stopped by AllFinite.
  if (!(r >= kScriptMinLength)) {
    c.ResultInteger(-1);
    return 0;
  }
  RotatePoint(s, x, y);
  if (!AllFinite({x, y, r})) {
    c.ResultInteger(-1);
    return 0;
  }
  c.ResultInteger(Logged(s, s.window->drawing().AddCircle(true, x, y, r)));
  return 0;
}
std::uint16_t ArcOp(ScriptHostState& s, HostCall& c) {
  double x = c.GetReal(0), y = c.GetReal(1);
  // The script's angles become radians here so that the rotation angle, already in radians, can be
  // added to them. An arc from 0 to 45 under a rotation of 90 degrees is stored as 90 to 135.
  const double r = c.GetReal(2), start = c.GetReal(3) * kHostDegToRad, end = c.GetReal(4) * kHostDegToRad;
  if (!(r >= kScriptMinLength)) {
    c.ResultInteger(-1);
    return 0;
  }
  RotatePoint(s, x, y);
  if (!AllFinite({x, y, r, start + s.rotationAngle, end + s.rotationAngle})) {
    c.ResultInteger(-1);
    return 0;
  }
  c.ResultInteger(Logged(s, s.window->drawing().AddArc(true, x, y, r, start + s.rotationAngle,
                                                       end + s.rotationAngle)));
  return 0;
}

// The direction along which a dimension measures. It decides both the value and the direction pair
// stored in the record.
enum class HostDimDirection { Horizontal, Vertical, Along };

// A linear dimension record (never rotated): words 0-7 text point, the two points and the
// direction pair, 8-9 the value, 10 the value text, 11-12 no deviations.
std::uint16_t Dimension(ScriptHostState& s, HostCall& c, HostDimDirection direction) {
  const Point2 a{c.GetReal(0), c.GetReal(1)}, b{c.GetReal(2), c.GetReal(3)}, text{c.GetReal(4), c.GetReal(5)};
  double value = 0, ds = 0, dc = 0;
  // For the points (0, 0) and (30, 40) the values are 30 horizontally, 40 vertically and 50 along
  // the line. The pair is (0, 1) for a horizontal and (1, 0) for a vertical dimension.
  switch (direction) {
    case HostDimDirection::Horizontal: value = std::fabs(b.x - a.x), ds = 0, dc = 1; break;
    case HostDimDirection::Vertical: value = std::fabs(b.y - a.y), ds = 1, dc = 0; break;
    case HostDimDirection::Along: {
      value = Distance(a, b);
      // Leaves before the division below, which would divide by zero for two equal points. The
      // value stays under the limit, so the guard after the switch refuses the dimension.
      if (value < kScriptMinDimension) break;
      // The normal of the measured line on the side of the text point, as the Dim page keeps it.
      const Point2 n = NormalTowards(a, {(b.x - a.x) / value, (b.y - a.y) / value}, text);
      ds = n.x, dc = n.y;
      break;
    }
  }
  // The points and the direction pair go into float words and must fit there. The value is stored
  // as a double, so it needs only to be finite.
  if (!(value >= kScriptMinDimension) || !FitFloat({text.x, text.y, a.x, a.y, b.x, b.y, ds, dc}) ||
      !AllFinite({value})) {
    c.ResultInteger(-1);
    return 0;
  }
  EntityGeometry g;
  g.SetF(0, static_cast<float>(text.x)), g.SetF(1, static_cast<float>(text.y));
  g.SetF(2, static_cast<float>(a.x)), g.SetF(3, static_cast<float>(a.y));
  g.SetF(4, static_cast<float>(b.x)), g.SetF(5, static_cast<float>(b.y));
  g.SetF(6, static_cast<float>(ds)), g.SetF(7, static_cast<float>(dc));
  // The double fills two words, 8 and 9, which is why the text index follows at word 10.
  g.SetDW(8, value);
  // With an empty text the word gets -1, and the measured value in words 8 and 9 is stored all the
  // same.
  g.SetI(10, PoolText(s, c.GetString(6)));
  g.SetI(11, -1), g.SetI(12, -1);
  c.ResultInteger(Logged(s, s.window->drawing().AddDimension(kEntityLinearDim, true, g)));
  return 0;
}
std::uint16_t DimHorizon(ScriptHostState& s, HostCall& c) { return Dimension(s, c, HostDimDirection::Horizontal); }
std::uint16_t DimVertical(ScriptHostState& s, HostCall& c) { return Dimension(s, c, HostDimDirection::Vertical); }
std::uint16_t DimDistance(ScriptHostState& s, HostCall& c) { return Dimension(s, c, HostDimDirection::Along); }

// The insertion point is turned about the rotation centre and the symbol's own angle grows by the
// same rotation, so it keeps its place relative to other rotated entities. An empty name is
// refused with -1, and the scale has to be finite but has no lower limit.
std::uint16_t SymbolOp(ScriptHostState& s, HostCall& c) {
  double x = c.GetReal(0), y = c.GetReal(1);
  const double angle = c.GetReal(2) * kHostDegToRad, scale = c.GetReal(3);
  const std::string name = c.GetString(4);
  RotatePoint(s, x, y);
  if (name.empty() || !AllFinite({x, y, angle + s.rotationAngle, scale})) {
    c.ResultInteger(-1);
    return 0;
  }
  c.ResultInteger(Logged(s, s.window->drawing().AddSymbol(name, true, x, y, angle + s.rotationAngle, scale)));
  return 0;
}
// The record holds the position in words 0 and 1, the angle in 2, the height in 3 and the text's
// pool index in 4. An empty text is accepted here and recorded as -1, unlike in ArrowText and
// Symbol.
std::uint16_t TextOp(ScriptHostState& s, HostCall& c) {
  double x = c.GetReal(0), y = c.GetReal(1);
  const double angle = c.GetReal(2) * kHostDegToRad, height = c.GetReal(3);
  RotatePoint(s, x, y);
  if (!(height >= kScriptMinTextHeight && height <= kScriptMaxTextHeight) ||
      !FitFloat({x, y, angle + s.rotationAngle})) {
    c.ResultInteger(-1);
    return 0;
  }
  EntityGeometry g;
  g.SetF(0, static_cast<float>(x)), g.SetF(1, static_cast<float>(y));
  g.SetF(2, static_cast<float>(angle + s.rotationAngle)), g.SetF(3, static_cast<float>(height));
  g.SetI(4, PoolText(s, c.GetString(4)));
  c.ResultInteger(Logged(s, s.window->drawing().AddText(kEntityNote, true, g)));
  return 0;
}
std::uint16_t ArrowText(ScriptHostState& s, HostCall& c) {
  double ax = c.GetReal(0), ay = c.GetReal(1), tx = c.GetReal(2), ty = c.GetReal(3);
  const std::string text = c.GetString(4);
  // The distance test is negated so that NaN coordinates are refused as well. It runs on the
  // unrotated points, which are as far apart as the rotated ones.
  if (!(Distance({ax, ay}, {tx, ty}) >= kScriptMinLeader) || text.empty()) {
    c.ResultInteger(-1);
    return 0;
  }
  RotatePoint(s, ax, ay);
  RotatePoint(s, tx, ty);
  if (!FitFloat({ax, ay, tx, ty})) {
    c.ResultInteger(-1);
    return 0;
  }
  EntityGeometry g;
  // The record starts with the text point and has the arrow point second, the reverse of the
  // script's parameter order.
  g.SetF(0, static_cast<float>(tx)), g.SetF(1, static_cast<float>(ty));
  g.SetF(2, static_cast<float>(ax)), g.SetF(3, static_cast<float>(ay));
  g.SetI(4, PoolText(s, text));
  c.ResultInteger(Logged(s, s.window->drawing().AddText(kEntityLeaderNote, true, g)));
  return 0;
}
std::uint16_t Rotation(ScriptHostState& s, HostCall& c) {
  // A rotation that is no number would turn every later point into none.
  if (!AllFinite({c.GetReal(0), c.GetReal(1), c.GetReal(2) * kHostDegToRad}))
    script::RaiseLibraryError(script::LibraryError::InvalidOperation);
  // The new rotation replaces the old one and does not add to it: two calls with 30 degrees leave
  // 30, not 60. An angle of 0 switches rotation off. Nothing is stored until all three numbers
  // have passed the check.
  s.rotationX = c.GetReal(0);
  s.rotationY = c.GetReal(1);
  s.rotationAngle = c.GetReal(2) * kHostDegToRad;
  return 0;
}
// The scale belongs to the current page, so the answer can change after ActivePage.
std::uint16_t GetScale(ScriptHostState& s, HostCall& c) {
  const Drawing& d = s.window->drawing();
  c.ResultReal(d.Page(d.CurrentPage()).drawingScale);
  return 0;
}
std::uint16_t GetDimScale(ScriptHostState& s, HostCall& c) {
  const Drawing& d = s.window->drawing();
  c.ResultReal(d.Page(d.CurrentPage()).dimensionScale);
  return 0;
}
// The setting is chosen at compile time through the member pointer, so one body serves all six
// GetDimParm functions. The value is read anew at each call.
template <double SettingsRecord::*kValue>
std::uint16_t DimParameter(ScriptHostState&, HostCall& c) {
  c.ResultReal(Settings.*kValue);
  return 0;
}
std::uint16_t Erase(ScriptHostState& s, HostCall& c) {
  Drawing& d = s.window->drawing();
  const std::int32_t id = c.GetInteger(0);
  bool erased = false;
  // An id outside the drawing gives False instead of an invalid access; that includes the -1 a
  // script gets from a refused drawing call.
  if (id >= 0 && id < d.Count()) {
    const EntityHeader& h = d.Header(id);
    // Entities on other pages, curves and hatchings cannot be erased by a script; for them the
    // result is False and nothing changes.
    if (h.Page() == d.CurrentPage() && h.Type() != kEntityCurve && h.Type() != kEntityHatching) {
      // Drawn in the screen's colour first, so that it disappears from the window.
      s.window->DrawEntity(id, kScreenPen);
      // The entity is marked and not taken out of the list here, so ids a script has kept still
      // mean the same entities.
      d.State(id).Set(EntityState::kErased, true);
      erased = true;
    }
  }
  c.ResultBoolean(erased);
  return 0;
}

// Each group's operations in the order its callback compares them; IsNumeric is registered
// but handled by none, so its result stays False.
constexpr HostOperationEntry kSystem[] = {
    {"INTTOSTRF", IntToStrF}, {"FLOATTOSTRF", FloatToStrF}, {"STRTOFLOAT", HostStrToFloat},
    {"BEEP", HostBeep},           {"INITEDITOR", InitEditor},   {"WRITELN", Writeln},
    {"RANDOM", Random},       {"RANDOMIZE", Randomize},     {"INC", Inc},
    {"DEC", Dec},
};
// Names are in upper case because the lookup uses the called name in that form. The function names
// may differ from them, as AbsOp does from ABS; only the text counts.
constexpr HostOperationEntry kMaths[] = {
    {"ABS", AbsOp},
    {"DISTANCE", DistanceOp},
    {"POSTOANGL", PosToAngl},
    {"ANGLCHECK", AnglCheck},
    {"DEGTORAD", DegToRadOp},
    {"RADTODEG", RadToDegOp},
    {"SIN", SinOp},
    {"COS", CosOp},
    {"TAN", TanOp},
    {"ARCSIN", ArcSinOp},
    {"ARCCOS", ArcCosOp},
    {"ARCTAN", ArcTanOp},
    {"LOG", LogOp},
    {"LINELINECROSS", LineLineCross},
    {"LINEARCCROSS", LineArcCross},
    {"ARCARCCROSS", ArcArcCross},
};
// The six GETDIMPARM entries differ only in the settings member they name. Being in this table
// also places an operation under the full-drawing check in DispatchHostCall, even if it adds no
// entity.
constexpr HostOperationEntry kDraw[] = {
    {"ACTIVEPAGE", ActivePage},
    {"GETACTIVEPAGE", GetActivePage},
    {"LINETYPE", LineTypeOp},
    {"LINEWIDTH", LineWidth},
    {"PENNO", PenNo},
    {"POINT", PointOp},
    {"LINE", Line},
    {"CIRCLE", CircleOp},
    {"ARC", ArcOp},
    {"DIMHORIZON", DimHorizon},
    {"DIMVERTICAL", DimVertical},
    {"DIMDISTANCE", DimDistance},
    {"SYMBOL", SymbolOp},
    {"TEXT", TextOp},
    {"ARROWTEXT", ArrowText},
    {"ROTATION", Rotation},
    {"GETSCALE", GetScale},
    {"GETDIMSCALE", GetDimScale},
    {"GETDIMPARMA", DimParameter<&SettingsRecord::ArrowWidth>},
    {"GETDIMPARMB", DimParameter<&SettingsRecord::ArrowHeight>},
    {"GETDIMPARMC", DimParameter<&SettingsRecord::DimOutLen>},
    {"GETDIMPARMD", DimParameter<&SettingsRecord::DimOverLen>},
    {"GETDIMPARME", DimParameter<&SettingsRecord::DimSpace>},
    {"GETDIMPARMF", DimParameter<&SettingsRecord::DimTextShift>},
    {"ERASE", Erase},
};

}  // namespace

void ScriptHostSite::MessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                                MsgButtons buttons, AskerWatch asker, std::function<void(MsgResult)> answer) {
  TheUi().Ask(MessageQuestion(text, caption, icon, buttons), std::move(asker),
              [answer = std::move(answer)](const QuestionAnswer& a) {
                // Calling an empty std::function would throw, and a message that nobody waits on
                // may come without an answer function. Only the chosen button is passed on from
                // the answer.
                if (answer) answer(a.result);
              });
}

// All three result fields are reset, so the same cancel fits a text, a message or a dialog
// question. The kind and the entries stay as they are, and the state's answered callback is not
// called from here.
void CancelAnswer(ScriptQuestion& question) {
  question.text.reset();
  question.result = MsgResult::Cancel;
  question.accepted = false;
  question.answered = true;
}

void OpenQuestion(ScriptHostState& state, ScriptQuestion::Kind kind) {
  // The whole question is reset first, so that no text, button or answered flag of an earlier one
  // can be taken for the new answer. Renewing the life then ties later answers to this question.
  state.question = {};
  state.question.kind = kind;
  state.questionLife.Renew();
}

void CloseQuestion(ScriptHostState& state) {
  state.question = {};
  state.questionLife.End();
}

// The fallback is a single static object, so the reference stays valid, and it is never stored in
// the state. Its defaults decide what happens without a site: an input box yields no text and the
// user dialog is not accepted, while MessageBox still goes to TheUi().Ask.
ScriptHostSite& SiteOf(ScriptHostState& state) {
  static ScriptHostSite nobody;
  return state.site ? *state.site : nobody;
}

// This tests finiteness, not size: 1e300 passes here but not in FitFloat, so values bound for
// float words need that stricter test. An empty list counts as finite.
bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

std::span<const HostFunction> HostFunctionTable() { return kHostFunctions; }

std::span<const HostOperationEntry> HostOperations(HostGroup group) {
  switch (group) {
    case HostGroup::System: return kSystem;
    case HostGroup::Maths: return kMaths;
    case HostGroup::Draw: return kDraw;
    case HostGroup::Interact: return InteractOperations();
    case HostGroup::Dialog: return DialogOperations();
  }
  // Reached only by a value outside the enumeration. The empty table then makes the call end like
  // one with an unknown name.
  return {};
}

std::uint16_t DispatchHostCall(HostGroup group, ScriptHostState& state, HostCall& call) {
  // This holds for every group: without a drawing window even the maths functions return at once
  // and the result keeps its start value.
  if (!state.window) return 0;
  // The limit is tested before the name is looked up, so once the drawing is full even GetScale or
  // Erase ends the run.
  if (group == HostGroup::Draw &&
      state.window->drawing().Count() >= state.window->drawing().Limits().entityLimit) {
    // A full drawing ends the run as a stop; the run says why at its end.
    ReportCapacityExceeded();
    return script::kStopRequested;
  }
  // The first entry whose name matches handles the call, and its return code goes back to the
  // engine unchanged.
  for (const HostOperationEntry& e : HostOperations(group)) {
    if (call.Name() == e.name) return e.operation(state, call);
  }
  return 0;
}

std::uint16_t RegisterScriptFunctions(script::ScriptEngine& engine, ScriptHostState& state,
                                      const std::string& unit) {
  if (unit == "SYSTEM") {
    for (const HostFunction& f : kHostFunctions) {
      HostGroup group = f.group;
      // The callback holds its own copy of the group but only a reference to the state, so the
      // state has to outlive every call the engine can still make. Its HostCall brings the name,
      // so one kind of callback serves all functions of a group.
      engine.AddFunction(
          [group, &state](script::ScriptEngine&, HostCall& call) { return DispatchHostCall(group, state, call); },
          f.declaration);
    }
  }
  // This code is returned for "SYSTEM" as well as for other units, so it does not tell the caller
  // whether anything was registered.
  return script::kUnreadableProperty;
}

}  // namespace orvel
