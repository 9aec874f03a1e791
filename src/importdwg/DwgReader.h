// The reader of DWG files R13 to R2004: the file head with its section locators, the preview
// image, the header variables, the classes and the object map; then the objects, read on
// demand: one pass walks the map, and whenever an object needs another one (its owner, layer,
// block) that one is read at once through its handle. Each object is decoded by a short-lived
// TdwgObject (DwgObjects.h) that fills a model object of the imported-drawing model.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importdwg/DwgBits.h"

namespace orvel {

class TzkDXFConverter;
class TzkDXFEntity;
class TzkDWGConverter;
class TdwgObject;

/// Stages reported to the progress handler.
enum TdwgProgressStage { psStarting, psRunning, psEnding };
using TdwgProgressEvent = std::function<void(TdwgProgressStage Stage, int Done, int Count)>;

/// Objects read inside the reading of another (owners, blocks, children) at most; deeper
/// chains only come from damaged files.
inline constexpr int kMaxDwgObjectNesting = 200;

/// The DWG code page number of the file head as a Windows code page (0: the default).
int DwgCodePageToWindows(int Number);

/// The release of a six-character version id; raises EdwgError with the old- or
/// new-version message for ids it cannot read.
TdwgVersion DWGVersion(std::string_view Id);

class TdwgReader {
 public:
  /// One entry of the object map: the object's offset in the image while it is unread,
  /// afterwards the model object made for it (nullptr: read, nothing made).
  struct MapItem {
    std::uint32_t Handle = 0;
    std::int64_t Offset = 0;  // > 0 while unread
    TzkDXFEntity* Model = nullptr;
    bool Pending() const { return Offset > 0; }
  };

  /// Reads into Converter (not owned); the picture passes a TzkDWGConverter, whose stop flag
  /// and preview slot the reader then uses.
  TdwgReader(TzkDXFConverter* Converter, std::span<const std::uint8_t> File);
  virtual ~TdwgReader();
  TdwgReader(const TdwgReader&) = delete;
  TdwgReader& operator=(const TdwgReader&) = delete;

  TdwgVersion Version = acR2000;
  TdwgProgressEvent OnProgress;
  /// Read only the preview image when the file has one.
  bool PreviewOnly = false;

  /// The whole load: head, sections, objects.
  void ReadFile();
  virtual void ReadHeader();
  virtual void ReadObjects();
  virtual void ReadImage();

  void ReadHeadVars(std::uint64_t Seeker, std::uint64_t Size);
  void ReadClasses(std::uint64_t Seeker, std::uint64_t Size);
  void ReadObjMap(std::uint64_t Seeker, std::uint64_t Size);

  /// Bisection over the object map: the item of Handle (its index in Index), or nullptr with
  /// Index the position where Handle would be inserted.
  MapItem* FindHandle(std::uint32_t Handle, std::size_t& Index);
  /// The fixed object type a class number (500 and above) is read as; Code itself otherwise.
  int VarCode(int Code) const;

  /// The model object of Handle, reading it first when needed; nullptr when it is absent,
  /// not readable or (with Check) not accepted by Check.
  TzkDXFEntity* ObjByHandle(std::uint32_t Handle);
  template <class T>
  T* ObjByHandleOf(std::uint32_t Handle) {
    return dynamic_cast<T*>(ObjByHandle(Handle));
  }

  TzkDXFConverter* Converter() const { return converter_; }
  bool Stopped() const;
  std::span<const std::uint8_t> Image() const { return image_; }
  const std::vector<MapItem>& ObjectMap() const { return map_; }
  const std::vector<int>& ClassMap() const { return classMap_; }

  /// The handle the object pass reads next (set by entities to their successor).
  std::uint32_t NextHandle = 0;
  /// From the header: the millimetre flag of the picture (not 0 = millimetres).
  std::int32_t Units = 0;
  /// DIMASZ × DIMSCALE from the header; used by leaders.
  float ArrowSize = 0;
  int CodePageNumber = 0;
  /// DIMASZ × DIMSCALE of each dimension style read (R2000 and later), by its handle.
  std::unordered_map<std::uint32_t, float> DimStyleArrowSizes;

 protected:
  void ReadPart(std::size_t First, std::size_t Last, const std::vector<std::uint32_t>* Owned);
  TzkDXFEntity* ReadObject(std::size_t Slot);
  TzkDXFEntity* FinishObject(TdwgObject* Obj, TzkDXFEntity* Owner);
  void DoProgress(TdwgProgressStage Stage);
  /// Sets the image the sections and objects are read from (the converter's source).
  void SetImage(std::span<const std::uint8_t> Image) { image_ = Image; }

  TzkDXFConverter* converter_;
  TzkDWGConverter* dwgConverter_;
  std::span<const std::uint8_t> file_;   // the caller's bytes
  std::span<const std::uint8_t> image_;  // the converter's copy once the head is read
  std::vector<int> classMap_;            // index class number − 500 → fixed type (0 none)
  std::vector<MapItem> map_;             // sorted by handle
  std::uint32_t imageSeeker_ = 0;
  int progressCount_ = 0;
  bool partFlag_ = false;
  int depth_ = 0;
  // Whether each object's check sum is compared before it is read.
  bool checkObjects_ = true;

  // The object whose owner is being found: a reader waiting to be attached, or (once a
  // nested read attached it) the model object it became.
  struct Current {
    TdwgObject* Waiting = nullptr;
    bool Attached = false;
    TzkDXFEntity* Result = nullptr;
  };
  Current current_;
  // Owner of each attached model object; an attachment that would close a ring of owners
  // (a damaged file) is refused.
  std::unordered_map<TzkDXFEntity*, TzkDXFEntity*> ownerOf_;
};

}  // namespace orvel
