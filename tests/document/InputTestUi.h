// A small recording Ui for the input tests: counts beeps, keeps every message box and
// status text, and answers message boxes with a fixed result.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace orvel::testing {

class RecordingUi final : public Ui {
 public:
  struct Box {
    std::string text, caption;
    MsgIcon icon;
    MsgButtons buttons;
  };

  RecordingUi() { InstallUi(this); }
  ~RecordingUi() override { InstallUi(nullptr); }

  void Beep() override { ++beeps; }
  MsgResult MessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                       MsgButtons buttons) override {
    boxes.push_back({text, caption, icon, buttons});
    return answer;
  }
  void SetStatusText(int panel, const std::string& text) override { panels[panel] = text; }
  std::string StatusText(int panel) const override {
    auto it = panels.find(panel);
    return it == panels.end() ? std::string() : it->second;
  }
  std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override {
    return fileAnswer;
  }
  std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override {
    return fileAnswer;
  }
  void SetBusyCursor(bool) override {}

  int beeps = 0;
  std::vector<Box> boxes;
  std::map<int, std::string> panels;
  MsgResult answer = MsgResult::Ok;
  std::optional<std::string> fileAnswer;
};

}  // namespace orvel::testing
