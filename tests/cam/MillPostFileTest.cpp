// The MILL post image: every field at its offset in a hand-made image, every byte written back
// as read (reserved bytes and bytes behind a text's terminator included), foreign and damaged
// images told apart, and cleared records as the tool and process dialogs leave them.
#include "cam/MillPostFile.h"

#include <gtest/gtest.h>

#include "CamFixture.h"

namespace orvel {
namespace mill_post_file_test {

using camtest::Bytes;
using camtest::ProcessAt;
using camtest::PutF64;
using camtest::PutText;
using camtest::PutU16;
using camtest::ToolAt;

// Fills every byte with a pattern first, so that a field read from or written to the wrong
// offset, or a byte not written back, shows.
Bytes PatternImage() {
  Bytes b(kMillPostFileBytes);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  PutText(b, 0, std::string(kMillPostMagic) + '\0');
  return b;
}

TEST(MillPostImage, FieldsAreReadAtTheirOffsets) {
  Bytes b = PatternImage();
  PutText(b, 16, std::string("%\0", 2));                    // init code line 1
  PutText(b, 16 + 65, std::string("G90\0", 4));             // init code line 2
  PutText(b, 341, std::string("M30\0", 4));                 // end code
  PutText(b, 666 + 65, std::string("TOOL\0", 5));           // tool-start code line 2
  PutText(b, 991 + 4 * 65, std::string("M05\0", 4));        // tool-end code line 5
  PutText(b, 1316 + 2 * 65, std::string("SUS304\0", 7));    // material 3
  PutF64(b, 1644, 100.5);
  PutF64(b, 1652, 5.25);
  PutF64(b, 1660, 0.75);
  b[1700] = 2;   // Ext
  b[1708] = 1;   // FloatOut
  b[1711] = 2;   // AtcMode
  b[1715] = 4;   // FloatRound
  b[1716] = 1;   // ContROut

  const std::size_t t = ToolAt(3);
  ASSERT_EQ(t, 1720u + 2 * 128);
  b[t] = 1;                   // drill
  PutF64(b, t + 4, 10.0);     // diameter
  PutF64(b, t + 20, 3.0);     // tip length
  PutU16(b, t + 38, 3);       // T
  PutU16(b, t + 40, 0xFFFE);  // H -2
  PutU16(b, t + 46, 81);      // shallow G
  PutF64(b, t + 60, 2.5);     // deep Q
  PutU16(b, t + 68 + 8, 40000);  // S of material 5
  PutU16(b, t + 78, 150);        // F of material 1
  PutU16(b, t + 104, 100);       // XY over
  b[t + 108] = 3;                // TapSyncMode

  const std::size_t p = ProcessAt(2);
  ASSERT_EQ(p, 34488u + 300);
  PutText(b, p, std::string("DR10\0", 5));
  PutU16(b, p + 34, 1);
  PutU16(b, p + 36, 3);
  PutU16(b, p + 38, 0);
  PutF64(b, p + 44 + 8, 3.0);   // rapid Z of step 2
  PutF64(b, p + 84, -2.0);      // depth factor of step 1
  b[p + 124 + 1] = 1;           // G99 of step 2
  b[p + 129] = 1;               // tip flag of step 1
  PutText(b, p + 134 + 33, std::string("PECK\0", 5));  // macro of step 2

  ASSERT_EQ(CheckMillPost(b), PostCheck::Ok);
  const MillPostFile post = ParseMillPost(b);
  const MillPostHeader& h = post.header;
  EXPECT_EQ(SlotText(h.initCode[0]), "%");
  EXPECT_EQ(SlotText(h.initCode[1]), "G90");
  EXPECT_EQ(SlotText(h.endCode[0]), "M30");
  EXPECT_EQ(SlotText(h.toolStartCode[1]), "TOOL");
  EXPECT_EQ(SlotText(h.toolEndCode[4]), "M05");
  EXPECT_EQ(SlotText(h.materials[2]), "SUS304");
  EXPECT_EQ(h.InitZ, 100.5);
  EXPECT_EQ(h.ApHight, 5.25);
  EXPECT_EQ(h.StndThick, 0.75);
  EXPECT_EQ(h.Ext, 2);
  EXPECT_EQ(h.FloatOut, 1);
  EXPECT_EQ(h.AtcMode, 2);
  EXPECT_EQ(h.FloatRound, 4);
  EXPECT_EQ(h.ContROut, 1);

  const ToolRecord& tool = post.tools[2];
  EXPECT_EQ(tool.ToolType, 1);
  EXPECT_EQ(tool.diameter, 10.0);
  EXPECT_EQ(tool.tipLength, 3.0);
  EXPECT_EQ(tool.T, 3);
  EXPECT_EQ(tool.H, -2);
  EXPECT_EQ(tool.shallowG, 81);
  EXPECT_EQ(tool.deepQ, 2.5);
  EXPECT_EQ(tool.S[4], 40000);
  EXPECT_EQ(tool.F[0], 150);
  EXPECT_EQ(tool.xyOver, 100);
  EXPECT_EQ(tool.TapSyncMode, 3);

  const ProcessRecord& proc = post.processes[1];
  EXPECT_EQ(SlotText(proc.name), "DR10");
  EXPECT_EQ(proc.toolNumber[0], 1);
  EXPECT_EQ(proc.toolNumber[1], 3);
  EXPECT_EQ(proc.toolNumber[2], 0);
  EXPECT_EQ(proc.rapidZ[1], 3.0);
  EXPECT_EQ(proc.depthFactor[0], -2.0);
  EXPECT_EQ(proc.G99[1], 1);
  EXPECT_EQ(proc.tipFlag[0], 1);
  EXPECT_EQ(SlotText(proc.macro[1]), "PECK");

  EXPECT_EQ(EncodeMillPost(post), b) << "every byte, reserved ones included, is written back";
}

TEST(MillPostImage, ForeignAndDamagedImagesAreToldApart) {
  struct Case {
    const char* name;
    std::size_t size;
    const char* magic;  // written at offset 0 with its NUL
    PostCheck expected;
  };
  const Case cases[] = {
      {"whole", kMillPostFileBytes, "QMMIL POST V4.0", PostCheck::Ok},
      {"one byte short", kMillPostFileBytes - 1, "QMMIL POST V4.0", PostCheck::WrongSize},
      {"one byte long", kMillPostFileBytes + 1, "QMMIL POST V4.0", PostCheck::WrongSize},
      {"header only", kMillPostHeaderBytes, "QMMIL POST V4.0", PostCheck::WrongSize},
      {"older version", kMillPostFileBytes, "QMMIL POST V3.0", PostCheck::WrongMagic},
      {"CUT post", kMillPostFileBytes, "QMCUT POST V4.0", PostCheck::WrongMagic},
      {"magic cut short", 10, "QMMIL POST", PostCheck::WrongMagic},
      {"empty", 0, "", PostCheck::WrongMagic},
  };
  for (const Case& c : cases) {
    Bytes b(std::max<std::size_t>(c.size, 16), 0);
    std::memcpy(b.data(), c.magic, std::strlen(c.magic) + 1);
    b.resize(c.size);
    EXPECT_EQ(CheckMillPost(b), c.expected) << c.name;
  }
  // The magic is a zero-terminated text: a character after its fifteen is another magic.
  Bytes longer = camtest::BlankMillImage();
  longer[15] = 'X';
  EXPECT_EQ(CheckMillPost(longer), PostCheck::WrongMagic);
}

TEST(MillPostImage, ClearedRecordsKeepOnlyTheirReservedBytes) {
  MillPostFile post = ParseMillPost(PatternImage());
  ToolRecord& tool = post.tools[7];
  const auto reserved = tool.reserved109;
  ClearToolRecord(tool);
  EXPECT_EQ(tool.ToolType, kFreeTool);
  EXPECT_EQ(tool.xyOver, 100);
  EXPECT_EQ(tool.zOver, 100);
  EXPECT_EQ(tool.diameter, 0.0);
  EXPECT_EQ(tool.T, 0);
  EXPECT_EQ(tool.S, (std::array<std::uint16_t, 5>{}));
  EXPECT_EQ(tool.TapSyncMode, 0);
  EXPECT_EQ(tool.reserved109, reserved);

  ProcessRecord& proc = post.processes[9];
  const std::uint8_t reserved33 = proc.reserved33;
  ClearProcessRecord(proc);
  EXPECT_EQ(proc.name, (TextSlot<kProcessNameSlotBytes>{}));
  EXPECT_EQ(proc.toolNumber, (std::array<std::int16_t, 5>{}));
  EXPECT_EQ(proc.macro[4], (TextSlot<kProcessNameSlotBytes>{}));
  EXPECT_EQ(proc.reserved33, reserved33);
}

}  // namespace mill_post_file_test
}  // namespace orvel
