// Deflate benchmark: deflate_bench PAGE.PDF takes the first 3 MB of the page content of a PDF
// the program wrote (for example export_bench's page.pdf of its generated drawing:
// "export_bench --make 1000000 g.DG4", then "export_bench g.DG4 OUTDIR page.pdf"), and
// compresses them as the PDF's pieces are compressed, with the own level-1 deflate and with
// zlib's, one core each; it checks that the bytes are the same and prints the speed of each in
// MB of content per second (the median of rounds run in turn), then "ratio own/zlib VALUE".
// links: orvel_output orvel_platform
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "output/Level1Deflate.h"
#include "platform/FileBytes.h"

using namespace orvel;

namespace {

constexpr std::size_t kContentBytes = 3u << 20;
// The PDF compresses its content in pieces of 1 MB, each lying in one or a few parts.
constexpr std::size_t kPiece = 1u << 20;
constexpr std::size_t kPart = 300000;

/// The inflated bytes of the first stream of pdf, at most limit of them.
std::optional<std::string> FirstStream(const std::string& pdf, std::size_t limit) {
  const std::size_t at = pdf.find("stream\r\n");
  if (at == std::string::npos) return std::nullopt;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::string out(limit, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + at + 8));
  z.avail_in = static_cast<uInt>(pdf.size() - at - 8);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_SYNC_FLUSH);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  if (r != Z_OK && r != Z_STREAM_END) return std::nullopt;
  return out;
}

std::vector<std::string_view> Parts(std::string_view piece) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at < piece.size(); at += kPart) parts.push_back(piece.substr(at, kPart));
  return parts;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

std::size_t Room(std::size_t n) { return compressBound(static_cast<uLong>(n)) + 64; }

/// Room for every piece's compressed bytes, made once so that the timed runs only compress.
struct PieceOutputs {
  explicit PieceOutputs(std::size_t contentSize) {
    for (std::size_t at = 0; at < contentSize; at += kPiece) rooms.emplace_back(Room(std::min(kPiece, contentSize - at)), '\0');
    sizes.resize(rooms.size());
  }
  std::string Joined() const {
    std::string joined;
    for (std::size_t i = 0; i < rooms.size(); ++i) joined.append(rooms[i], 0, sizes[i]);
    return joined;
  }
  std::vector<std::string> rooms;
  std::vector<std::size_t> sizes;
};

/// Every piece compressed by the own deflate, ended as the PDF ends them.
void OwnPieces(Level1Deflate& d, std::string_view content, PieceOutputs& o) {
  for (std::size_t i = 0, at = 0; at < content.size(); ++i, at += kPiece) {
    const std::string_view piece = content.substr(at, kPiece);
    d.Start(o.rooms[i].data(), o.rooms[i].size());
    for (std::string_view part : Parts(piece)) d.Add(part);
    const std::size_t n = d.Finish(at + kPiece >= content.size());
    o.sizes[i] = n == SIZE_MAX ? 0 : n;
  }
}

void ZlibPieces(z_stream& z, std::string_view content, PieceOutputs& o) {
  for (std::size_t i = 0, at = 0; at < content.size(); ++i, at += kPiece) {
    const std::string_view piece = content.substr(at, kPiece);
    deflateReset(&z);
    z.next_out = reinterpret_cast<Bytef*>(o.rooms[i].data());
    z.avail_out = static_cast<uInt>(o.rooms[i].size());
    for (std::string_view part : Parts(piece)) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
      z.avail_in = static_cast<uInt>(part.size());
      deflate(&z, Z_NO_FLUSH);
    }
    deflate(&z, at + kPiece >= content.size() ? Z_FINISH : Z_SYNC_FLUSH);
    o.sizes[i] = o.rooms[i].size() - z.avail_out;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: deflate_bench PAGE.PDF\n");
    return 2;
  }
  const FileReadResult pdf = ReadFileBytes(argv[1], std::size_t{1} << 32);
  const std::optional<std::string> content =
      pdf.status == FileReadResult::Status::Ok ? FirstStream(pdf.bytes, kContentBytes) : std::nullopt;
  if (!content || content->size() < kContentBytes) {
    std::fprintf(stderr, "%s has no page content of %zu bytes\n", argv[1], kContentBytes);
    return 1;
  }
  Level1Deflate own;
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 1;
  PieceOutputs ownOut(content->size()), zlibOut(content->size());
  OwnPieces(own, *content, ownOut);
  ZlibPieces(z, *content, zlibOut);
  const std::string zlibBytes = zlibOut.Joined();
  const bool same = ownOut.Joined() == zlibBytes;
  const double mb = static_cast<double>(content->size()) / 1e6;
  // Rounds of the two in turn, so that a busy spell of the machine falls on both alike.
  std::vector<double> ownRounds, zlibRounds;
  for (int round = 0; round < 11; ++round) {
    ownRounds.push_back(MsPerRun([&] { OwnPieces(own, *content, ownOut); }, 3));
    zlibRounds.push_back(MsPerRun([&] { ZlibPieces(z, *content, zlibOut); }, 3));
  }
  const double ownMs = Median(ownRounds), zlibMs = Median(zlibRounds);
  deflateEnd(&z);
  std::printf("content %.1f MB -> %zu bytes, own %s zlib's%s\n", mb, zlibBytes.size(), same ? "==" : "!=",
              Level1Deflate::MatchesLinkedZlib() ? "" : " (zlib is not the version proven against)");
  std::printf("own  %7.1f MB/s\nzlib %7.1f MB/s\n", mb / ownMs * 1e3, mb / zlibMs * 1e3);
  std::printf("ratio own/zlib %.2f\n", zlibMs / ownMs);
  return same ? 0 : 1;
}
