// Blocks and block references.
#include "importmodel/DxfBlock.h"

#include <algorithm>
#include <typeinfo>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfXref.h"
#include "importmodel/Extrusion.h"
#include "importtext/ModelText.h"

namespace orvel {

namespace {

// Counts one level of block nesting on the converter for the lifetime of the guard.
class NestingGuard {
 public:
  explicit NestingGuard(TzkDXFConverter* c) : c_(c) {
    if (c_) ++c_->BlockDepth;
  }
  ~NestingGuard() {
    if (c_) --c_->BlockDepth;
  }
  bool TooDeep() const { return c_ && c_->BlockDepth > kMaxBlockNesting; }

 private:
  TzkDXFConverter* c_;
};

// Gives a converter that iterates without a record of its own a record for the expansion.
class IterateScope {
 public:
  IterateScope(TzkDXFConverter* c, TzkCADIterate& rec) : c_(c), had_(c->CurrentIterate) {
    if (!had_) c_->CurrentIterate = &rec;
  }
  ~IterateScope() {
    if (!had_) c_->CurrentIterate = nullptr;
  }

 private:
  TzkDXFConverter* c_;
  TzkCADIterate* had_;
};

// Sets a flag for the lifetime of the guard (also when an error passes through).
class FlagScope {
 public:
  explicit FlagScope(bool& f) : f_(f) { f_ = true; }
  ~FlagScope() { f_ = false; }

 private:
  bool& f_;
};

}  // namespace

void TzkDXFBlock::Loaded(TzkDXFConverter* C) {
  if (BoxFinal || computing_) return;  // a block met again inside its own box computation
  if (computed_ && C && C == Converter && computedAt_ == C->LoadSerial) return;
  Converter = C;
  NestingGuard guard(C);
  if (guard.TooDeep()) {
    // Met past the nesting limit, the block counts for nothing in the boxes above it, which
    // then become final: left waiting, it would be computed again on every path through the
    // levels above (twice a level). Met nearer the top later, it is computed then.
    UnresolvedInsert = -1;
    return;
  }
  FlagScope computing(computing_);
  if ((Flags & (4 | 32)) && !XrefPath.empty() && !Xref && C) {
    auto* xref = new TzkDXFXref;
    xref->Converter = C;
    xref->Layer = Layer;
    if (xref->AddCADImage(XrefPath)) {
      xref->Loaded(C);
      Children.push_back(xref);
      Xref = xref;
    } else {
      delete xref;
    }
  }
  if (UpperCase(Name).find("*PAPER_SPACE") != std::string::npos && !Children.empty()) {
    IsPaperSpace = true;
    PaperSpace = 2;
    TzkDXFGroup::Loaded(C);
    BoxFinal = true;
  } else {
    ApplyBox();
    BoxFinal = UnresolvedInsert == -1;
  }
  computed_ = C != nullptr;
  computedAt_ = C ? C->LoadSerial : 0;
}

void TzkDXFBlock::ApplyBox() {
  Box = cnstBadRect;
  UnresolvedInsert = -1;
  for (std::size_t i = 0; i < Children.size(); ++i) {
    TzkDXFEntity* e = Children[i];
    if (!e->GetVisibility()) continue;
    if (typeid(*e) == typeid(TzkDXFAttdef) && static_cast<TzkDXFAttdef*>(e)->AttFlags == 0)
      continue;
    UnionFRect(Box, e->GetBox());
    auto* ins = EntityCast<TzkDXFInsert>(e);
    if (ins && ins->PendingConverter) {
      Box = cnstBadRect;
      UnresolvedInsert = int(i);
      return;
    }
  }
}

bool TzkDXFBlock::AddEntity(TzkDXFEntity* E) {
  ++AddedCount;
  if (auto* vp = EntityCast<TzkDXFViewport>(E)) {
    NumberViewport(vp);
    vp->Owner = &Children;
  }
  if (BoxFinal || !E || EntityCast<TzkDXFSeqend>(E)) return false;
  Children.push_back(E);
  return true;
}

bool TzkDXFBlock::DeleteEntity(TzkDXFEntity* E, bool Free) {
  if (!TakeOut(E)) return false;
  --AddedCount;
  if (E == Xref) Xref = nullptr;
  if (Free) delete E;
  return true;
}

std::string TzkDXFBlock::EntName() { return Name.empty() ? TzkDXFEntity::EntName() : Name; }

TzkDXFInsert::~TzkDXFInsert() {
  for (TzkDXFAttrib* a : Attribs) delete a;
}

TzkDXFEntity* TzkDXFInsert::GetEntity(int I) const {
  return (I >= 0 && I < int(Attribs.size())) ? Attribs[std::size_t(I)] : nullptr;
}

bool TzkDXFInsert::AddEntity(TzkDXFEntity* E) {
  if (!E || typeid(*E) != typeid(TzkDXFAttrib)) return false;
  Attribs.push_back(static_cast<TzkDXFAttrib*>(E));
  return true;
}

std::string TzkDXFInsert::EntName() {
  std::string n = TzkDXFEntity::EntName();
  if (Block) n += " " + Block->Name;
  return n;
}

TFRect TzkDXFInsert::GetBox() {
  if (PendingConverter) Resolve(PendingConverter);
  return Box;
}

TzkDXFBlock* TzkDXFInsert::FindBlock(TzkDXFConverter* C, std::string_view Name) {
  TzkDXFBlock* b = C ? C->BlockByName(Name) : nullptr;
  if (b) BlockName.clear();
  else if (BlockName.empty()) BlockName = Name;
  return b;
}

void TzkDXFInsert::Resolve(TzkDXFConverter* C) {
  // The nesting is counted by the block's box computation, which every return here passes.
  if (!BlockName.empty()) Block = FindBlock(C, BlockName);
  if (Block) Block->ChkBox(C);
  // Read to its end, the drawing defines no block of that name: the reference waits for none,
  // and the blocks above it are placed (they wait for it, and would be drawn unplaced).
  else if (C && !C->Loading) PendingConverter = nullptr;
  Loaded(C);
}

void TzkDXFInsert::ComposeMatrix() {
  InitializeMatrix();
  const TFPoint base = Block ? Block->BasePoint : TFPoint{};
  Matrix = MatXMat(Matrix, StdMat(cnstFPointSingle, {-base.X, -base.Y, -base.Z}));
  Matrix = MatXMat(Matrix, StdMat(Scale, cnstFPointZero));
  Matrix = MatXMat(Matrix, MatFromExtr(Extrusion, Angle));
  Matrix = MatXMat(Matrix, StdMat(cnstFPointSingle, Point));
}

void TzkDXFInsert::Loaded(TzkDXFConverter* C) {
  Converter = C;
  Box = cnstBadRect;
  if (Block) {
    if (!Block->BoxFinal) Block->Loaded(C);
    if (Block->UnresolvedInsert < 0) PendingConverter = nullptr;
  }
  if (!Block || (Block->Children.empty() && Attribs.empty()) || Block->UnresolvedInsert >= 0)
    return;
  if (Block->Xref && C &&
      std::find(C->XRefs.begin(), C->XRefs.end(), Block->Xref) == C->XRefs.end())
    C->XRefs.push_back(Block->Xref);
  Box = Block->Box;
  if (IsNonDefaultExtrusion(Extrusion)) DoExtrusion(Point, Extrusion);
  ComposeMatrix();
  if (!Block->Children.empty() && !IsBadRect(Box)) {
    TransRectCorners(Box, Matrix);
    // A grid's copies lie between those at its corners.
    const TFRect first = Box;
    const int rows = GridRows() - 1, columns = GridColumns() - 1;
    for (const auto& [row, column] : {std::pair{rows, 0}, {0, columns}, {rows, columns}}) {
      const TFPoint o = GridOffset(row, column);
      UnionFRect(Box, {first.Left + o.X, first.Top + o.Y, first.Z1 + o.Z, first.Right + o.X,
                       first.Bottom + o.Y, first.Z2 + o.Z});
    }
  }
  for (TzkDXFAttrib* a : Attribs)
    if (!(a->AttFlags & 1)) UnionFRect(Box, a->GetBox());
  if (!Layer && C) Layer = C->LayerByName("0");
}

void TzkDXFInsert::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  Expanding = C && C->ExpandInserts && Block;
  if (!Expanding) {
    Proc(Data, this);
    return;
  }
  if (C->Stopped()) {
    Expanding = false;
    return;
  }
  NestingGuard guard(C);
  if (guard.TooDeep() || Block->Expanding) {
    // Past the nesting limit, or a block that holds itself: nothing more of it is handed out,
    // and the read says once that it was cut.
    C->Outermost()->NestingCut = true;
    Expanding = false;
    return;
  }
  // Each attribute finds its definition by tag: looked up once per reference, not by a walk
  // over the block for every attribute of every copy.
  const AttdefsByTag attdefs = BlockAttdefs();
  // Each copy of a grid, row by row, as ezdxf's multi_insert places them.
  const int rows = GridRows(), columns = GridColumns();
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      if (C->Stopped()) break;
      // Blocks that insert others several times each multiply their records at every level:
      // past the budget of the read nothing more is handed out, and the read says it was cut.
      long& handed = C->ExpansionCount();
      handed += 1 + long(Attribs.size() + Block->Children.size());
      if (TzkDXFConverter* top = C->Outermost(); handed > top->RecordBudget) {
        top->CapacityExceeded = true;
        Expanding = false;
        return;
      }
      Expanding = true;
      ExpandCopy(C, Proc, Data, GridOffset(row, column), attdefs);
    }
  Expanding = false;
}

TFPoint TzkDXFInsert::GridOffset(int Row, int Column) const {
  if (Row == 0 && Column == 0) return {};
  return PtXMat({Column * ColumnSpacing, Row * RowSpacing, 0}, MatFromExtr(Extrusion, Angle));
}

TzkDXFInsert::AttdefsByTag TzkDXFInsert::BlockAttdefs() const {
  AttdefsByTag byTag;
  if (Attribs.empty() || !Block) return byTag;
  for (TzkDXFEntity* e : Block->Children) {
    auto* d = EntityCast<TzkDXFAttdef>(e);
    if (d && typeid(*d) == typeid(TzkDXFAttdef)) byTag.try_emplace(d->Tag, d);
  }
  return byTag;
}

void TzkDXFInsert::ExpandCopy(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data,
                              const TFPoint& Offset, const AttdefsByTag& Attdefs) {
  const bool moved = Offset.X != 0 || Offset.Y != 0 || Offset.Z != 0;
  const TFMatrix move = StdMat(cnstFPointSingle, Offset);
  const TFMatrix matrix = moved ? MatXMat(Matrix, move) : Matrix;
  TzkDXFConverter* root = nullptr;
  TFMatrix savedTransform;
  if (Converter) {
    TFMatrix m;
    root = Converter->GetMainConverter(m);
    savedTransform = root->Transform3d;
    root->Transform3d = MatXMat(matrix, m);
  }
  TzkCADIterate local;
  TzkCADIterate& rec = C->CurrentIterate ? *C->CurrentIterate : local;
  IterateScope scope(C, rec);
  const TzkCADIterate saved = rec;
  // The attributes of a copy stand where the grid moves them.
  const TFMatrix outer = moved ? MatXMat(move, saved.Matrix) : saved.Matrix;
  const TFMatrix* savedOuter = OuterMatrix;
  OuterMatrix = &outer;
  Owner = rec.Insert;
  rec.Insert = this;
  rec.XScale = rec.YScale = 0;
  rec.Color = GetColor();
  rec.Matrix = outer;
  for (TzkDXFAttrib* a : Attribs) {
    const auto found = Attdefs.find(a->Tag);
    TzkDXFAttdef* def = found == Attdefs.end() ? nullptr : found->second;
    if (def) {
      if (!(def->AttFlags & 2)) def->Skip = true;
      a->Invoke(C, Proc, Data);
    } else if (!(a->AttFlags & 1)) {
      a->Invoke(C, Proc, Data);
    }
  }
  rec.XScale = rec.YScale = 0;
  rec.Matrix = MatXMat(matrix, saved.Matrix);
  if (C->OnInsert) C->OnInsert(this);
  const int space = Block->PaperSpace;
  Block->PaperSpace = PaperSpace;
  Block->Expanding = true;
  Block->Iterate(C, Proc, Data);
  Block->Expanding = false;
  Block->PaperSpace = space;
  OuterMatrix = savedOuter;
  rec = saved;
  Owner = rec.Insert;
  if (root) root->Transform3d = savedTransform;
  Expanding = false;
  if (C->OnInsert) C->OnInsert(this);
}

void TzkDXFInsert::AssignEntity(TzkDXFEntity* E) {
  TzkDXFCustomVertex::AssignEntity(E);
  auto* s = EntityCast<TzkDXFInsert>(E);
  if (!s) return;
  Angle = s->Angle;
  for (TzkDXFAttrib* a : Attribs) delete a;
  Attribs.clear();
  for (TzkDXFAttrib* a : s->Attribs) {
    auto* copy = new TzkDXFAttrib;
    copy->AssignEntity(a);
    if (Converter) Converter->Loads(copy);
    Attribs.push_back(copy);
  }
  Block = s->Block;
  Color = s->Color;
  Extrusion = s->Extrusion;
  Matrix = s->Matrix;
  BlockName = s->BlockName;
  Owner = s->Owner;
  PendingConverter = s->PendingConverter;
  Scale = s->Scale;
  ColumnCount = s->ColumnCount;
  RowCount = s->RowCount;
  ColumnSpacing = s->ColumnSpacing;
  RowSpacing = s->RowSpacing;
  if (s->OuterMatrix) {
    ownOuter_ = *s->OuterMatrix;
    OuterMatrix = &ownOuter_;
  } else {
    OuterMatrix = nullptr;
  }
}

TzkDXFLayer* TzkDXFInsert::RealLayer() const {
  const TzkDXFInsert* ins = this;
  for (int depth = 0; ins && depth <= kMaxBlockNesting; ++depth) {
    if ((ins->Layer && ins->Layer->Name != "0") || !ins->Owner) return ins->Layer;
    ins = ins->Owner;
  }
  return Layer;
}

std::int32_t TzkDXFInsert::RealColor(std::int32_t C) const {
  const TzkDXFInsert* ins = this;
  for (int depth = 0; ins && depth <= kMaxBlockNesting; ++depth) {
    if (C != kColorByLayer) return C;
    C = ins->Color;
    ins = ins->Owner;
  }
  return C;
}

TzkDXFAttrib* TzkDXFInsert::Attrib(const std::string& Tag, TFPoint* P) {
  for (TzkDXFAttrib* a : Attribs) {
    if (a->Tag != Tag) continue;
    if (Expanding && P && OuterMatrix) *P = PtXMat(a->StartPoint, *OuterMatrix);
    return a;
  }
  return nullptr;
}

}  // namespace orvel
