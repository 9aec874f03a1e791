// The reader of DWG files R9 to R12: fixed-size table records (blocks, layers, line types, the
// active viewport) and variable-length entity records, read byte by byte from the file (no
// bit stream). Entity records are decoded by short-lived Tdwg12Object readers; polylines are
// loaded at their SEQEND and blocks at their ENDBLK.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "importdwg/DwgReader.h"

namespace orvel {

class TzkDXFEntity;
class TzkDXFBlock;
class TzkDXFInsert;

/// The byte size of an entity record's head; shorter records stop the read.
inline constexpr std::uint32_t kDwg12RecordHead = 8;
/// Dashes a line type of these files keeps at most.
inline constexpr int kDwg12MaxDashes = 12;

class Tdwg12Reader : public TdwgReader {
 public:
  Tdwg12Reader(TzkDXFConverter* Converter, std::span<const std::uint8_t> File);

  void ReadHeader() override;
  void ReadObjects() override;
  void ReadImage() override { ReadObjects(); }

  bool OldVer() const { return Version <= acR10; }
  // Little-endian values at the read position; reading past the end raises EdwgError.
  std::uint8_t ReadByte();
  std::uint16_t ReadWord();
  /// A double as stored; a NaN or an infinity marks the record being read as damaged.
  double ReadDouble();
  /// A double in radians, returned in degrees.
  double ReadAngle();
  std::string ReadString();
  void Skip(std::uint64_t N);
  void Seek(std::uint64_t Offset);
  std::uint64_t Position() const { return pos_; }

  /// The name of the block whose BLOCK record is being read; empty when none.
  std::string NextBlkName() const;
  /// Reads a block index and gives the insert the block of that name (kept for later
  /// resolution when the block is read later).
  void FindBlock(TzkDXFInsert& Insert);

  std::vector<std::pair<std::string, std::uint32_t>> BlockNames;
  TzkDXFBlock* CurrentBlock = nullptr;
  TzkDXFEntity* LastEntity = nullptr;
  std::uint64_t EntityOffset = 0;

 private:
  struct Table {
    std::uint16_t size = 0;
    std::uint32_t count = 0, offset = 0;
  };
  Table ReadTableAt(std::uint64_t At);
  void ReadBlks();
  void ReadVPorts();
  void ReadLTypes();
  void ReadLayers();
  /// Walks the entity records from Start to End by their lengths, passing over the kinds not
  /// read and the deleted records, and going on where a JUMP record leads.
  void ReadEntities(std::uint64_t Start, std::uint64_t End);
  /// Where a JUMP record's address leads and the end of that section; the end twice when the
  /// address lies outside it.
  std::pair<std::uint64_t, std::uint64_t> JumpTarget(std::uint32_t Address) const;
  /// Reports the position and total of this reader to OnProgress.
  void Progress(TdwgProgressStage Stage);

  std::uint64_t pos_ = 0;
  bool nonFinite_ = false;  // the record being read holds a number that is none
  int recordsRead_ = 0;      // entity records some group accepted
  std::uint32_t entityStart_ = 0, entityEnd_ = 0, blockStart_ = 0, blockEnd_ = 0;
  std::uint32_t extrasStart_ = 0, extrasEnd_ = 0;
  Table blocks_, layers_, ltypes_;
  std::int64_t progressPos_ = 0, progressMax_ = 0;
};

}  // namespace orvel
