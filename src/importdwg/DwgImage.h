// The picture of a DWG drawing, as far as loading goes: the DXF picture with another loader.
// It reads the version id at the start of the file, refuses versions it cannot read, hands
// the bytes to the R13-R2004 reader and can instead load only the preview bitmap that R13 and
// later files carry. Its model is a TzkDWGConverter: a converter with the DWG tables
// installed, a preview-bitmap slot and a stop flag.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "importdwg/DwgBits.h"
#include "importdwg/DwgReader.h"
#include "importdwg/DxfImage.h"
#include "importmodel/DxfConverter.h"
#include "importtext/ZkBitmap.h"

namespace orvel {

class TzkDWGConverter : public TzkDXFConverter {
 public:
  /// An empty model with the line type, layer, style and dimension style tables installed.
  TzkDWGConverter();
  /// The file's preview image, when only that was asked for and the file has one.
  std::unique_ptr<TzkBitmap> Preview;
  /// Set by StopLoading; the reader stops between objects.
  bool StopFlag = false;
  void StopLoading() override { StopFlag = true; }
};

/// Largest DWG file read.
inline constexpr std::size_t kMaxDwgFileBytes = std::size_t(1) << 30;

class TzkDWGImage : public TzkDXFImage {
 public:
  TzkDWGImage();

  /// Reads the file; false when it cannot be opened. A refused or damaged file raises
  /// EdwgError; what was read before stays in the converter.
  bool LoadFromFile(const std::string& FileName) override;
  /// Reads a DWG file held in memory; an empty span gives an empty picture.
  void LoadFromBytes(std::span<const std::uint8_t> Bytes);
  /// Loads only the preview bitmap when the file has one, else the whole drawing.
  bool LoadPreviewFromFile(const std::string& FileName);
  bool IsDXFImage() const override { return false; }

  /// The preview bitmap, or nullptr.
  const TzkBitmap* BM() const;
  /// From the file's header: drawing units are millimetres.
  bool Millimetres() const { return millimetres_; }
  TdwgProgressEvent OnProgress;

 private:
  TzkDWGConverter* dwg_;
  bool millimetres_ = false;
};

}  // namespace orvel
