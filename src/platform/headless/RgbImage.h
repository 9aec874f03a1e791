// RgbImage: an in-memory picture for the headless canvas. Pixels are kept as 0xFFRRGGBB words
// (the layout the shared rasteriser paints into); tests read them back as ColorRef values,
// take the raw RGB bytes or write a binary PPM to look at a failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/PixelRaster.h"

namespace orvel {

class RgbImage {
 public:
  /// A width × height image filled with fill; negative sizes give an empty image.
  RgbImage(int width, int height, ColorRef fill = kColorWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }
  /// The pixel's colour; outside the image gives kColorBlack.
  ColorRef Pixel(int x, int y) const;
  void Fill(ColorRef color);
  PixelBuffer Buffer();

  /// Three bytes R, G, B per pixel, rows top to bottom.
  std::vector<std::uint8_t> RawRgb() const;
  /// The image as a binary PPM (P6).
  std::string ToPpm() const;
  /// Writes ToPpm() to path; false when the file cannot be written.
  bool WritePpm(const std::string& path) const;

  friend bool operator==(const RgbImage&, const RgbImage&) = default;

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> argb_;
};

}  // namespace orvel
