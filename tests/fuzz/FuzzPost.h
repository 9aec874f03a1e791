// The post-file fuzz input and the post images it starts from, shared by the fuzz target and the
// seed maker. A post is an image of a fixed size (111,288 bytes MILL, 25,132 CUT) whose fields
// are what the readers act on, so an input is not an image but a few changes to one: byte 0
// picks the image (bits 0-1: a new MILL post, a MILL post with tools and a process, a new CUT
// post, a CUT post with its options and switches), bit 2 cuts it at a length (bytes 1-3,
// little-endian, then taken modulo its size plus one), bit 3 sends the image through its editor
// rather than the tables (fuzz_post_file.cpp), and the rest are patches: 3 bytes of
// offset (little-endian, modulo the image's size), 1 byte of length less one, and that many
// bytes written there (as many as the input still has and the image still takes). Inputs stay
// small, mutations land on fields, and each input gives one image whatever runs before it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "cam/CutCodeBlocks.h"
#include "cam/CutPostEditor.h"
#include "cam/MillPostEditor.h"
#include "cam/ProcessTableRules.h"
#include "cam/ToolTableRules.h"

namespace orvel::fuzz {

inline constexpr std::size_t kPostImages = 4;
inline constexpr std::uint8_t kPostCutFlag = 0x04;
inline constexpr std::uint8_t kPostEditorFlag = 0x08;

/// The four images, made by the program's own editors: a new MILL post as the editor stores
/// it, one with a drill, a tap and a process using both, a new CUT post, and one with its
/// blocks, options and switches set.
inline std::array<std::vector<std::uint8_t>, kPostImages> MakePostImages() {
  std::array<std::vector<std::uint8_t>, kPostImages> images;
  MillPostEditor editor;
  editor.SetDefaultPost("NEW.MIL");
  editor.StorePostSettings();
  images[0] = EncodeMillPost(TheMillPost());
  ToolTableEditor tools(TheMillPost());
  tools.currentTool = 2;
  tools.ShowTool();
  tools.form.toolType = 1;
  tools.form.dia = "10";
  tools.form.tCode = tools.form.hCode = "3";
  tools.form.g1 = "81";
  tools.form.s[0] = "800";
  if (!tools.StoreTool()) std::abort();
  tools.currentTool = 21;
  tools.ShowTool();
  tools.form.toolType = 2;
  tools.form.dia = "6";
  tools.form.g1 = tools.form.g2 = "84";
  tools.form.sync = 3;
  if (!tools.StoreTool()) std::abort();
  ProcessTableEditor processes(TheMillPost());
  processes.ShowProcess();
  processes.form.name = "M6";
  processes.form.steps[0].toolNo = "3";
  processes.form.steps[1].toolNo = "22";
  processes.form.steps[1].macro = "TAP";
  if (!processes.StoreProcess()) std::abort();
  images[1] = EncodeMillPost(TheMillPost());

  CutPostEditor cut;
  cut.ClearPost("NEW.CUT");
  cut.StorePost();
  images[2] = EncodeCutPost(TheCutPost());
  cut.form.name = "SS400";
  cut.form.blocks[0] = {"%", kHeaderCommentsMarker, "G90"};
  cut.form.blocks[1] = {"?A"};
  cut.form.option1 = {"M00\\M01"};
  cut.form.switches.fill(true);
  cut.form.limits[0] = "0.5";
  cut.StorePost();
  images[3] = EncodeCutPost(TheCutPost());
  return images;
}

/// The image an input describes (see the top of this file).
inline std::vector<std::uint8_t> DecodePostInput(std::span<const std::uint8_t> input,
                                                 const std::array<std::vector<std::uint8_t>, kPostImages>& images) {
  if (input.empty()) return images[0];
  std::vector<std::uint8_t> image = images[input[0] % kPostImages];
  std::size_t at = 1;
  const auto u24 = [&] {
    std::uint32_t v = 0;
    for (int k = 0; k < 3 && at < input.size(); ++k) v |= std::uint32_t{input[at++]} << (8 * k);
    return v;
  };
  if (input[0] & kPostCutFlag) image.resize(u24() % (image.size() + 1));
  while (at < input.size() && !image.empty()) {
    const std::size_t offset = u24() % image.size();
    const std::size_t length = at < input.size() ? std::size_t{input[at++]} + 1 : 0;
    for (std::size_t k = 0; k < length && at < input.size() && offset + k < image.size(); ++k)
      image[offset + k] = input[at++];
  }
  return image;
}

/// An input of image i patched at offset with bytes (at most 256 of them).
inline std::vector<std::uint8_t> PostPatchInput(std::uint8_t i, std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> input{i, static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8),
                                  static_cast<std::uint8_t>(offset >> 16),
                                  static_cast<std::uint8_t>(bytes.size() - 1)};
  input.insert(input.end(), bytes.begin(), bytes.end());
  return input;
}

}  // namespace orvel::fuzz
