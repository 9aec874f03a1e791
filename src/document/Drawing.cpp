// The drawing store: allocation, the text pool, pages and the eight append operations.
#include "document/Drawing.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "document/DocumentTolerance.h"
#include "document/ChildForm.h"
#include "document/PlaneGeometry.h"
#include "document/RunState.h"
#include "document/ShiftJisText.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

// calloc leaves large arrays to the system's zeroed pages, so a big Memory setting costs
// nothing until entities are written.
template <typename T>
T* AllocateZeroed(std::size_t n) {
  return static_cast<T*>(std::calloc(n, sizeof(T)));
}

}  // namespace

DrawingLimits DrawingLimits::FromMemory(std::int32_t memory) {
  return {memory, StringLimitForMemory(memory)};
}

namespace {

// The capacity message's scopes: program-wide, as the one message box it guards is.
struct CapacityScopes {
  int open = 0;
  bool reported = false;
  bool quiet = false;
};
CapacityScopes& Scopes() {
  static CapacityScopes scopes;
  return scopes;
}

}  // namespace

void ReportCapacityExceeded() {
  CapacityScopes& scopes = Scopes();
  if (scopes.open > 0) {
    const bool shown = scopes.reported;
    scopes.reported = true;
    if (shown || scopes.quiet) return;
  }
  TheUi().Beep();
  TheUi().Notice(kCapacityExceededText, TheRunState().messageCaption, MsgIcon::Warning);
}

CapacityReportOnce::CapacityReportOnce(Mode mode) {
  CapacityScopes& scopes = Scopes();
  if (scopes.open++ == 0) {
    scopes.reported = false;
    scopes.quiet = mode == Mode::Quiet;
  }
}

CapacityReportOnce::~CapacityReportOnce() {
  CapacityScopes& scopes = Scopes();
  if (--scopes.open == 0) scopes.reported = scopes.quiet = false;
}

bool CapacityReportOnce::Reported() const { return Scopes().reported; }

void Drawing::FreeDeleter::operator()(void* p) const { std::free(p); }

Drawing::Drawing(DrawingLimits limits, DrawingSettings settings)
    : limits_(limits), settings_(settings) {
  if (limits_.entityLimit < 0) limits_.entityLimit = 0;
  Reset();
}

Drawing::~Drawing() = default;

bool Drawing::Allocate() {
  const std::size_t slots = static_cast<std::size_t>(SlotCount());
  headers_.reset(AllocateZeroed<EntityHeader>(slots));
  geometry_.reset(AllocateZeroed<EntityGeometry>(slots));
  states_.reset(AllocateZeroed<EntityState>(slots));
  if (!headers_ || !geometry_ || !states_) {
    headers_.reset();
    geometry_.reset();
    states_.reset();
    return false;
  }
  count_ = 0;
  ForgetEntityChanges();
  return true;
}

bool Drawing::TakeFileContents(Drawing& read) {
  if (read.limits_.entityLimit != limits_.entityLimit ||
      read.limits_.stringLimit != limits_.stringLimit)
    return false;
  std::swap(headers_, read.headers_);
  std::swap(geometry_, read.geometry_);
  std::swap(states_, read.states_);
  std::swap(count_, read.count_);
  std::swap(pool_, read.pool_);
  std::swap(pages_, read.pages_);
  std::swap(pageUsed_, read.pageUsed_);
  std::swap(pageShown_, read.pageShown_);
  std::swap(currentPage_, read.currentPage_);
  std::swap(info_, read.info_);
  std::swap(views_, read.views_);
  ForgetEntityChanges();
  read.ForgetEntityChanges();
  ++poolEdits_;
  ++read.poolEdits_;
  return true;
}

void Drawing::Reset() {
  info_ = DrawingInfo{};
  views_.fill(StoredView{});
  count_ = 0;
  pool_.clear();
  ++poolEdits_;
  ForgetEntityChanges();
  pages_.fill(PageRecord{});
  pageUsed_.fill(0);
  pageShown_.fill(0);
  currentPage_ = 0;
  pageUsed_[0] = 1;
  pageShown_[0] = 1;
  origin_ = LocalOrigin{};
  holeArea_ = HoleSearchArea{};
}

void Drawing::SetCount(std::int32_t count) {
  count_ = count < 0 ? 0 : count > limits_.entityLimit ? limits_.entityLimit : count;
}

std::int32_t Drawing::AddPoolString(std::string_view text) {
  if (PoolCount() >= limits_.stringLimit - 1) {
    TheUi().Beep();
    return -1;
  }
  // A string the drawing file cannot hold is cut here, where it enters the drawing.
  std::string stored = CutShiftJis(text, kMaxStoredStringBytes);
  if (stored.empty()) return -1;
  pool_.push_back(std::move(stored));
  return PoolCount() - 1;
}

const std::string& Drawing::GetPoolString(std::int32_t index) const {
  static const std::string kEmpty;
  if (index < 0 || index >= PoolCount()) return kEmpty;
  return pool_[static_cast<std::size_t>(index)];
}

bool Drawing::ReplacePoolString(std::int32_t index, std::string_view text) {
  if (index < 0 || index >= PoolCount()) return false;
  pool_[static_cast<std::size_t>(index)] = CutShiftJis(text, kMaxStoredStringBytes);
  ++poolEdits_;
  return true;
}

void Drawing::InitPage(int page) {
  PageRecord& r = Page(page);
  if (settings_.paperSize >= 0 && settings_.paperSize <= 4) {
    r.paper = static_cast<std::uint8_t>(settings_.paperSize);
    r.orientation = kLandscape;
  } else {
    r.paper = kPaperA4;
    r.orientation = kPortrait;
  }
  r.titleBaseX = 0;
  r.titleBaseY = 0;
  r.drawingScale = 1.0;
  r.dimensionScale = 1.0;
  r.titleFrameName = -1;
  r.pageName = -1;
  SetPageUsed(page, true);
  SetPageShown(page, true);
  SetCurrentPage(page);
}

bool Drawing::DrawEntity(std::int32_t index, int pen) const {
  return window_ != nullptr && window_->DrawEntity(index, pen);
}

bool Drawing::HasRoom() const {
  if (count_ >= limits_.entityLimit) {
    ReportCapacityExceeded();
    return false;
  }
  return true;
}

std::int32_t Drawing::Append(int kind, PenClass penClass, bool thickAllowed, bool drawable,
                             bool draw, const EntityGeometry& geometry) {
  const CurrentAttributes& attrs = TheCurrentAttributes();
  const bool shape = penClass == PenClass::Line || penClass == PenClass::Symbol;
  int pen = attrs.pen;
  if (pen == -1) {
    switch (penClass) {
      case PenClass::Line: pen = settings_.autoPenLine; break;
      case PenClass::Dim: pen = settings_.autoPenDim; break;
      case PenClass::Text: pen = settings_.autoPenText; break;
      case PenClass::Symbol: pen = settings_.autoPenSymbol; break;
    }
  }
  const std::int32_t index = count_;
  EntityHeader h;
  h.SetType(kind);
  h.SetPage(currentPage_);
  h.SetLineType(shape ? attrs.lineType : 0);
  h.SetPen(pen);
  h.SetSlanted(!shape && TheRunState().slantSwitch != 0);
  h.SetThick(thickAllowed && attrs.width == 1);
  NoteEntityChange(index);
  headers_[index] = h;
  geometry_[index] = geometry;
  states_[index] = EntityState{};
  ++count_;
  // The window reads the entity from the arrays, so it is drawn once it is in place.
  if (draw && drawable && DrawEntity(index, kOwnPen)) states_[index].Set(EntityState::kDrawn, true);
  return index;
}

std::int32_t Drawing::AddPoint(bool draw, double x, double y) {
  if (!HasRoom()) return -1;
  EntityGeometry g;
  SetPoint(g, {x, y});
  return Append(kEntityPoint, PenClass::Line, false, true, draw, g);
}

std::int32_t Drawing::AddLine(bool draw, double x1, double y1, double x2, double y2) {
  if (!HasRoom()) return -1;
  if (!(Distance({x1, y1}, {x2, y2}) >= kMinEntityLength)) return -1;
  EntityGeometry g;
  SetLine(g, {x1, y1, x2, y2});
  return Append(kEntityLine, PenClass::Line, true, true, draw, g);
}

std::int32_t Drawing::AddCircle(bool draw, double cx, double cy, double r) {
  if (!HasRoom()) return -1;
  if (!(r >= kMinEntityLength)) return -1;
  EntityGeometry g;
  SetArc(g, {cx, cy, r, 0, kTwoPi});
  return Append(kEntityCircle, PenClass::Line, true, true, draw, g);
}

std::int32_t Drawing::AddArc(bool draw, double cx, double cy, double r, double start, double end) {
  if (!HasRoom()) return -1;
  if (!(r >= kMinEntityLength) || !(start < end) || !(end - start <= kTwoPi)) return -1;
  NormalizeArcSpan(start, end);
  EntityGeometry g;
  SetArc(g, {cx, cy, r, start, end});
  return Append(kEntityArc, PenClass::Line, true, true, draw, g);
}

std::int32_t Drawing::AddSymbol(std::string_view name, bool draw, double x, double y,
                                double angle, double scale) {
  if (!HasRoom()) return -1;
  EntityGeometry g;
  SetSymbol(g, {x, y, angle, scale, AddPoolString(name)});
  return Append(kEntitySymbol, PenClass::Symbol, true, true, draw, g);
}

std::int32_t Drawing::AddEllipse(bool draw, const EllipseGeometry& ellipse) {
  if (!HasRoom()) return -1;
  EntityGeometry g;
  SetEllipse(g, ellipse);
  return Append(kEntityEllipse, PenClass::Line, true, true, draw, g);
}

std::int32_t Drawing::AddDimension(int kind, bool draw, const EntityGeometry& geometry) {
  if (!HasRoom()) return -1;
  const bool drawable = kind >= kEntityLinearDim && kind <= kEntityProgressiveYDim;
  return Append(kind, PenClass::Dim, false, drawable, draw, geometry);
}

std::int32_t Drawing::AddText(int kind, bool draw, const EntityGeometry& geometry) {
  if (!HasRoom()) return -1;
  const bool drawable = kind >= kEntityNote && kind <= kEntityBalloon;
  return Append(kind, PenClass::Text, false, drawable, draw, geometry);
}

namespace {

// Past this many noted changes (or a quarter of the entities) comparing every entity costs no
// more than going through the notes.
constexpr std::size_t kMinNotedChanges = 4096;

}  // namespace

void Drawing::NoteEntityChangeSlow(std::int32_t i) {
  changeNoted_[i] = 1;
  changes_.push_back(i);
  if (changes_.size() > std::max(kMinNotedChanges, static_cast<std::size_t>(count_) / 4)) {
    changes_.clear();
    noting_ = false;
  }
}

bool Drawing::TakeEntityChanges(const void* reader, std::vector<std::int32_t>& changed) {
  if (!headers_) return false;
  const std::size_t slots = static_cast<std::size_t>(SlotCount());
  if (!changeNoted_) {
    changeNoted_.reset(AllocateZeroed<std::uint8_t>(slots));
    if (!changeNoted_) return false;
  }
  const bool told = noting_ && reader == changeReader_;
  if (told) {
    for (const std::int32_t i : changes_) changeNoted_[i] = 0;
    changed.insert(changed.end(), changes_.begin(), changes_.end());
  } else {
    std::fill(changeNoted_.get(), changeNoted_.get() + slots, std::uint8_t{0});
  }
  changes_.clear();
  changeReader_ = reader;
  noting_ = true;
  return told;
}

std::int32_t Drawing::ChainEnd(std::int32_t index) const {
  if (!IsEntity(index)) return index;
  std::int32_t i = index;
  while (IsChainKind(headers_[i].Type()) && headers_[i].Continues() && i + 1 < count_) ++i;
  return i;
}

}  // namespace orvel
