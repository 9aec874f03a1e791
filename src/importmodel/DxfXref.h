// External references: another drawing, loaded as its own picture, shown inside a block as if
// its entities were local. File names written in a drawing are looked up only in that
// drawing's own folder: a relative path below it, else the bare file name there (in any letter
// case); absolute paths, drive letters and ".." never lead elsewhere, and a drawing read from
// memory opens nothing.
#pragma once

#include <memory>
#include <string>

#include "importmodel/CadImage.h"
#include "importmodel/DxfEntity.h"

namespace orvel {

class TzkCADImage;

class TzkDXFXref : public TzkDXFObjectEntity {
 public:
  ~TzkDXFXref() override;
  TFRect Box = cnstBadRect;
  /// The other drawing; shared by every reference of one read to the same file.
  std::shared_ptr<TzkCADImage> Image;
  std::string Name;  // file name without folder and extension
  std::string Path;

  const char* ClassName() const override { return "TzkDXFXref"; }
  TFRect GetBox() override { return Box; }
  /// Iterates the other drawing with this drawing's record, clip box and switches.
  void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
  void Loaded(TzkDXFConverter* Converter) override;
  /// Loads the drawing at Path (as written in the referencing drawing), or takes it from the
  /// drawings this read has loaded already; false when it cannot be found or opened, has no
  /// reader, would reference itself or nest too deeply, or would pass the budget of records of
  /// external drawings (then the outermost converter's CapacityExceeded is set). A damaged file
  /// raises its reader's error.
  bool AddCADImage(const std::string& Path);
};

/// The file a path written in a drawing stands for, inside Folder only; empty when none.
std::string ResolveDrawingPath(const std::string& Folder, const std::string& Written);
/// Iterates Other with Self's iteration record, callback and data, Self's clip box, clip
/// switch and insert expansion, in Other's model space; everything is restored afterwards.
void IterateOtherDrawing(TzkDXFConverter* Self, TzkDXFConverter* Other, TzkCADEntityProc Proc,
                         void* Data);

}  // namespace orvel
