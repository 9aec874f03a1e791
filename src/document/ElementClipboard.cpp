// Element clipboard: the file format and the three transparent operations.
#include "document/ElementClipboard.h"

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/Drawing.h"
#include "document/DrawingFile.h"
#include "document/ElementCopy.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/AtomicSave.h"
#include "platform/ByteOrder.h"
#include "platform/FileBytes.h"
#include "platform/ProgramPath.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kPointShapes = 0x3F;
constexpr std::int32_t kPointInput = kInputPair | kInputRightClick | kInputIntersection;
/// A clipboard file larger than this is not read (no drawing could take its records).
constexpr std::size_t kMaxClipboardBytes = std::size_t{1} << 30;

constexpr const char* kLimitText = "図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります";
constexpr const char* kEmptyText = "保管要素が有りません";

std::string ClipboardPath() { return ProgramPath("WORK/", kClipboardFile); }

bool Selected(const Drawing& d, std::int32_t i, bool trappedOnly) {
  const EntityState& s = d.State(i);
  return !s.Erased() && d.Header(i).Page() == d.CurrentPage() &&
         (!trappedOnly || s.Has(EntityState::kTrapped));
}

bool AnyTrapped(const Drawing& d) {
  for (std::int32_t i = 0; i < d.Count(); i = d.ChainEnd(i) + 1)
    if (Selected(d, i, true)) return true;
  return false;
}

/// The point of step 1: the cursor point, or the point on the picked element; nullopt for
/// an event that gives none.
std::optional<Point2> GivenPoint(TChildForm& w, const CommandEvent& event) {
  if (!IsPointEvent(event)) return std::nullopt;
  return TakenPoint(w, event);
}

/// Writes the selection relative to base (the trapped elements, or with trappedOnly false the
/// whole page); cut also erases what was written (one undo group).
void CutOrCopy(TChildForm& w, Point2 base, bool cut, bool trappedOnly) {
  Drawing& d = w.drawing();
  std::vector<std::int32_t> written;
  const std::vector<std::uint8_t> bytes = EncodeClipboard(d, trappedOnly, base, &written);
  // Written whole or not at all: a failed write leaves the previous contents and the drawing.
  if (!WriteFileAtomically(ClipboardPath(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    ShowWarning(cut ? "切り取りに失敗しました" : "コピーに失敗しました");
    return;
  }
  if (!cut) return;
  bool logged = false;
  for (std::int32_t i : written) {
    logged = LogUndo(w, kUndoGroupDeleted, i) || logged;
    d.State(i).Set(EntityState::kErased, true);
    d.State(i).Set(EntityState::kTrapped, false);
  }
  if (logged) CloseUndoGroup(w);
  w.Redraw(false);
}

void Paste(TChildForm& w, Point2 at) {
  const FileReadResult file = ReadFileBytes(ClipboardPath(), kMaxClipboardBytes);
  if (file.status != FileReadResult::Status::Ok) {
    ShowWarning(kEmptyText);
    return;
  }
  std::vector<ClipboardRecord> records;
  if (!DecodeClipboard({reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()}, records)) {
    ShowWarning(kClipboardDamagedText);
    return;
  }
  if (PasteRecords(w, records, at) > 0) w.Redraw(false);
}

/// The operations' first step: the prompt; true once it is shown.
bool ClipboardPrompt(TChildForm& w, const char* prompt) {
  CommandSession& s = w.session();
  if (s.subModeStep != 0) return false;
  SetPrompt(w, prompt);
  SetPickMask(w, kPointShapes);
  SetInputFlags(w, kPointInput);
  s.subModeStep = 1;
  return true;
}

/// The base point a cut or copy keeps while it asks whether to take the whole page.
struct ClipboardBase {
  Point2 point;
};

/// Cut and copy: the prompt, then the base point; with nothing trapped the user is asked
/// whether to take the whole page, and the answer comes back as the operation's event.
void CutOrCopyStep(TChildForm& w, const CommandEvent& event, const char* prompt, bool cut) {
  if (ClipboardPrompt(w, prompt)) return;
  CommandSession& s = w.session();
  std::optional<QuestionAnswer> answer;
  if (s.subModeStep == 2) {
    answer = AnswerOf(event);
    if (!answer) {
      TheUi().Beep();  // the question is still open
      return;
    }
  } else {
    const std::optional<Point2> p = GivenPoint(w, event);
    if (!p) return;  // the operation keeps waiting for its point
    if (AnyTrapped(w.drawing())) {
      CutOrCopy(w, *p, cut, true);
      LeaveSubMode(w);
      return;
    }
    s.Remembered<ClipboardBase>().point = *p;
    s.subModeStep = 2;
    const char* question = cut ? "トラップ要素が見つかりません\n すべて切り取りますか"
                               : "トラップ要素が見つかりません\n すべてコピーしますか";
    answer = AskSubMode(w, MessageQuestion(question, TheRunState().messageCaption, MsgIcon::Question,
                                           MsgButtons::YesNo));
    if (!answer) return;  // the answer comes back as this operation's event
  }
  if (answer->result == MsgResult::Yes) CutOrCopy(w, s.Remembered<ClipboardBase>().point, cut, false);
  LeaveSubMode(w);
}

}  // namespace

std::vector<std::uint8_t> EncodeClipboard(const Drawing& d, bool trappedOnly, Point2 base,
                                          std::vector<std::int32_t>* written) {
  std::vector<std::uint8_t> out;
  ByteWriter bw(out);
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const std::int32_t last = d.ChainEnd(i);
    if (Selected(d, i, trappedOnly)) {
      for (std::int32_t r = i; r <= last; ++r) {
        EntityGeometry g = d.Geometry(r);
        TranslateRecord(d.Header(r), g, -base.x, -base.y);
        WriteEntityRecord(bw, d, d.Header(r), g);
        if (written != nullptr) written->push_back(r);
      }
    }
    i = last;
  }
  return out;
}

bool DecodeClipboard(std::span<const std::uint8_t> bytes, std::vector<ClipboardRecord>& out) {
  out.clear();
  ByteReader r(bytes);
  while (!r.AtEnd()) {
    ClipboardRecord rec;
    if (!r.Read(rec.header.bytes) || !ReadEntityBody(r, rec.header, rec.geometry, rec.texts)) {
      out.clear();
      return false;
    }
    if (LayoutOfKind(rec.header.Type()).known) out.push_back(std::move(rec));
  }
  return true;
}

std::int32_t PasteRecords(TChildForm& w, const std::vector<ClipboardRecord>& records, Point2 p) {
  Drawing& d = w.drawing();
  std::int32_t appended = 0;
  bool logged = false;
  for (const ClipboardRecord& rec : records) {
    EntityHeader h = rec.header;
    h.SetPage(d.CurrentPage());
    EntityGeometry g = rec.geometry;
    TranslateRecord(h, g, p.x, p.y);
    const KindLayout layout = LayoutOfKind(h.Type());
    for (int s = 0; s < layout.stringSlotCount; ++s) {
      const int word = layout.stringWords[s];
      if (g.I(word) != -1) g.SetI(word, d.AddPoolString(rec.texts[s]));
    }
    EntityState state;
    state.Set(EntityState::kDrawn, true);
    const std::int32_t n = AppendRecord(d, h, g, state);
    if (n == -1) {
      // A chain cut off here ends with the last record that fitted.
      if (appended > 0) d.Header(d.Count() - 1).SetContinues(false);
      ShowWarning(kLimitText);
      break;
    }
    ++appended;
    logged = LogUndo(w, kUndoGroupAdded, n) || logged;
  }
  // A file that ends inside a chain must not chain the last record to what comes next.
  if (appended > 0 && IsChainKind(d.Header(d.Count() - 1).Type())) d.Header(d.Count() - 1).SetContinues(false);
  if (logged) CloseUndoGroup(w);
  return appended;
}

void CutToClipboard(TChildForm& w, const CommandEvent& event) {
  CutOrCopyStep(w, event, " 切り取り基準座標を入力して下さい", true);
}

void CopyToClipboard(TChildForm& w, const CommandEvent& event) {
  CutOrCopyStep(w, event, " コピー基準座標を入力して下さい", false);
}

void PasteFromClipboard(TChildForm& w, const CommandEvent& event) {
  if (ClipboardPrompt(w, " 貼り付け座標を入力して下さい")) return;
  const std::optional<Point2> p = GivenPoint(w, event);
  if (!p) return;  // the operation keeps waiting for its point
  Paste(w, *p);
  LeaveSubMode(w);
}

void RegisterClipboardOperations() {
  RegisterSubModeFunction(kSubModeCut, &CutToClipboard);
  RegisterSubModeFunction(kSubModeCopy, &CopyToClipboard);
  RegisterSubModeFunction(kSubModePaste, &PasteFromClipboard);
}

}  // namespace orvel
