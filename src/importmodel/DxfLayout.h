// Layouts, viewports and the VPORT record of an imported drawing. A drawing has one model
// layout and one or more paper layouts; a layout names the block that holds its entities and
// keeps its box, clip box and view rotation. A paper-space viewport is a window through which
// model space is drawn at a scale; iterating it hands model space through its matrix, clipped
// to its paper rectangle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "importmodel/CadImage.h"
#include "importmodel/DxfEntity.h"

namespace orvel {

class TzkDXFBlock;
class TzkCADImage;

class TzkDXFLayout : public TzkDXFObjectEntity {
 public:
  /// 0 model (Kind 1, PaperSpace 0); 1 the first paper layout "Layout1"; others PaperSpace N.
  explicit TzkDXFLayout(int N = -1);
  ~TzkDXFLayout() override;

  TFRect Box = cnstBadRect;
  TFRect ClipBox = cnstBadRect;
  std::unique_ptr<TzkCADImage> Image;  // another drawing shown as a layout
  int Kind = 2;                        // 0 external drawing, 1 model, 2 paper
  std::string Name = "Model";
  TzkDXFBlock* Block = nullptr;
  std::string BlockName = "*MODEL_SPACE";
  std::int32_t BlockRecordHandle = 0;
  std::int16_t Flags = 1;  // layout flags (DXF 72)
  TFMatrix RotMatrix;
  double ZRotation = 0;  // degrees, set by the renderer
  bool BlockBoxBad = false;
  bool Clipped = false;

  const char* ClassName() const override { return "TzkDXFLayout"; }
  TFRect GetBox() override { return Box; }
  int GetCount() const override;
  TzkDXFEntity* GetEntity(int I) const override;
  /// Finds the layout's block and registers the layout with the converter.
  void Loaded(TzkDXFConverter* Converter) override;
  /// Hands out the layout's entities (its block's, the converter's or the other drawing's).
  void Iterate(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data);
  bool GetIsModel() const;
  bool HasOwnEntities() const { return Block != nullptr; }
  void SetRotMatrix(const TFMatrix& M) { RotMatrix = M; }
  /// Sets Clipped and unites R into the clip box.
  void SetBox(const TFRect& R);
  void SetClipped(bool B);
  /// Intersects Box with a valid clip box when clipped.
  void DoClip();

 private:
  // Loaded has run for this layout (and may have put it in a converter's layouts list; only
  // Loaded puts a layout there).
  bool loadedBefore_ = false;
};

class TzkDXFViewport : public TzkDXFPenEntity {
 public:
  double BackClip = 0;
  TFRect PaperBox = cnstBadRect;
  TzkDXFEntity* Boundary = nullptr;
  std::int32_t BoundaryHandle = 0;
  std::int32_t StatusFlags = 0;  // 0x20000 viewport off
  float FrontClip = 0;
  std::vector<std::int32_t> FrozenLayers;
  TFMatrix ViewMatrix;
  double ViewCenterX = 0, ViewCenterY = 0;
  float ViewHeight = 0;
  int ViewportKey = -1;
  std::vector<TzkDXFEntity*>* Owner = nullptr;  // the list holding it when it lies in a block
  TFPoint Center;
  float Height = 0, Width = 0;
  TFRect PaperBoxCopy = cnstBadRect;
  TFPoint ViewScale{1, 1, 1};
  std::int32_t Status = 1;
  std::int32_t ViewportId = 1;
  TFPoint ViewDirection{0, 0, 1};
  TFPoint ViewTarget;
  float Twist = 0;
  bool Framed = true;
  std::string AppName = "zkCAD";  // extended-data application name

  const char* ClassName() const override { return "TzkDXFViewport"; }
  TFRect GetBox() override;
  void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
  void Loaded(TzkDXFConverter* Converter) override;
  TzkDXFEntity* GetBoundary(TzkDXFConverter* Converter);
  void SetBoundary(TzkDXFEntity* E) { Boundary = E; }
  void Offset(const TFPoint& P) {
    ViewCenterX += P.X;
    ViewCenterY += P.Y;
  }
  bool GetDrawModel() const;

 private:
  bool iterating_ = false;  // model space is being handed through this viewport
};

/// The VPORT table record; loading it marks the converter as having one.
class TzkDXFVport : public TzkDXFObjectEntity {
 public:
  const char* ClassName() const override { return "TzkDXFVport"; }
  void Loaded(TzkDXFConverter* Converter) override;
};

}  // namespace orvel
