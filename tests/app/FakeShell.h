// Test doubles for the main window's core: a Ui that records what is shown and answers from a
// queue, and drawing windows held as plain objects whose loads and saves a test controls.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/DrawingWindowHost.h"
#include "platform/Ui.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel::testing {

/// Installs a Ui as the program-wide one for the guard's life.
class UiInstall {
 public:
  explicit UiInstall(Ui& ui) { InstallUi(&ui); }
  ~UiInstall() { InstallUi(nullptr); }
  UiInstall(const UiInstall&) = delete;
  UiInstall& operator=(const UiInstall&) = delete;
};

/// The whole content of a file ("" when it cannot be read).
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

/// The texts of every message box shown, in order.
inline std::vector<std::string> Texts(const ScriptedUi& ui) {
  std::vector<std::string> texts;
  for (const auto& m : ui.Messages()) texts.push_back(m.text);
  return texts;
}

/// A drawing window whose "drawing" is the text of the file it loaded; files whose text
/// starts with "BAD" fail to load, those starting with "CUT" load damaged, saves to paths in
/// failSaves fail.
class FakeWindow : public ShellWindow {
 public:
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
  bool Modified() const override { return modified; }
  void SetModified(bool m) override { modified = m; }
  bool PathConfirmed() const override { return confirmed; }
  void SetPathConfirmed(bool c) override { confirmed = c; }
  void InitFirstPage() override { ++pageInits; }
  LoadOutcome Load(const std::string& path, bool setCaption) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      messages->push_back(path + " が開けません");
      return LoadOutcome::Failed;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.starts_with("BAD")) {
      messages->push_back("ファイル形式が違います");
      content.clear();
      return LoadOutcome::Failed;
    }
    content = text;
    if (setCaption) caption = path;
    return text.starts_with("CUT") ? LoadOutcome::Damaged : LoadOutcome::Loaded;
  }
  bool LoadReplacing(const std::string& path) override {
    std::string before = content;
    if (Load(path, false) != LoadOutcome::Loaded) {
      content = before;
      return false;
    }
    ++replacements;
    return true;
  }
  bool Save(const std::string& path) override {
    if (failSaves->count(path)) {
      messages->push_back("保存に失敗しました！");
      return false;
    }
    std::ofstream(path, std::ios::binary) << content;
    return true;
  }
  void ZoomExtents() override { ++zooms; }
  void Redraw() override { ++redraws; }
  AskerWatch Life() const override { return life; }

  AskerLife life;
  std::string caption;
  std::string content;
  bool modified = false;
  bool confirmed = false;
  int pageInits = 0, zooms = 0, redraws = 0, replacements = 0;
  std::vector<std::string>* messages = nullptr;
  std::set<std::string>* failSaves = nullptr;
};

class FakeHost : public DrawingWindowHost {
 public:
  ShellWindow* NewWindow() override {
    if (refuseNext) {
      refuseNext = false;
      return nullptr;
    }
    auto window = std::make_unique<FakeWindow>();
    window->messages = &loaderMessages;
    window->failSaves = &failSaves;
    windows.push_back(std::move(window));
    active = windows.back().get();
    return active;
  }
  void DiscardWindow(ShellWindow* window) override {
    ++discarded;
    Remove(window);
  }
  bool RequestClose(ShellWindow* window) override {
    if (window->Modified() && !discardChanges) return false;
    Remove(window);
    return true;
  }
  std::vector<ShellWindow*> Windows() const override {
    std::vector<ShellWindow*> list;
    for (const auto& w : windows) list.push_back(w.get());
    return list;
  }
  ShellWindow* ActiveWindow() const override { return active; }
  void Activate(ShellWindow* window) override { active = static_cast<FakeWindow*>(window); }
  void StartFirstCommand(ShellWindow*) override { ++firstCommands; }
  void UpdateFileMenus() override { ++menuUpdates; }
  void UpdateHistoryMenu() override { ++historyUpdates; }
  void RefreshPageList() override {}
  void ResetUndoLog() override { ++undoResets; }

  FakeWindow* Window(std::size_t i) { return windows.at(i).get(); }

  std::vector<std::unique_ptr<FakeWindow>> windows;
  FakeWindow* active = nullptr;
  bool refuseNext = false;
  bool discardChanges = false;
  int discarded = 0, firstCommands = 0, menuUpdates = 0, historyUpdates = 0, undoResets = 0;
  std::vector<std::string> loaderMessages;
  std::set<std::string> failSaves;

 private:
  void Remove(ShellWindow* window) {
    std::erase_if(windows, [&](const auto& w) { return w.get() == window; });
    active = windows.empty() ? nullptr : windows.back().get();
  }
};

/// A fresh temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel_app_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Path() const { return path_.string(); }
  std::string Write(const std::string& name, const std::string& content) const {
    auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvel::testing
