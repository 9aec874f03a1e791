// The DXF reader: line pairs, the group store, the name table and the commit of each object
// kind to its model class.
#include "importmodel/DxfReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "importmodel/BinaryDxf.h"
#include "importmodel/DxfAcis.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/DxfPolyline.h"
#include "importmodel/DxfText.h"
#include "importtext/ModelText.h"
#include "platform/Encoding.h"

namespace orvel {

namespace {

// The position of a name here is its row in kRows, and CreateEntity links the two by index alone,
// so a name added here needs its row at the same place there. kRows has one row more, 44, which
// serves any name not in this table.
constexpr std::array<std::string_view, 44> kNames = {
    "SEQEND", "VERTEX", "LINE", "SOLID", "CIRCLE", "ARC", "ELLIPSE", "DIMENSION", "LEADER",
    "LTYPE", "LAYER", "BLOCK_RECORD", "POLYLINE", "LWPOLYLINE", "SPLINE", "HATCH", "INSERT",
    "TEXT", "MTEXT", "ATTDEF", "VIEWPORT", "TABLE", "BLOCK", "VPORT", "3DFACE", "POINT",
    "ATTRIB", "SECTION", "LAYOUT", "ENDSEC", "ENDTAB", "ENDBLK", "EOF", "IMAGE", "IMAGEDEF",
    "STYLE", "DIMSTYLE", "REGION", "3DSOLID", "BODY", "SORTENTSTABLE", "ACAD_TABLE",
    "OLE2FRAME", "DIMASSOC"};

static_assert([] {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    for (std::size_t j = i + 1; j < kNames.size(); ++j)
      if (kNames[i] == kNames[j]) return false;
  return true;
}(), "each object name stands in the table once");

// The position in this list is cast to TConvSection in TdxfTable::Commit, so the order must stay
// that of the enumeration: a section named ENTITIES registers as value 2, a table named LAYER as
// value 4.
constexpr std::array<std::string_view, 8> kDxfSectionNames = {
    "TABLES", "BLOCKS", "ENTITIES", "LTYPE", "LAYER", "STYLE", "DIMSTYLE", "BLOCK_RECORD"};

TzkDXFConverter* Conv(TdxfReader& R) { return R.Converter; }

// ---- Structure -----------------------------------------------------------------------------

class TdxfSeqend : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  // Tells ReadEntities to leave its loop once this object's pairs are read. SEQEND, ENDSEC,
  // ENDTAB, ENDBLK and EOF share this reader and have no model, so nothing is handed to the parent
  // for them.
  bool IsSeqend() const override { return true; }
};

class TdxfPenTableItem : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    if (auto* t = EntityCast<TzkDXFPenTableItem>(Entity)) t->Name = Strings[2];
  }
};

class TdxfLType : public TdxfPenTableItem {
 public:
  using TdxfPenTableItem::TdxfPenTableItem;
  // Group 49 comes once per dash, and the group store keeps just the last value of a code, so each
  // tick goes to the model as it is read and keeps its file order.
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    auto* lt = EntityCast<TzkDXFLineType>(Entity);
    if (!lt) return;
    if (R.Code == 46) lt->Lines.SetScale(R.FloatValue());
    else if (R.Code == 49) lt->Lines.AddTick(R.FloatValue());
  }
};

class TdxfLayer : public TdxfPenTableItem {
 public:
  using TdxfPenTableItem::TdxfPenTableItem;
  void ReadProperty(TdxfReader& R) override {
    // The base call must come first: it puts group 6 into Strings[6], from which the line type is
    // looked up below.
    TdxfEntity::ReadProperty(R);
    auto* l = EntityCast<TzkDXFLayer>(Entity);
    if (!l) return;
    if (R.Code == 6) l->Lines = Conv(R)->LinesByName(Strings[6]);
    else if (R.Code == 70) l->Flags = std::uint8_t(R.IntValue());
    else if (R.Code == 290) l->Plotting = R.IntValue() != 0;
  }
};

class TdxfBlockRecord : public TdxfPenTableItem {
 public:
  using TdxfPenTableItem::TdxfPenTableItem;
};

class TdxfStyle : public TdxfPenTableItem {
 public:
  explicit TdxfStyle(TzkDXFEntity* M) : TdxfPenTableItem(M) {
    // Defaults are written before the pairs are read, so a record that leaves a group out keeps
    // them and one that has it overwrites them.
    Strings[2] = "STANDARD";
    Strings[3] = "txt";
    D(41) = 1.0;
    D(42) = 2.5;
  }
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    // Group 1000 lies outside the group store, so it is taken here; if several stand in the
    // record, the last one stays as the face name.
    if (R.Code == 1000)
      if (auto* s = EntityCast<TzkDXFStyle>(Entity)) s->FaceName = std::string(TrimView(R.Value));
  }
  void Commit(TdxfReader& R) override {
    TdxfPenTableItem::Commit(R);
    auto* s = EntityCast<TzkDXFStyle>(Entity);
    if (!s) return;
    s->FixedHeight = float(D(40));
    s->WidthFactor = float(D(41));
    s->LastHeight = float(D(42));
    s->ObliqueAngle = float(D(50));
    s->Flags = std::uint8_t(I(70));
    s->Generation = std::uint8_t(I(71) & 0xFF);
    s->PrimaryFontFile = std::string(TrimView(Strings[3]));
    // Two cases differ here: a record without group 3 keeps "txt" from the constructor, while one
    // whose group 3 is blank ends up with sDefaultSHXFont.
    if (s->PrimaryFontFile.empty()) s->PrimaryFontFile = sDefaultSHXFont;
    s->BigFontFile = std::string(TrimView(Strings[4]));
  }
};

class TdxfTable : public TdxfEntity {
 public:
  explicit TdxfTable(TzkDXFEntity* M) : TdxfEntity(M) {
    // The records of a table or section follow it as separate objects, so reading them does not
    // depend on a group 66. With SeqendEnds off, a SEQEND left over from a polyline does not close
    // the table; ENDTAB and ENDSEC still do.
    EntitiesFollow = true;
    SeqendEnds = false;
  }
  void ReadProperty(TdxfReader& R) override {
    if (R.Code == 2 && seenName_) return;  // a second group 2 is not the table's name
    if (R.Code == 2) seenName_ = true;
    TdxfEntity::ReadProperty(R);
  }
  void Commit(TdxfReader& R) override {
    // Emptied so that CommitTo neither looks up a layer for a table or section nor marks one as
    // used.
    Strings[8] = {};
    TdxfEntity::Commit(R);
    auto* t = EntityCast<TzkDXFTable>(Entity);
    if (!t) return;
    t->Name = UpperCase(Strings[2]);
    // ReadState commits an object before it reads the objects that follow inside it, so the
    // converter knows this table by the time its first record is created.
    for (std::size_t i = 0; i < kDxfSectionNames.size(); ++i)
      if (t->Name == kDxfSectionNames[i]) Conv(R)->SetSection(TConvSection(i), t);
  }

 private:
  bool seenName_ = false;
};

class TdxfVport : public TdxfEntity {
 public:
  // The direction of groups 16, 26 and 36 starts as straight down the Z axis, which Load later
  // takes as a flat view if the record gives nothing else.
  explicit TdxfVport(TzkDXFEntity* M) : TdxfEntity(M) { P(6) = {0, 0, 1}; }
  void Commit(TdxfReader& R) override {
    // Other named viewports are passed over, and the base commit is not called for any. If several
    // records bear this name, the last one read sets the view.
    if (UpperCase(Strings[2]) != "*ACTIVE") return;
    Conv(R)->ViewDirection = P(6);
    Conv(R)->ViewTwist = float(D(51));
  }
};

class TdxfBlock : public TdxfEntity {
 public:
  explicit TdxfBlock(TzkDXFEntity* M) : TdxfEntity(M) {
    // As for a table, the entities of a block follow its header as objects of their own and end at
    // ENDBLK, not at a stray SEQEND.
    EntitiesFollow = true;
    SeqendEnds = false;
  }
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    // The group store has no place for code 330, so the owner is kept here until Commit; the upper
    // case gives one spelling to handles written as "1f" and "1F".
    if (R.Code == 330) owner_ = UpperCase(R.Value);
  }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    auto* b = EntityCast<TzkDXFBlock>(Entity);
    if (!b) return;
    b->OwnerHandle = owner_;
    b->BasePoint = P(0);
    b->Name = std::string(TrimView(Strings[2]));
    b->XrefPath = std::string(TrimView(Strings[1]));
    b->Flags = std::uint8_t(I(70) & 0xFF);
  }

 private:
  std::string owner_;
};

class TdxfLayout : public TdxfEntity {
 public:
  // The value -1 stands for "no group 67 given". CommitTo reduces group 67 to 0 or 1 and would
  // turn -1 into 1, so Commit below sets the raw value again after the base commit.
  explicit TdxfLayout(TzkDXFEntity* M) : TdxfEntity(M) { I(67) = -1; }
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    auto* l = EntityCast<TzkDXFLayout>(Entity);
    if (!l) return;
    // Groups 1 and 330 may occur more than once in a layout record; each occurrence overwrites the
    // one before, so the last one counts.
    if (R.Code == 1) l->Name = std::string(R.Value);
    else if (R.Code == 72) l->Flags = std::int16_t(R.IntValue());
    else if (R.Code == 330) l->BlockRecordHandle = R.HandleValue();
  }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    if (Entity) Entity->SetPaperSpace(I(67));
  }
};

class TdxfImageDef : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    if (auto* d = EntityCast<TzkDXFImageDef>(Entity)) d->FileName = Strings[1];
  }
};

class TdxfSortEntsTable : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void ReadProperty(TdxfReader& R) override {
    auto* t = EntityCast<TzkDXFSortEntsTable>(Entity);
    if (!t) return;
    // Group 5 has two meanings, told apart by position: before the first 331 it is the table's own
    // handle, after it a sort handle. With 5=A, 331=1F, 5=2B the table gets handle 0xA, entity
    // handle 0x1F and sort handle 0x2B, so equal positions in the two lists belong together.
    if (R.Code == 5) {
      if (!seen331_) t->Handle = R.HandleValue();
      else t->SortHandles.push_back(R.HandleValue());
    } else if (R.Code == 331) {
      seen331_ = true;
      t->EntityHandles.push_back(R.HandleValue());
    }
  }
  // Left empty on purpose of the handle: ReadProperty does not fill Strings[5], so the base commit
  // would replace the handle already set with -1.
  void Commit(TdxfReader&) override {}

 private:
  bool seen331_ = false;
};

// Makes no entity of its own (its row in kRows has no model); it only links a dimension that is
// already in the drawing to the object it measures.
class TdxfDimAssoc : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void ReadProperty(TdxfReader& R) override {
    if (R.Code == 330) dim_ = R.HandleValue();
    else if (R.Code == 331) object_ = R.HandleValue();
  }
  void Commit(TdxfReader& R) override {
    // A handle is -1 both when its group is absent and when its text cannot be read as one; either
    // way there is nothing to link.
    if (dim_ == -1 || object_ == -1) return;
    auto byHandle = [&](std::int32_t h) {
      // The search covers the entities the converter holds at this moment, so both the dimension
      // and the object must stand earlier in the text than this record.
      return R.EntityHandles.Find(
          Conv(R)->Entities, h,
          [](TzkDXFEntity* e) { return std::optional<std::int32_t>(e->GetHandle()); },
          TChildOfKey::First);
    };
    if (auto* dim = EntityCast<TzkDXFDimension>(byHandle(dim_)))
      dim->Associated = byHandle(object_);
  }

 private:
  std::int32_t dim_ = -1, object_ = -1;
};

// ---- Drawable entities ---------------------------------------------------------------------

class TdxfPenLine : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    SetLType(R);
    PenLineFields(EntityCast<TzkDXFPenLine>(Entity));
  }

 protected:
  // Takes the target as an argument because TdxfACIS fills the pen line inside its entity rather
  // than the entity itself. A null target, as when the model is no pen line, is passed over.
  void PenLineFields(TzkDXFPenLine* p) {
    if (!p) return;
    p->Point = P(0);
    p->Extrusion = Extrusion;
    p->ZThick = float(Thickness);
    // Group 370 counts hundredths: 25 becomes 0.25. Negative codes are scaled the same way, so -1
    // arrives as -0.01.
    p->LineWeight = float(LineWeight / 100.0);
  }
};

class TdxfLine : public TdxfPenLine {
 public:
  using TdxfPenLine::TdxfPenLine;
  void Commit(TdxfReader& R) override {
    TdxfPenLine::Commit(R);
    if (auto* l = EntityCast<TzkDXFLine>(Entity)) l->Point1 = P(1);
  }
};

class TdxfSolid : public TdxfLine {
 public:
  using TdxfLine::TdxfLine;
  void Commit(TdxfReader& R) override {
    TdxfLine::Commit(R);
    if (auto* s = EntityCast<TzkDXFSolid>(Entity)) {
      s->Point2 = P(2);
      s->Point3 = P(3);
    }
  }
};

class TdxfFace : public TdxfSolid {
 public:
  using TdxfSolid::TdxfSolid;
  void Commit(TdxfReader& R) override {
    TdxfSolid::Commit(R);
    if (auto* f = EntityCast<TzkDXF3dFace>(Entity)) f->Flags = I(70);
  }
};

class TdxfImageEnt : public TdxfSolid {
 public:
  using TdxfSolid::TdxfSolid;
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    if (R.Code == 340)
      if (auto* i = EntityCast<TzkDXFImageEnt>(Entity)) i->ImageDefHandle = R.HandleValue();
  }
};

class TdxfACIS : public TdxfPenLine {
 public:
  using TdxfPenLine::TdxfPenLine;
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    // The data comes in many lines under groups 1 and 3. The store would keep just the last of
    // each, so they are joined here in the order they are read.
    if (R.Code == 1 || R.Code == 3)
      if (auto* a = EntityCast<TzkDXFACISEntity>(Entity)) a->Data.append(R.Value);
  }
  void Commit(TdxfReader& R) override {
    auto* a = EntityCast<TzkDXFACISEntity>(Entity);
    if (!a) return;
    // The values belong to the entity's own pen line; the entity keeps only the handle.
    TzkDXFPenLine* pen = a->PenLine.get();
    CommitTo(R, pen);
    SetLType(R, pen);
    PenLineFields(pen);
    a->Handle = pen->Handle;
    a->SrcStart = SrcStart;
    a->SrcEnd = SrcEnd;
  }
};

class TdxfVertex : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    auto* v = EntityCast<TzkDXFVertex>(Entity);
    if (!v) return;
    v->Point = P(0);
    v->StartWidth = float(D(40));
    v->EndWidth = float(D(41));
    v->Bulge = D(42);
    v->Flags = std::uint8_t(I(70) & 0xFF);
    for (int k = 0; k < 4; ++k) v->SetPolyFaceIndex(k, I(71 + k));
  }
};

class TdxfPolyLine : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  // With this name ReadEntities takes VERTEX objects up to the SEQEND and gives control back at
  // the first object of another kind.
  std::string_view MemberName() const override { return "VERTEX"; }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    SetLType(R);
    auto* p = EntityCast<TzkDXFPolyline>(Entity);
    if (!p) return;
    p->Extrusion = Extrusion;
    p->ZThick = float(Thickness);
    p->LineWeight = float(LineWeight / 100.0);
    p->StartWidth = float(D(40));
    p->EndWidth = float(D(41));
    p->GlobalWidth = float(D(43));
    p->Flags = I(70);
    // Groups 73 and 74, where not zero, take the place of 71 and 72 as the mesh counts: 71=4 with
    // 73=13 gives MeshM 13. A record without them keeps 71 and 72.
    if (I(73) != 0) I(71) = I(73);
    if (I(74) != 0) I(72) = I(74);
    p->MeshM = I(71);
    p->MeshN = I(72);
  }
};

// The shortest text of one light-weight polyline vertex: "10\n0\n20\n0\n".
constexpr std::size_t kMinLwVertexBytes = 10;

class TdxfLWPline : public TdxfPolyLine {
 public:
  using TdxfPolyLine::TdxfPolyLine;
  void ReadProperty(TdxfReader& R) override {
    if (R.Code == 10) {
      // A group 10 starts a vertex, so the one before it is complete only now. This must run
      // before the base call, which overwrites the X of P(0). For 10, 20, 42, 10, 20 the second 10
      // stores the first vertex with its bulge, and Commit stores the second.
      Complete();
      pending_ = true;
    } else if (R.Code == 90) {
      ReserveVertices(R);
    }
    TdxfEntity::ReadProperty(R);
  }
  void Commit(TdxfReader& R) override {
    // No further group 10 follows the last vertex, so it is stored here. Once a vertex was stored,
    // groups 40 and 41 are back at 0 and the base commit gives the polyline itself no start or end
    // width; the global width of group 43 stays.
    Complete();
    TdxfPolyLine::Commit(R);
  }

 private:
  void Complete() {
    if (!pending_) return;
    pending_ = false;
    auto* p = EntityCast<TzkDXFPolyline>(Entity);
    if (!p) return;
    // The record gives one height, group 38, for the whole polyline. It is copied into each
    // vertex, and so has to be read before the first vertex is completed.
    P(0).Z = Elevation;
    auto* v = new TzkDXFVertex;
    v->Point = P(0);
    v->StartWidth = float(D(40));
    v->EndWidth = float(D(41));
    v->Bulge = D(42);
    // AddEntity takes ownership when it accepts the vertex; on refusal it is still ours to delete.
    // These vertices are not made by CreateEntity, so OnCreate is not called for them.
    if (!p->AddEntity(v)) delete v;
    // Width and bulge belong to one vertex. Without the reset, a vertex that leaves these groups
    // out would inherit them from the one before.
    D(40) = D(41) = D(42) = 0;
  }
  // The vertex count the record announces, believed only as far as the bytes left can hold
  // that many vertices.
  void ReserveVertices(TdxfReader& R) {
    auto* p = EntityCast<TzkDXFPolyline>(Entity);
    const std::int32_t n = R.IntValue();
    if (!p || n <= 0) return;
    // With 1,000,000 vertices announced and 5,000 bytes left, space for 500 is reserved. This is a
    // saving only: the list still grows with the vertices really read, whatever the count said.
    const std::size_t fit = std::size_t(R.TextEnd - R.Cursor) / kMinLwVertexBytes;
    p->Vertexes.reserve(std::min(std::size_t(n), fit));
  }
  bool pending_ = false;
};

class TdxfCircle : public TdxfPolyLine {
 public:
  // The default end angle closes the full turn for an arc that gives no group 51, since TdxfArc
  // reads its angles from groups 50 and 51.
  explicit TdxfCircle(TzkDXFEntity* M) : TdxfPolyLine(M) { D(51) = 360; }
  void Commit(TdxfReader& R) override {
    TdxfPolyLine::Commit(R);
    if (auto* c = EntityCast<TzkDXFCircle>(Entity)) {
      c->Point = P(0);
      c->Radius = D(40);
    }
  }
};

class TdxfArc : public TdxfCircle {
 public:
  using TdxfCircle::TdxfCircle;
  void Commit(TdxfReader& R) override {
    TdxfCircle::Commit(R);
    if (auto* a = EntityCast<TzkDXFArc>(Entity)) {
      a->StartAngle = D(50);
      a->EndAngle = D(51);
    }
  }
};

class TdxfEllipse : public TdxfArc {
 public:
  // The end parameter, in radians, defaults to a full turn. It becomes 360 degrees in Commit, the
  // unit TdxfArc uses.
  explicit TdxfEllipse(TzkDXFEntity* M) : TdxfArc(M) { D(42) = 2 * M_PI; }
  void Commit(TdxfReader& R) override {
    // An ellipse gives its ends in groups 41 and 42 as radians. They are moved to the places of 50
    // and 51 before the arc's commit reads those: 42 = π/2 becomes an end angle of 90.
    D(50) = Degree(D(41));
    D(51) = Degree(D(42));
    TdxfArc::Commit(R);
    if (auto* e = EntityCast<TzkDXFEllipse>(Entity)) {
      e->MajorAxis = P(1);
      e->Ratio = D(40);
    }
  }
};

class TdxfSpline : public TdxfPolyLine {
 public:
  using TdxfPolyLine::TdxfPolyLine;
  void ReadProperty(TdxfReader& R) override {
    auto* s = EntityCast<TzkDXFSpline>(Entity);
    if (s) {
      if (R.Code == 10) {
        // As with light-weight polylines, a new group 10 or 11 shows that the previous point is
        // complete. It is stored before the base call at the end overwrites P(0) or P(1); Commit
        // stores the last point of each kind.
        CompleteControl(s);
        pendingControl_ = true;
      } else if (R.Code == 11) {
        CompleteFit(s);
        pendingFit_ = true;
      } else if (R.Code == 40) {
        // Group 40 repeats once per knot, so each is handed over at once; the store would keep the
        // last alone.
        s->AddKnot(R.FloatValue());
      }
    }
    TdxfEntity::ReadProperty(R);
  }
  void Commit(TdxfReader& R) override {
    if (auto* s = EntityCast<TzkDXFSpline>(Entity)) {
      CompleteControl(s);
      CompleteFit(s);
    }
    TdxfPolyLine::Commit(R);
  }

 private:
  void CompleteControl(TzkDXFSpline* s) {
    // The flag keeps a spline without any group 10 from receiving a point made of the store's
    // initial values, and a point from being stored twice.
    if (pendingControl_) s->Controls.push_back(P(0));
    pendingControl_ = false;
  }
  void CompleteFit(TzkDXFSpline* s) {
    if (pendingFit_) s->Fits.push_back(P(1));
    pendingFit_ = false;
  }
  bool pendingControl_ = false, pendingFit_ = false;
};

class TdxfLeader : public TdxfSpline {
 public:
  // Group 71 starts at 1, so a leader that does not mention its arrowhead has one.
  explicit TdxfLeader(TzkDXFEntity* M) : TdxfSpline(M) { I(71) = 1; }
  void ReadProperty(TdxfReader& R) override {
    auto* l = EntityCast<TzkDXFLeader>(Entity);
    switch (R.Code) {
      case 40:
      // Returning here keeps these sizes out of the knots, where TdxfSpline would put group 40,
      // and out of the widths, which TdxfPolyLine reads from 40 and 41.
      case 41: return;
      case 211:
        if (l) l->ArrowInsert->SetAngle(Degree(ZKArcCos(R.FloatValue())));
        return;
      case 1005:
        if (l) l->ArrowBlockHandle = std::string(R.Value);
        return;
      case 1070:
        // The extended data comes in pairs: 1070 gives the number of a setting and the 1040 after
        // it the value. So 1070=41 followed by 1040=2.5 sets ArrowSize to 2.5, while a 1040 after
        // any number but 40 or 41 is dropped.
        remembered_ = R.IntValue();
        return;
      case 1040:
        if (l && remembered_ == 40) l->DimScale = float(std::fabs(R.FloatValue()));
        if (l && remembered_ == 41) l->ArrowSize = float(std::fabs(R.FloatValue()));
        return;
      default: TdxfSpline::ReadProperty(R);
    }
  }
  void Commit(TdxfReader& R) override {
    TdxfSpline::Commit(R);
    if (auto* l = EntityCast<TzkDXFLeader>(Entity)) {
      l->ArrowHead = I(71) != 0;
      l->IsSplinePath = I(72) == 1;
    }
  }

 private:
  int remembered_ = 0;
};

// ---- Block references, dimensions, texts ---------------------------------------------------

class TdxfInsert : public TdxfEntity {
 public:
  // Scales a record leaves out must be 1, not 0, or the block would shrink to a point.
  explicit TdxfInsert(TzkDXFEntity* M) : TdxfEntity(M) { D(41) = D(42) = D(43) = 1.0; }
  std::string_view MemberName() const override { return "ATTRIB"; }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    auto* i = EntityCast<TzkDXFInsert>(Entity);
    if (!i) return;
    i->PendingConverter = Conv(R);
    i->Point = P(0);
    i->Extrusion = Extrusion;
    i->Scale = {D(41), D(42), D(43)};
    i->SetAngle(D(50));
    i->Block = i->FindBlock(Conv(R), Strings[2]);
    // A MINSERT's grid; a dimension's 70 and 71 say other things.
    if (typeid(*i) == typeid(TzkDXFInsert)) {
      // A count that is absent, zero or negative becomes 1, so an ordinary INSERT is a grid of
      // one.
      i->ColumnCount = std::max(I(70), 1);
      i->RowCount = std::max(I(71), 1);
      i->ColumnSpacing = D(44);
      i->RowSpacing = D(45);
    }
  }
};

class TdxfDimension : public TdxfInsert {
 public:
  using TdxfInsert::TdxfInsert;
  void Commit(TdxfReader& R) override {
    // The insert's commit takes its angle from group 50, which a dimension uses for something
    // else; group 54 is put in its place beforehand, so 50 does not turn the block.
    D(50) = D(54);
    TdxfInsert::Commit(R);
    auto* d = EntityCast<TzkDXFDimension>(Entity);
    if (!d) return;
    // The insert's commit has just read the scales from groups 41 to 43. In a dimension these
    // carry other values, 42 the measured length for one, so the scale is set back. For the same
    // reason Point is taken anew from group 12 below.
    d->Scale = {1, 1, 1};
    d->DefPoint = P(0);
    d->TextPoint = P(1);
    d->Point = P(2);
    d->ExtLine1Origin = P(3);
    d->ExtLine2Origin = P(4);
    d->DimType = std::uint8_t(I(70) & 0xFF);
  }
};

class TdxfText : public TdxfEntity {
 public:
  explicit TdxfText(TzkDXFEntity* M) : TdxfEntity(M) {
    // The marker stays where group 11 is missing, so that a text without an alignment point can be
    // told from one aligned at the origin.
    P(1) = {kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate};
    D(41) = 1.0;
  }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    auto* t = EntityCast<TzkDXFText>(Entity);
    if (!t) return;
    t->SetTextValue(Strings[1]);
    t->SetStyle(Conv(R)->StyleByName(Strings[7]));
    t->Point = P(0);
    t->Point1 = P(1);
    t->Extrusion = Extrusion;
    t->Height = D(40);
    t->WidthFactor = float(D(41));
    t->Rotation = float(D(50));
    t->SetOblique(D(51));
    t->SetGeneration(std::uint8_t(I(71) & 0xFF));
    t->HAlign = std::uint8_t(I(72) & 0xFF);
    t->VAlign = std::uint8_t(I(73) & 0xFF);
    t->SetLWeight(LineWeight);
  }
};

class TdxfAttdef : public TdxfText {
 public:
  using TdxfText::TdxfText;
  void Commit(TdxfReader& R) override {
    // Attributes keep their vertical alignment in group 74, while TdxfText::Commit reads it from
    // 73. The copy must precede that call.
    I(73) = I(74);
    TdxfText::Commit(R);
    if (auto* a = EntityCast<TzkDXFAttdef>(Entity)) {
      a->Tag = Strings[2];
      a->AttFlags = std::uint8_t(I(70) & 0xFF);
    }
  }
};

class TdxfMText : public TdxfEntity {
 public:
  explicit TdxfMText(TzkDXFEntity* M) : TdxfEntity(M) {
    P(1) = {kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate};
  }
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    // A long text comes as pieces under group 3 with the remainder under group 1. The pieces are
    // gathered here, and Commit appends Strings[1] as the end of the text.
    if (R.Code == 3) buffer_.append(R.Value);
  }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    auto* m = EntityCast<TzkDXFMText>(Entity);
    if (!m) return;
    m->Text = buffer_;
    m->Text += Strings[1];
    m->Style = Conv(R)->StyleByName(Strings[7]);
    m->Point = P(0);
    m->Direction = P(1);
    m->Extrusion = Extrusion;
    m->SetAngle(D(50));
    m->Height = D(40);
    m->RefWidth = float(D(41));
    m->LineSpacingFactor = float(D(44));
    m->Attachment = MTextAttachmentOf(I(71));
    m->SetLWeight(LineWeight);
  }

 private:
  std::string buffer_;
};

class TdxfAcadTable : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    if (auto* t = EntityCast<TzkDXFAcadTable>(Entity)) {
      t->BlockName = Strings[2];
      t->Point = P(0);
    }
  }
};

class TdxfOLE : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    // Code 310 is not held in the group store, so each line of the binary data is passed to the
    // frame as it is read.
    if (R.Code == 310)
      if (auto* o = EntityCast<TzkDXFOle2Frame>(Entity)) o->SetBinData(R.Value);
  }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    if (auto* o = EntityCast<TzkDXFOle2Frame>(Entity)) {
      o->Point = P(0);
      o->Point1 = P(1);
      o->OleType = std::uint8_t(I(71) & 0xFF);
    }
  }
};

// ---- Viewports -----------------------------------------------------------------------------

class TdxfViewport : public TdxfEntity {
 public:
  explicit TdxfViewport(TzkDXFEntity* M) : TdxfEntity(M) {
    // A viewport that omits these groups counts as status 1 and number 1 and looks straight down
    // the Z axis.
    I(68) = I(69) = 1;
    P(6).Z = 1;
  }
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    auto* v = EntityCast<TzkDXFViewport>(Entity);
    if (!v) return;
    switch (R.Code) {
      case 90: v->StatusFlags = R.IntValue(); break;
      case 340: v->BoundaryHandle = R.HandleValue(); break;
      case 341: v->FrozenLayers.push_back(R.HandleValue()); break;
      case 1001: v->AppName = std::string(R.Value); break;
      default:
        // Extended data counts only under the application name ACAD. The 1001 group that sets the
        // name stands before the values, so the name decides on each pair that follows it.
        if (v->AppName != "ACAD") break;
        if (R.Code == 1003) {
          // Here the layers are given by name, whereas group 341 gives handles. The name is
          // resolved to a handle so that both forms fill the same list.
          v->FrozenLayers.push_back(Conv(R)->LayerByName(R.Value)->Handle);
        } else if (R.Code == 1010 || R.Code == 1020 || R.Code == 1030) {
          // The counter runs over single coordinates, not points, and their order alone decides: 1
          // to 3 are the view target, 4 to 6 the view direction, later ones are ignored. The fifth
          // value read is thus the Y of the direction.
          ++points_;
          const double x = R.FloatValue();
          if (points_ <= 3) (points_ == 1 ? P(7).X : points_ == 2 ? P(7).Y : P(7).Z) = x;
          else if (points_ <= 6) (points_ == 4 ? P(6).X : points_ == 5 ? P(6).Y : P(6).Z) = x;
        } else if (R.Code == 1040) {
          // The reals are also told apart by order: twist, view height, then X and Y of the view
          // centre. They go into the places of groups 51, 45, 12 and 22, so Commit need not know
          // which form supplied them; whichever was read last wins.
          ++reals_;
          const double x = R.FloatValue();
          if (reals_ == 1) D(51) = x;
          else if (reals_ == 2) D(45) = x;
          else if (reals_ == 3) P(2).X = x;
          else if (reals_ == 4) P(2).Y = x;
        }
    }
  }
  void Commit(TdxfReader& R) override {
    TdxfEntity::Commit(R);
    auto* v = EntityCast<TzkDXFViewport>(Entity);
    if (!v) return;
    v->Center = P(0);
    v->ViewCenterX = P(2).X;
    v->ViewCenterY = P(2).Y;
    v->ViewDirection = P(6);
    v->ViewTarget = P(7);
    v->Width = float(D(40));
    v->Height = float(D(41));
    v->FrontClip = float(D(43));
    v->BackClip = D(44);
    v->ViewHeight = float(D(45));
    v->Twist = float(D(51));
    v->Status = I(68);
    v->ViewportId = I(69);
  }

 private:
  int points_ = 0, reals_ = 0;
};

// ---- Hatches -------------------------------------------------------------------------------

class TdxfHatch : public TdxfEntity {
 public:
  using TdxfEntity::TdxfEntity;
  // Works as a small state machine. Group 92 announces a path, 72 opens its loop and adds an edge,
  // and the values that follow fill the edge added last; 97 closes the loop. Pattern groups go
  // likewise to the pattern line that the latest group 53 began.
  void ReadProperty(TdxfReader& R) override {
    TdxfEntity::ReadProperty(R);
    auto* h = EntityCast<TzkCADCurvePolygon>(Entity);
    if (!h) return;
    auto* hatch = EntityCast<TzkCADHatch>(Entity);
    Tzk2DCurve* E = nullptr;
    if (!h->BoundaryData.empty() && !h->BoundaryData.back()->Edges.empty())
      E = h->BoundaryData.back()->Edges.back().get();
    TzkHatchPatternData* pattern =
        hatch && !hatch->PatternData.empty() ? hatch->PatternData.back().get() : nullptr;
    const double v = R.FloatValue();
    switch (R.Code) {
      case 30:
        // Until group 91 has given a path count, points belong to the hatch as a whole. The base
        // call above has already stored the coordinate, so P(0) holds it.
        if (pathCount_ == 0) h->Elevation = P(0);
        break;
      case 10:
      case 20: {
        if (pathCount_ == 0) {
          h->Elevation = P(0);
          break;
        }
        // A closed loop takes no more points. The seed points that follow group 97 use the same
        // codes 10 and 20 and would otherwise end up in the last edge.
        if (!loopOpen_ || !E) break;
        const bool x = R.Code == 10;
        if (auto* p = EntityCast<Tzk2DPolyline>(E)) {
          // X arrives first and creates the vertex with Y at 0; the group 20 after it fills in the
          // Y of that same vertex. Spline controls below are built the same way.
          if (x) p->AddVertex({v, 0});
          else if (p->GetLastVertex()) p->GetLastVertex()->Y = v;
        } else if (auto* l = EntityCast<Tzk2DLine>(E)) {
          if (x) l->StartPoint = {v, 0};
          else l->StartPoint.Y = v;
        } else if (auto* a = EntityCast<Tzk2DArc>(E)) {
          (x ? a->Center.X : a->Center.Y) = v;
        } else if (auto* s = EntityCast<Tzk2DSpline>(E)) {
          if (x) s->AddControl({v, 0});
          else if (s->GetLastVertex()) s->GetLastVertex()->Y = v;
        }
        break;
      }
      case 11:
      case 21:
        if (auto* l = EntityCast<Tzk2DLine>(E)) (R.Code == 11 ? l->EndPoint.X : l->EndPoint.Y) = v;
        else if (auto* e = EntityCast<Tzk2DEllipse>(E))
          (R.Code == 11 ? e->MajorAxis.X : e->MajorAxis.Y) = v;
        break;
      case 40:
        if (auto* e = EntityCast<Tzk2DEllipse>(E)) e->Radius = v;
        else if (auto* a = EntityCast<Tzk2DArc>(E)) a->Radius = v;
        else if (auto* s = EntityCast<Tzk2DSpline>(E)) s->AddKnot(v);
        break;
      case 42:
        // Bulges are appended in file order, each after the vertex it goes with.
        if (auto* p = EntityCast<Tzk2DPolyline>(E)) p->AddBulge(v);
        break;
      case 43: if (pattern) pattern->BasePoint.X = v; break;
      case 44: if (pattern) pattern->BasePoint.Y = v; break;
      case 45: if (pattern) pattern->Offset.X = v; break;
      case 46: if (pattern) pattern->Offset.Y = v; break;
      case 49:
        if (pattern) {
          if (!pattern->Lines) pattern->Lines = std::make_unique<TzkLines>();
          pattern->Lines->AddTick(v);
        }
        break;
      case 50:
      case 51:
        if (auto* a = EntityCast<Tzk2DArc>(E)) (R.Code == 50 ? a->StartAngle : a->EndAngle) = v;
        break;
      case 53:
        if (hatch) {
          // Each group 53 begins a new pattern line. The base point, offset and dashes that follow
          // belong to it until the next 53.
          auto p = std::make_unique<TzkHatchPatternData>();
          p->Angle = v;
          hatch->PatternData.push_back(std::move(p));
        }
        break;
      case 72: {
        // Only the first 72 after a 92 makes a loop; later ones add edges to it. With 92=1, 72=1,
        // 72=2 the result is one boundary list holding a line and an arc.
        if (!loopOpen_) {
          auto loop = std::make_unique<Tzk2DBoundaryList>();
          loop->Flags = std::uint8_t(pathFlags_ & 0xFF);
          h->BoundaryData.push_back(std::move(loop));
          loopOpen_ = true;
        }
        std::unique_ptr<Tzk2DCurve> edge;
        const int kind = R.IntValue();
        // Bit 2 of the path flags marks a polyline path. There group 72 tells whether bulges
        // follow and not the kind of edge, so it must not reach the tests below.
        if (pathFlags_ & 2) edge = std::make_unique<Tzk2DPolyline>();
        else if (kind == 1) edge = std::make_unique<Tzk2DLine>();
        else if (kind == 2) edge = std::make_unique<Tzk2DArc>();
        else if (kind == 3) edge = std::make_unique<Tzk2DEllipse>();
        else if (kind == 4) edge = std::make_unique<Tzk2DSpline>();
        else if (kind == 0) edge = std::make_unique<Tzk2DPolyline>();
        if (edge) h->BoundaryData.back()->Edges.push_back(std::move(edge));
        break;
      }
      case 73:
        // One code, two meanings by the edge it falls in: closed for a polyline, counter-clockwise
        // for an arc.
        if (auto* p = EntityCast<Tzk2DPolyline>(E)) p->SetClosed(R.IntValue() == 1);
        else if (auto* a = EntityCast<Tzk2DArc>(E)) a->SetCounterClockWise(R.IntValue() == 1);
        break;
      case 79:
        if (pattern) {
          pattern->DashCount = R.IntValue();
          if (pattern->DashCount > 0) {
            pattern->IsDash = true;
            // A fresh list is begun for the dashes of the 49 groups to come. A count of 0 leaves
            // the pattern line without a list, as a continuous line.
            pattern->Lines = std::make_unique<TzkLines>();
          }
        }
        break;
      case 91: pathCount_ = R.IntValue(); break;
      case 92:
        pathFlags_ = R.IntValue();
        loopOpen_ = false;
        break;
      case 93: edgeCount_ = R.IntValue(); break;
      case 97: loopOpen_ = false; break;
      case 421: {
        // The value holds red in its high byte and the model wants it in the low one: 0xFF8000 is
        // shifted to 0xFF800000 and swapped to 0x000080FF. The shift drops the top byte, so the
        // result is never negative and cannot be mistaken for the marks -1 and -2.
        const auto c = std::int32_t(BSwap(std::uint32_t(R.IntValue()) << 8));
        // The first 421 is the main colour and the next the second gradient colour. GradientColor2
        // serves as the counter: -1 means none seen yet, -2 that the first has been taken.
        if (h->GradientColor2 == -1) {
          h->Color = c;
          h->GradientColor2 = -2;
        } else {
          h->GradientColor2 = c;
        }
        break;
      }
      // Must be read before group 470: a 450 of 0 says there is no gradient, and the name given by
      // 470 is then dropped.
      case 450: solid_ = R.IntValue() == 0; break;
      case 470: h->GradientName = solid_ ? std::string() : std::string(R.Value); break;
      default: break;
    }
  }
  void Commit(TdxfReader& R) override {
    auto* h = EntityCast<TzkCADCurvePolygon>(Entity);
    if (!h) return;
    // The base commit sets the colour from group 62. For a gradient the colour that group 421 set
    // while reading is the right one, so it is saved here and put back afterwards.
    const std::int32_t colour = h->GetColor();
    TdxfEntity::Commit(R);
    if (!h->GradientName.empty()) h->SetColor(colour);
    SetLType(R);
    h->Extrusion = Extrusion;
    if (auto* hatch = EntityCast<TzkCADHatch>(h)) {
      hatch->PatternName = Strings[2];
      hatch->PatternLineCount = I(78);
      if (I(70) & 1) {
        // A solid fill is a plain filled area.
        auto* polygon = new TzkCADCurvePolygon;
        // The copy is taken before the hatch is deleted; after that h and hatch point to nothing
        // and must not be used. Entity now holds the polygon, which ReadEntities hands to the
        // parent, and OnCreate is called because CreateEntity announced only the hatch.
        polygon->AssignEntity(hatch);
        delete Entity;
        Entity = polygon;
        if (Conv(R)->OnCreate) Conv(R)->OnCreate(polygon);
      }
    }
  }

 private:
  int pathCount_ = 0, pathFlags_ = 0, edgeCount_ = 0;
  bool solid_ = false, loopOpen_ = false;
};

// ---- The name table ------------------------------------------------------------------------

using ModelFactory = TzkDXFEntity* (*)();
using ReaderFactory = std::unique_ptr<TdxfEntity> (*)(TzkDXFEntity*);

template <class T>
TzkDXFEntity* Make() {
  return new T;
}
template <class T>
std::unique_ptr<TdxfEntity> Read(TzkDXFEntity* m) {
  return std::make_unique<T>(m);
}

// A null model means that the object's pairs are read but no entity comes of them; the reader is
// required in each row.
struct NameRow {
  ModelFactory model;
  ReaderFactory reader;
};

// Row i serves kNames[i], and the last row serves every unknown name: its reader consumes the
// pairs up to the next object and makes nothing. The order is held by hand, so keep the two tables
// in step.
const std::array<NameRow, 45> kRows = {{
    {nullptr, Read<TdxfSeqend>},                       // SEQEND
    {Make<TzkDXFVertex>, Read<TdxfVertex>},            // VERTEX
    {Make<TzkDXFLine>, Read<TdxfLine>},                // LINE
    {Make<TzkDXFSolid>, Read<TdxfSolid>},              // SOLID
    {Make<TzkDXFCircle>, Read<TdxfCircle>},            // CIRCLE
    {Make<TzkDXFArc>, Read<TdxfArc>},                  // ARC
    {Make<TzkDXFEllipse>, Read<TdxfEllipse>},          // ELLIPSE
    {Make<TzkDXFDimension>, Read<TdxfDimension>},      // DIMENSION
    {Make<TzkDXFLeader>, Read<TdxfLeader>},            // LEADER
    {Make<TzkDXFLineType>, Read<TdxfLType>},           // LTYPE
    {Make<TzkDXFLayer>, Read<TdxfLayer>},              // LAYER
    {Make<TzkDXFBlockRecord>, Read<TdxfBlockRecord>},  // BLOCK_RECORD
    {Make<TzkDXFPolyline>, Read<TdxfPolyLine>},        // POLYLINE
    {Make<TzkDXFPolyline>, Read<TdxfLWPline>},         // LWPOLYLINE
    {Make<TzkDXFSpline>, Read<TdxfSpline>},            // SPLINE
    {Make<TzkCADHatch>, Read<TdxfHatch>},              // HATCH
    {Make<TzkDXFInsert>, Read<TdxfInsert>},            // INSERT
    {Make<TzkDXFText>, Read<TdxfText>},                // TEXT
    {Make<TzkDXFMText>, Read<TdxfMText>},              // MTEXT
    {Make<TzkDXFAttdef>, Read<TdxfAttdef>},            // ATTDEF
    {Make<TzkDXFViewport>, Read<TdxfViewport>},        // VIEWPORT
    {Make<TzkDXFTable>, Read<TdxfTable>},              // TABLE
    {Make<TzkDXFBlock>, Read<TdxfBlock>},              // BLOCK
    {Make<TzkDXFVport>, Read<TdxfVport>},              // VPORT
    {Make<TzkDXF3dFace>, Read<TdxfFace>},              // 3DFACE
    {Make<TzkDXFPoint>, Read<TdxfLine>},               // POINT
    {Make<TzkDXFAttrib>, Read<TdxfAttdef>},            // ATTRIB
    {Make<TzkDXFSection>, Read<TdxfTable>},            // SECTION
    {Make<TzkDXFLayout>, Read<TdxfLayout>},            // LAYOUT
    {nullptr, Read<TdxfSeqend>},                       // ENDSEC
    {nullptr, Read<TdxfSeqend>},                       // ENDTAB
    {nullptr, Read<TdxfSeqend>},                       // ENDBLK
    {nullptr, Read<TdxfSeqend>},                       // EOF
    {Make<TzkDXFImageEnt>, Read<TdxfImageEnt>},        // IMAGE
    {Make<TzkDXFImageDef>, Read<TdxfImageDef>},        // IMAGEDEF
    {Make<TzkDXFStyle>, Read<TdxfStyle>},              // STYLE
    {Make<TzkDXFEntity>, Read<TdxfEntity>},            // DIMSTYLE
    {Make<TzkDXFRegion>, Read<TdxfACIS>},              // REGION
    {Make<TzkDXF3dSolid>, Read<TdxfACIS>},             // 3DSOLID
    {Make<TzkDXFBody>, Read<TdxfACIS>},                // BODY
    {Make<TzkDXFSortEntsTable>, Read<TdxfSortEntsTable>},  // SORTENTSTABLE
    {Make<TzkDXFAcadTable>, Read<TdxfAcadTable>},      // ACAD_TABLE
    {Make<TzkDXFOle2Frame>, Read<TdxfOLE>},            // OLE2FRAME
    {nullptr, Read<TdxfDimAssoc>},                     // DIMASSOC
    {nullptr, Read<TdxfEntity>},                       // any other name
}};

}  // namespace

std::span<const std::string_view> DxfObjectNames() { return kNames; }

// ---- The group store -----------------------------------------------------------------------

void TdxfEntity::Coord(TdxfReader& R) {
  // The last digit of the code is the point and the tens digit the axis: 21 sets Points[1].Y, 13
  // sets Points[3].X. ReadProperty passes codes 10 to 37 only, as 38 and 39 are the elevation and
  // thickness.
  const int k = R.Code % 10, axis = R.Code / 10;
  const double v = R.FloatValue();
  if (axis == 1) Points[k].X = v;
  else if (axis == 2) Points[k].Y = v;
  else Points[k].Z = v;
}

// Keeps one value per code, so a repeated group overwrites the one before; readers of repeating
// groups override this and take them as they come. Codes outside these ranges are dropped without
// a word.
void TdxfEntity::ReadProperty(TdxfReader& R) {
  const int c = R.Code;
  if (c >= 1 && c <= 9) Strings[c] = R.Value;
  else if (c >= 10 && c <= 37) Coord(R);
  else if (c == 38) Elevation = R.FloatValue();
  else if (c == 39) Thickness = R.FloatValue();
  else if (c >= 40 && c <= 59) Doubles[c - 40] = R.FloatValue();
  else if (c >= 60 && c <= 79) Ints[c - 60] = R.IntValue();
  else if (c == 210) Extrusion.X = R.FloatValue();
  else if (c == 220) Extrusion.Y = R.FloatValue();
  else if (c == 230) Extrusion.Z = R.FloatValue();
  else if (c == 370) LineWeight = R.IntValue();
}

TdxfEntity::~TdxfEntity() {
  // An entity nobody released is still owned here. CreateEntity sets a keeper and may already have
  // announced the entity through OnCreate, so it goes to the keeper instead of being deleted under
  // whoever holds it.
  if (Entity && Keeper) Keeper->Keep(Entity);
  else delete Entity;
}

void TdxfEntity::CommitTo(TdxfReader& R, TzkDXFEntity* Target) {
  if (!Target) return;
  TzkDXFConverter* C = R.Converter;
  // A missing or unreadable handle becomes -1, the value the handle searches treat as none.
  Target->SetHandle(StringHexToIntDef(Strings[5], -1));
  // Without a layer name no layer is looked up, and none is marked as used.
  if (!Strings[8].empty()) {
    TzkDXFLayer* layer = C->LayerByName(Strings[8]);
    Target->SetLayer(layer);
    layer->Used = true;
  }
  Target->SetLineTypeScale(Doubles[48 - 40]);
  Target->SetVisibility(Ints[60 - 60] == 0);
  Target->SetColor(TzkDXFConverter::IntToColor(Ints[62 - 60]));
  Target->SetPaperSpace(Ints[67 - 60] != 0 ? 1 : 0);
  // Can only turn the flag on. ReadState tests it right after Commit, so a model that is complex
  // by itself has its members read even where group 66 is absent.
  EntitiesFollow = EntitiesFollow || Target->GetComplex();
  Target->SetSrcStart(SrcStart);
  Target->SetSrcEnd(SrcEnd);
}

void TdxfEntity::SetLType(TdxfReader& R, TzkDXFEntity* Target) {
  if (Target && !Strings[6].empty()) Target->SetLType(R.Converter->LTypeByName(Strings[6]));
}

void TdxfEntity::ReadProps(TdxfReader& R) {
  for (;;) {
    R.Next();
    if (R.Code == 0) return;
    // Group 66 is consumed here and never reaches a ReadProperty. It replaces what the constructor
    // chose, while Commit can still turn the flag on again.
    if (R.Code == 66) EntitiesFollow = R.IntValue() != 0;
    else ReadProperty(R);
  }
}

void TdxfEntity::ReadState(TdxfReader& R, int Depth) {
  // On entry the reader stands on the 0 pair that names this object, and ReadProps stops on the 0
  // pair of the next. SrcStart to SrcEnd therefore spans the object's own pairs, without the
  // objects that follow inside it.
  SrcStart = R.PairStart;
  // The damage marks live in the reader and are shared by all objects. They are cleared before the
  // pairs are read and copied out right after, since the first member read below would clear them
  // again.
  R.NonFinite = R.Malformed = false;
  ReadProps(R);
  NonFinite = R.NonFinite;
  Malformed = R.Malformed;
  SrcEnd = R.PairStart;
  // Comes before the members are read, so that they find their parent filled in: a table is
  // registered before its records, a layer table before the entities that name its layers.
  Commit(R);
  R.Converter->SetLoading(true, R.Cursor);
  R.DoEvent(R.Converter->OnProgress);
  if (EntitiesFollow) ReadEntities(R, Depth + 1);
}

void TdxfEntity::ReadEntities(TdxfReader& R, int Depth) {
  // ReadState and ReadEntities call each other once per level. The limit keeps a damaged text from
  // exhausting the stack; Load turns the exception into a message with the line.
  if (Depth > kMaxDxfNesting) throw EDxfReadError("objects are nested too deeply");
  TzkDXFConverter* C = R.Converter;
  const std::string_view member = MemberName();
  while (R.Value != "EOF") {
    // A polyline or reference whose SEQEND is missing ends at the first object that is not
    // its own, which its parent then reads: refused here it would be lost without a word.
    if (!member.empty() && R.Value != member && R.Value != "SEQEND") return;
    // The SEQEND of a polyline that ended before it passes by a section, table or block (the
    // end of the text, an endless run of SEQENDs, still ends every level).
    const bool strayEnd = !SeqendEnds && R.Value == "SEQEND" && R.Cursor < R.TextEnd;
    std::unique_ptr<TdxfEntity> e = R.CreateEntity(R.Value);
    e->ReadState(R, Depth);
    if (e->Entity) {
      // A damaged object is not added to its parent, but its pairs have been read, so reading goes
      // on with the next object. If both marks are set it is counted once, as non-finite.
      const bool damaged = e->NonFinite || e->Malformed;
      // What the import would take is said: anything but a table's records.
      if (damaged && Entity && (!EntityCast<TzkDXFTable>(Entity) || Entity == C->Blocks ||
                                Entity == C->Entities))
        ++(e->NonFinite ? C->NonFiniteObjects : C->MalformedObjects);
      // Released before it is offered to the parent, so that the reader's destructor does not
      // claim it too. Loads runs when the child's own members are already in place: a polyline has
      // its vertices by then.
      TzkDXFEntity* child = e->Release();
      if (!damaged && Entity && Entity->AddEntity(child)) C->Loads(child);
      else C->Keep(child);  // refused: kept (a commit may already have registered it)
    }
    if (e->IsSeqend() && !strayEnd) break;
  }
}

// ---- The reader ----------------------------------------------------------------------------

TdxfReader::TdxfReader(TzkDXFConverter* C)
    : Converter(C), RootObject(std::make_unique<TdxfEntity>(nullptr)) {}

TdxfReader::~TdxfReader() = default;

std::unique_ptr<TdxfEntity> TdxfReader::CreateEntity(std::string_view Name) {
  // Objects come in runs of one kind: the name found last is tried first (no name stands in
  // the table twice, so it is the one the search would find).
  int index = LastNameIndex;
  if (index < 0 || kNames[std::size_t(index)] != Name) {
    index = StrIndex(Name, kNames, int(kNames.size()) - 1);
    // Index 44 means an unknown name and is not remembered, because the test above would then read
    // past the end of kNames.
    LastNameIndex = index < int(kNames.size()) ? index : -1;
  }
  const NameRow& row = kRows[std::size_t(index)];
  TzkDXFEntity* model = row.model ? row.model() : nullptr;
  if (auto* o = EntityCast<TzkDXFObjectEntity>(model)) o->Converter = Converter;
  std::unique_ptr<TdxfEntity> reader = row.reader(model);
  reader->Keeper = Converter;
  // The handler sees the entity before any of its pairs is read, so with nothing but its initial
  // values; object entities already have their converter.
  if (model && Converter->OnCreate) Converter->OnCreate(model);
  return reader;
}

namespace {

// Digits past which a group code line is left to the general reading (nine cannot overflow).
constexpr std::ptrdiff_t kShortCodeDigits = 9;

// A group code: an optional sign and decimal digits that fit 32 bits. The byte-order mark some
// writers put before a file's first line is no part of it.
bool ReadGroupCode(std::string_view S, std::int32_t& Code) {
  if (S.starts_with(kUtf8ByteOrderMark)) S.remove_prefix(kUtf8ByteOrderMark.size());
  if (!S.empty() && S.front() == '+') S.remove_prefix(1);
  const char* const end = S.data() + S.size();
  // from_chars takes a minus sign but no plus, hence the step before. The number must use up the
  // whole line and fit 32 bits: "10x" and a code of twelve digits are refused.
  const auto [at, ec] = std::from_chars(S.data(), end, Code);
  return !S.empty() && ec == std::errc() && at == end;
}

}  // namespace

// Moves to the next pair of code and value. At the end of the text it gives code 0 with SEQEND,
// however often it is called, so the loops in ReadProps and ReadEntities come to an end without
// tests of their own.
void TdxfReader::Next() {
  PairStart = Cursor;
  // The group list is used only while the cursor stands exactly where the last listed group ended;
  // otherwise the text is read line by line.
  if (Cursor == BinaryGroupStart && NextBinaryGroup < BinaryGroups.size()) {
    // A group of a binary file's text form, as its two lines read.
    const BinaryDxfGroup& g = BinaryGroups[NextBinaryGroup++];
    Code = g.Code;
    Value = std::string_view(Converter->Source().data() + g.ValueOffset, g.ValueLength);
    // Steps over the value and the one line-end byte after it, to where the next listed group
    // begins.
    Cursor = BinaryGroupStart = Value.data() + Value.size() + 1;
    LineCount += 2;
  } else {
    // The usual code line, spaces and a few digits up to the line end, read in one pass.
    const char* p = Cursor;
    while (p < TextEnd && *p == ' ') ++p;
    const char* const digits = p;
    std::int32_t code = 0;
    for (; p < TextEnd && p - digits < kShortCodeDigits && unsigned(*p - '0') < 10; ++p)
      code = code * 10 + (*p - '0');
    // The short way holds only if the digits run right up to the line end. A sign, a trailing
    // blank or a tenth digit sends the line to the general reading, which starts again from the
    // untouched Cursor.
    if (p > digits && p < TextEnd && (*p == '\n' || *p == '\r')) {
      Cursor = p + (*p == '\r' && p + 1 < TextEnd && p[1] == '\n' ? 2 : 1);
      ++LineCount;
      Code = code;
    } else {
      std::string_view line;
      // Empty lines before a code are skipped, but counted, so that the line number in an error
      // message stays right.
      do {
        line = ReadSourceLine(Cursor, TextEnd);
        ++LineCount;
      } while (line.empty() && Cursor < TextEnd);
      if (!line.empty()) {
        // A code line that is no number places its value nowhere: no object takes the pair,
        // and the object it stands in is left out as damaged (a code of 0 would begin an
        // object named by the value).
        std::int32_t code = 0;
        if (ReadGroupCode(TrimView(line), code)) {
          Code = code;
        } else {
          Code = kMalformedGroupCode;
          Malformed = true;
        }
      }
    }
    Value = ReadSourceLine(Cursor, TextEnd);
    ++LineCount;
  }
  // A converter position of 0 stops the reading: the cursor jumps to the end and the pair just
  // read becomes the closing SEQEND.
  if (Converter->Pos() == 0) Cursor = TextEnd;
  // This also replaces a last pair whose value runs up to the end of the text: an EOF on the final
  // line arrives as SEQEND, which then ends every open level.
  if (Cursor >= TextEnd) {
    Code = 0;
    Value = "SEQEND";
  }
}

std::int32_t TdxfReader::IntValue() const { return StrToIntDef(TrimView(Value), 0); }

bool TdxfReader::ListedDouble(double& V) const {
  // Values are read forward: the numbers before this one are passed for good.
  const char* const text = Converter->Source().data();
  // Value may be the literal SEQEND set by Next, which does not lie in the source; no offset can
  // be formed for it.
  if (Value.data() < text || Value.data() >= TextEnd) return false;
  const auto at = std::size_t(Value.data() - text);
  const std::size_t n = BinaryDoubles.size();
  while (NextBinaryDouble < n && BinaryDoubles[NextBinaryDouble].Offset < at) ++NextBinaryDouble;
  // The list is passed only up to this value's offset and not beyond, so the same pair can be read
  // twice, as TdxfHatch does. A value that is not listed is read as decimal text.
  if (NextBinaryDouble == n || BinaryDoubles[NextBinaryDouble].Offset != at) return false;
  V = BinaryDoubles[NextBinaryDouble].Value;
  return true;
}

namespace {

// Decimals at least this long are remembered (a shorter one reads about as fast as it is
// looked up), and at most this long (three words of eight bytes hold it).
constexpr std::size_t kRememberedDecimalMin = 10;
constexpr std::size_t kRememberedDecimalMax = 24;

std::uint64_t DecimalWordAt(const char* p) {
  std::uint64_t w;
  // The text may start at any address, so the eight bytes are copied rather than read through a
  // cast pointer.
  std::memcpy(&w, p, 8);
  return w;
}

}  // namespace

// Tries the cheap ways first: the exact number from a binary source, a remembered decimal, a plain
// decimal. Only then is the text trimmed and read in the general way, where unreadable text gives
// 0.
double TdxfReader::FloatValue() const {
  if (!BinaryDoubles.empty())
    if (double listed; ListedDouble(listed)) return listed;
  // A plain decimal has no blanks to trim.
  const std::size_t n = Value.size();
  if (n >= kRememberedDecimalMin && n <= kRememberedDecimalMax) {
    const char* const v = Value.data();
    // Together the three words cover every byte, so equal words and length mean equal text. At 20
    // characters they are bytes 0-7, 8-15 and 12-19; at 12 they are 0-7 and twice 4-11.
    const std::uint64_t head = DecimalWordAt(v), tail = DecimalWordAt(v + n - 8),
                        middle = DecimalWordAt(v + (n >= 16 ? 8 : n - 8));
    if (RememberedDecimals.empty()) RememberedDecimals.resize(std::size_t{1} << kRememberedDecimalBits);
    const std::uint64_t hash =
        (head ^ (middle * 0xC2B2AE3D27D4EB4Full) ^ (tail * 0x165667B19E3779F9ull) ^ n) *
        0x9E3779B97F4A7C15ull;
    // The top bits of the hash choose the one slot a text can have. Two texts that share a slot
    // push each other out, which costs time but cannot give a wrong number, as the next line
    // compares the whole text.
    RememberedDecimal& r = RememberedDecimals[hash >> (64 - kRememberedDecimalBits)];
    if (r.Length == n && r.Head == head && r.Middle == middle && r.Tail == tail) return r.Value;
    // Only plain decimals are remembered, so a text that names a non-finite number goes through
    // the check below each time and marks its object.
    if (double plain; ReadPlainDecimal(Value, plain)) {
      r = {head, middle, tail, n, plain};
      return plain;
    }
  } else if (double plain; ReadPlainDecimal(Value, plain)) {
    return plain;
  }
  const std::string_view v = TrimView(Value);
  if (double plain; ReadPlainDecimal(v, plain)) return plain;
  const double d = ConvToFloatDef(v, 0);
  // Only what reads as 0 or holds a "#" (as "1.#INF") can name a number that is none.
  if ((d == 0 || v.find('#') != std::string_view::npos) && NamesNonFiniteNumber(v))
    NonFinite = true;
  return d;
}

std::int32_t TdxfReader::HandleValue() const { return StringHexToIntDef(Value, -1); }

void TdxfReader::DoEvent(const std::function<void(TzkDXFConverter*)>& Event) {
  if (Event) Event(Converter);
}

void TdxfReader::Load() {
  TzkDXFConverter* C = Converter;
  // Binary DXF is read as its text form.
  BinaryDoubles.clear();
  NextBinaryDouble = 0;
  BinaryGroups.clear();
  NextBinaryGroup = 0;
  if (IsBinaryDxf(C->Source())) {
    if (std::optional<BinaryDxfText> text =
            BinaryDxfToTextBuffer(C->Source(), &BinaryDoubles, &BinaryGroups)) {
      // The text form replaces the source before any pointer into it is taken below; the offsets
      // in both lists count from the start of this text.
      C->SetSourceStream(std::move(text->Bytes), text->Size);
    } else {
      // If the conversion fails, the lists may be partly filled. They are emptied so that the
      // unchanged source is not read by offsets that do not belong to it.
      BinaryDoubles.clear();
      BinaryGroups.clear();
    }
  }
  C->Clear();
  // The handle index refers to entities of the previous drawing, which Clear has just dropped.
  EntityHandles.Forget();
  RootObject = std::make_unique<TdxfEntity>(nullptr);
  const std::span<const char> source = C->Source();
  // Equal to the first Cursor, so that Next starts with the first listed group.
  BinaryGroupStart = source.data();
  C->SetLoading(true, source.data());
  C->LScale = 0;
  Cursor = PairStart = source.data();
  TextEnd = source.data() + source.size();
  C->HeaderEnd = TextEnd;
  LineCount = 0;
  Code = 0;
  Value = {};
  // Runs on every way out, also when an exception leaves Load: the entities read so far are sorted
  // and the converter stops counting as loading.
  struct Finish {
    TzkDXFConverter* c;
    const char* end;
    ~Finish() {
      c->SortEntities();
      c->SetLoading(false, end);
    }
  } finish{C, TextEnd};
  DoEvent(C->OnBeginRead);
  try {
    // The root store commits nothing; its children are the sections, handed to the root.
    RootObject->EntitiesFollow = true;
    RootObject->SeqendEnds = false;
    RootObject->SrcStart = PairStart;
    // Takes any pairs that stand before the first object and stops on the 0 pair that names it,
    // where ReadEntities expects to begin.
    RootObject->ReadProps(*this);
    RootObject->SrcEnd = PairStart;
    C->Root->SetSrcStart(RootObject->SrcStart);
    C->Root->SetSrcEnd(RootObject->SrcEnd);
    // Bound only now, after the pairs are read, so that the sections are added to the converter's
    // root. This reader has no keeper, so its destructor would delete the root if the pointer were
    // still set; Unbind prevents that on an exception as well.
    RootObject->Entity = C->Root.get();
    struct Unbind {
      TdxfEntity* r;
      ~Unbind() { r->Entity = nullptr; }  // the root section belongs to the converter
    } unbind{RootObject.get()};
    RootObject->ReadEntities(*this, 1);
  } catch (const std::exception& e) {
    char head[64];
    std::snprintf(head, sizeof head, "DXF read error on line %d: ", LineCount);
    // The message gives the line and the value where reading stopped, followed by the cause.
    throw EDxfReadError(std::string(head) + std::string(Value) + "\r\n" + e.what());
  }
  DoEvent(C->OnEndRead);
  // Any tilt away from the Z axis makes the drawing 3D: (0, 0, 1) and (0, 0, -1) are flat views,
  // (1, 0, 1) is not.
  C->Is3D = C->ViewDirection.X != 0 || C->ViewDirection.Y != 0;
}

}  // namespace orvel
