// The DXF reader: a recursive descent over the group-code/value line pairs of a DXF text held
// by a converter. One reader object per DXF object gathers that object's group values into a
// fixed store, commits them to the model object the name table assigns, and reads the object's
// children when it has any. Lines may end in CR, LF or CR LF; a binary DXF file is turned into
// the same text first. A damaged file ends with "DXF read error on line %d: %s\r\n%s" and the
// converter keeps what was read before, sorted.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "importmodel/BinaryDxf.h"
#include "importmodel/ChildIndex.h"
#include "importmodel/DxfConverter.h"

namespace orvel {

/// Raised by Load with the reader's message.
class EDxfReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The colour number of an object without group 62: by layer.
inline constexpr std::int32_t kDxfColorByLayer = 256;

/// Objects nest at most this deep (a section, a block, a polyline and its vertices need 4).
inline constexpr int kMaxDxfNesting = 64;

/// The code a pair whose code line is no number reads with: no object takes it (DXF codes run
/// from -5 to 1071).
inline constexpr int kMalformedGroupCode = -1000;

class TdxfReader;

/// The group store of one DXF object while it is read.
class TdxfEntity {
 public:
  explicit TdxfEntity(TzkDXFEntity* Model) : Entity(Model) { Ints[62 - 60] = kDxfColorByLayer; }
  TdxfEntity(const TdxfEntity&) = delete;
  TdxfEntity& operator=(const TdxfEntity&) = delete;
  /// A model object not yet handed on (a read that failed midway) goes to the keeper: its
  /// commit may already have registered it with the converter.
  virtual ~TdxfEntity();

  TzkDXFConverter* Keeper = nullptr;

  TzkDXFEntity* Entity;  // owned until handed to its parent
  // Groups 1-9: views of the source text, which stays whole while it is read.
  std::string_view Strings[10];
  TFPoint Points[10];       // groups 10+k, 20+k, 30+k
  double Doubles[20] = {};  // groups 40-59
  std::int32_t Ints[20] = {};  // groups 60-79
  TFPoint Extrusion{0, 0, 1};
  double Elevation = 0;
  double Thickness = 0;
  std::int32_t LineWeight = 0;
  const char* SrcEnd = nullptr;
  const char* SrcStart = nullptr;
  bool EntitiesFollow = false;
  /// A number of the object names no double ("nan", "inf", an overflow): the object is damaged
  /// and left out with everything it holds.
  bool NonFinite = false;
  /// A group code line of the object is no number: its value cannot be placed, and the object
  /// is left out as damaged.
  bool Malformed = false;

  double& D(int Code) { return Doubles[Code - 40]; }
  std::int32_t& I(int Code) { return Ints[Code - 60]; }
  TFPoint& P(int K) { return Points[K]; }
  TzkDXFEntity* Release() {
    TzkDXFEntity* e = Entity;
    Entity = nullptr;
    return e;
  }
  virtual bool IsSeqend() const { return false; }
  /// The objects that stand between this one and its SEQEND (a polyline's VERTEX, a
  /// reference's ATTRIB); empty for an object whose children run up to an end marker of any
  /// kind. When the SEQEND is missing, the first object of another name ends this one and is
  /// left, unread, to the level above.
  virtual std::string_view MemberName() const { return {}; }
  /// Whether a SEQEND ends the children: a complex entity's do; a section's, table's or
  /// block's run on past one left over from a polyline that ended without it.
  bool SeqendEnds = true;

  /// Commits the stored values to the model object.
  virtual void Commit(TdxfReader& R) { CommitTo(R, Entity); }
  /// The common commit to a given object.
  void CommitTo(TdxfReader& R, TzkDXFEntity* Target);
  /// Stores one group pair.
  virtual void ReadProperty(TdxfReader& R);
  void ReadState(TdxfReader& R, int Depth);
  void ReadProps(TdxfReader& R);
  void ReadEntities(TdxfReader& R, int Depth);
  void Coord(TdxfReader& R);
  void SetLType(TdxfReader& R, TzkDXFEntity* Target);
  void SetLType(TdxfReader& R) { SetLType(R, Entity); }
};

class TdxfReader {
 public:
  explicit TdxfReader(TzkDXFConverter* C);
  ~TdxfReader();

  TzkDXFConverter* Converter;
  std::unique_ptr<TdxfEntity> RootObject;
  int LineCount = 0;
  int Code = 0;
  std::string_view Value;
  const char* Cursor = nullptr;
  const char* TextEnd = nullptr;
  const char* PairStart = nullptr;
  /// Set by FloatValue for a value that names no finite number (which then reads as 0).
  mutable bool NonFinite = false;
  /// Set by Next for a group code line that is no number (its pair then reads with a code no
  /// object takes, kMalformedGroupCode).
  bool Malformed = false;
  /// The real numbers of a binary file, in text order, and the first not yet passed by
  /// FloatValue: their values are taken as they are instead of read back from their text.
  std::vector<BinaryDxfDouble> BinaryDoubles;
  mutable std::size_t NextBinaryDouble = 0;
  /// The groups of a binary file's text form, the next one not yet read and where its code
  /// line starts: a group read from there is taken as listed instead of scanning its lines.
  std::vector<BinaryDxfGroup> BinaryGroups;
  std::size_t NextBinaryGroup = 0;
  const char* BinaryGroupStart = nullptr;

  /// Reads the converter's whole source text; raises EDxfReadError on a damaged file.
  void Load();
  /// Reads one group pair; the end of the text (or a stop request) reads as (0, "SEQEND").
  void Next();
  std::int32_t IntValue() const;
  double FloatValue() const;
  std::int32_t HandleValue() const;
  void DoEvent(const std::function<void(TzkDXFConverter*)>& Event);
  /// The value as a listed real number of a binary file, when it is one.
  bool ListedDouble(double& V) const;

  /// The long plain decimals read last, by their text (its first, middle and last eight
  /// bytes, which with its length cover it all), in slots picked by a hash: a drawing repeats
  /// its coordinates, and a repeat is taken as read before instead of being read again.
  struct RememberedDecimal {
    std::uint64_t Head = 0, Middle = 0, Tail = 0;
    std::size_t Length = 0;  // 0: empty
    double Value = 0;
  };
  static constexpr int kRememberedDecimalBits = 8;
  mutable std::vector<RememberedDecimal> RememberedDecimals;
  /// The reader object for an object name (with its model object, announced by OnCreate).
  std::unique_ptr<TdxfEntity> CreateEntity(std::string_view Name);
  /// The place in the name table of the name CreateEntity found last; -1 for none.
  int LastNameIndex = -1;
  /// The entities section by handle (the first entity of each): every DIMASSOC looks up two
  /// entities, and a drawing may hold as many as it holds dimensions.
  TChildIndex<std::int32_t> EntityHandles;
};

/// The 44 object names of the name table, in table order.
std::span<const std::string_view> DxfObjectNames();

}  // namespace orvel
