// Text styles, raster images, OLE frames, ACAD_TABLE entities and flat entities.
#include "importmodel/DxfObjects.h"

#include <algorithm>
#include <cstdio>

#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/DxfPolyline.h"
#include "importmodel/DxfXref.h"
#include "importtext/ModelText.h"
#include "importtext/ShxFontList.h"
#include "importtext/TableFonts.h"
#include "platform/FileBytes.h"

namespace orvel {

namespace {
// 256u << 20 is 268,435,456 bytes, or 256 MiB. ReadFileBytes gets it as its limit, and a read that
// does not end in Ok leaves the picture empty.
constexpr std::size_t kMaxImageFileBytes = 256u << 20;

// Without a dot, find returns npos and the whole string is kept. "a.b.ttf" gives "a".
std::string BeforeFirstDot(const std::string& s) { return s.substr(0, s.find('.')); }
}  // namespace

void TzkDXFStyle::Loaded(TzkDXFConverter* C) {
  Converter = C;
  // Zero, negative and tiny factors become 1 before the style is registered, so the font list gets
  // the corrected value.
  if (WidthFactor < 1e-6f) WidthFactor = 1;
  if (C && C->SHXFonts)
    C->SHXFonts->AddStyle(Name, PrimaryFontFile, BigFontFile, (Flags & 4) != 0, GetUpsideDown(),
                          GetBackward(), ObliqueAngle, WidthFactor);
  // Registration comes before this return, so a style that already has a face name is still in the
  // SHX list.
  if (!FaceName.empty()) return;
  // A name without an extension, such as the default "txt", falls back to Arial.
  if (PrimaryFontFile.find('.') == std::string::npos) {
    FaceName = "Arial";
  } else if (UpperCase(PrimaryFontFile).find(".TTF") != std::string::npos) {
    const std::string registered = C && C->TableFonts ? C->TableFonts->GetFontName(PrimaryFontFile)
                                                      : std::string();
    // The registered name wins when the table fonts know the file. Otherwise "simsun.ttf" gives
    // "simsun".
    FaceName = registered.empty() ? BeforeFirstDot(PrimaryFontFile)
                                  : ClearStyleInFontName(registered);
  } else {
    FaceName = BeforeFirstDot(PrimaryFontFile);
  }
}

// The definition is registered before its file is looked for, so one whose file is missing is
// still known to the converter, with an empty Picture.
void TzkDXFImageDef::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (!C) return;
  C->AddImageDef(this);
  const std::string file = ResolveDrawingPath(C->SourceFolder, FileName);
  if (file.empty()) return;
  FileReadResult r = ReadFileBytes(file, kMaxImageFileBytes);
  if (r.status != FileReadResult::Status::Ok) return;
  // Bitmap files become a device-independent bitmap; other raster formats stay unread.
  Picture.LoadFromStream(
      {reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size()});
}

TzkDXFImageEnt::~TzkDXFImageEnt() {
  if (!Borrowed) delete Picture;
}

// On entry Point1 and Point2 hold the vectors of one pixel and Point3 the size in pixels; on
// return all three are corners. The inputs are overwritten, so a second call would take corners
// for vectors. With Point (10, 20), U (0.5, 0), V (0, 0.5) and 200 x 100 pixels, the corners
// become (110, 20), (10, 70) and (110, 70).
void TzkDXFImageEnt::Loaded(TzkDXFConverter* C) {
  const TFPoint u = Point1, v = Point2;
  const double w = Point3.X, h = Point3.Y;
  Point1 = {Point.X + w * u.X, Point.Y + w * u.Y, Point.Z + w * u.Z};
  Point2 = {Point.X + h * v.X, Point.Y + h * v.Y, Point.Z + h * v.Z};
  // This corner starts from the new Point1, so it must be computed after it.
  Point3 = {Point1.X + h * v.X, Point1.Y + h * v.Y, Point1.Z + h * v.Z};
  TzkDXFLine::Loaded(C);
}

std::string TzkDXFImageEnt::EntName() {
  std::string n = TzkDXFEntity::EntName();
  if (Picture && !Picture->GetEmpty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %d x %d", Picture->GetWidth(), Picture->GetHeight());
    n += buf;
  }
  return n;
}

void TzkDXFImageEnt::FindPicture(TzkDXFConverter* C) {
  if (pictureSearched_ || Picture || !C) return;
  // Set before the lookup, so a failed search is not repeated. A call without a converter returns
  // earlier and does not use up the attempt.
  pictureSearched_ = true;
  Borrowed = true;
  if (TzkDXFImageDef* def = C->FindImageDef(ImageDefHandle); def && !def->Picture.GetEmpty())
    Picture = &def->Picture;
  SetMonochrome();
}

// The old picture is deleted only if the entity owns it. Afterwards FindPicture returns at once,
// because Picture is no longer null.
void TzkDXFImageEnt::SetImage(const TzkBitmap& Graphic) {
  if (!Borrowed) delete Picture;
  auto* own = new TzkBitmap;
  own->Assign(Graphic);
  Picture = own;
  Borrowed = false;
  SetMonochrome();
}

// Picture is a plain pointer, so this must run again after each change to it. No picture counts as
// not monochrome.
void TzkDXFImageEnt::SetMonochrome() {
  Monochrome = Picture && Picture->PixelFormat == pf1bit;
}

TFRect TzkDXFOle2Frame::GetBox() {
  TFRect r{Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z};
  ExpandFRect(r, Point1);
  return r;
}

void TzkDXFOle2Frame::AssignEntity(TzkDXFEntity* E) {
  TzkDXFCustomVertex::AssignEntity(E);
  if (auto* o = dynamic_cast<TzkDXFOle2Frame*>(E)) {
    BinData = o->BinData;
    OleVersion = o->OleVersion;
    OleType = o->OleType;
    Point1 = o->Point1;
  }
}

void TzkDXFOle2Frame::SetBinData(std::string_view Hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  // Two digits make one byte: "CF" is 12 * 16 + 15 = 207. Decoding stops at the first pair with a
  // character that is not a digit, and an odd last digit is dropped.
  for (std::size_t i = 0; i + 1 < Hex.size(); i += 2) {
    const int hi = nibble(Hex[i]), lo = nibble(Hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes.push_back(std::uint8_t(hi * 16 + lo));
  }
  if (firstPiece_) {
    firstPiece_ = false;
    // The signature is compared without regard to case, and only on the first call.
    if (!(Hex.size() >= 4 && UpperCase(Hex.substr(0, 4)) == "D0CF")) {
      if (bytes.size() > 24) OleType = bytes[24];
      return;
    }
  }
  BinData.insert(BinData.end(), bytes.begin(), bytes.end());
}

TFRect TzkDXFAcadTable::GetBox() { return Insert ? Insert->GetBox() : cnstBadRect; }

void TzkDXFAcadTable::Loaded(TzkDXFConverter* C) {
  Converter = C;
  DoInsert(C);
}

// Insert stays null on each early return, so a later call can try again; once it is set, further
// calls do nothing.
void TzkDXFAcadTable::DoInsert(TzkDXFConverter* C) {
  if (Insert || !C || !C->Entities) return;
  TzkDXFBlock* block = C->BlockByName(BlockName);
  if (!block) return;
  auto* insert = new TzkDXFInsert;
  insert->Block = block;
  insert->Point = Point;
  insert->Layer = Layer;
  insert->PaperSpace = PaperSpace;
  // A refused insert still belongs to this method and is deleted here. An accepted one is left to
  // the entities section.
  if (!C->Entities->AddEntity(insert)) {
    delete insert;
    return;
  }
  if (C->OnCreate) C->OnCreate(insert);
  C->Loads(insert);
  Insert = insert;
}

void TzkDXFAcadTable::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  TzkDXFEntity::Invoke(C, Proc, Data);
  if (!Insert || !C) return;
  // Expansion is forced on just for the table's own block, and the caller's setting is put back
  // for the entities that follow.
  const bool expand = C->ExpandInserts;
  C->ExpandInserts = true;
  Insert->Invoke(C, Proc, Data);
  C->ExpandInserts = expand;
}

TFPoint TzkFlatEntity::GetXY(int I) const {
  if (I < 0 || I >= PCount()) return {};
  return {Coords[2 * std::size_t(I)], Coords[2 * std::size_t(I) + 1], 0};
}

void TzkFlatEntity::SetXY(int I, const TFPoint& P) {
  if (I < 0 || I >= PCount()) return;
  Coords[2 * std::size_t(I)] = float(P.X);
  Coords[2 * std::size_t(I) + 1] = float(P.Y);
}

// Reading FlatPoints builds the points of a polyline that had deferred them. The size test comes
// first, so it binds an empty object too: 16,000 points held and 400 offered exceed 16,384 and are
// refused.
bool TzkFlatPoly::Accepts(TzkDXFPolyline* P) const {
  if (!P) return false;
  if (PCount() + int(P->FlatPoints().size()) >= kMaxFlatPolyPoints) return false;
  if (PCount() == 0) return true;
  return P->GetColor() == Color && P->LineWeight == LineWeight;
}

// Nothing is checked here, so Accepts must have agreed first. The first polyline sets the colour,
// line weight and layer for all that follow.
void TzkFlatPoly::Add(TzkDXFPolyline* P) {
  if (PCount() == 0) {
    Color = P->GetColor();
    LineWeight = P->LineWeight;
    Layer = P->Layer;
  }
  UnionFRect(Box, P->GetBox());
  int n = 0;
  for (const TFPoint& p : P->FlatPoints()) {
    Coords.push_back(float(p.X));
    Coords.push_back(float(p.Y));
    ++n;
  }
  // The first point is repeated to close the run, so a closed square of four points is counted as
  // 5.
  if (P->GetClosed() && !P->FlatPoints().empty()) {
    Coords.push_back(float(P->FlatPoints().front().X));
    Coords.push_back(float(P->FlatPoints().front().Y));
    ++n;
  }
  Counts.push_back(n);
}

bool TzkFlatHatch::Accepts(TzkCADPolyPolygon* A) const {
  if (!A) return false;
  // Counts is tested rather than the points, because an area with only empty boundaries adds
  // counts but no coordinates.
  if (!Counts.empty() && A->GetColor() != Color) return false;
  return int(Counts.size() + A->Boundaries.size()) < kMaxFlatHatchCounts;
}

// Each area writes its number of non-empty boundaries, the size of each, then the total.
// Boundaries of 4, 0 and 3 points add 2, 4, 3, 7 to Counts.
void TzkFlatHatch::Add(TzkCADPolyPolygon* A) {
  if (Counts.empty()) Color = A->GetColor();
  int parts = 0, total = 0;
  for (const auto& b : A->Boundaries)
    if (!b.empty()) ++parts;
  Counts.push_back(parts);
  for (const auto& b : A->Boundaries) {
    if (b.empty()) continue;
    Counts.push_back(int(b.size()));
    total += int(b.size());
    for (const TF2DPoint& p : b) {
      Coords.push_back(float(p.X));
      Coords.push_back(float(p.Y));
    }
  }
  Counts.push_back(total);
  UnionFRect(Box, A->GetBox());
}

}  // namespace orvel
