// Layouts, viewports and the VPORT record.
#include "importmodel/DxfLayout.h"

#include <algorithm>
#include <utility>

#include "importmodel/CadImage.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfXref.h"
#include "importmodel/Extrusion.h"
#include "importtext/ModelText.h"

namespace orvel {

// N becomes the PaperSpace number that Loaded later branches on: 0 is model space, 1 the default
// paper sheet, and anything else stays nameless until Loaded finds its block.
TzkDXFLayout::TzkDXFLayout(int N) {
  if (N == 0) {
    Kind = 1;
    PaperSpace = 0;
  } else if (N == 1) {
    Name = "Layout1";
    BlockName = "*PAPER_SPACE";
    PaperSpace = 1;
  } else {
    Name.clear();
    BlockName.clear();
    PaperSpace = N;
  }
}

TzkDXFLayout::~TzkDXFLayout() = default;

// A resolved paper block supplies the entities. Without one the layout falls back to the
// converter's own list, so the count is 0 until Loaded has stored a converter.
int TzkDXFLayout::GetCount() const {
  if (Block) return Block->GetCount();
  return Converter && Converter->Entities ? Converter->Entities->GetCount() : 0;
}

TzkDXFEntity* TzkDXFLayout::GetEntity(int I) const {
  if (Block) return Block->GetEntity(I);
  return Converter && Converter->Entities ? Converter->Entities->GetEntity(I) : nullptr;
}

bool TzkDXFLayout::GetIsModel() const { return UpperCase(BlockName) == "*MODEL_SPACE"; }

void TzkDXFLayout::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (!C) return;
  const bool loadedBefore = std::exchange(loadedBefore_, true);
  // A layout backed by an image takes its extents as the box and skips block lookup. The search
  // before appending keeps a second Loaded from listing it twice.
  if (Image) {
    Kind = 0;
    Box = Image->GetExtents();
    if (std::find(C->Layouts.begin(), C->Layouts.end(), this) == C->Layouts.end())
      C->Layouts.push_back(this);
    return;
  }
  BlockName = Block ? std::string(TrimView(Block->Name))
                    : std::string(TrimView(C->BlockRecordNameByHandle(BlockRecordHandle)));
  Block = C->BlockByUpperName(BlockName);
  // Only paper space blocks are kept. A model layout therefore ends with a null Block, which sends
  // GetCount, GetEntity and Iterate to the converter's entities.
  if (Block && !Block->IsPaperSpace) Block = nullptr;
  if (Block) {
    // Overrides the constructor's number, so a sheet with its own block joins Layouts below
    // instead of going through SetPaperLayout.
    PaperSpace = 2;
    Box = Block->Box;
    BlockBoxBad = IsBadRect(Box);
  }
  if (GetIsModel() || PaperSpace == 0) {
    Kind = 1;
    C->SetModelLayout(this);
    if (PaperSpace < 0) PaperSpace = 0;
  } else {
    Kind = 2;
    if (PaperSpace < 2) {
      PaperSpace = 1;
      C->SetPaperLayout(this);
    } else {
      // Only a layout loaded before can be in the list already: looking for every other one
      // would make a drawing of many layouts cost the square of their number.
      if (loadedBefore) std::erase(C->Layouts, this);
      C->Layouts.push_back(this);
      // Caps the number at the last index: 2 becomes 0 if this is the only layout in the list, but
      // stays 2 among five.
      PaperSpace = std::min(PaperSpace, int(C->Layouts.size()) - 1);
    }
  }
}

void TzkDXFLayout::Iterate(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  if (!C) return;
  TzkCADIterate local;
  TzkCADIterate& rec = C->CurrentIterate ? *C->CurrentIterate : local;
  // Clears what an earlier insert left in a shared record; its Matrix is kept, so an outer
  // transformation still applies.
  rec.Insert = nullptr;
  rec.Color = kColorByLayer;
  rec.XScale = rec.YScale = 0;
  if (Image) {
    TzkCADIterate* had = C->CurrentIterate;
    C->CurrentIterate = &rec;
    if (TzkDXFConverter* other = Image->GetConverter()) IterateOtherDrawing(C, other, Proc, Data);
    // rec may be the local record, so the converter must not keep pointing at it after the return.
    C->CurrentIterate = had;
  } else if (Block) {
    TzkCADIterate* had = C->CurrentIterate;
    C->CurrentIterate = &rec;
    Block->Iterate(C, Proc, Data);
    C->CurrentIterate = had;
  } else {
    C->Iterate(Proc, Data, rec);
  }
}

// Boxes accumulate: each call widens ClipBox until SetClipped(false) empties it.
void TzkDXFLayout::SetBox(const TFRect& R) {
  Clipped = true;
  UnionFRect(ClipBox, R);
}

void TzkDXFLayout::SetClipped(bool B) {
  Clipped = B;
  if (!B) ClipBox = cnstBadRect;
}

// Intersects Box with ClipBox in X and Y, leaving Z alone. A Box from 0 to 100 clipped by 20 to
// 150 becomes 20 to 100.
void TzkDXFLayout::DoClip() {
  if (!Clipped || IsBadRect(ClipBox)) return;
  Box.Left = std::max(Box.Left, ClipBox.Left);
  Box.Bottom = std::max(Box.Bottom, ClipBox.Bottom);
  Box.Right = std::min(Box.Right, ClipBox.Right);
  Box.Top = std::min(Box.Top, ClipBox.Top);
}

void TzkDXFViewport::Loaded(TzkDXFConverter* C) {
  Converter = C;
  PaperBox = {Center.X - Width / 2.0, Center.Y + Height / 2.0, 0,
              Center.X + Width / 2.0, Center.Y - Height / 2.0, 0};
  PaperBoxCopy = PaperBox;
  // Zero heights are replaced before the division; a missing ViewHeight gives scale 1. Height 100
  // showing ViewHeight 200 gives 0.5.
  const double h = Height == 0 ? 1.0 : Height;
  const double vh = ViewHeight == 0 ? h : ViewHeight;
  const double s = h / vh;
  ViewScale = {s, s, s};
  if (!IsNonZeroPoint(ViewDirection)) ViewDirection = {0, 0, 1};
  ViewMatrix = GetViewTwistMatrix(ViewDirection, Twist);
  const TFPoint v = PtXMat(ViewTarget, ViewMatrix);
  // Moves the viewed point onto the viewport's centre. With s 0.5, v.X 10, ViewCenterX 30 and
  // Center.X 100 the shift is 80, so view X 40 lands at 20 + 80 = 100.
  ViewMatrix = MatXMat(ViewMatrix, StdMat(ViewScale, {Center.X - (v.X + ViewCenterX) * s,
                                                      Center.Y - (v.Y + ViewCenterY) * s,
                                                      Center.Z - v.Z * s}));
  PaperSpace = 1;
}

bool TzkDXFViewport::GetDrawModel() const {
  if (StatusFlags & 0x20000) return false;
  // With an Owner the key alone decides; Status and ViewportId count only without one.
  if (Owner) return ViewportKey > 0;
  if (Status <= 0) return false;
  if (ViewportId == 1 && ViewportKey <= 0) return false;
  return true;
}

TFRect TzkDXFViewport::GetBox() {
  return (GetDrawModel() || Status == 0) ? PaperBox : cnstBadRect;
}

namespace {

// Everything a viewport changes while it hands model space on, restored on leaving (also when
// an error passes through).
class ViewportScope {
 public:
  ViewportScope(TzkDXFConverter* c, TzkCADIterate& rec) : c_(c), rec_(rec), saved_(rec) {
    space_ = c->CurrentSpace;
  }
  // Clipping is switched off rather than put back to an earlier state, while the record, space,
  // layers and root transform return to their saved values.
  ~ViewportScope() {
    rec_ = saved_;
    c_->CurrentSpace = space_;
    c_->ClipBox = cnstBadRect;
    c_->Clipping = false;
    for (TzkDXFLayer* l : frozen_) l->FrozenInViewport = false;
    if (root_) root_->Transform3d = transform_;
  }
  void Freeze(TzkDXFLayer* l) {
    // A layer already frozen is not recorded, so this scope does not thaw what another one froze.
    if (l->FrozenInViewport) return;
    l->FrozenInViewport = true;
    frozen_.push_back(l);
  }
  void SetTransform(TzkDXFConverter* root, const TFMatrix& m) {
    root_ = root;
    transform_ = root->Transform3d;
    root->Transform3d = m;
  }

 private:
  TzkDXFConverter* c_;
  TzkCADIterate& rec_;
  const TzkCADIterate saved_;
  int space_ = 0;
  std::vector<TzkDXFLayer*> frozen_;
  TzkDXFConverter* root_ = nullptr;
  TFMatrix transform_;
};

}  // namespace

void TzkDXFViewport::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  if (!C) return;
  // An undrawn viewport with Status 0 is still reported, without its model space; any other
  // undrawn one is skipped entirely.
  if (!GetDrawModel()) {
    if (Status != 0) return;
    TzkDXFEntity::Invoke(C, Proc, Data);
    if (C->OnViewport) C->OnViewport(this);
    return;
  }
  TzkDXFEntity::Invoke(C, Proc, Data);
  if (iterating_) return;  // a viewport met again inside its own model space
  iterating_ = true;
  {
    TzkCADIterate local;
    TzkCADIterate& rec = C->CurrentIterate ? *C->CurrentIterate : local;
    // Declared after local so that it is destroyed first, while rec is still alive. The block ends
    // before OnViewport, which therefore sees the restored state.
    ViewportScope scope(C, rec);
    if (Converter) {
      TFMatrix m;
      TzkDXFConverter* root = Converter->GetMainConverter(m);
      scope.SetTransform(root, MatXMat(ViewMatrix, m));
    }
    C->Clipping = true;
    // PaperBox is in paper coordinates, so it must be mapped before rec.Matrix takes in the view
    // below. Rotation or mirroring can swap the corners, hence the normalizing.
    const TFPoint a = PtXMat(PaperBox.TopLeft(), rec.Matrix);
    const TFPoint b = PtXMat(PaperBox.BottomRight(), rec.Matrix);
    TFRect clip{a.X, a.Y, a.Z, b.X, b.Y, b.Z};
    NormalizeFRect(clip);
    C->ClipBox = clip;
    if (C->Layers && !FrozenLayers.empty())
      for (TzkDXFEntity* e : C->Layers->Children)
        if (auto* l = dynamic_cast<TzkDXFLayer*>(e);
            l && std::find(FrozenLayers.begin(), FrozenLayers.end(), l->Handle) !=
                     FrozenLayers.end())
          scope.Freeze(l);
    rec.Matrix = MatXMat(ViewMatrix, rec.Matrix);
    rec.Rotated = IsRotated(rec.Matrix);
    rec.Insert = nullptr;
    rec.XScale = rec.YScale = 0;
    C->CurrentSpace = 0;
    C->Iterate(Proc, Data, rec);
  }
  iterating_ = false;
  if (C->OnViewport) C->OnViewport(this);
}

// A directly set Boundary wins over the handle. Otherwise the Owner list, or failing that the
// converter's entities, is searched anew on each call.
TzkDXFEntity* TzkDXFViewport::GetBoundary(TzkDXFConverter* C) {
  if (Boundary) return Boundary;
  if (BoundaryHandle == 0) return nullptr;
  const std::vector<TzkDXFEntity*>* list =
      Owner ? Owner : (C && C->Entities ? &C->Entities->Children : nullptr);
  if (!list) return nullptr;
  for (TzkDXFEntity* e : *list)
    if (e->GetHandle() == BoundaryHandle) return e;
  return nullptr;  // no entity carries the handle: no clip boundary
}

void TzkDXFVport::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (C) C->VportLoaded = true;
}

}  // namespace orvel
