// The page manager's rules and the page copy, move and delete.
#include "document/PageManager.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ElementCopy.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "document/TitleFrameFile.h"
#include "document/UndoJournal.h"
#include "platform/Encoding.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

// Page numbers run from 0 to 255. Page 0, the main drawing, is the fixed case throughout: it
// always counts as used, it can be neither moved nor deleted, and a copy or move onto it needs a
// question first.
constexpr int kPages = 256;
constexpr double kMinScale = 0.00001;
constexpr double kMaxScale = 10000.0;
constexpr int kReportRule = 96;
constexpr int kReportGroup = 10;

constexpr const char* kTooManyText = "総要素量を超過します";
constexpr const char* kBadDestinationText = "このページはすでに作成されているか範囲外です";
constexpr const char* kPageZeroText = "ページ０（主図）は移動できません";
constexpr const char* kErasePageZeroText = "ページ０のデータは消去されますが良いですか？";
constexpr const char* kNewPageText = "新規ページを作成しますか？";
constexpr const char* kAllSettingsText = "現ページの設定を他のページ全てに反映させますか？";
constexpr const char* kScaleRangeText = "入力されている図面倍率の値が範囲外です。";
// The index of a name is the value kept in a page record: Cell looks the name up by it, Update
// stores the index of the matching name, and Report prints the number straight after an "A".
// Reordering the names would change what stored pages show.
constexpr const char* kPaperNames[] = {"A0", "A1", "A2", "A3", "A4"};
// The grid's cells are CP932, as the page and title-frame names beside them are.
const std::string& LandscapeText() {
  // Converted once, at the first call, and kept for the rest of the run. Cell writes this text
  // into the grid and Update compares the row with it byte for byte, so both must take it from
  // here.
  static const std::string text = Utf8ToCp932("横");
  return text;
}
const std::string& PortraitText() {
  static const std::string text = Utf8ToCp932("縦");
  return text;
}

void EndPageManager(TChildForm& w) {
  LeaveSubMode(w);
  StartCommand(w, -1);
}

/// The dialog: the operation lasts until it closes, which comes back as the operation's event.
void PageManagerOperation(TChildForm& w, const CommandEvent& event) {
  // Without an answer the dialog is still open and the operation simply stays active; only an
  // answer, accepted or not, reaches the end below.
  const std::optional<QuestionAnswer> answer = DialogOperationAnswer(w, event, QuestionKind::PageManager);
  if (!answer) return;
  // Its close answers OK; a main window without the page manager cancels at once, and it only beeps.
  if (!answer->Accepted()) TheUi().Beep();
  EndPageManager(w);
}

/// A scale text: the number, 1.0 when it is none, 1.0 with a beep outside the range.
double ScaleOf(const std::string& text) {
  double v = 0;
  // from_chars takes no leading blanks itself, so they are stepped over first. It stops at the
  // first character that is not part of a number, so " 2.5x" gives 2.5, while "x" leaves end at b
  // and gives 1.0 without a beep.
  const char* b = text.data();
  while (b < text.data() + text.size() && std::isspace(static_cast<unsigned char>(*b))) ++b;
  const auto [end, ec] = std::from_chars(b, text.data() + text.size(), v);
  if (ec != std::errc() || end == b) return 1.0;
  if (v < kMinScale || v > kMaxScale) {
    TheUi().Beep();
    return 1.0;
  }
  return v;
}

/// yyyy/mm/dd of a date counted in days from 1899-12-30; empty before 1900.
std::string DateText(double days) {
  using namespace std::chrono;
  // The floor drops the time of day: 2.75 and 2 are both 1900/01/01. Day 1 is 1899-12-31 and so
  // gives an empty text, as does an unset date of 0.
  const sys_days day = sys_days(year{1899} / December / 30) + std::chrono::days(static_cast<int>(std::floor(days)));
  const year_month_day ymd(day);
  if (static_cast<int>(ymd.year()) < 1900) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return buf;
}

// Erased elements keep their record and their page number, so the page alone does not tell whether
// an element still counts.
bool LiveOn(const Drawing& d, std::int32_t i, int page) {
  return !d.State(i).Erased() && d.Header(i).Page() == page;
}

/// Sets a name slot of a page record to the text: a new entry when it has none, else the
/// entry changed in place; an empty text leaves a missing name missing.
void SetName(Drawing& d, std::int32_t& slot, const std::string& text) {
  if (slot == -1) slot = d.AddPoolString(text);
  else d.ReplacePoolString(slot, text);
}

/// The settings a copy of page settings takes (not the page name).
void CopySettings(Drawing& d, int from, int to) {
  // The record is taken by value, so that nothing written to the target can alter what is still to
  // be read. The frame name gets a pool entry of its own instead of sharing the index: SetName
  // changes entries in place, and with a shared one an edit of one page's frame would rename the
  // other's too.
  const PageRecord src = d.Page(from);
  PageRecord& dst = d.Page(to);
  dst.paper = src.paper;
  dst.orientation = src.orientation;
  dst.titleBaseX = src.titleBaseX;
  dst.titleBaseY = src.titleBaseY;
  dst.drawingScale = src.drawingScale;
  dst.dimensionScale = src.dimensionScale;
  const std::string frame = d.GetPoolString(src.titleFrameName);
  dst.titleFrameName = frame.empty() ? -1 : d.AddPoolString(frame);
}

}  // namespace

// Never fails, and leaves the range check to the callers: "12abc" gives 12, "-3" gives -3, which
// they refuse, and a text without digits gives 0, the number of the main page.
int ParsePageNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    // The value is already out of range here, so the digits left no longer matter: "99999999"
    // stops at 999999, which every range check refuses.
    if (v > 100000) break;  // far past any page: no overflow
  }
  return static_cast<int>(negative ? -v : v);
}

std::string FormatScale(double v) {
  char buf[32];
  // Fifteen digits hide the binary rounding of a double: 0.1 shows as "0.1", where seventeen would
  // show 0.10000000000000001. A whole scale loses its point, so 1.0 shows as "1".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

PageManager::PageManager(TChildForm& window) : w_(window), life_(window.Life()) {}

void PageManager::Ask(const std::string& text, MsgIcon icon, MsgButtons buttons, std::function<void(MsgResult)> then) {
  TheUi().Ask(MessageQuestion(text, TheRunState().messageCaption, icon, buttons), life_,
              [this, then = std::move(then)](const QuestionAnswer& a) {
                // The action runs before answered, and a declined question merely returns early
                // from then, so the dialog is refreshed either way. Work chained through
                // ErasePage0Then runs inside then as well, so answered follows the whole copy or
                // move, not just the erasing.
                then(a.result);
                if (answered) answered();
              });
}

void RegisterPageManager() { RegisterSubModeFunction(kSubModePageManager, &PageManagerOperation); }

void PageManager::Show() {
  // Only the state of one showing is reset; viewCheck and autoScalePage keep what the user last
  // chose.
  specCopy = false;
  pagesChanged = false;
  updateEnabled = false;
}

int PageManager::CurrentPage() const { return w_.drawing().CurrentPage(); }

bool PageManager::Used(int page) const { return page == 0 || w_.drawing().PageUsed(page); }

std::string PageManager::Cell(int page, int column) const {
  const Drawing& d = w_.drawing();
  if (!Used(page)) return {};
  const PageRecord& r = d.Page(page);
  switch (column) {
    case kColumnName: return d.GetPoolString(r.pageName);
    case kColumnScale: return FormatScale(r.drawingScale);
    case kColumnDimScale: return FormatScale(r.dimensionScale);
    // A paper number above A4 still gets a name, which also keeps the index inside the table.
    case kColumnPaper: return r.paper <= kPaperA4 ? kPaperNames[r.paper] : "A4";
    case kColumnOrientation: return r.orientation == kLandscape ? LandscapeText() : PortraitText();
    case kColumnFrame: return d.GetPoolString(r.titleFrameName);
    default: return {};
  }
}

std::vector<std::string> PageManager::Choices(int column) const {
  switch (column) {
    case kColumnScale: return {"0.1", "0.2", "0.25", "0.33333", "0.5", "0.75", "1.0", "2.0", "3.0", "5.0"};
    case kColumnDimScale: return {"10.0", "5.0", "4.0", "3.0", "2.0", "1.0", "0.66666", "0.5", "0.2", "0.1"};
    case kColumnPaper: return {std::begin(kPaperNames), std::end(kPaperNames)};
    case kColumnOrientation: return {LandscapeText(), PortraitText()};
    case kColumnFrame: return TitleFrameFileNames(Settings.TitleFolder);
    default: return {};
  }
}

int PageManager::VisibilityPicture(int page) const {
  if (!Used(page)) return kPictureFree;
  return w_.drawing().PageShown(page) ? kPictureShown : kPictureHidden;
}

// The common end of operations that change what the drawing stores. Switching pages and changing
// their visibility do not come through here: they set pagesChanged and redraw themselves, without
// marking the drawing as modified.
void PageManager::Finish(bool direct) {
  w_.modified = true;
  pagesChanged = true;
  w_.Redraw(direct);
}

void PageManager::ClickCell(int page, int column) {
  Drawing& d = w_.drawing();
  if (page < 0 || page >= kPages) return;
  // While the settings copy is armed, a click in any column names the source page, whose settings
  // go to the current one. A free page only beeps and leaves the copy armed for another try; a
  // successful copy disarms it.
  if (specCopy) {
    if (!Used(page)) return TheUi().Beep();
    CopySettings(d, page, d.CurrentPage());
    specCopy = false;
    return Finish(true);
  }
  if (column == kColumnShown) {
    if (!Used(page)) return TheUi().Beep();
    d.SetPageShown(page, !d.PageShown(page));
    pagesChanged = true;
    w_.Redraw(true);
    return;
  }
  if (page == d.CurrentPage()) return;
  if (Used(page)) return SwitchTo(page);
  Ask(kNewPageText, MsgIcon::Question, MsgButtons::OkCancel, [this, page](MsgResult r) {
    Drawing& d = w_.drawing();
    // The answer comes later, so the page may have been taken in the meantime. Initialising it
    // then would overwrite a page in use.
    if (r != MsgResult::Ok || Used(page)) return;
    const int old = d.CurrentPage();
    d.InitPage(page);  // which also makes it current: the switch below starts from the old one
    d.SetCurrentPage(old);
    w_.modified = true;
    SwitchTo(page);
  });
}

void PageManager::SwitchTo(int page) {
  Drawing& d = w_.drawing();
  updateEnabled = false;  // edits of the old row are dropped
  // Must come before SetCurrentPage, as it hides whatever page is current at this moment. With
  // viewCheck on, the old page stays visible beside the new one.
  if (!viewCheck) d.SetPageShown(d.CurrentPage(), false);
  d.SetCurrentPage(page);
  d.SetPageShown(page, true);
  if (autoScalePage) w_.ZoomExtents();
  ResetUndoLog(w_);
  pagesChanged = true;
  w_.Redraw(true);
}

void PageManager::Update(const std::array<std::string, kPageColumns>& row) {
  Drawing& d = w_.drawing();
  PageRecord& r = d.Page(d.CurrentPage());
  SetName(d, r.pageName, row[kColumnName]);
  r.drawingScale = ScaleOf(row[kColumnScale]);
  r.dimensionScale = ScaleOf(row[kColumnDimScale]);
  // A paper text that matches no name is stored as A3. The orientation below works alike: whatever
  // is not the landscape text counts as portrait.
  r.paper = kPaperA3;
  for (int p = 0; p <= kPaperA4; ++p)
    if (row[kColumnPaper] == kPaperNames[p]) r.paper = static_cast<std::uint8_t>(p);
  r.orientation = row[kColumnOrientation] == LandscapeText() ? kLandscape : kPortrait;
  SetName(d, r.titleFrameName, row[kColumnFrame]);
  updateEnabled = false;
  Finish(true);
}

std::optional<std::string> PageManager::DimScaleFor(const std::string& drawingScale) {
  double s = 0;
  const auto [end, ec] = std::from_chars(drawingScale.data(), drawingScale.data() + drawingScale.size(), s);
  if (ec != std::errc() || end == drawingScale.data()) s = 1.0;
  // Written as a negated "inside" test so that NaN, which from_chars can read from a text, is
  // refused too. A text that is no number at all has become 1.0 above and passes.
  if (!(s >= kMinScale && s <= kMaxScale)) {
    TheUi().Beep();
    TheUi().Notice(kScaleRangeText, TheRunState().messageCaption, MsgIcon::Information);
    return std::nullopt;
  }
  // The reciprocal is cut, not rounded, to five decimals: for 1.5, 66666.67 becomes 66666 and the
  // text "0.66666", the form the drop-down of dimension scales offers. Trailing zeros and a bare
  // point then go, so 2 gives "0.5" and 1 gives "1".
  const double dim = std::trunc(1.0 / s * 100000.0) * 0.00001;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5f", dim);
  std::string text = buf;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  updateEnabled = true;
  return text;
}

void PageManager::ShowAll() {
  Drawing& d = w_.drawing();
  for (int p = 0; p < kPages; ++p) d.SetPageShown(p, true);
  pagesChanged = true;
  w_.Redraw(false);
}

void PageManager::HideAll() {
  Drawing& d = w_.drawing();
  // The current page stays visible, so at least one page is always shown afterwards.
  for (int p = 0; p < kPages; ++p) d.SetPageShown(p, p == d.CurrentPage());
  pagesChanged = true;
  w_.Redraw(false);
}

void PageManager::SpecAllCopy() {
  Ask(kAllSettingsText, MsgIcon::Question, MsgButtons::YesNo, [this](MsgResult r) {
    if (r != MsgResult::Yes) return;
    Drawing& d = w_.drawing();
    // Free pages receive the settings too, but are not marked as used by it. Each target with a
    // frame name gets its own pool entry through CopySettings.
    for (int p = 0; p < kPages; ++p)
      if (p != d.CurrentPage()) CopySettings(d, d.CurrentPage(), p);
    Finish(false);
  });
}

std::vector<std::string> PageManager::Report(const std::string& caption) const {
  const Drawing& d = w_.drawing();
  const DrawingInfo& info = d.Info();
  const auto t = [](const char* utf8) { return Utf8ToCp932(utf8); };
  std::vector<std::string> lines{
      t("オルベルページレポート ") + caption, t("題名 : ") + info.title, t("作者 : ") + info.author,
      t("作成日 : ") + DateText(info.created), t("更新日 : ") + DateText(info.updated), "",
      t("番号 用紙  倍率    寸法    　　　 　　　       コメント") + std::string(30, ' ') + t("図枠名"),
      std::string(kReportRule, '-')};
  int listed = 0;
  for (int p = 0; p < kPages; ++p) {
    if (!Used(p)) continue;
    const PageRecord& r = d.Page(p);
    char paper[8];
    // Portrait is marked with "R" and landscape with a blank, so the columns after it stay
    // aligned: "A3R" and "A3 ".
    std::snprintf(paper, sizeof paper, "A%i%s", static_cast<int>(r.paper), r.orientation == kPortrait ? "R" : " ");
    // Names are pool strings of at most 126 bytes; the line grows as they need.
    std::string line(64 + 2 * 128, '\0');
    const int n = std::snprintf(line.data(), line.size(), "%03i  %-s %7.3f %7.3f %-55s %s", p, paper,
                                r.drawingScale, r.dimensionScale, d.GetPoolString(r.pageName).c_str(),
                                d.GetPoolString(r.titleFrameName).c_str());
    // snprintf returns the length the whole text would have had, even when it was cut, so the
    // length is held to the buffer less its closing zero. A negative result, an error, leaves an
    // empty line.
    line.resize(n > 0 ? static_cast<std::size_t>(std::min<int>(n, static_cast<int>(line.size()) - 1)) : 0);
    lines.push_back(line);
    // Counts the pages listed, not their numbers: the rule follows the tenth used page, whatever
    // number it has.
    if (++listed % kReportGroup == 0) lines.push_back(std::string(kReportRule, '-'));
  }
  return lines;
}

PageDestinationChoice PageManager::Destination(bool copy) const {
  PageDestinationChoice c;
  c.caption = Utf8ToCp932(copy ? "ページ複写先は？" : "ページ移動先は？");
  // Page 0 is offered although it is in use, because it can be overwritten after its question. It
  // always holds the first place, so items[1] below is the lowest free page. With pages 0, 1, 2
  // and 5 used and 2 current, the dialog starts at 3; with no free page it starts empty.
  c.items.push_back("0");
  for (int p = 1; p < kPages; ++p)
    if (!Used(p)) c.items.push_back(std::to_string(p));
  // The first free page above the current one; when there is none, the first free page.
  for (int p = CurrentPage() + 1; p < kPages && c.initial.empty(); ++p)
    if (!Used(p)) c.initial = std::to_string(p);
  if (c.initial.empty() && c.items.size() > 1) c.initial = c.items[1];
  return c;
}

void PageManager::ErasePage0Then(std::function<void()> then) {
  Ask(kErasePageZeroText, MsgIcon::Information, MsgButtons::OkCancel, [this, then = std::move(then)](MsgResult r) {
    if (r != MsgResult::Ok) return;
    Drawing& d = w_.drawing();
    // The records are only marked as erased and stay in the drawing, so they still count towards
    // the limit CopyFits checks.
    for (std::int32_t i = 0; i < d.Count(); ++i)
      if (d.Header(i).Page() == 0) d.State(i).Set(EntityState::kErased, true);
    then();
  });
}

bool PageManager::CopyFits(int page) {
  const Drawing& d = w_.drawing();
  std::int64_t live = 0;
  for (std::int32_t i = 0; i < d.Count(); ++i) live += LiveOn(d, i, page) ? 1 : 0;
  // Erased records count in d.Count(), since a copy appends new records and does not reuse old
  // ones. Reaching the limit is refused as well as passing it: 90 records and 10 to copy do not
  // fit a limit of 100.
  if (d.Count() + live >= d.Limits().entityLimit) {
    ShowWarning(kTooManyText);
    return false;
  }
  return true;
}

void PageManager::CopyElements(int from, int to) {
  Drawing& d = w_.drawing();
  // The count is taken before the loop because AppendRecord adds records at the end; the copies
  // are not visited themselves.
  const std::int32_t count = d.Count();
  for (std::int32_t i = 0; i < count; ++i) {
    if (!LiveOn(d, i, from)) continue;
    EntityHeader h = d.Header(i);
    h.SetPage(to);
    // The copy gets texts of its own, so that the two elements do not depend on the same pool
    // entries.
    const EntityGeometry g = CopyElementTexts(d, h.Type(), d.Geometry(i));
    AppendRecord(d, h, g, d.State(i));
  }
}

void PageManager::CopyNames(int from, int to) {
  Drawing& d = w_.drawing();
  PageRecord& r = d.Page(to);
  // The whole record is taken over first, and both names are then replaced by new pool entries,
  // since the indices just copied still belong to the source page. A missing or empty name becomes
  // -1.
  r = d.Page(from);
  const std::string frame = d.GetPoolString(r.titleFrameName), name = d.GetPoolString(r.pageName);
  r.titleFrameName = frame.empty() ? -1 : d.AddPoolString(frame);
  r.pageName = name.empty() ? -1 : d.AddPoolString(name);
}

void PageManager::CopyPageTo(const std::string& destination) {
  const int from = CurrentPage();
  const int to = ParsePageNumber(destination);
  if (!CopyFits(from)) return;
  // Page 0 onto itself would erase what is to be copied.
  if (to == 0 && from != 0) return ErasePage0Then([this, from, to] { CopyPage(from, to); });
  // Page 0 arrives here only when it is the current page as well, and is refused like any page in
  // use.
  if (to < 1 || to >= kPages || Used(to)) {
    ShowWarning(kBadDestinationText);
    return;
  }
  CopyPage(from, to);
}

void PageManager::CopyPage(int from, int to) {
  Drawing& d = w_.drawing();
  CopyElements(from, to);
  CopyNames(from, to);
  for (int p = 0; p < kPages; ++p) d.SetPageShown(p, false);
  d.SetPageUsed(to, true);
  d.SetPageShown(to, true);
  d.SetCurrentPage(to);
  ClearTrap(d);
  ResetUndoLog(w_);
  Finish(true);
}

void PageManager::MovePageTo(const std::string& destination) {
  const int from = CurrentPage();
  if (from == 0) {
    ShowWarning(kPageZeroText);
    return;
  }
  const int to = ParsePageNumber(destination);
  if (to == 0) return ErasePage0Then([this, from, to] { MovePage(from, to); });
  // The current page is itself in use, so a move onto itself ends here too.
  if (to < 0 || to >= kPages || Used(to)) {
    ShowWarning(kBadDestinationText);
    return;
  }
  MovePage(from, to);
}

void PageManager::MovePage(int from, int to) {
  Drawing& d = w_.drawing();
  for (std::int32_t i = 0; i < d.Count(); ++i)
    if (LiveOn(d, i, from)) d.Header(i).SetPage(to);
  // The record moves with its pool indices as they are. Unlike a copy it needs no new name
  // entries, as the source page is given up right after.
  d.Page(to) = d.Page(from);
  d.SetPageUsed(from, false);
  for (int p = 0; p < kPages; ++p) d.SetPageShown(p, false);
  d.SetPageUsed(to, true);
  d.SetPageShown(to, true);
  d.SetCurrentPage(to);
  ClearTrap(d);
  ResetUndoLog(w_);
  Finish(true);
}

void PageManager::DeletePage() {
  const int page = CurrentPage();
  if (page == 0) {
    ShowWarning(kPageZeroText);
    return;
  }
  Ask("ページ ［ " + std::to_string(page) + " ］ 本当に削除しますか。", MsgIcon::Information, MsgButtons::OkCancel,
      [this, page](MsgResult r) {
        // The question named one page, and a switch before the answer would make another one
        // current; then nothing is deleted.
        if (r != MsgResult::Ok || page != CurrentPage()) return;
        DeletePageNow(page);
      });
}

void PageManager::DeletePageNow(int page) {
  Drawing& d = w_.drawing();
  int next = page - 1;
  while (next > 0 && !Used(next)) --next;
  for (std::int32_t i = 0; i < d.Count(); ++i)
    if (d.Header(i).Page() == page) d.State(i).Set(EntityState::kErased, true);
  d.SetPageUsed(page, false);
  d.SetPageShown(page, false);
  d.SetPageShown(next, true);
  d.SetCurrentPage(next);
  ResetUndoLog(w_);
  Finish(true);
}

bool PageManager::CanDrag(int page, bool ctrl) const { return page == CurrentPage() && (page != 0 || ctrl); }

void PageManager::Drop(int source, int dest, bool copy) {
  // A drop outside the grid rows or back on its own row does nothing, without a beep. A copy's
  // element limit is checked further down before the question about page 0, so nothing is erased
  // for a copy that cannot fit.
  if (dest < 0 || dest >= kPages || source < 0 || source >= kPages || dest == source) return;
  if (dest != 0 && Used(dest)) return TheUi().Beep();
  if (source == 0 && !copy) return;
  if (copy && !CopyFits(source)) return;
  if (dest == 0) return ErasePage0Then([this, source, dest, copy] { DropOnto(source, dest, copy); });
  DropOnto(source, dest, copy);
}

void PageManager::DropOnto(int source, int dest, bool copy) {
  Drawing& d = w_.drawing();
  if (copy) {
    CopyNames(source, dest);
    CopyElements(source, dest);
  } else {
    d.Page(dest) = d.Page(source);
    d.SetPageUsed(source, false);
    d.SetPageShown(source, false);
    // Erased records move along as well, still erased, where MovePage leaves them on the old page.
    // Other pages also keep their visibility here, while CopyPage and MovePage hide all but the
    // target.
    for (std::int32_t i = 0; i < d.Count(); ++i)
      if (d.Header(i).Page() == source) d.Header(i).SetPage(dest);
  }
  d.SetPageUsed(dest, true);
  d.SetPageShown(dest, true);
  d.SetCurrentPage(dest);
  ResetUndoLog(w_);
  Finish(true);
}

}  // namespace orvel
