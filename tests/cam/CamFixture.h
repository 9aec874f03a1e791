// The setting of the post-file tests: a program folder of its own with an empty POST folder,
// the scripted Ui, and the program's CAM records reset around each test (ResetProgramRecords).
// Helpers write and read files and build hand-made post images at explicit offsets.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../support/ScopedSettings.h"
#include "cam/CamJob.h"
#include "cam/CamRunState.h"
#include "cam/CutPostFile.h"
#include "cam/MillPostFile.h"
#include "platform/ByteOrder.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel::camtest {

using Bytes = std::vector<std::uint8_t>;

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutText(Bytes& b, std::size_t at, const std::string& text) {
  std::memcpy(b.data() + at, text.data(), text.size());
}
inline void PutF64(Bytes& b, std::size_t at, double v) { StoreF64(b.data() + at, v); }
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

/// A post image of zeros but for the magic.
inline Bytes BlankMillImage() {
  Bytes b(kMillPostFileBytes, 0);
  PutText(b, 0, std::string(kMillPostMagic));
  return b;
}

/// Offset of tool n (1-256) and of process n (1-256) in the image.
inline std::size_t ToolAt(int n) { return kToolTableOffset + static_cast<std::size_t>(n - 1) * kToolRecordBytes; }
inline std::size_t ProcessAt(int n) {
  return kProcessTableOffset + static_cast<std::size_t>(n - 1) * kProcessRecordBytes;
}

/// Whether an editor's button ran its continuation: the headless Ui answers before Ask
/// returns, so the continuation ran by then or never.
template <class Editor, class... Args>
bool Continues(Editor& editor, void (Editor::*click)(std::function<void(Args...)>)) {
  bool ran = false;
  (editor.*click)([&ran](Args...) { ran = true; });
  return ran;
}

class PostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel_cam_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home = pattern;
    postDir = home / "POST";
    std::filesystem::create_directories(postDir);
    savedFolder = ProgramFolder();
    SetProgramFolder(home.string());
    InstallUi(&ui);
    ResetProgramRecords();
  }
  void TearDown() override {
    InstallUi(nullptr);
    SetProgramFolder(savedFolder);
    ResetProgramRecords();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }

  /// The texts of the messages shown so far.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& m : ui.Messages()) texts.push_back(m.text);
    return texts;
  }

  std::string PostPath(const std::string& name) const { return (postDir / name).string(); }

  ScriptedUi ui;
  std::filesystem::path home;
  std::filesystem::path postDir;
  std::string savedFolder;
  ScopedSettings settings;
};

}  // namespace orvel::camtest
