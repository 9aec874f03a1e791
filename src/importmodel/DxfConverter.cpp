// The converter's life cycle, source text, sections, layouts, lookups and header values.
#include "importmodel/DxfConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "importmodel/CadImage.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/DxfTables.h"
#include "importmodel/DxfXref.h"
#include "importtext/CodePages.h"
#include "importtext/ModelText.h"
#include "importtext/ShxFontList.h"
#include "importtext/TableFonts.h"
#include "platform/Encoding.h"

namespace orvel {

TzkDXFConverter::TzkDXFConverter(std::string_view S) {
  auto newSection = [this](const char* name) {
    auto* s = new TzkDXFSection;
    s->Name = name;
    Kept.emplace_back(s);
    return s;
  };
  Tables = newSection("TABLES");
  Blocks = newSection("BLOCKS");
  Entities = newSection("ENTITIES");
  NumberOfPartsInSpline = iCurrentNumberOfSplineParts;
  NumberOfPartsInCircle = iCurrentNumberOfCircleParts;
  ResetLayouts();
  Initialize(S);
  // The SHX search path: AutoCAD's folders (when searched), then the program's own list.
  std::string path;
  if (bSearchSHXPaths) {
    std::vector<std::string> folders;
    if (FindAutoCADSHXPaths(folders))
      for (const std::string& f : folders) path += f + ";";
  }
  path += sSHXSearchPaths;
  for (std::size_t at; (at = path.find(";;")) != std::string::npos;) path.erase(at, 1);
  if (!path.empty()) {
    if (path.front() == ';') path.erase(0, 1);
    if (!path.empty() && path.back() != ';') path += ';';
  }
  SHXFonts = std::make_unique<TzkSHXFontList>(path, sDefaultSHXFont);
  TableFonts = std::make_unique<TzkTableFonts>();
}

TzkDXFConverter::~TzkDXFConverter() {
  Clear();
  Root.reset();
  Kept.clear();
}

void TzkDXFConverter::Initialize(std::string_view) {
  Root = std::make_unique<TzkDXFSection>();
  Root->Converter = this;
}

void TzkDXFConverter::StopLoading() {
  if (!source_.empty()) CurPos = source_.data();
}

void TzkDXFConverter::ResetLayouts() {
  Layouts.clear();
  for (int n : {0, 1}) {
    auto* layout = new TzkDXFLayout(n);
    Kept.emplace_back(layout);
    layout->Loaded(this);
  }
}

void TzkDXFConverter::Clear() {
  AnsiCount = OemCount = LoadedCount = 0;
  NonFiniteObjects = MalformedObjects = 0;
  Is3D = false;
  // The three sections stay; wherever they hang, they are taken out first. One that lies
  // inside another object (a damaged file) is left to it and replaced by a fresh section.
  auto takeSection = [this](TzkDXFSection* s, const char* name) -> TzkDXFSection* {
    if (s && Root && Root->TakeOut(s)) return s;
    for (auto& k : Kept)
      if (s && k.get() == s) return static_cast<TzkDXFSection*>(k.release());
    auto* fresh = new TzkDXFSection;
    fresh->Name = name;
    return fresh;
  };
  TzkDXFSection* tables = takeSection(Tables, "TABLES");
  TzkDXFSection* blocks = takeSection(Blocks, "BLOCKS");
  TzkDXFSection* entities = takeSection(Entities, "ENTITIES");
  for (TzkDXFSection* s : {tables, blocks, entities}) s->ClearChildren();
  if (Root) Root->ClearChildren();
  std::vector<std::unique_ptr<TzkDXFEntity>> old;
  old.swap(Kept);
  old.erase(std::remove(old.begin(), old.end(), nullptr), old.end());
  old.clear();
  Tables = tables;
  Blocks = blocks;
  Entities = entities;
  ForgetTableIndexes();
  for (TzkDXFSection* s : {tables, blocks, entities}) Kept.emplace_back(s);
  // Nothing may point at what was freed.
  LTypes = Layers = Styles = DimStyles = BlockRecords = nullptr;
  SortTable = nullptr;
  ImageDefs.clear();
  listedImageDefs_.clear();
  imageDefIndex_.Clear();
  XRefs.clear();
  XrefImages.clear();
  XrefRecords = HatchLines = HatchSegments = 0;
  HatchWork = 0;
  CapacityExceeded = NestingCut = false;
  layerIndex_.clear();
  layerIndexTable_ = nullptr;
  lastLayer_ = nullptr;
  ResetLayouts();
}

void TzkDXFConverter::DropSource() {
  ownedSource_.clear();
  ownedSource_.shrink_to_fit();
  ownedBuffer_.reset();
  source_ = {};
  TextEnd = HeaderEnd = CurPos = nullptr;
  codePageRead_ = false;
}

void TzkDXFConverter::SetSource(std::span<const char> Bytes) {
  if (Bytes.data() == source_.data() && Bytes.size() == source_.size()) return;
  DropSource();
  source_ = Bytes;
  TextEnd = HeaderEnd = source_.data() + source_.size();
}

void TzkDXFConverter::SetOwnSource(bool B) {
  if (B == OwnSource) return;
  DropSource();
  OwnSource = B;
}

void TzkDXFConverter::FreeSource() { DropSource(); }

void TzkDXFConverter::SetSourceStream(std::span<const char> Bytes) {
  SetSourceStream(std::string(Bytes.data(), Bytes.size()));
}

void TzkDXFConverter::SetSourceStream(std::string&& Bytes) {
  std::string copy = std::move(Bytes);
  DropSource();
  ownedSource_ = std::move(copy);
  UseOwnedSource(ownedSource_);
}

void TzkDXFConverter::SetSourceStream(std::unique_ptr<char[]> Bytes, std::size_t Size) {
  DropSource();
  ownedBuffer_ = std::move(Bytes);
  UseOwnedSource(std::span<const char>(ownedBuffer_.get(), Size));
}

void TzkDXFConverter::UseOwnedSource(std::span<const char> Bytes) {
  source_ = Bytes;
  OwnSource = true;
  TextEnd = HeaderEnd = source_.data() + source_.size();
}

void TzkDXFConverter::SetLoading(bool B, const char* P) {
  Loading = B;
  CurPos = P ? P + 1 : nullptr;
}

std::int64_t TzkDXFConverter::Count() const {
  const std::int64_t n = Loading ? std::int64_t(source_.size()) : LoadedCount;
  return n < 1 ? 1 : n;
}

bool TzkDXFConverter::SourceHolds(const char* Start, const char* End) const {
  const char* b = source_.data();
  const char* e = b + source_.size();
  return b && Start && End && b <= Start && Start <= End && End <= e;
}

bool TzkDXFConverter::Release() {
  if (RefCount > 0) --RefCount;
  if (RefCount > 0) return false;
  if (Loading) {
    StopLoading();
    return false;
  }
  delete this;
  return true;
}

void TzkDXFConverter::Loads(TzkDXFEntity* E) {
  if (!E) return;
  E->Loaded(this);
  ++LoadedCount;
  ++LoadSerial;
}

void TzkDXFConverter::Keep(TzkDXFEntity* E) {
  if (E) Kept.emplace_back(E);
}

TzkDXFGroup* TzkDXFConverter::GetSection(TConvSection S) const {
  switch (S) {
    case csTables: return Tables;
    case csBlocks: return Blocks;
    case csEntities: return Entities;
    case csLTypes: return LTypes;
    case csLayers: return Layers;
    case csStyles: return Styles;
    case csDimStyles: return DimStyles;
    case csBlockRecords: return BlockRecords;
  }
  return nullptr;
}

void TzkDXFConverter::Detach(TzkDXFGroup* G) {
  if (!G) return;
  if (Root && Root->TakeOut(G)) {
    Keep(G);
    return;
  }
  if (Tables && Tables != G && Tables->TakeOut(G)) Keep(G);
}

void TzkDXFConverter::SetSection(TConvSection S, TzkDXFGroup* Group) {
  const bool needsSection = S == csTables || S == csBlocks || S == csEntities;
  if (Group && (needsSection ? !EntityCast<TzkDXFSection>(Group)
                             : !EntityCast<TzkDXFTable>(Group)))
    throw std::bad_cast();
  TzkDXFGroup* old = GetSection(S);
  if (old == Group) return;
  Detach(old);
  ForgetTableIndexes();
  switch (S) {
    case csTables: Tables = static_cast<TzkDXFSection*>(Group); break;
    case csBlocks: Blocks = static_cast<TzkDXFSection*>(Group); break;
    case csEntities: Entities = static_cast<TzkDXFSection*>(Group); break;
    case csLTypes: LTypes = static_cast<TzkDXFTable*>(Group); break;
    case csLayers: Layers = static_cast<TzkDXFTable*>(Group); break;
    case csStyles: Styles = static_cast<TzkDXFTable*>(Group); break;
    case csDimStyles: DimStyles = static_cast<TzkDXFTable*>(Group); break;
    case csBlockRecords: BlockRecords = static_cast<TzkDXFTable*>(Group); break;
  }
}

int TzkDXFConverter::GetCount(TConvSection S) const {
  const TzkDXFGroup* g = GetSection(S);
  return g ? g->GetCount() : 0;
}

TzkDXFEntity* TzkDXFConverter::Child(TConvSection S, int I) const {
  const TzkDXFGroup* g = GetSection(S);
  return g ? g->GetEntity(I) : nullptr;
}

TzkDXFTable* TzkDXFConverter::EnsureTable(TConvSection S, const char* Name) {
  if (auto* t = static_cast<TzkDXFTable*>(GetSection(S))) return t;
  auto* table = new TzkDXFTable;
  table->Name = Name;
  table->Converter = this;
  if (!Tables || !Tables->AddEntity(table)) Keep(table);
  SetSection(S, table);
  return table;
}

TzkDXFLayout* TzkDXFConverter::GetLayout(int I) const {
  return (I >= 0 && I < int(Layouts.size())) ? Layouts[std::size_t(I)] : nullptr;
}

void TzkDXFConverter::AddImageDef(TzkDXFImageDef* Def) {
  if (listedImageDefs_.insert(Def).second) ImageDefs.push_back(Def);
}

TzkDXFImageDef* TzkDXFConverter::FindImageDef(std::int32_t Handle) {
  const int at = imageDefIndex_.Find(ImageDefs, Handle,
                                     [](const TzkDXFImageDef* Def) { return Def->GetHandle(); });
  return at < 0 ? nullptr : ImageDefs[std::size_t(at)];
}

TzkDXFImageDef* TzkDXFConverter::GetImageDef(int I) const {
  return (I >= 0 && I < int(ImageDefs.size())) ? ImageDefs[std::size_t(I)] : nullptr;
}

// Layout objects are owned by the tree or kept by the converter; the list only names them, so
// replacing or dropping an entry never frees a layout another object may still show.
void TzkDXFConverter::SetModelLayout(TzkDXFLayout* L) {
  std::erase(Layouts, L);
  if (!Layouts.empty()) Layouts.erase(Layouts.begin());
  Layouts.insert(Layouts.begin(), L);
}

void TzkDXFConverter::SetPaperLayout(TzkDXFLayout* L) {
  std::erase(Layouts, L);
  if (Layouts.size() > 1) Layouts.erase(Layouts.begin() + 1);
  Layouts.insert(Layouts.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(Layouts.size())), L);
}

void TzkDXFConverter::DeleteModelLayout() {
  if (!Layouts.empty()) Layouts.erase(Layouts.begin());
}

void TzkDXFConverter::DeletePaperLayout() {
  if (Layouts.size() >= 2) Layouts.erase(Layouts.begin() + 1);
}

void TzkDXFConverter::CleaningLayouts(bool B) {
  for (std::size_t i = Layouts.size(); i-- > 2;)
    if (IsBadRect(Layouts[i]->GetBox())) Layouts.erase(Layouts.begin() + std::ptrdiff_t(i));
  if (B) DeletePaperLayout();
}

void TzkDXFConverter::AdoptLayout(TzkDXFLayout* L) { Keep(L); }

bool TzkDXFConverter::DeleteEntity(TzkDXFEntity* E, bool Free) {
  if (!Entities || !Entities->TakeOut(E)) return false;
  if (Free) Keep(E);  // others (sort order, viewports) may still name it
  return true;
}

bool TzkDXFConverter::DeleteBlock(TzkDXFEntity* B, bool Free) {
  if (!Blocks || !Blocks->TakeOut(B)) return false;
  ForgetTableIndexes();
  if (Free) Keep(B);  // block references keep pointing at it
  return true;
}

TzkDXFLayer* TzkDXFConverter::LayerByName(std::string_view Name) {
  // The index would give the same layer again: neither it nor the table has changed.
  if (lastLayer_ && Layers == lastLayerTable_ && Layers->Children.size() == lastLayerCount_ &&
      Name == lastLayerName_ && SameText(lastLayer_->Name, Name))
    return lastLayer_;
  const std::string key = UpperCase(Name);
  if (Layers) {
    const auto remember = [&](TzkDXFLayer* l) {
      lastLayerName_.assign(Name);
      lastLayer_ = l;
      lastLayerTable_ = Layers;
      lastLayerCount_ = Layers->Children.size();
      return l;
    };
    if (layerIndexTable_ != Layers || layerIndexCount_ != Layers->Children.size()) {
      layerIndex_.clear();
      for (TzkDXFEntity* e : Layers->Children)
        if (auto* l = EntityCast<TzkDXFLayer>(e)) layerIndex_[UpperCase(l->Name)] = l;
      layerIndexTable_ = Layers;
      layerIndexCount_ = Layers->Children.size();
    }
    auto it = layerIndex_.find(key);
    if (it != layerIndex_.end() && SameText(it->second->Name, Name)) return remember(it->second);
    // A layer renamed since the index was made: look again.
    TzkDXFLayer* found = nullptr;
    for (TzkDXFEntity* e : Layers->Children)
      if (auto* l = EntityCast<TzkDXFLayer>(e); l && SameText(l->Name, Name)) found = l;
    lastLayer_ = nullptr;
    if (found) {
      layerIndex_[key] = found;
      return remember(found);
    }
  }
  TzkDXFTable* table = EnsureTable(csLayers, "LAYER");
  auto* layer = new TzkDXFLayer;
  layer->Name = std::string(Name);
  layer->Lines = &SolidLines();
  table->AddEntity(layer);
  return layer;
}

namespace {

// The keys the tables are looked up by.
template <class T>
std::optional<std::string> UpperNameOf(TzkDXFEntity* E) {
  if (const T* t = EntityCast<T>(E)) return UpperCase(t->Name);
  return std::nullopt;
}
std::optional<std::string> BlockNameOf(TzkDXFEntity* E) {
  if (const auto* b = EntityCast<TzkDXFBlock>(E)) return b->Name;
  return std::nullopt;
}
std::optional<std::string> BlockUpperNameOf(TzkDXFEntity* E) {
  if (const auto* b = EntityCast<TzkDXFBlock>(E)) return UpperExchangeName(b->Name);
  return std::nullopt;
}
std::optional<std::int32_t> RecordHandleOf(TzkDXFEntity* E) {
  if (const auto* r = EntityCast<TzkDXFBlockRecord>(E)) return r->Handle;
  return std::nullopt;
}

}  // namespace

TzkDXFLineType* TzkDXFConverter::LTypeByName(std::string_view Name) const {
  return static_cast<TzkDXFLineType*>(lineTypeIndex_.Find(
      LTypes, UpperCase(Name), UpperNameOf<TzkDXFLineType>, TChildOfKey::First));
}

TzkLines* TzkDXFConverter::LinesByName(std::string_view Name) const {
  TzkDXFLineType* lt = LTypeByName(Name);
  return lt ? &lt->Lines : nullptr;
}

TzkDXFStyle* TzkDXFConverter::StyleByName(std::string_view Name) {
  const std::string key = Name.empty() ? std::string("STANDARD") : UpperCase(Name);
  if (auto* found = static_cast<TzkDXFStyle*>(
          styleIndex_.Find(Styles, key, UpperNameOf<TzkDXFStyle>, TChildOfKey::Last)))
    return found;
  auto* style = new TzkDXFStyle;
  style->Name = key;
  Loads(style);
  EnsureTable(csStyles, "STYLE")->AddEntity(style);
  return style;
}

TzkDXFBlock* TzkDXFConverter::BlockByName(std::string_view Name) const {
  // DXF and DWG names do not tell ASCII letter case apart: INSERT "DOOR" places block "Door".
  // The block of exactly that name comes first where a file holds both.
  if (auto* exact = static_cast<TzkDXFBlock*>(
          blockIndex_.Find(Blocks, std::string(Name), BlockNameOf, TChildOfKey::First)))
    return exact;
  return BlockByUpperName(Name);
}

TzkDXFBlock* TzkDXFConverter::BlockByUpperName(std::string_view Name) const {
  return static_cast<TzkDXFBlock*>(
      blockUpperIndex_.Find(Blocks, UpperExchangeName(Name), BlockUpperNameOf, TChildOfKey::First));
}

std::string TzkDXFConverter::BlockRecordNameByHandle(std::int32_t H) const {
  const TzkDXFEntity* r =
      blockRecordIndex_.Find(BlockRecords, H, RecordHandleOf, TChildOfKey::First);
  return r ? UpperCase(static_cast<const TzkDXFBlockRecord*>(r)->Name) : std::string();
}

void TzkDXFConverter::GetLayerNames(std::vector<std::pair<std::string, TzkDXFLayer*>>& List,
                                    bool ClearFirst, bool All) const {
  if (ClearFirst) List.clear();
  if (!Layers) return;
  for (TzkDXFEntity* e : Layers->Children)
    if (auto* l = EntityCast<TzkDXFLayer>(e); l && (All || l->Used))
      List.emplace_back(l->Name, l);
}

std::string TzkDXFConverter::HeadVar(std::string_view Name, int Code) const {
  if (source_.empty() || !HeaderEnd) return {};
  const char* found = StrPos(source_.data(), Name, HeaderEnd);
  if (!found) return {};
  const char* end = source_.data() + source_.size();
  const char* cursor = found;
  ReadSourceLine(cursor, end);  // the rest of the name's line
  while (cursor < end) {
    const int code = StrToIntDef(TrimView(ReadSourceLine(cursor, end)), 0);
    if (code == 0 || code == 9) return {};
    const std::string_view value = ReadSourceLine(cursor, end);
    if (code == Code) return std::string(value);
  }
  return {};
}

std::int32_t TzkDXFConverter::IntToColor(int N) {
  if (N < 0) return N;
  if (N == 0) return kColorByBlock;
  if (N == 7) return kColorDefault;
  if (N >= 256) return kColorByLayer;
  return std::int32_t(arrDXFtoRGBColors[std::size_t(N)]);
}

int TzkDXFConverter::GetCodePage() const {
  if (!codePageRead_) {
    const std::string v = HeadVar("$DWGCODEPAGE", 3);
    codePageValue_ = v.empty() ? -1 : GetDWGCodePageByName(TrimView(v));
    codePageRead_ = true;
  }
  return codePageValue_ < 0 ? CodePage : codePageValue_;
}

double TzkDXFConverter::GetLScale() {
  if (LScale == 0) {
    const double v = ConvToFloatDef(TrimView(HeadVar("$LTSCALE", 40)), 0);
    LScale = v == 0 ? 1.0 : v;
  }
  return LScale;
}

int TzkDXFConverter::GetPointDisplayMode() {
  if (PointDisplayMode < 0)
    PointDisplayMode = std::abs(StrToIntDef(TrimView(HeadVar("$PDMODE", 70)), 0));
  return PointDisplayMode;
}

int TzkDXFConverter::GetDefaultLayoutIndex() {
  if (DefaultLayoutIndex < 0) {
    const int tile = StrToIntDef(TrimView(HeadVar("$TILEMODE", 70)), 1);
    DefaultLayoutIndex = (tile != 0 || Layouts.size() < 2) ? 0 : 1;
  }
  return DefaultLayoutIndex;
}

TFRect TzkDXFConverter::GetExtents() {
  auto read = [this](const char* name, TFPoint& p, bool& done) {
    if (done) return;
    p.X = ConvToFloatDef(TrimView(HeadVar(name, 10)), 0);
    p.Y = ConvToFloatDef(TrimView(HeadVar(name, 20)), 0);
    p.Z = ConvToFloatDef(TrimView(HeadVar(name, 30)), 0);
    done = true;
  };
  read("$EXTMIN", ExtMin, extMinRead_);
  read("$EXTMAX", ExtMax, extMaxRead_);
  return MakeFRect(ExtMin.X, ExtMax.Y, ExtMin.Z, ExtMax.X, ExtMin.Y, ExtMax.Z);
}

void TzkDXFConverter::ScanOEM(std::string_view S) { TallyCodePage(S, AnsiCount, OemCount); }

void TzkDXFConverter::TallyCodePage(std::string_view S, std::int32_t& Ansi, std::int32_t& Oem) {
  const auto tally = [&](unsigned char b) {
    if ((b >= 0xC0 && b <= 0xDF) || b >= 0xF0) ++Ansi;
    else if (b >= 0x80 && b <= 0xAF) ++Oem;
  };
  // Eight bytes at a time, as most texts have no byte past ASCII to count.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= S.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, S.data() + i, 8);
    if (word & kHighBits)
      for (std::size_t j = i; j < i + 8; ++j) tally(static_cast<unsigned char>(S[j]));
  }
  for (; i < S.size(); ++i) tally(static_cast<unsigned char>(S[i]));
}

TzkDXFConverter* TzkDXFConverter::GetMainConverter(TFMatrix& M) {
  M = Transform3d;
  TzkDXFConverter* top = this;
  for (int depth = 0; top->Owner && depth < kMaxXrefNesting; ++depth) {
    top = top->Owner;
    M = MatXMat(top->Transform3d, M);
  }
  return top;
}

TzkDXFConverter* TzkDXFConverter::Outermost() {
  TzkDXFConverter* top = this;
  for (int depth = 0; top->Owner && depth < kMaxXrefNesting; ++depth) top = top->Owner;
  return top;
}

void TzkDXFConverter::Iterate(TzkCADEntityProc Proc, void* Data, TzkCADIterate& Iter) {
  TzkCADIterate* previous = CurrentIterate;
  if (!previous) {
    // An outermost iteration starts counting afresh.
    ExpandedInserts = 0;
    IterationStopped = false;
  }
  CurrentIterate = &Iter;
  Iter.Insert = nullptr;
  Iter.Color = kColorByLayer;
  Iter.XScale = Iter.YScale = 0;
  if (Entities && Proc) Entities->Iterate(this, Proc, Data);
  CurrentIterate = previous;
}

TzkDXFInsert* TzkDXFConverter::AddXRefCommon(std::unique_ptr<TzkCADImage> Image,
                                             const std::string& Path, const TFPoint& Point,
                                             const TFPoint& Scale, double Angle,
                                             TzkDXFLayer* Layer, TzkDXFBlock*& Block) {
  auto* xref = new TzkDXFXref;
  xref->Converter = this;
  auto* insert = new TzkDXFInsert;
  insert->Layer = Layer;
  Block = new TzkDXFBlock;
  Block->Layer = Layer;
  xref->Layer = Layer;
  if (OnCreate) {
    OnCreate(insert);
    OnCreate(Block);
    OnCreate(xref);
  }
  if (Image && Image->IsDXFImage())
    if (TzkDXFConverter* other = Image->GetConverter()) other->Owner = this;
  xref->Image = std::move(Image);
  xref->Path = Path;
  Loads(xref);
  Block->Name = Path;
  Block->Flags = 0;
  insert->Point = Point;
  insert->Scale = Scale;
  insert->SetAngle(Angle);
  Block->Xref = xref;
  Block->Children.push_back(xref);
  insert->Block = Block;
  return insert;
}

TzkDXFInsert* TzkDXFConverter::AddXRef(std::unique_ptr<TzkCADImage> Image,
                                       const std::string& Path, const TFPoint& Point,
                                       const TFPoint& Scale, double Angle) {
  TzkDXFLayer* layer = (Layers && !Layers->Children.empty())
                           ? EntityCast<TzkDXFLayer>(Layers->Children.front())
                           : nullptr;
  if (!layer) layer = LayerByName("0");
  TzkDXFBlock* block = nullptr;
  TzkDXFInsert* insert = AddXRefCommon(std::move(Image), Path, Point, Scale, Angle, layer, block);
  Loads(block);
  Loads(insert);
  if (!Blocks || !Blocks->AddEntity(block)) Keep(block);
  if (!Entities || !Entities->AddEntity(insert)) Keep(insert);
  return insert;
}

TzkDXFInsert* TzkDXFConverter::AddXRefEx(std::unique_ptr<TzkCADImage> Image,
                                         const std::string& Path, const TFPoint& Point,
                                         const TFPoint& Scale, double Angle,
                                         TzkDXFLayout* Layout) {
  TzkDXFLayer* layer = LayerByName("Redline_layer");
  if (std::abs(Angle) > 1e9) Angle = 1e9;
  TzkDXFBlock* block = nullptr;
  TzkDXFInsert* insert = AddXRefCommon(std::move(Image), Path, Point, Scale, Angle, layer, block);
  Loads(block);
  Loads(insert);
  if (!Blocks || !Blocks->AddEntity(block)) Keep(block);
  if (Layout && Layout->Block) {
    TzkDXFBlock* own = Layout->Block;
    own->BoxFinal = false;
    if (!own->AddEntity(insert)) Keep(insert);
    Loads(own);
    Layout->Box = own->Box;
  } else {
    if (Layout) insert->PaperSpace = Layout->PaperSpace;
    if (!Entities || !Entities->AddEntity(insert)) Keep(insert);
  }
  return insert;
}

}  // namespace orvel
