// The device-independent bitmap of imported raster images: a top-down raster in memory with
// its BITMAPINFO block, shared between copies by reference count, read from and written to BMP
// files, and turned by quarter turns for drawing. Raster images of imported drawings that load
// as BMP files become one of these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvel {

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

/// Bits per pixel of a pixel format (0 for pfDevice and pfCustom).
int BitsPerPixel(TPixelFormat F);

/// The shared raster: BITMAPINFO bytes (40-byte header, then masks or colour table) and rows.
struct TzkBitmapImage {
  std::vector<std::uint8_t> Info;
  std::vector<std::uint8_t> Bits;
};

inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;

class TzkBitmap {
 public:
  TzkBitmap() : Image(std::make_shared<TzkBitmapImage>()) {}

  std::shared_ptr<TzkBitmapImage> Image;
  std::uint16_t Width = 0, Height = 0;
  std::uint32_t ROP = kSrcCopy;
  TPixelFormat PixelFormat = pfDevice;
  /// Called with the bitmap before each new row while Rotate runs.
  std::function<void(TzkBitmap*)> OnProgress;
  /// Called when the picture changes.
  std::function<void(TzkBitmap*)> OnChange;

  /// Width or height 0, or no pixel format.
  bool GetEmpty() const { return Width == 0 || Height == 0 || PixelFormat == pfDevice; }
  int GetWidth() const { return Width; }
  int GetHeight() const { return Height; }
  void SetWidth(int V);
  void SetHeight(int V);
  void SetPixelFormat(TPixelFormat F);
  /// Index of the raster operation (bits 16-23 of ROP).
  int GetROP() const { return int((ROP >> 16) & 0xFF); }
  /// ROP := Index · 65536 plus the operation code of that ternary raster operation.
  void SetROP(int Index);
  int RowSize() const;
  int InfoSize() const;
  /// The row's bytes, nullptr without a raster.
  std::uint8_t* GetScanLine(int Row);
  void NewImage() { Image = std::make_shared<TzkBitmapImage>(); }
  /// Copies 2^bits colour-table entries (4 bytes each) for palette formats.
  void SetColors(std::span<const std::uint8_t> Palette);
  /// A fresh zeroed raster of the current size and format (unshared first).
  void Update();
  /// Shares the raster of Source.
  void Assign(const TzkBitmap& Source);
  /// Quarter turns in the direction of positive angles (counter-clockwise on screen).
  void Rotate(double Angle);
  /// A BMP file image (top-down rows, negative height).
  std::vector<std::uint8_t> SaveToStream() const;
  bool SaveToFile(const std::string& Name) const;
  /// Reads a BMP file image (1, 4, 8, 16, 24 or 32 bits, uncompressed or with bit fields);
  /// false for anything else or a damaged file, leaving the bitmap as it was.
  bool LoadFromStream(std::span<const std::uint8_t> Bytes);
  [[noreturn]] void LoadFromClipboardFormat() { throw std::runtime_error("Not implemented"); }
  [[noreturn]] void SaveToClipboardFormat() { LoadFromClipboardFormat(); }

 private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

}  // namespace orvel
