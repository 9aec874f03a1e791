// The picture of an imported drawing as the model sees it: an object that owns a converter
// (shared by reference counting), loads a file into it and knows its extents. External
// references and layouts of another drawing hold one. The DXF picture is TzkDXFImage; the DWG
// picture derives from the same base.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "importtext/ImportGeometry.h"

namespace orvel {

class TzkDXFConverter;
class TzkDXFLayout;

class TzkCADImage {
 public:
  virtual ~TzkCADImage() = default;
  /// Loads the file; false when it cannot be opened. A damaged file raises the reader's error.
  virtual bool LoadFromFile(const std::string& FileName) = 0;
  virtual TzkDXFConverter* GetConverter() const = 0;
  /// True for the DXF picture (whose converter becomes a child of the referencing drawing).
  virtual bool IsDXFImage() const { return false; }
  virtual TFRect GetExtents() const = 0;
  virtual void SetIsWithoutBorder(bool B) = 0;
  virtual TzkDXFLayout* GetLayout(int I) const = 0;
  virtual void SetCurrentLayout(TzkDXFLayout* L) = 0;
  virtual void SetOwnSource(bool B) = 0;
  /// Cleared while an external reference loads (a DWG picture then loads the whole drawing).
  bool DWGPreview = false;
};

}  // namespace orvel
