// The program-wide settings record for the life of a test: the whole record is kept when the
// scope starts and put back when it ends, so that what a test (or the code it runs, such as a
// main window loading the settings file) writes there never reaches the next test, in whatever
// order they run.
#pragma once

#include <utility>

#include "platform/Settings.h"

namespace orvel {

class ScopedSettings {
 public:
  /// Keeps the settings as they are.
  ScopedSettings() : kept_(Settings) {}
  /// Keeps the settings and starts the scope from these.
  explicit ScopedSettings(SettingsRecord start) : kept_(Settings) {
    Settings = std::move(start);
  }
  ~ScopedSettings() { Settings = kept_; }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  SettingsRecord kept_;
};

}  // namespace orvel
