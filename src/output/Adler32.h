// The Adler-32 checksum of a zlib stream (RFC 1950), as zlib's adler32() gives it, sixteen bytes
// at a time where the processor has vectors: the compressed PDF content is checksummed whole,
// and zlib's own loop takes a byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

/// sum (1 for none yet) carried over size bytes at data.
std::uint32_t Adler32(std::uint32_t sum, const char* data, std::size_t size);

}  // namespace orvel
