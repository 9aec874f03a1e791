// TChildForm (core part): one drawing window — the drawing it owns, its caption and modified
// mark, and the per-window input state of the command framework (script event, picked and
// highlighted entity, backup counter, pick mask, input flags, default value, saved copies
// while a transparent operation runs). The Qt window wraps one of these; tests use it bare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "document/Drawing.h"
#include "document/WindowServices.h"

namespace orvel {

/// Settings the window's framework reads besides the drawing's own: the automatic backup
/// period (AutoSave) and the program folder that holds Draw/BackUp.
struct WindowSettings {
  int autoSave = 256;
  std::filesystem::path programFolder;
};

/// Text of the allocation failure at window creation.
inline constexpr const char* kAllocationFailedText = "メモリーの確保ができませんでした。";

class TChildForm {
 public:
  TChildForm(DrawingLimits limits, DrawingSettings drawingSettings, WindowSettings settings = {});

  /// Window creation: allocates and initialises the drawing, resets the backup counter and the
  /// undo log, shows the read-outs and starts the current command. False, after the warning
  /// "メモリーの確保ができませんでした。", when the arrays cannot be allocated: the window then
  /// counts as not created.
  bool FormCreate();

  Drawing& drawing() { return drawing_; }
  const Drawing& drawing() const { return drawing_; }
  WindowSettings& settings() { return settings_; }

  /// Installs the services of the screen layers (not owned); nullptr restores the defaults.
  void SetServices(WindowServices* services) { services_ = services ? services : &NoWindowServices(); }
  WindowServices& services() { return *services_; }

  std::string caption = "UNTITLE1";
  bool modified = false;

  // Per-window input state of the command framework.
  std::int32_t scriptEvent = -1;  // -1 none yet, 255 stop requested
  std::int32_t pickedEntity = 0;
  std::int32_t highlightedEntity = -1;
  std::int32_t backupCounter = 0;
  bool defaultSet = false;
  std::int32_t pickMask = 0;
  std::int32_t savedPickMask = 0;
  std::int32_t inputFlags = 0;
  std::int32_t savedInputFlags = 0;
  std::string savedPrompt;
  double defaultValue = 0;
  /// The prompt as last set (without its marker character) and its status-bar image 0-2.
  std::string prompt;
  int promptImage = 0;

 private:
  Drawing drawing_;
  WindowSettings settings_;
  WindowServices* services_;
};

}  // namespace orvel
