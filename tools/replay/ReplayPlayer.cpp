// The event-script player: the headless window and main window it plays on, and the events.
#include "ReplayPlayer.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <ostream>

#include "annotation/DimensionWords.h"
#include "annotation/SymbolNames.h"
#include "app/CommandRegistry.h"
#include "app/MainWindowContext.h"
#include "app/PageList.h"
#include "app/ValueInput.h"
#include "commands/TransformCommands.h"
#include "cam/CamRunState.h"
#include "cam/CutPostEditor.h"
#include "cam/MillHole.h"
#include "cam/MillInfoRules.h"
#include "cam/MillOpenRules.h"
#include "cam/ProcessInfoRules.h"
#include "cam/MillPostEditor.h"
#include "cam/PostFileIo.h"
#include "document/ChildForm.h"
#include "document/CommandCatalogue.h"
#include "document/CommandFramework.h"
#include "document/DrawingFile.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "document/WindowScreen.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "script/ScriptFileRules.h"
#include "script/ScriptRunControl.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel::replay {
namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;

// The window under the drawing: Shift is held exactly during a shift-click. It has the
// keyboard focus as the real window does: every dialog a step opens takes it, and the window
// gets it back once the event loop turns again (before the next line), or when it is clicked.
class ReplayScreen final : public WindowScreen {
 public:
  bool ShiftHeld() const override { return shift; }
  bool HasFocus() const override { return focus; }
  void TakeFocus() override { focus = true; }
  /// A modal dialog opened over the window.
  void DialogShown() { focus = false; }
  bool shift = false;
  bool focus = true;
};

// The Ui of a replay: prints what the user would see and answers questions from the queue.
class ReplayUi final : public Ui {
 public:
  ReplayUi(std::ostream& out, ReplayScreen& screen) : screen_(screen), out_(out) {}
  void Beep() override {
    out_ << "  beep\n";
    ++beeps;
  }
  void Notice(const std::string& text, const std::string&, MsgIcon) override { Show(text); }
  /// A message question takes the answer queued (none: cancelled, the script's error).
  MsgResult MessageAnswer(const Question& question) override {
    Show(question.text);
    if (question.buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (answers.empty()) {
      if (error.empty()) error = "a question nobody answered: " + lastMessage;
      return MsgResult::Cancel;
    }
    const MsgResult r = answers.front();
    answers.pop_front();
    return r;
  }
  void SetStatusText(int panel, const std::string& text) override {
    if (panel < 0) return;
    if (static_cast<std::size_t>(panel) >= panels.size()) panels.resize(panel + 1);
    if (panel == kPanelPrompt && panels[panel] != text) out_ << "  prompt: " << text << "\n";
    panels[panel] = text;
  }
  std::string StatusText(int panel) const override {
    return panel >= 0 && static_cast<std::size_t>(panel) < panels.size() ? panels[panel] : "";
  }
  /// File dialogs answer from the queue answer-file fills (nullopt: cancelled).
  std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override {
    screen_.DialogShown();
    if (files.empty()) {
      if (error.empty()) error = "a file dialog the script cannot answer";
      return std::nullopt;
    }
    std::optional<std::string> r = files.front();
    files.pop_front();
    out_ << "  file: " << r.value_or("(cancelled)") << "\n";
    return r;
  }
  /// A text question takes the text answer-text queued (none: cancelled, the script's error).
  void Put(const Question& question, AnswerHandler then) override {
    if (question.kind != QuestionKind::Text) {
      Ui::Put(question, std::move(then));
      return;
    }
    out_ << "  query: " << question.text << "\n";
    screen_.DialogShown();
    QuestionAnswer a;
    if (!texts.empty()) {
      a.result = MsgResult::Ok;
      a.text = texts.front();
      texts.pop_front();
    } else if (error.empty()) {
      error = "a text query nobody answered: " + question.text;
    }
    if (then) then(a);
  }
  std::optional<std::string> SaveFileDialog(const FileDialogRequest& r) override {
    return OpenFileDialog(r);
  }
  void SetBusyCursor(bool) override {}

  // A message box over the window, as the user sees it.
  void Show(const std::string& text) {
    lastMessage = Cp932OrUtf8(text);
    out_ << "  message: " << lastMessage << "\n";
    screen_.DialogShown();
  }

  // Texts of the system are UTF-8 in the source; texts from a drawing are CP932.
  static std::string Cp932OrUtf8(const std::string& text) {
    return IsUtf8(text) ? text : Cp932ToUtf8(text);
  }
  static bool IsUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      if (n == 0 || i + n > s.size()) return false;
      for (int k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
      i += n;
    }
    return true;
  }

  std::deque<MsgResult> answers;
  std::deque<std::optional<std::string>> files;
  std::deque<std::string> texts;
  std::vector<std::string> panels;
  std::string lastMessage;
  int beeps = 0;  // since the last event that was not an expectation
  std::string error;  // set when the script could not give what was asked

 private:
  ReplayScreen& screen_;
  std::ostream& out_;
};


// The main window of a replay: the value-input dialog is confirmed with the script's text, or
// takes the keys of a burst that are still to come when it opens, as the real dialog does
// with the keys a fast typist queued before it showed.
class ReplayLink final : public MainWindowLink {
 public:
  ReplayLink(std::ostream& out, ReplayScreen& screen) : screen_(screen), out_(out) {}
  // The program's dialogs: the value input is confirmed with the script's text, or takes the
  // keys of the burst still to come; the symbol dialog is answered by answer-file; the CAM
  // dialogs take what the script named; any other question goes to the replay's Ui.
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    switch (q.kind) {
      case QuestionKind::ValueInput: return ValueInput(form, q.initialText);
      case QuestionKind::SymbolFile: return AskNowOrLater(FileQuestion(SymbolFileRequest(q.initialText), false), form.Life(), then);
      case QuestionKind::CutPost: return AnswerOk(ChooseCutPost());
      case QuestionKind::MillPost: return AnswerOk(ChooseMillPost());
      // The process confirmation and the tool conditions are taken with the values they show, as OK would.
      case QuestionKind::ProcessInfo: return ConfirmProcessAsShown(TheMillPost(), TheCamRunState(), q.text);
      case QuestionKind::MillInfo: return MillInfoAsShown(TheMillPost(), TheCamRunState(), q);
      default: return MainWindowLink::Put(form, q, std::move(then));
    }
  }
  // The information pane: each line of a report is printed as it arrives.
  void ShowInformation(const std::string& text) override {
    lastInformation = text;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      out_ << "  info: " << text.substr(start, end - start) << "\n";
      start = end + 2;
    }
  }
  // A script run: the window's events go to the waiting script; Esc and the stop button stop it.
  bool ScriptRunning() const override { return scriptRunning; }
  void StopScript() override {
    if (form) form->scriptEvent = kScriptEventStop;
  }
  int CamMode() const override { return TheCamRunState().CamMode; }
  bool CamTurnLeft() const override { return TheCamRunState().TurnLeft; }
  std::optional<std::pair<std::filesystem::path, int>> cutPost;
  std::optional<MillStart> millPost;
  std::string cutError;
  std::optional<std::string> typed;
  /// The keys of the burst being played that have not reached the window yet.
  std::deque<KeyEvent>* burst = nullptr;
  bool taken = false;
  bool scriptRunning = false;
  TChildForm* form = nullptr;
  std::string error;
  std::string lastInformation;

 private:
  // The CUT start dialog takes the post and condition the script named; the run's mode is
  // kept for the contour search.
  bool ChooseCutPost() {
    if (!cutPost) {
      cutError = "a CUT start dialog the script cannot answer";
      return false;
    }
    const auto [path, condition] = *cutPost;
    cutPost.reset();
    if (CutPostEditor::LoadCutPostFile(path.string()) != kPostLoaded) {
      cutError = "the post " + path.string() + " was refused";
      return false;
    }
    CamRunState& run = TheCamRunState();
    run.PostFileName = path.filename().string();
    for (char& c : run.PostFileName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    run.ConditionIndex = condition;
    return true;
  }
  // The MILL start dialog takes the post, material and work thickness the script named.
  bool ChooseMillPost() {
    if (!millPost) {
      cutError = "a MILL start dialog the script cannot answer";
      return false;
    }
    const MillStart start = *millPost;
    millPost.reset();
    if (MillPostEditor::LoadPostFile(start.post.string()) != kPostLoaded) {
      cutError = "the post " + start.post.string() + " was refused";
      return false;
    }
    CamRunState& run = TheCamRunState();
    run.PostFileName = start.post.filename().string();
    for (char& c : run.PostFileName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    run.ConditionIndex = start.material;
    run.WorkThickness = start.thickness;
    return true;
  }
  QuestionAnswer ValueInput(TChildForm& form, const std::string& utf8Text) {
    screen_.DialogShown();
    if (!typed) {
      if (burst != nullptr) return TypeInto(form, utf8Text);
      return {};  // a key opened it: the user cancels
    }
    taken = true;
    const ValueInputStep step = ValueInputEnterUtf8(*typed, form.inputFlags(), form.drawing().Origin());
    typed.reset();
    if (step.action == ValueInputStep::Action::Close) return step.answer;
    error = step.error.empty() ? "the value input refused the text" : step.error;
    if (step.action == ValueInputStep::Action::ShowText)
      error = "the text is arithmetic; type its value " + step.text;
    return {};
  }
  // The dialog's text starts with the key that opened it; the burst's next keys edit it until
  // Enter confirms (an arithmetic text is shown evaluated and wants a second Enter, a refused
  // one stays) or Esc cancels.
  QuestionAnswer TypeInto(TChildForm& form, std::string text) {
    while (!burst->empty()) {
      const KeyEvent k = burst->front();
      burst->pop_front();
      if (k.key == InputKey::Escape) return {};
      if (k.key == InputKey::Backspace) {
        if (!text.empty()) text.pop_back();
      } else if (k.character == '\r') {
        const ValueInputStep step = ValueInputEnterUtf8(text, form.inputFlags(), form.drawing().Origin());
        if (step.action == ValueInputStep::Action::Close) return step.answer;
        if (step.action == ValueInputStep::Action::ShowText) text = Cp932ToUtf8(step.text);
        if (!step.error.empty()) out_ << "  dialog: " << step.error << "\n";
      } else if (k.character) {
        text += static_cast<char>(*k.character);
      }
    }
    error = "the keys end with the value-input dialog open: " + text;
    return {};
  }

  ReplayScreen& screen_;
  std::ostream& out_;
};

// The main window as the page list sees it: one drawing window, no widgets.
class ReplayContext final : public MainWindowContext {
 public:
  explicit ReplayContext(TChildForm& form) : form_(form) {}
  TChildForm* ActiveForm() override { return &form_; }
  void ZoomExtents() override { form_.ZoomExtents(); }
  void RedrawDrawing() override { form_.Redraw(false); }
  void ViewUndo() override { form_.input().ViewUndo(); }
  void ViewRedo() override { form_.input().ViewRedo(); }
  void StoreRecallView(int slot, bool store) override { form_.StoreRecallView(slot, store); }
  void FocusDrawing() override {}
  void DrawLocalOriginMark() override { form_.DrawLocalOriginMark(true); }
  bool EditorHasFocus() const override { return false; }
  void ShowCommandPage(int) override {}
  void ShowWindowPage(int) override {}
  void PressCommandButton(int, int) override {}
  void ReleaseCamGoButton(int) override {}
  void ClearToolSelector() override {}
  void ShowLocalOriginTool(bool) override {}
  void RunQuickTool(int) override {}

 private:
  TChildForm& form_;
};

std::optional<double> Number(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

std::optional<long> Integer(const std::string& text) {
  long v = 0;
  int base = 10;
  std::string_view s = text;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The client pixel of a point in millimetres.
std::pair<int, int> Pixel(TChildForm& w, double x, double y) {
  const ScreenPoint p = WorldToScreen(w.transform(), x, y);
  return {TruncPixel(p.x), TruncPixel(p.y)};
}

EventResult Click(Player& p, const ScriptLine& l, MouseButton button, KeyModifiers mods) {
  const auto x = Number(l.args[0]);
  const auto y = Number(l.args[1]);
  if (!x || !y) return "a click needs X Y in millimetres";
  TChildForm& w = p.Window();
  const auto [px, py] = Pixel(w, *x, *y);
  p.HoldShift(mods.shift);
  // The mouse arrives before it clicks: the move sets the cursor point a right click takes.
  w.input().MouseMove(mods, px, py, false);
  w.input().MouseDown(button, mods, px, py);
  w.input().MouseUp(button);
  p.HoldShift(false);
  return {};
}

// An entity index of the script: from the end when negative (-1 the last entity).
std::optional<std::int32_t> EntityIndex(const Drawing& d, const std::string& text) {
  const auto n = Integer(text.size() > 1 && text[0] == '-' ? text.substr(1) : text);
  if (!n) return std::nullopt;
  const std::int32_t i = text[0] == '-' ? d.Count() - static_cast<std::int32_t>(*n)
                                        : static_cast<std::int32_t>(*n);
  if (!d.IsEntity(i)) return std::nullopt;
  return i;
}

const std::map<std::string, int>& KindNames() {
  static const std::map<std::string, int> kinds = {
      {"point", kEntityPoint},   {"line", kEntityLine},       {"circle", kEntityCircle},
      {"arc", kEntityArc},       {"symbol", kEntitySymbol},   {"ellipse", kEntityEllipse},
      {"curve", kEntityCurve},   {"hatching", kEntityHatching},
      {"linear", kEntityLinearDim},       {"chamfer", kEntityChamferDim},
      {"radius", kEntityRadiusDim},       {"diameter", kEntityDiameterDim},
      {"angle", kEntityAngleDim},         {"coordinate", kEntityCoordinateDim},
      {"auto", kEntityAutoDim},           {"progressive-x", kEntityProgressiveXDim},
      {"progressive-y", kEntityProgressiveYDim},
      {"note", kEntityNote},              {"leader-note", kEntityLeaderNote},
      {"arrow", kEntityArrow},            {"arrow1", kEntityArrowOneBend},
      {"arrow2", kEntityArrowTwoBends},   {"balloon", kEntityBalloon}};
  return kinds;
}

// The float words an annotation kind (32-37) gives to expect-entity, text slots left out.
int AnnotationValueWords(int kind) {
  switch (kind) {
    case kEntityArrowOneBend: return 6;
    case kEntityArrowTwoBends: return 8;
    case kEntityBalloon: return 5;
    default: return 4;
  }
}

// What expect-entity compares: the doubles of a shape; a curve record's point count, its
// continuation (0 or 1) and its points; a dimension's float words up to its value, then the
// value (a coordinate dimension: its four floats); an annotation's float words before its
// first text slot (a balloon: centre, leader point and radius).
std::vector<double> EntityValues(const Drawing& d, std::int32_t i) {
  const EntityGeometry& g = d.Geometry(i);
  const int kind = d.Header(i).Type();
  static constexpr int kDoubles[] = {2, 4, 5, 5, 4, 7};
  std::vector<double> v;
  if (kind <= kEntityEllipse) {
    for (int k = 0; k < kDoubles[kind]; ++k) v.push_back(g.D(k));
  } else if (kind >= kEntityNote && kind <= kEntityBalloon) {
    for (int w = 0; w < AnnotationValueWords(kind); ++w) v.push_back(g.F(w));
  } else if (kind == kEntityCurve) {
    const int n = std::min(d.Header(i).ChainCount(), 8);
    v.push_back(n);
    v.push_back(d.Header(i).Continues() ? 1 : 0);
    for (int k = 0; k < n; ++k) {
      v.push_back(g.F(k));
      v.push_back(g.F(8 + k));
    }
  } else if (kind >= kEntityLinearDim && kind <= kEntityProgressiveYDim) {
    const int value = TextWordsOf(kind).value;
    const int floats = value < 0 ? 4 : value;
    for (int w = 0; w < floats; ++w) v.push_back(g.F(w));
    if (value >= 0) v.push_back(g.DW(value));
  }
  return v;
}

/// Geometry values match within this (mm, radians; curve points are floats).
constexpr double kValueTolerance = 0.0005;

const std::map<std::string, KeyEvent>& Keys() {
  static const std::map<std::string, KeyEvent> keys = {
      {"Esc", {InputKey::Escape, {}}},      {"Enter", {InputKey::Other, '\r'}},
      {"Space", {InputKey::Other, ' '}},    {"Backspace", {InputKey::Backspace, {}}},
      {"Tab", {InputKey::Tab, {}}},         {"End", {InputKey::End, {}}},
      {"Home", {InputKey::Home, {}}},       {"PageUp", {InputKey::PageUp, {}}},
      {"PageDown", {InputKey::PageDown, {}}}, {"Left", {InputKey::Left, {}}},
      {"Right", {InputKey::Right, {}}},     {"Up", {InputKey::Up, {}}},
      {"Down", {InputKey::Down, {}}},       {"F1", {InputKey::F1, {}}},
  };
  return keys;
}

// A key at the window as the toolkit delivers it: the key, then the character it types.
void PressKey(TChildForm& w, const KeyEvent& k) {
  if (k.key) w.input().KeyDown(*k.key, {});
  if (k.character) w.input().KeyPress(*k.character);
}

// Whether one of the report's lines (CR LF between them) is exactly line.
bool ReportHasLine(const std::string& report, const std::string& line) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) end = report.size();
    if (report.compare(start, end - start, line) == 0) return true;
    if (end == report.size()) return false;
    start = end + 2;
  }
}

EventResult Expected(const std::string& what, const std::string& want, const std::string& got) {
  if (want == got) return {};
  return what + " \"" + want + "\" expected, \"" + got + "\" found";
}

/// A written file against the expected bytes: the first line (CR LF or LF ended) that differs.
EventResult ExpectedFile(const std::filesystem::path& written, const std::filesystem::path& expected) {
  constexpr std::size_t kMaxCompared = 16u << 20;
  const FileReadResult got = ReadFileBytes(written.string(), kMaxCompared);
  if (got.status != FileReadResult::Status::Ok) return written.string() + " not read: " + got.error;
  const FileReadResult want = ReadFileBytes(expected.string(), kMaxCompared);
  if (want.status != FileReadResult::Status::Ok) return expected.string() + " not read: " + want.error;
  if (got.bytes == want.bytes) return {};
  const auto mismatch = std::mismatch(got.bytes.begin(), got.bytes.end(), want.bytes.begin(), want.bytes.end());
  const std::size_t at = static_cast<std::size_t>(mismatch.first - got.bytes.begin());
  const std::size_t lineStart = got.bytes.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
  const auto lineOf = [from](const std::string& s) {
    std::string line = from < s.size() ? s.substr(from, s.find('\n', from) - from) : std::string();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  };
  const auto lineNumber = std::count(got.bytes.begin(), got.bytes.begin() + static_cast<std::ptrdiff_t>(from), '\n') + 1;
  return written.filename().string() + " line " + std::to_string(lineNumber) + ": \"" + lineOf(want.bytes) +
         "\" expected, \"" + lineOf(got.bytes) + "\" found (byte " + std::to_string(at) + ")";
}

}  // namespace

std::optional<ScriptLine> ParseLine(const std::string& line, int number, std::string& error) {
  ScriptLine out;
  out.number = number;
  out.text = line;
  std::size_t i = 0;
  std::vector<std::string> words;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '#' && words.empty()) break;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        error = "a quote is not closed";
        return std::nullopt;
      }
      words.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    const std::size_t end = line.find_first_of(" \t\r", i);
    words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end == std::string::npos ? line.size() : end;
  }
  if (words.empty()) return std::nullopt;
  out.event = words.front();
  out.args.assign(words.begin() + 1, words.end());
  return out;
}

/// How long a run-script line may run when the line names no limit.
constexpr int kScriptTimeLimitSeconds = 60;

// The main window of a script run: the editor pane's lines are printed; the waits, input
// boxes and user dialogs take the queued lines in order (an empty queue is the stop button).
struct PrintedPane final : ScriptHostSite {
  explicit PrintedPane(Player& p) : p_(p) {}
  void AppendEditorLine(const std::string& line) override {
    p_.ScriptOutput().push_back(Cp932ToUtf8(line));
    p_.Out() << "  output: " << p_.ScriptOutput().back() << "\n";
  }
  void InitEditor(const std::string& caption) override { p_.Out() << "  editor: " << Cp932ToUtf8(caption) << "\n"; }
  // The next queued line when it is of the kind asked for; else the run's error is set.
  std::optional<ScriptLine> Next(bool answer, const char* asker) {
    std::deque<ScriptLine>& queue = p_.ScriptQueue();
    if (queue.empty()) return std::nullopt;
    const bool isAnswer = queue.front().event == "input" || queue.front().event == "dialog";
    if (isAnswer != answer) {
      if (error.empty()) error = "queued line " + std::to_string(queue.front().number) + " does not answer " + asker;
      return std::nullopt;
    }
    ScriptLine line = queue.front();
    queue.pop_front();
    p_.Out() << "  queued " << line.number << ": " << line.text << "\n";
    return line;
  }
  Events AwaitEvents() override {
    const std::optional<ScriptLine> line = Next(false, "a pick wait");
    if (!line) return Events::None;
    const EventResult r = p_.PlayLine(*line);
    if (!r.empty() && error.empty()) error = "queued line " + std::to_string(line->number) + ": " + r;
    return r.empty() ? Events::Delivered : Events::None;
  }
  void AskInput(const std::string&, const std::string& prompt,
                std::function<void(std::optional<std::string>)> answer) override {
    answer(QueuedInput(prompt));
  }
  std::optional<std::string> QueuedInput(const std::string& prompt) {
    p_.Out() << "  input: " << prompt << "\n";
    const std::optional<ScriptLine> line = Next(true, "an input box");
    if (!line) return std::nullopt;
    if (line->event != "input" || line->args.size() != 1) {
      if (error.empty()) error = "queued line " + std::to_string(line->number) + " does not answer an input box";
      return std::nullopt;
    }
    if (line->args[0] == "cancel") return std::nullopt;
    return line->args[0];
  }
  void ShowUserDialog(const UserDialog& dialog,
                      std::function<void(bool ok, const UserDialog& entries)> answer) override {
    UserDialog entries = dialog;
    const bool ok = QueuedDialog(entries);
    answer(ok, entries);
  }
  bool QueuedDialog(UserDialog& dialog) {
    p_.Out() << "  dialog: " << dialog.caption << " " << dialog.clientWidth << "x" << dialog.clientHeight << "\n";
    const std::optional<ScriptLine> line = Next(true, "a user dialog");
    if (!line) return false;
    if (line->event != "dialog" || line->args.empty() || (line->args[0] != "ok" && line->args[0] != "cancel")) {
      if (error.empty()) error = "queued line " + std::to_string(line->number) + " does not answer a user dialog";
      return false;
    }
    // eN=TEXT types into edit box N, cN=0|1 sets check box N, as the user would.
    for (std::size_t i = 1; i < line->args.size(); ++i) {
      const std::string& a = line->args[i];
      const std::size_t eq = a.find('=');
      const long no = eq == std::string::npos || eq < 2 ? 0 : Integer(a.substr(1, eq - 1)).value_or(0);
      const bool edit = !a.empty() && a[0] == 'e' && no >= 1 && no <= UserDialog::kEdits;
      const bool check = !a.empty() && a[0] == 'c' && no >= 1 && no <= UserDialog::kCheckBoxes;
      if (edit && dialog.edits[static_cast<std::size_t>(no - 1)].visible) {
        dialog.edits[static_cast<std::size_t>(no - 1)].text = a.substr(eq + 1);
      } else if (check && dialog.checkBoxes[static_cast<std::size_t>(no - 1)].visible) {
        dialog.checkBoxes[static_cast<std::size_t>(no - 1)].checked = a.substr(eq + 1) == "1";
      } else {
        if (error.empty()) error = "queued line " + std::to_string(line->number) + ": no shown control " + a;
        return false;
      }
    }
    return line->args[0] == "ok";
  }
  std::string ScriptFolder() const override { return p_.ScriptFolder().string(); }

  Player& p_;
  std::string error;
};

const std::map<std::string, EventHandler>& Events() {
  static const std::map<std::string, EventHandler> events = {
      {"run-script", {1, 2, [](Player& p, const ScriptLine& l) -> EventResult {
         // A relative path is the working folder's, else the event script's folder's.
         std::filesystem::path path = l.args[0];
         if (path.is_relative() && !std::filesystem::exists(path)) path = p.ScriptFolder() / path;
         FileReadResult file = ReadFileBytes(path.string(), kMaxScriptFileBytes);
         if (file.status != FileReadResult::Status::Ok) return "cannot read " + l.args[0];
         const std::string limitText = l.args.size() > 1 ? l.args[1] : std::to_string(kScriptTimeLimitSeconds);
         const std::optional<double> limit = Number(limitText);
         if (!limit || !(*limit > 0)) return "the time limit " + limitText + " is no number of seconds";
         p.ScriptOutput().clear();
         p.ScriptOutputChecked() = 0;
         PrintedPane pane(p);
         // A script that never ends is stopped at its time limit as the stop button stops it.
         const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(*limit);
         bool timedOut = false;
         ScriptRunner runner(ScriptRunHooks{[&p] { return &p.Window(); },
                                            [&](const std::function<void()>&) {
                                              // Between slices: the run goes on at once.
                                              if (timedOut || std::chrono::steady_clock::now() < deadline) return false;
                                              timedOut = true;
                                              p.Window().scriptEvent = kScriptEventStop;
                                              return false;
                                            },
                                            [&p](bool running) { p.SetScriptRunning(running); }, {}},
                             &pane);
         runner.ExecuteScript(file.bytes);
         // The pane answers every question at once, so the run has ended.
         if (runner.ScriptRunning()) return "the script waits for an answer the queue cannot give";
         p.ScriptStatus() = runner.StatusText();
         p.Out() << "  status:" << runner.StatusText() << "\n";
         if (timedOut) return "the script ran past its time limit of " + limitText + " s and was stopped";
         if (!pane.error.empty()) return pane.error;
         if (!p.ScriptQueue().empty()) {
           const std::size_t left = p.ScriptQueue().size();
           p.ScriptQueue().clear();
           return std::to_string(left) + " queued line(s) left unused by the script";
         }
         return {};
       }}},
      {"queue", {1, 99, [](Player& p, const ScriptLine& l) -> EventResult {
         ScriptLine queued = l;
         queued.event = l.args[0];
         queued.args.assign(l.args.begin() + 1, l.args.end());
         const std::size_t cut = l.text.find(l.args[0]);
         queued.text = cut == std::string::npos ? l.text : l.text.substr(cut);
         if (queued.event != "input" && queued.event != "dialog" && !Events().count(queued.event))
           return "no event " + queued.event + " to queue";
         p.ScriptQueue().push_back(std::move(queued));
         return {};
       }}},
      {"stop", {0, 0, [](Player& p, const ScriptLine&) -> EventResult {
         p.Window().scriptEvent = kScriptEventStop;  // the stop button
         return {};
       }}},
      {"expect-status", {1, 1, [](Player& p, const ScriptLine& l) {
         return Expected("script status", l.args[0], p.ScriptStatus());
       }}},
      {"expect-output", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         std::size_t& next = p.ScriptOutputChecked();
         if (next >= p.ScriptOutput().size()) return "script output \"" + l.args[0] + "\" expected, no more lines";
         return Expected("script output", l.args[0], p.ScriptOutput()[next++]);
       }}},
      {"command", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         // A command by its catalogue name (its step function's) or by its code.
         std::optional<long> code = Integer(l.args[0]);
         if (const CommandRow* named = FindCommand(std::string_view(l.args[0]))) code = named->code;
         if (!code || !StepFunctionOf(static_cast<std::int32_t>(*code)))
           return "no command named or of code " + l.args[0];
         StartCommand(p.Window(), static_cast<std::int32_t>(*code));
         return {};
       }}},
      {"click", {2, 2, [](Player& p, const ScriptLine& l) {
         return Click(p, l, MouseButton::Left, {});
       }}},
      {"ctrl-click", {2, 2, [](Player& p, const ScriptLine& l) {
         return Click(p, l, MouseButton::Left, {false, true, false});
       }}},
      {"right-click", {2, 2, [](Player& p, const ScriptLine& l) {
         return Click(p, l, MouseButton::Right, {});
       }}},
      {"shift-click", {2, 2, [](Player& p, const ScriptLine& l) {
         return Click(p, l, MouseButton::Left, {true, false, false});
       }}},
      {"zoom", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         const auto z = Number(l.args[0]);
         if (!z || !SetZoom(p.Window().transform(), *z)) return "no zoom " + l.args[0];
         p.Window().ShowScale();
         p.Window().Redraw(false);
         return {};
       }}},
      {"linetype", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         const auto t = Integer(l.args[0]);
         if (!t || *t < 0 || *t > kLineConstruction) return "no line type " + l.args[0];
         TheCurrentAttributes().lineType = static_cast<int>(*t);
         return {};
       }}},
      {"copy-mode", {1, 1, [](Player&, const ScriptLine& l) -> EventResult {
         // As the Move page's "コピー有り" and "コピー無し" buttons set it.
         if (l.args[0] != "on" && l.args[0] != "off") return "copy-mode is on or off: " + l.args[0];
         CopyMode() = l.args[0] == "on";
         return {};
       }}},
      {"type", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         // The Kanji key opens the value-input dialog empty; the script's text is confirmed
         // in it as the user would type it.
         p.SetTypedText(l.args[0]);
         p.Window().input().KeyDown(InputKey::Kanji, {});
         if (!p.TypedTextTaken()) return "the step offers no value input";
         return p.TypedTextError();
       }}},
      {"dialog-text", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         // A step that opens the value-input dialog itself (a text change shows the old text):
         // the next such dialog is confirmed with this text.
         p.SetTypedText(l.args[0]);
         return {};
       }}},
      {"key", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         const auto it = Keys().find(l.args[0]);
         if (it == Keys().end()) return "no key " + l.args[0];
         PressKey(p.Window(), it->second);
         return {};
       }}},
      {"keys", {1, 99, [](Player& p, const ScriptLine& l) -> EventResult {
         // One burst, all keys queued before anything they open has shown: a word that names
         // a key is that key, any other word is typed character by character.
         std::deque<KeyEvent> burst;
         for (const std::string& word : l.args) {
           const auto it = Keys().find(word);
           if (it != Keys().end()) {
             burst.push_back(it->second);
             continue;
           }
           for (const char c : word) burst.push_back({InputKey::Other, static_cast<unsigned char>(c)});
         }
         return p.PressKeys(burst);
       }}},
      {"answer", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         static const std::map<std::string, MsgResult> answers = {
             {"yes", MsgResult::Yes}, {"no", MsgResult::No}, {"ok", MsgResult::Ok},
             {"cancel", MsgResult::Cancel}};
         const auto it = answers.find(l.args[0]);
         if (it == answers.end()) return "no answer " + l.args[0];
         p.QueueAnswer(it->second);
         return {};
       }}},
      {"zoom-all", {0, 0, [](Player& p, const ScriptLine&) -> EventResult {
         p.Window().ZoomExtents();
         return {};
       }}},
      {"answer-file", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         // A relative path is the working folder's; "cancel" cancels the dialog.
         if (l.args[0] == "cancel") {
           p.QueueFileAnswer(std::nullopt);
           return {};
         }
         std::error_code ec;
         p.QueueFileAnswer(std::filesystem::absolute(l.args[0], ec).string());
         return {};
       }}},
      {"answer-text", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         p.QueueText(l.args[0]);
         return {};
       }}},
      {"cut-post", {2, 2, [](Player& p, const ScriptLine& l) -> EventResult {
         std::filesystem::path path = l.args[0];
         if (path.is_relative() && !std::filesystem::exists(path)) path = p.ScriptFolder() / path;
         const auto condition = Integer(l.args[1]);
         if (!condition || *condition < 1 || *condition > 10) return "a condition 1-10 expected";
         p.AnswerCutStart(std::filesystem::absolute(path), static_cast<int>(*condition) - 1);
         return {};
       }}},
      {"mill-post", {3, 3, [](Player& p, const ScriptLine& l) -> EventResult {
         std::filesystem::path path = l.args[0];
         if (path.is_relative() && !std::filesystem::exists(path)) path = p.ScriptFolder() / path;
         const auto material = Integer(l.args[1]);
         if (!material || *material < 1 || *material > kMaterialCount) return "a material 1-5 expected";
         const auto thickness = Number(l.args[2]);
         if (!thickness || *thickness < kMinWorkThickness || *thickness > kMaxWorkThickness)
           return "a work thickness 0.1-1000 expected";
         p.AnswerMillStart({std::filesystem::absolute(path), static_cast<int>(*material) - 1, *thickness});
         return {};
       }}},
      {"undo", {0, 0, [](Player& p, const ScriptLine&) -> EventResult {
         UndoLastGroup(p.Window());
         return {};
       }}},
      {"redo", {0, 0, [](Player& p, const ScriptLine&) -> EventResult {
         RedoLastGroup(p.Window());
         return {};
       }}},
      {"page", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         const auto page = Integer(l.args[0]);
         if (!page || *page < 0 || *page >= kPageCount) return "no page " + l.args[0];
         if (!p.Window().drawing().PageUsed(static_cast<int>(*page)))
           return "page " + l.args[0] + " is not in the page list";
         p.SwitchPage(static_cast<int>(*page));
         return {};
       }}},
      {"new-drawing", {0, 0, [](Player& p, const ScriptLine&) -> EventResult {
         return p.NewDrawing() ? "" : "the new drawing window was not created";
       }}},
      {"save", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         if (!SaveDrawing(p.Window(), l.args[0])) return "the drawing was not saved";
         p.Window().modified = false;
         return {};
       }}},
      {"expect-file", {2, 2, [](Player& p, const ScriptLine& l) -> EventResult {
         // The written file is the working folder's (when relative), the expected one this
         // script's folder's.
         std::filesystem::path expected = l.args[1];
         if (expected.is_relative()) expected = p.ScriptFolder() / expected;
         return ExpectedFile(l.args[0], expected);
       }}},
      {"expect-message", {1, 1, [](Player& p, const ScriptLine& l) {
         return Expected("message", l.args[0], p.LastMessage());
       }}},
      {"expect-prompt", {1, 1, [](Player& p, const ScriptLine& l) {
         return Expected("prompt", l.args[0], p.Window().prompt());
       }}},
      {"expect-count", {1, 1, [](Player& p, const ScriptLine& l) {
         return Expected("entity count", l.args[0], std::to_string(p.Window().drawing().Count()));
       }}},
      {"expect-page", {1, 1, [](Player& p, const ScriptLine& l) {
         return Expected("current page", l.args[0],
                         std::to_string(p.Window().drawing().CurrentPage()));
       }}},
      {"expect-info", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         if (ReportHasLine(p.LastInformation(), l.args[0])) return {};
         return "no line \"" + l.args[0] + "\" in the last report";
       }}},
      {"expect-entity", {2, 20, [](Player& p, const ScriptLine& l) -> EventResult {
         const Drawing& d = p.Window().drawing();
         const auto i = EntityIndex(d, l.args[0]);
         if (!i) return "no entity " + l.args[0];
         const auto kind = KindNames().find(l.args[1]);
         if (kind == KindNames().end()) return "no kind " + l.args[1];
         if (d.Header(*i).Type() != kind->second || d.State(*i).Erased())
           return "entity " + std::to_string(*i) + " is not a live " + l.args[1];
         const std::vector<double> v = EntityValues(d, *i);
         if (l.args.size() - 2 > v.size()) return "more values than the entity has";
         for (std::size_t k = 2; k < l.args.size(); ++k) {
           if (l.args[k] == "*") continue;
           const auto want = Number(l.args[k]);
           if (!want) return "no number " + l.args[k];
           if (!(std::fabs(v[k - 2] - *want) <= kValueTolerance))
             return "value " + std::to_string(k - 1) + " of entity " + std::to_string(*i) +
                    " is " + std::to_string(v[k - 2]) + ", " + l.args[k] + " expected";
         }
         return {};
       }}},
      {"expect-text", {3, 3, [](Player& p, const ScriptLine& l) -> EventResult {
         const Drawing& d = p.Window().drawing();
         const auto i = EntityIndex(d, l.args[0]);
         if (!i) return "no entity " + l.args[0];
         const auto word = Integer(l.args[1]);
         if (!word || *word < 0 || *word > 15) return "no word " + l.args[1];
         const std::int32_t index = d.Geometry(*i).I(static_cast<int>(*word));
         return Expected("text", l.args[2], Cp932ToUtf8(d.GetPoolString(index)));
       }}},
      {"dim-precision", {1, 1, [](Player&, const ScriptLine& l) -> EventResult {
         // As the Dim page's ExpButton and the DimExp setting give it.
         const auto n = Integer(l.args[0]);
         if (!n || *n < 0 || *n > 4) return "a dimension precision is 0-4: " + l.args[0];
         TheRunState().dimPrecision = static_cast<std::int32_t>(*n);
         return {};
       }}},
      {"false-scale", {1, 1, [](Player&, const ScriptLine& l) -> EventResult {
         // As the Dim page's SetOutScale button accepts it.
         const auto v = Number(l.args[0]);
         if (!v || *v < 0.01 || *v > 100) return "a false scale is 0.01-100: " + l.args[0];
         TheRunState().falseScale = *v;
         return {};
       }}},
      {"trap", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         Drawing& d = p.Window().drawing();
         const auto i = EntityIndex(d, l.args[0]);
         if (!i) return "no entity " + l.args[0];
         d.State(*i).Set(EntityState::kTrapped, true);  // as a selection marks it
         return {};
       }}},
      {"expect-erased", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         const Drawing& d = p.Window().drawing();
         const auto i = EntityIndex(d, l.args[0]);
         if (!i) return "no entity " + l.args[0];
         if (!d.State(*i).Erased()) return "entity " + std::to_string(*i) + " is not erased";
         return {};
       }}},
      {"expect-trapped", {2, 2, [](Player& p, const ScriptLine& l) -> EventResult {
         const Drawing& d = p.Window().drawing();
         const auto i = EntityIndex(d, l.args[0]);
         if (!i) return "no entity " + l.args[0];
         if (l.args[1] != "yes" && l.args[1] != "no") return "expect-trapped takes yes or no";
         const bool trapped = d.State(*i).Has(EntityState::kTrapped);
         return Expected("trapped", l.args[1], trapped ? "yes" : "no");
       }}},
      {"expect-linetype", {2, 2, [](Player& p, const ScriptLine& l) {
         const Drawing& d = p.Window().drawing();
         if (l.args[0] == "current")
           return Expected("current line type", l.args[1],
                           std::to_string(TheCurrentAttributes().lineType));
         const auto i = EntityIndex(d, l.args[0]);
         if (!i) return EventResult("no entity " + l.args[0]);
         return Expected("line type", l.args[1], std::to_string(d.Header(*i).LineType()));
       }}},
      {"expect-beeps", {1, 1, [](Player& p, const ScriptLine& l) {
         return Expected("beep count", l.args[0], std::to_string(p.Beeps()));
       }}},
      {"expect-markers", {1, 1, [](Player& p, const ScriptLine& l) {
         return Expected("marker count", l.args[0],
                         std::to_string(p.Window().picker().TempMarkerCount()));
       }}},
      {"expect-default", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         const TChildForm& w = p.Window();
         if (l.args[0] == "none")
           return w.defaultSet ? "a default is shown" : EventResult();
         const auto want = Number(l.args[0]);
         if (!want) return "no number " + l.args[0];
         if (!w.defaultSet) return "no default is shown";
         if (!(std::fabs(w.defaultValue() - *want) <= kValueTolerance))
           return "default " + std::to_string(w.defaultValue()) + ", " + l.args[0] + " expected";
         return {};
       }}},
      {"expect-command-angle", {1, 1, [](Player& p, const ScriptLine& l) -> EventResult {
         const auto want = Number(l.args[0]);
         if (!want) return "no number " + l.args[0];
         const double got = RadToDeg(p.Window().rubberBand().commandAngle);
         if (!(std::fabs(got - *want) <= kValueTolerance))
           return "command angle " + std::to_string(got) + ", " + l.args[0] + " expected";
         return {};
       }}},
  };
  return events;
}

struct Player::Parts {
  explicit Parts(std::ostream& out)
      : ui(out, screen),
        link(out, screen),
        render(DefaultRenderSettings()),
        canvas(kClientWidth, kClientHeight, render.penColors[kPenScreen]),
        offscreen(kClientWidth, kClientHeight, render.penColors[kPenScreen]) {
    // No script line asks for the calls drawn: kept, they would grow with every redraw.
    canvas.KeepCalls(false);
    offscreen.KeepCalls(false);
  }
  ReplayScreen screen;
  ReplayUi ui;
  ReplayLink link;
  RenderSettings render;
  RecordingCanvas canvas;
  RecordingCanvas offscreen;
  std::filesystem::path home;
  bool ownHome = false;
  std::unique_ptr<TChildForm> form;
  std::unique_ptr<ReplayContext> context;
  std::unique_ptr<PageListLogic> pages;
};

Player::Player(PlayerOptions options, std::ostream& out)
    : parts_(std::make_unique<Parts>(out)), out_(out) {
  InstallUi(&parts_->ui);
  parts_->home = options.home;
  if (parts_->home.empty()) {
    parts_->home = std::filesystem::temp_directory_path() /
                   ("orvel_replay_" + std::to_string(::getpid()));
    parts_->ownHome = true;
  }
}

Player::~Player() {
  parts_->pages.reset();
  parts_->context.reset();
  parts_->form.reset();
  CloseUndoJournals();
  InstallUi(nullptr);
  std::error_code ec;
  if (parts_->ownHome) std::filesystem::remove_all(parts_->home, ec);
}

bool Player::Start() {
  RegisterAllCommandSteps();
  std::error_code ec;
  std::filesystem::create_directories(parts_->home / "WORK", ec);
  // The home is the program folder: a CAM run keeps its work files in its WORK folder.
  if (ProgramFolder().empty()) SetProgramFolder(parts_->home.string());
  if (!OpenUndoJournals(parts_->home)) {
    out_ << "cannot open the journals in " << parts_->home.string() << "\n";
    return false;
  }
  RunState& rs = TheRunState();
  rs.scale = 1.0;
  rs.grid = 1.0;
  // Symbols are read and written in the program folder's SYMBOL, as the settings' default.
  Settings.SymbolFolder = (parts_->home / "SYMBOL").string();
  std::filesystem::create_directories(Settings.SymbolFolder, ec);
  CommandSession idle;
  idle.commandCode = kIdleCommand;
  return OpenWindow(std::move(idle));
}

bool Player::NewDrawing() {
  // The new window starts the command the closed one had selected, as the main window's
  // command pages still show it.
  CommandSession next = parts_->form->session().NewWindowSession();
  parts_->pages.reset();
  parts_->context.reset();
  parts_->form.reset();
  if (!OpenWindow(std::move(next))) return false;
  ResetUndoLog(*parts_->form);
  return true;
}

bool Player::OpenWindow(CommandSession session) {
  parts_->form = std::make_unique<TChildForm>(parts_->canvas, parts_->render, DrawingLimits{},
                                              DrawingSettings{},
                                              WindowSettings{256, parts_->home});
  TChildForm& w = *parts_->form;
  w.session() = std::move(session);
  w.SetScreen(&parts_->screen);
  w.SetMainWindow(&parts_->link);
  w.SetOffscreen(&parts_->offscreen);
  if (!w.FormCreate()) return false;
  w.Resize(kClientWidth, kClientHeight);
  w.Redraw(false);
  parts_->link.form = &w;
  parts_->context = std::make_unique<ReplayContext>(w);
  parts_->pages = std::make_unique<PageListLogic>(*parts_->context);
  return true;
}

bool Player::Load(const std::filesystem::path& path) {
  TChildForm& w = *parts_->form;
  w.drawing().InitPage(0);
  if (LoadDrawing(w, path, true) == LoadResult::Refused) return false;
  ResetUndoLog(w);
  w.Redraw(false);
  return true;
}

TChildForm& Player::Window() { return *parts_->form; }
void Player::QueueAnswer(MsgResult answer) { parts_->ui.answers.push_back(answer); }
void Player::QueueText(const std::string& text) { parts_->ui.texts.push_back(text); }
void Player::AnswerCutStart(const std::filesystem::path& post, int condition) {
  parts_->link.cutPost = std::make_pair(post, condition);
}

void Player::AnswerMillStart(const MillStart& start) { parts_->link.millPost = start; }

void Player::QueueFileAnswer(std::optional<std::string> path) {
  parts_->ui.files.push_back(std::move(path));
}

void Player::SetTypedText(std::string text) {
  parts_->link.typed = std::move(text);
  parts_->link.taken = false;
  parts_->link.error.clear();
}
bool Player::TypedTextTaken() const { return parts_->link.taken; }
const std::string& Player::TypedTextError() const { return parts_->link.error; }
const std::string& Player::LastMessage() const { return parts_->ui.lastMessage; }
const std::string& Player::LastInformation() const { return parts_->link.lastInformation; }

EventResult Player::PressKeys(std::deque<KeyEvent>& burst) {
  ReplayLink& link = parts_->link;
  link.error.clear();
  link.burst = &burst;
  while (!burst.empty() && link.error.empty()) {
    const KeyEvent k = burst.front();
    burst.pop_front();
    PressKey(Window(), k);
  }
  link.burst = nullptr;
  return link.error;
}

bool Player::SwitchPage(int page) { return parts_->pages->ClickCell(page, 1); }
void Player::SetScriptRunning(bool running) { parts_->link.scriptRunning = running; }
void Player::HoldShift(bool held) { parts_->screen.shift = held; }
int Player::Beeps() const { return parts_->ui.beeps; }

EventResult Player::PlayLine(const ScriptLine& line) {
  const auto it = Events().find(line.event);
  if (it == Events().end()) return "no event " + line.event;
  const int n = static_cast<int>(line.args.size());
  if (n < it->second.minArgs || n > it->second.maxArgs)
    return line.event + " takes " + std::to_string(it->second.minArgs) +
           (it->second.maxArgs != it->second.minArgs
                ? "-" + std::to_string(it->second.maxArgs) : std::string()) +
           " argument(s)";
  parts_->ui.error.clear();
  parts_->link.cutError.clear();
  // Between two user actions the event loop has turned: a dialog closed meanwhile has given
  // the focus back to the drawing window.
  parts_->screen.TakeFocus();
  // An expectation looks at what the event before it did: it does not count its own beeps.
  if (line.event.rfind("expect-", 0) != 0) parts_->ui.beeps = 0;
  EventResult r = it->second.play(*this, line);
  if (r.empty() && !parts_->ui.error.empty()) r = parts_->ui.error;
  if (r.empty() && !parts_->link.cutError.empty()) r = parts_->link.cutError;
  return r;
}

int Player::Play(const std::filesystem::path& script) {
  scriptFolder_ = script.parent_path();
  std::ifstream in(script);
  if (!in) {
    out_ << script.string() << ": cannot be read\n";
    return 2;
  }
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::string error;
    const std::optional<ScriptLine> line = ParseLine(text, number, error);
    if (!line) {
      if (error.empty()) continue;
      out_ << script.string() << ":" << number << ": " << error << "\n";
      return 1;
    }
    out_ << number << ": " << text << "\n";
    const EventResult r = PlayLine(*line);
    if (!r.empty()) {
      out_ << script.string() << ":" << number << ": " << r << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace orvel::replay
