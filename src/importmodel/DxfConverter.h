// The converter: the root of one imported drawing. It owns the source text, the sections and
// tables, the layouts and the drawing-wide settings; it creates, loads, orders, measures and
// finally iterates the model objects. The DXF reader and the DWG readers fill it; the picture
// classes own it (shared by reference counting), hook its events, compute extents and draw it;
// the import driver iterates it with its own callback and turns every entity into drawing
// elements with the help of EntColor, EntLayer, EntStyle and DoScale2D.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "importmodel/ChildIndex.h"
#include "importmodel/DxfEntity.h"
#include "platform/FirstPositionIndex.h"

namespace orvel {

class TzkDXFInsert;
class TzkDXFViewport;
class TzkDXFLayout;
class TzkDXFXref;
class TzkDXFImageDef;
class TzkDXFStyle;
class TzkDXFBlock;
class TzkCADImage;
class TzkSHXFontList;
class TzkTableFonts;

/// The converter's section groups.
enum TConvSection {
  csTables, csBlocks, csEntities, csLTypes, csLayers, csStyles, csDimStyles, csBlockRecords
};
inline constexpr int kConvSectionCount = 8;

/// The record of a running iteration (owned by the caller).
struct TzkCADIterate {
  TFMatrix Matrix;                 // model → output coordinates
  TzkDXFInsert* Insert = nullptr;  // innermost expanded block reference
  std::int32_t Color = kColorByLayer;
  float XScale = 0, YScale = 0, Angle = 0;  // filled on demand by DoScale2D
  bool Rotated = false;
};

/// What EntArc fills for drawing an ARC, CIRCLE or ELLIPSE with an arc primitive.
struct TzkArc {
  TFRect Box = cnstBadRect;
  TFPoint Center, EndPoint, StartPoint;
  double StartAngle = 0, EndAngle = 0;  // radians
  double RadiusX = 0, RadiusY = 0;
  bool Valid = false;
};

/// Nesting limits that keep a damaged or hostile drawing from recursing without end.
inline constexpr int kMaxBlockNesting = 64;
inline constexpr int kMaxXrefNesting = 16;
/// Records of one read: the external drawings it names may hold this many objects together
/// (references that name more drawings are refused), and one iteration hands out at most this
/// many through block references (blocks that insert others several times each multiply their
/// records at every level).
inline constexpr long kMaxImportRecords = 1'000'000;
/// A tree of block references that places two references a block hands out about five records
/// for every element of its leaves: eight records an element let a drawing fill before the
/// budget of its import ends the expansion.
inline constexpr long kRecordsPerElement = 8;
/// The budget of records (RecordBudget) of a read into a drawing of EntityLimit elements.
inline long RecordBudgetOfDrawing(std::int32_t EntityLimit) {
  return kRecordsPerElement * std::max<long>(EntityLimit, 1);
}

class TzkDXFConverter {
 public:
  /// S is not used by this class (the pictures pass an empty text).
  explicit TzkDXFConverter(std::string_view S = {});
  virtual ~TzkDXFConverter();
  TzkDXFConverter(const TzkDXFConverter&) = delete;
  TzkDXFConverter& operator=(const TzkDXFConverter&) = delete;

  // Fields, in the order of the original record.
  std::int32_t DimensionBlockCount = 0;
  std::function<void(TzkDXFConverter*)> OnEndRead;
  float ViewTwist = 0;
  std::int32_t AnsiCount = 0;
  bool ExpandInserts = false;
  TzkDXFSection* Blocks = nullptr;
  TzkDXFTable* BlockRecords = nullptr;
  std::function<void(TzkDXFConverter*)> OnBeginRead;
  std::int32_t LoadedCount = 0;
  std::int32_t DefaultLayoutIndex = -1;
  TzkDXFTable* DimStyles = nullptr;
  TFPoint ExtMin, ExtMax;
  TzkDXFSection* Entities = nullptr;
  std::unique_ptr<TzkTableFonts> TableFonts;
  bool ComputingExtents = false;
  TzkImportMode ImportMode = imView;
  bool Is3D = false;
  bool VportLoaded = false;
  int CurrentSpace = 0;
  TzkDXFTable* Layers = nullptr;
  std::vector<TzkDXFLayout*> Layouts;  // 0 model, 1 first paper layout
  std::vector<TzkDXFImageDef*> ImageDefs;
  const char* TextEnd = nullptr;
  const char* HeaderEnd = nullptr;
  bool Loading = false;
  double LScale = 0;  // 0 = not yet read
  TzkDXFTable* LTypes = nullptr;
  std::unique_ptr<TzkDXFSection> Root;
  TzkDXFConverter* Owner = nullptr;
  int NumberOfPartsInSpline = 24;
  int NumberOfPartsInCircle = 47;
  std::int32_t OemCount = 0;
  std::function<void(TzkDXFEntity*)> OnCreate;
  std::function<void(TzkDXFInsert*)> OnInsert;
  std::function<void(TzkDXFConverter*)> OnProgress;
  std::function<void(TzkDXFViewport*)> OnViewport;
  std::int32_t CodePage = 0;
  TzkCADIterate* CurrentIterate = nullptr;
  std::int32_t PointDisplayMode = -1;
  const char* CurPos = nullptr;
  std::int32_t RefCount = 1;
  std::unique_ptr<TzkSHXFontList> SHXFonts;
  TzkDXFSortEntsTable* SortTable = nullptr;
  TzkDXFTable* Styles = nullptr;
  TzkDXFSection* Tables = nullptr;
  TFMatrix Transform3d;
  TFRect ClipBox = cnstBadRect;
  bool Clipping = false;
  TFMatrix ViewTwistMatrix;
  TFPoint ViewDirection{0, 0, 1};
  std::vector<TzkDXFXref*> XRefs;
  bool OwnSource = false;
  // Values the DWG readers set directly.
  bool YFlip = true;
  std::int32_t CircleZoom = 0;
  bool ActiveVportTaken = false;
  /// Folder of the drawing's file; external drawings and images named in it are looked up
  /// there only. Empty for a drawing read from memory: then nothing outside is opened.
  std::string SourceFolder;
  /// The drawing's file (empty when read from memory); a chain of external references never
  /// returns to a file on it.
  std::string SourceFile;

  // Virtual operations.
  /// Creates Root as an empty section.
  virtual void Initialize(std::string_view S);
  /// Asks a running read to stop at its next group pair.
  virtual void StopLoading();

  // Life cycle and source.
  /// Frees every object read; keeps the model and first paper layout and the three sections.
  void Clear();
  /// Uses Bytes as the source without copying (the caller keeps it alive).
  void SetSource(std::span<const char> Bytes);
  void SetOwnSource(bool B);
  void FreeSource();
  /// Copies the bytes into an owned source.
  void SetSourceStream(std::span<const char> Bytes);
  /// Takes the bytes as the owned source.
  void SetSourceStream(std::string&& Bytes);
  /// Takes the first Size bytes of Bytes as the owned source (a file read straight into a
  /// buffer of its own, which nothing had to fill first).
  void SetSourceStream(std::unique_ptr<char[]> Bytes, std::size_t Size);
  void SetLoading(bool B, const char* P);
  /// Read position (0 without a source or after a stop request).
  std::int64_t Pos() const {
    if (source_.empty() || !CurPos) return 0;
    return CurPos - source_.data();
  }
  /// Progress total: the source size while loading, else LoadedCount; never below 1.
  std::int64_t Count() const;
  std::span<const char> Source() const { return source_; }
  /// Whether [Start, End) lies inside the current source text.
  bool SourceHolds(const char* Start, const char* End) const;
  void Reference() { ++RefCount; }
  /// Drops one reference; at 0 the converter frees itself, except during a read, which is only
  /// stopped. Returns true when the converter was freed.
  bool Release();

  // Model building.
  /// Creates an object with the factory and offers it to Owner; nullptr when refused.
  template <class T>
  T* NewEntity(TzkDXFEntity* Owner) {
    T* e = new T;
    if (!Owner || !Owner->AddEntity(e)) {
      delete e;
      return nullptr;
    }
    return e;
  }
  /// Derives E and counts it.
  void Loads(TzkDXFEntity* E);
  /// Keeps an object that was removed from the model until the converter is cleared.
  void Keep(TzkDXFEntity* E);
  TzkDXFGroup* GetSection(TConvSection S) const;
  /// Installs a group; the tables, blocks and entities need a section, the others a table
  /// (std::bad_cast otherwise). The group it replaces is taken out of its owner and kept.
  void SetSection(TConvSection S, TzkDXFGroup* Group);
  int GetCount(TConvSection S) const;
  TzkDXFEntity* GetBlock(int I) const { return Child(csBlocks, I); }
  TzkDXFEntity* GetEntity(int I) const { return Child(csEntities, I); }
  TzkDXFEntity* GetLayer(int I) const { return Child(csLayers, I); }
  TzkDXFEntity* GetStyle(int I) const { return Child(csStyles, I); }
  TzkDXFEntity* GetLType(int I) const { return Child(csLTypes, I); }
  TzkDXFEntity* GetDimStyle(int I) const { return Child(csDimStyles, I); }
  TzkDXFEntity* GetTable(int I) const { return Child(csTables, I); }
  TzkDXFLayout* GetLayout(int I) const;
  int GetLayoutsCount() const { return int(Layouts.size()); }
  TzkDXFImageDef* GetImageDef(int I) const;
  int ImageDefCount() const { return int(ImageDefs.size()); }
  /// Lists an image definition in ImageDefs once, however often it is loaded.
  void AddImageDef(TzkDXFImageDef* Def);
  /// The first definition in ImageDefs with that handle, nullptr when none.
  TzkDXFImageDef* FindImageDef(std::int32_t Handle);
  void SetModelLayout(TzkDXFLayout* L);
  void SetPaperLayout(TzkDXFLayout* L);
  void DeleteModelLayout();
  void DeletePaperLayout();
  /// Drops the empty layouts from index 2 on, and the first paper layout too when B.
  void CleaningLayouts(bool B);
  /// Removes E from the entities; Free keeps it until Clear (others may still point at it),
  /// otherwise the caller owns it. False when absent.
  bool DeleteEntity(TzkDXFEntity* E, bool Free);
  bool DeleteBlock(TzkDXFEntity* B, bool Free);
  /// Takes ownership of a layout created outside the read (the model keeps it until Clear).
  void AdoptLayout(TzkDXFLayout* L);

  // Lookups.
  /// The layer of that name (any case; the last when several); created in the layer table
  /// (created first when missing) when none. Not loaded.
  TzkDXFLayer* LayerByName(std::string_view Name);
  /// The first line type of that name (any case); nullptr when none.
  TzkDXFLineType* LTypeByName(std::string_view Name) const;
  TzkLines* LinesByName(std::string_view Name) const;
  /// The style of that name ("STANDARD" for an empty one), created and loaded when missing.
  TzkDXFStyle* StyleByName(std::string_view Name);
  /// The first block of that name in the blocks section, of exactly that name where there is
  /// one, else without regard to ASCII letter case (BlockByUpperName); nullptr when none.
  TzkDXFBlock* BlockByName(std::string_view Name) const;
  /// The first block whose name equals Name without regard to ASCII letter case
  /// (UpperExchangeName: full-width letters and Shift-JIS second bytes stay); nullptr when none.
  TzkDXFBlock* BlockByUpperName(std::string_view Name) const;
  /// The upper-case name of the first block record whose handle is H; empty when none.
  std::string BlockRecordNameByHandle(std::int32_t H) const;
  /// Name and layer of every used layer (every layer when All).
  void GetLayerNames(std::vector<std::pair<std::string, TzkDXFLayer*>>& List, bool Clear,
                     bool All) const;
  /// The value of a header variable: the first group with Code after the name line, searched
  /// only in the header; empty when absent.
  std::string HeadVar(std::string_view Name, int Code) const;
  /// Colour word of a DXF colour number: negative kept, 0 by block, 7 the default colour,
  /// 1-255 the palette, 256 and above by layer.
  static std::int32_t IntToColor(int N);
  int GetCodePage() const;
  void SetCodePage(int N) { CodePage = N; }
  double GetLScale();
  int GetPointDisplayMode();
  int GetDefaultLayoutIndex();
  TFRect GetExtents();
  bool OEM() const { return OemCount > AnsiCount; }
  void ScanOEM(std::string_view S);
  /// Adds S's bytes of the ANSI and the OEM code pages' letter ranges to the two counts.
  static void TallyCodePage(std::string_view S, std::int32_t& Ansi, std::int32_t& Oem);
  TzkSHXFontList* GetSHXFonts() const { return SHXFonts.get(); }
  const TFMatrix& GetTransform3d() const { return Transform3d; }
  void SetTransform3d(const TFMatrix& M) { Transform3d = M; }
  /// M := this Transform3d composed with those of the owners; returns the topmost converter.
  TzkDXFConverter* GetMainConverter(TFMatrix& M);

  // Derivation and order.
  void DoExtents();
  void SortEntities();
  void SortEntitiesInZDepth();
  void SetNumberOfPartsInCircle(int N);
  void SetNumberOfPartsInSpline(int N);

  // Iteration.
  /// Hands every entity of the current space to Proc, expanding what the entities expand.
  void Iterate(TzkCADEntityProc Proc, void* Data, TzkCADIterate& Iter);

  // External references.
  /// Attaches another drawing (the picture passes to the model) as a block with an
  /// external-reference entity and a reference to it.
  TzkDXFInsert* AddXRef(std::unique_ptr<TzkCADImage> Image, const std::string& Path,
                        const TFPoint& Point, const TFPoint& Scale, double Angle);
  /// The same on the layer "Redline_layer", put into Layout; returns the reference.
  TzkDXFInsert* AddXRefEx(std::unique_ptr<TzkCADImage> Image, const std::string& Path,
                          const TFPoint& Point, const TFPoint& Scale, double Angle,
                          TzkDXFLayout* Layout);

  /// Block nesting depth of the running box computation and expansion.
  int BlockDepth = 0;
  /// Objects derived so far (Loads), never counted back: a block's box that is not final yet
  /// stays as it was computed while no object was derived since.
  std::uint64_t LoadSerial = 0;
  /// Records handed out by the block references the running iteration expanded (each
  /// reference counts itself, its attributes and its block's objects).
  long ExpandedInserts = 0;
  /// While another drawing iterates this one as an external reference: its count, which the
  /// expansions of both go to.
  long* SharedExpandedInserts = nullptr;
  long& ExpansionCount() { return SharedExpandedInserts ? *SharedExpandedInserts : ExpandedInserts; }

  // External drawings of one read: the outermost drawing (the one without an Owner) keeps them.
  /// Makes the picture that reads an external drawing, by its lower-cased extension; the
  /// picture classes live above the model, so the picture that owns this converter sets it.
  std::unique_ptr<TzkCADImage> (*ImageFactory)(std::string_view Extension) = nullptr;
  /// The external drawings loaded so far, by their resolved file: each is read once.
  std::map<std::string, std::shared_ptr<TzkCADImage>> XrefImages;
  /// Objects read from external drawings so far.
  long XrefRecords = 0;
  /// Pattern lines the hatches of the read made together, and their segments (each at most
  /// RecordBudget).
  long HatchLines = 0, HatchSegments = 0;
  /// The steps the hatches of the read took to clip their pattern lines (a boundary edge met by
  /// a line, a crossing compared with another), at most kHatchWorkPerRecord for each record of
  /// RecordBudget: a fine pattern over a boundary of many vertices is cut there.
  long long HatchWork = 0;
  /// Whether anything draws the hatch patterns of this read. The import road, which takes no
  /// hatch into the drawing, clears it before the file is loaded: no pattern line is clipped.
  bool DrawsHatchPatterns = true;
  /// How many objects the external drawings may hold together, how many pattern lines and
  /// segments the hatches may, and how many records one iteration may hand out through block
  /// references.
  long RecordBudget = kMaxImportRecords;
  /// Set when a budget of records cut the drawing: an external drawing past it, hatch patterns
  /// past theirs, or block references expanded past it. What was read stays.
  bool CapacityExceeded = false;
  /// Set when an expansion met a block reference past the nesting limit (or inside its own
  /// block) and handed nothing of it out.
  bool NestingCut = false;
  /// Drawing objects (entities, vertices, attributes, blocks; not table records) the DXF read
  /// left out with all they hold: for a number that names no double ("nan", 1e999), and for a
  /// group code line that is no number. Counted once each, where they are read.
  long NonFiniteObjects = 0, MalformedObjects = 0;
  /// Set by the callback of a running iteration to end it: nothing more is handed out (an
  /// import whose drawing is full). An outermost iteration clears it as it starts.
  bool IterationStopped = false;
  /// Whether the outermost drawing's iteration was ended by its callback.
  bool Stopped() { return Outermost()->IterationStopped; }
  /// The outermost drawing of the chain of external references (this one without an Owner).
  TzkDXFConverter* Outermost();
  /// Objects removed from the model during reading; freed by Clear.
  std::vector<std::unique_ptr<TzkDXFEntity>> Kept;

 private:
  TzkDXFEntity* Child(TConvSection S, int I) const;
  TzkDXFTable* EnsureTable(TConvSection S, const char* Name);
  void ResetLayouts();
  void ReloadCurves(bool Splines);
  TzkDXFInsert* AddXRefCommon(std::unique_ptr<TzkCADImage> Image, const std::string& Path,
                              const TFPoint& Point, const TFPoint& Scale, double Angle,
                              TzkDXFLayer* Layer, TzkDXFBlock*& Block);

  void DropSource();
  /// Makes Bytes, which the converter now owns, the source.
  void UseOwnedSource(std::span<const char> Bytes);
  /// Moves a group out of the tree (into Kept) when it hangs below the root or the tables.
  void Detach(TzkDXFGroup* G);

  std::span<const char> source_;
  // The definitions in ImageDefs, so that listing one more costs no scan of the list.
  std::unordered_set<const TzkDXFImageDef*> listedImageDefs_;
  // The first position in ImageDefs of each handle, so that each image finds its definition
  // without a scan of the list.
  FirstPositionIndex<std::int32_t> imageDefIndex_;
  std::string ownedSource_;
  std::unique_ptr<char[]> ownedBuffer_;  // the owned source when it was read from a file
  bool extMinRead_ = false, extMaxRead_ = false;
  mutable bool codePageRead_ = false;
  mutable int codePageValue_ = 0;
  // Name lookups of the read (rebuilt when their table changes).
  std::unordered_map<std::string, TzkDXFLayer*> layerIndex_;  // upper-case name → last layer
  const TzkDXFTable* layerIndexTable_ = nullptr;
  std::size_t layerIndexCount_ = 0;
  // The last name LayerByName found and its layer, for the objects that follow on one layer:
  // valid while the index and the layer table it was found with are unchanged.
  std::string lastLayerName_;
  TzkDXFLayer* lastLayer_ = nullptr;
  const TzkDXFTable* lastLayerTable_ = nullptr;
  std::size_t lastLayerCount_ = 0;
  // The tables by the keys their lookups use: every reference looks its block up, every
  // entity its line type, every text its style, every layout its block record and block, and a
  // drawing may hold as many of each as it has objects naming them. What replaces or frees a
  // table (Clear, SetSection, DeleteBlock) forgets its index.
  mutable TChildIndex<std::string> blockIndex_;         // exact name, the first block
  mutable TChildIndex<std::string> blockUpperIndex_;    // UpperExchangeName, the first block
  mutable TChildIndex<std::string> lineTypeIndex_;      // upper-case name, the first line type
  mutable TChildIndex<std::string> styleIndex_;         // upper-case name, the last style
  mutable TChildIndex<std::int32_t> blockRecordIndex_;  // handle, the first record
  void ForgetTableIndexes() const {
    for (TChildIndex<std::string>* i :
         {&blockIndex_, &blockUpperIndex_, &lineTypeIndex_, &styleIndex_})
      i->Forget();
    blockRecordIndex_.Forget();
  }
};

// Free helpers for iteration callbacks.
/// The colour to draw E with, by-layer and by-block resolved through the chain of expanded
/// block references; kColorDefault when unresolved.
std::int32_t EntColor(TzkDXFEntity* E, TzkDXFInsert* Insert);
/// E's layer; inside a block reference, the reference's real layer for entities without a
/// layer, on layer "0" or reached through a dimension.
TzkDXFLayer* EntLayer(TzkDXFEntity* E, TzkDXFInsert* Insert);
/// The program's line type of E: 0 solid, 1 dashed, 2 dotted, 3 dash-dot.
int EntStyle(TzkDXFEntity* E);
/// The record for drawing Arc (an arc, circle or ellipse) with an arc primitive.
TzkArc EntArc(TzkDXFEntity* Arc, TzkCADIterate& Iter);
/// Scales and angle of the iteration matrix, computed when both scales are 0.
void DoScale2D(TzkCADIterate& Iter);
inline void TextParms(TzkCADIterate& Iter) { DoScale2D(Iter); }

}  // namespace orvel
