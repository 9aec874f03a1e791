// Texts in the fixed slots of the post files: a slot holds a zero-terminated Shift-JIS (CP932)
// text of at most its size less one byte, and the bytes behind the terminator are kept as they
// were read so that a post loaded and saved again is the same file. A code block is five such
// slots edited as the lines of one text editor: showing it lists the non-empty slots (so empty
// slots close up), storing it fills slot k with line k and drops lines after the fifth.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

/// Lines of one code block, and the longest text a 65-byte slot holds.
inline constexpr std::size_t kCodeBlockLines = 5;
inline constexpr std::size_t kCodeSlotBytes = 65;
inline constexpr std::size_t kCodeLineMaxBytes = kCodeSlotBytes - 1;

template <std::size_t N>
using TextSlot = std::array<char, N>;
using CodeBlock = std::array<TextSlot<kCodeSlotBytes>, kCodeBlockLines>;

/// The slot's text up to its terminator (the whole slot when it has none).
std::string SlotText(const char* slot, std::size_t size);
template <std::size_t N>
std::string SlotText(const TextSlot<N>& slot) { return SlotText(slot.data(), N); }

/// Stores text cut to size - 1 bytes on a character boundary (an embedded NUL ends it) and
/// zero-fills the rest of the slot.
void SetSlotText(char* slot, std::size_t size, std::string_view text);
template <std::size_t N>
void SetSlotText(TextSlot<N>& slot, std::string_view text) { SetSlotText(slot.data(), N, text); }

/// The block as editor lines: every non-empty slot in order.
std::vector<std::string> CodeBlockLines(const CodeBlock& block);
/// Line k of lines into slot k (an empty text when there are fewer lines), each cut to 64
/// bytes; lines after the fifth are dropped.
void StoreCodeBlockLines(CodeBlock& block, const std::vector<std::string>& lines);

}  // namespace orvel
