// Metafile export of imported-drawing pictures.
#include "output/ImageMetafile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "importdwg/DxfImage.h"
#include "importmodel/DxfLayout.h"
#include "importtext/ImportGeometry.h"
#include "output/EmfFile.h"

namespace orvel {

namespace {

// Millimetres per unit of the recorded page, the metafile's device.
constexpr double kPageMillimetres = 0.1;
constexpr double kMaxPictureSide = 32765;
constexpr int kMaxScaledSide = 3276500;

int MetafileRoundToInt(double V) { return int(RoundHalfEven(V)); }

// Draws the picture on a fresh page of W × H page units; the picture's settings come back as
// they were, whatever happens.
std::unique_ptr<PreviewPage> DrawOnPage(TzkDXFImage& Image, int W, int H) {
  auto page = std::make_unique<PreviewPage>(std::max(W, 1), std::max(H, 1));
  const double savedMm = Image.DeviceMillimetresPerPixel;
  const bool savedCull = Image.CullEntities;
  struct Restore {
    TzkDXFImage& image;
    double mm;
    bool cull;
    ~Restore() {
      image.DeviceMillimetresPerPixel = mm;
      image.CullEntities = cull;
    }
  } restore{Image, savedMm, savedCull};
  Image.DeviceMillimetresPerPixel = kPageMillimetres;
  Image.CullEntities = false;  // a metafile keeps what lies outside its frame
  Image.Draw(*page, {0, 0, W, H});
  return page;
}

int PageUnits(int Hundredths) { return MetafileRoundToInt(Hundredths / (kPageMillimetres * 100)); }

// The scale written in general format with its leading zeros and point kept and a 1 after them:
// 0.00305 gives 0.01, 0.5 gives 1, and scales from 1 upwards give 10.
double DecimalScale(double Scale) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", Scale);
  std::string s;
  for (const char* p = text; *p == '0' || *p == '.'; ++p) s += *p;
  s += '1';
  double v = Scale;
  try {
    v = std::stod(s);
  } catch (...) {
  }
  return v * 10;
}

}  // namespace

bool ExportToMetafile(TzkDXFImage& Image, const std::string& FileName, int Width, int Height) {
  Width = std::min(Width, kMaxMetafileSize);
  Height = std::min(Height, kMaxMetafileSize);
  const std::unique_ptr<PreviewPage> page = DrawOnPage(Image, PageUnits(Width), PageUnits(Height));
  return SavePageAsEmf(*page, FileName);
}

std::unique_ptr<PreviewPage> ExportToMetafile(TzkDXFImage& Image, int Width, int Height) {
  const double ratio = Height == 0 ? 1.0 : double(Width) / Height;
  const int limit = MetafileRoundToInt(kPageMillimetres * kMaxScaledSide);
  if (Width > limit || Height > limit) {
    if (ratio > 1) {
      Width = limit;
      Height = MetafileRoundToInt(limit / ratio);
    } else {
      Height = limit;
      Width = MetafileRoundToInt(ratio * limit);
    }
  }
  const bool background = Image.IsShowBackground;
  Image.IsShowBackground = false;
  std::unique_ptr<PreviewPage> page;
  try {
    page = DrawOnPage(Image, PageUnits(Width), PageUnits(Height));
  } catch (...) {
    Image.IsShowBackground = true;
    throw;
  }
  Image.IsShowBackground = true;
  (void)background;  // the export leaves the background switched on
  return page;
}

std::unique_ptr<PreviewPage> ExportToMetafile(TzkDXFImage& Image, int Size) {
  Size = std::min(Size, kMaxMetafileSize);
  const double r = double(Image.GetWidth()) / Image.GetHeight();
  if (r > 1) return ExportToMetafile(Image, Size, MetafileRoundToInt(Size / r));
  return ExportToMetafile(Image, MetafileRoundToInt(r * Size), Size);
}

std::unique_ptr<PreviewPage> ExportToMetafile(TzkDXFImage& Image, int& X, int& Y, double& Scale) {
  const TFRect B = IsBadRect(Image.DrawingBox) ? Image.ExtentsBox : Image.DrawingBox;
  const bool transparent = Image.Transparent, borderless = Image.IsWithoutBorder;
  const bool shx = bUseSHXFonts;
  TzkDXFLayout* layout = Image.GetCurrentLayout();
  const TFMatrix rotation = layout ? layout->RotMatrix : TFMatrix{};
  struct Restore {
    TzkDXFImage& image;
    bool transparent, borderless, shx;
    TzkDXFLayout* layout;
    TFMatrix rotation;
    ~Restore() {
      image.IsShowBackground = true;
      image.Transparent = transparent;
      bUseSHXFonts = shx;
      if (layout) layout->SetRotMatrix(rotation);
      image.SetIsWithoutBorder(borderless);
      image.UpdateExtents();
      image.ExportingMetafile = false;
    }
  } restore{Image, transparent, borderless, shx, layout, rotation};
  Image.ExportingMetafile = true;
  Image.Transparent = true;
  Image.SetIsWithoutBorder(true);
  bUseSHXFonts = false;
  const double w0 = Image.AbsWidth(), h0 = Image.AbsHeight();
  const double ratio = h0 != 0 ? w0 / h0 : 1.0;
  Scale = (ratio > 1 ? w0 : h0) / kMaxPictureSide;
  Scale = DecimalScale(Scale);
  const double k = 1 / Scale;
  double w, h;
  if (ratio > 1) {
    w = w0 * k;
    h = w / ratio;
  } else {
    h = h0 * k;
    w = h * ratio;
  }
  X = MetafileRoundToInt(k * B.Left);
  Y = MetafileRoundToInt(k * B.Top);
  Image.IsShowBackground = false;
  return DrawOnPage(Image, MetafileRoundToInt(w), MetafileRoundToInt(h));
}

}  // namespace orvel
