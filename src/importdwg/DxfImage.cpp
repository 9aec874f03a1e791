// Loading DXF drawings into a converter, and the picture's extents, nominal size and settings.
#include "importdwg/DxfImage.h"
#include "importdwg/DwgImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfReader.h"
#include "importmodel/DxfXref.h"
#include "importtext/ModelText.h"
#include "importtext/TextGlyphs.h"
#include "platform/FileBytes.h"

namespace orvel {

namespace {

constexpr double kTinyExtent = 1e-20;
constexpr double kSmallPicture = 10;
constexpr double kMaxPictureSide = 32767;
constexpr std::uint8_t kOemCharset = 255;
constexpr std::uint8_t kDefaultCharset = 1;

// The whole file in one allocation of its size, which the read fills without its being cleared
// first (fresh memory is touched once); false when it cannot be read or is too large. Size is
// what was read. Only a regular file is opened: a FIFO named *.dxf would block open() for good.
bool ReadWhole(const std::string& name, std::unique_ptr<char[]>& bytes, std::size_t& size) {
  RegularFileReader file(name);
  if (!file.IsOpen() || file.Size() > kMaxDxfFileBytes) return false;
  const std::size_t whole = std::size_t(file.Size());
  bytes = std::make_unique_for_overwrite<char[]>(whole);
  std::size_t done = 0;
  while (done < whole) {
    const std::ptrdiff_t n = file.Read(
        std::span(reinterpret_cast<std::uint8_t*>(bytes.get()) + done, whole - done));
    if (n <= 0) break;
    done += std::size_t(n);
  }
  size = done;  // a file that shrank while being read gives what was there
  return true;
}

}  // namespace

TzkDXFImage::TzkDXFImage() : TzkDXFImage(new TzkDXFConverter) {}

TzkDXFImage::TzkDXFImage(TzkDXFConverter* Converter) : converter_(Converter) {
  converter_->ImageFactory = &CreateCADImageByExtension;
  // The draw handler follows from the object's class alone: it is found once per class.
  converter_->OnCreate = [this, known = std::vector<std::pair<const std::type_info*, TzkOnDraw>>()](
                             TzkDXFEntity* e) mutable {
    const std::type_info* type = &typeid(*e);
    for (const auto& [seen, draw] : known)
      if (seen == type) {
        if (draw) e->SetOnDraw(draw);
        return;
      }
    SetDraw(e);
    known.emplace_back(type, e->GetOnDraw());
  };
  ContainerOfTextGlyphs().Reference();
}

TzkDXFImage::~TzkDXFImage() {
  SnapMatrix.clear();
  converter_->OnCreate = nullptr;
  if (converter_->OnInsert || converter_->OnViewport) {
    converter_->OnInsert = nullptr;
    converter_->OnViewport = nullptr;
  }
  if (converter_->CurrentIterate == &Iterate) converter_->CurrentIterate = nullptr;
  converter_->Release();
  ContainerOfTextGlyphs().Release();
}

bool TzkDXFImage::LoadFromFile(const std::string& FileName) {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  if (!ReadWhole(FileName, bytes, size)) return false;
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(FileName, ec);
  converter_->SourceFile = path.string();
  converter_->SourceFolder = path.parent_path().string();
  converter_->SetSourceStream(std::move(bytes), size);
  try {
    Read();
  } catch (...) {
    SetOwnSource(false);
    throw;
  }
  return true;
}

void TzkDXFImage::LoadFromBytes(std::span<const char> Bytes, const std::string& Folder) {
  converter_->SourceFolder = Folder;
  converter_->SetSourceStream(Bytes);
  Read();
}

void TzkDXFImage::Read() {
  TdxfReader reader(converter_);
  reader.Load();
  Finish();
}

void TzkDXFImage::Finish() {
  glyphTextRows_.clear();
  DefaultViewDirection = converter_->ViewDirection;
  DefaultViewTwist = converter_->ViewTwist;
  Charset = converter_->OEM() ? kOemCharset : kDefaultCharset;
  converter_->DoExtents();
  const int index = converter_->GetDefaultLayoutIndex();
  SetCurrentLayout(converter_->GetLayout(index) ? converter_->GetLayout(index)
                                                : converter_->GetLayout(0));
}

std::string TzkDXFImage::SaveToStream() const {
  const std::span<const char> s = converter_->Source();
  return converter_->OwnSource ? std::string(s.begin(), s.end()) : std::string();
}

TFRect TzkDXFImage::GetExtents() const {
  return current_ ? current_->GetBox() : cnstBadRect;
}

TzkDXFLayout* TzkDXFImage::GetLayout(int I) const { return converter_->GetLayout(I); }

void TzkDXFImage::SetCurrentLayout(TzkDXFLayout* L) {
  current_ = L;
  if (L) {
    converter_->CurrentSpace = L->PaperSpace;
    SetExtentsParameters(L->GetBox(), L->Kind != 2);
  }
  if (OnLayoutChange) OnLayoutChange(this);
}

void TzkDXFImage::RefreshCurrentLayout() {
  if (current_) SetExtentsParameters(current_->GetBox(), current_->Kind != 2);
}

void TzkDXFImage::UpdateExtents() {
  Charset = converter_->OEM() ? kOemCharset : kDefaultCharset;
  converter_->DoExtents();
  SetCurrentLayout(current_ ? current_ : converter_->GetLayout(0));
}

void TzkDXFImage::SetOwnSource(bool B) { converter_->SetOwnSource(B); }

void TzkDXFImage::SetIsWithoutBorder(bool B) {
  IsWithoutBorder = B;
  if (current_) SetCurrentLayout(current_);
}

void TzkDXFImage::Assign(const TzkDXFImage& Source) {
  if (&Source == this) return;
  Source.converter_->Reference();
  converter_->Release();
  converter_ = Source.converter_;
  glyphTextRows_.clear();
  ExtLeft = Source.ExtLeft;
  ExtRight = Source.ExtRight;
  ExtTop = Source.ExtTop;
  ExtBottom = Source.ExtBottom;
  ExtZ1 = Source.ExtZ1;
  ExtZ2 = Source.ExtZ2;
  Center = Source.Center;
  Charset = Source.Charset;
  PenWidths = Source.PenWidths;
  current_ = Source.current_;
  DrawMode = Source.DrawMode;
  UseWinEllipse = Source.UseWinEllipse;
  DefaultColor = Source.DefaultColor;
  BackgroundColor = Source.BackgroundColor;
  DrawingBox = Source.DrawingBox;
  ClippingRect = Source.ClippingRect;
  ResetExtents();
  Changed();
}

void TzkDXFImage::SetExtentsParameters(const TFRect& Box, bool Transform) {
  auto unit = [this] {
    ExtLeft = 0;
    ExtRight = 1;
    ExtBottom = 0;
    ExtTop = 1;
    ExtZ1 = ExtZ2 = 0;
    ResetExtents();
    Changed();
  };
  if (IsBadRect(Box)) {
    unit();
    return;
  }
  TFRect w = IsBadRect(DrawingBox) ? Box : DrawingBox;
  Center = {(w.Left + w.Right) / 2, (w.Top + w.Bottom) / 2, (w.Z1 + w.Z2) / 2};
  if (Transform) TransRectCorners(w, GetRealImageMatrix());
  ExtentsBox = w;
  double bx = 0, by = 0;
  if (!IsWithoutBorder) {
    if (BorderType == btGlobal) {
      bx = by = std::fabs(BorderSize);
    } else {
      bx = BorderSize * (w.Right - w.Left);
      by = BorderSize * (w.Top - w.Bottom);
    }
    if (!(bx > 0)) bx = 1.0;
    if (!(by > 0)) by = 1.0;
  }
  if (IsBadRect(w)) {
    unit();
    return;
  }
  ExtRight = w.Right + bx;
  ExtLeft = w.Left - bx;
  ExtTop = w.Top + by;
  ExtBottom = w.Bottom - by;
  ExtZ2 = w.Z2;
  ExtZ1 = w.Z1;
  BorderOffsetX = BorderOffsetY = 0;
  ResetExtents();
  Changed();
}

double TzkDXFImage::AbsWidth() const {
  return ClippingRect ? ClippingRect->Right - ClippingRect->Left : ExtRight - ExtLeft;
}

double TzkDXFImage::AbsHeight() const {
  return ClippingRect ? ClippingRect->Bottom - ClippingRect->Top : ExtTop - ExtBottom;
}

void TzkDXFImage::ResetExtents() {
  BorderedBox = {ExtLeft, ExtTop, ExtZ1, ExtRight, ExtBottom, ExtZ2};
  double w = AbsWidth(), h = AbsHeight();
  if (w < h) std::swap(w, h);
  if (w == 0) w = kTinyExtent;
  if (h == 0) h = kTinyExtent;
  if (w < kSmallPicture) {
    SizeFactor = kSmallPicture;
    return;
  }
  // No minimum picture size is set: the factor is 1, less for very large drawings.
  constexpr double kMinDXFSize = 0;
  SizeFactor = kMinDXFSize / h;
  if (SizeFactor < 1) SizeFactor = 1;
  if (SizeFactor > kMaxPictureSide / w) SizeFactor = kMaxPictureSide / w;
}

namespace {
// Round(Side·Factor + 0.5), at least 1. A product that misses a whole number only by the
// rounding of the factor counts as that number.
int PictureSide(double Side, double Factor) {
  double v = Side * Factor;
  const double whole = std::nearbyint(v);
  if (std::fabs(v - whole) < 1e-9 * std::max(1.0, std::fabs(v))) v = whole;
  const int r = int(RoundHalfEven(v + 0.5));
  return r == 0 ? 1 : r;
}
}  // namespace

int TzkDXFImage::GetWidth() const { return PictureSide(AbsWidth(), SizeFactor); }

int TzkDXFImage::GetHeight() const { return PictureSide(AbsHeight(), SizeFactor); }

void TzkDXFImage::SetDrawingBox(const TFRect& Box) {
  DrawingBox = Box;
  if (IsBadRect(Box)) {
    RefreshCurrentLayout();
  } else {
    SetExtentsParameters(Box, true);
  }
  Changed();
}

void TzkDXFImage::SetClippingRect(const std::optional<TFRect>& R) {
  ClippingRect = R;
  Changed();
}

bool TzkDXFImage::GetMillimetres() {
  if (Millimetres == -1) {
    const std::string v = converter_->HeadVar("$MEASUREMENT", 70);
    Millimetres = v.empty() ? 1 : StrToIntDef(TrimView(v), 1);
  }
  return Millimetres != 0;
}

void TzkDXFImage::SetVisibleKind(bool TzkDXFImage::*Flag, bool B) {
  if (this->*Flag == B) return;
  this->*Flag = B;
  // Drawings referenced by this one show the same kinds.
  for (TzkDXFXref* x : converter_->XRefs)
    if (auto* img = EntityCast<TzkDXFImage>(x ? x->Image.get() : nullptr))
      img->SetVisibleKind(Flag, B);
  UpdateExtents();
}

void TzkDXFImage::SetDimensionsVisible(bool B) { SetVisibleKind(&TzkDXFImage::DimensionsVisible, B); }

void TzkDXFImage::SetTextVisible(bool B) { SetVisibleKind(&TzkDXFImage::TextVisible, B); }

void TzkDXFImage::SetIs3D(bool B) {
  if (converter_->Is3D == B) return;
  converter_->Is3D = B;
  if (current_) SetCurrentLayout(current_);
}

void TzkDXFImage::SetShowImages(bool B) {
  if (ShowImages == B) return;
  ShowImages = B;
  Changed();
}

std::unique_ptr<TzkCADImage> CreateCADImageByExtension(std::string_view Extension) {
  if (Extension == ".dxf") return std::make_unique<TzkDXFImage>();
  if (Extension == ".dwg") return std::make_unique<TzkDWGImage>();
  return nullptr;
}

}  // namespace orvel
