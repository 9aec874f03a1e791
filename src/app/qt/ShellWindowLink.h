// ShellWindowLink: what the drawing windows ask of the main window — its run states (CAM run,
// script), its page list and its quick tools — answered by the main window (TOrvelForm). One
// link serves every drawing window of the main window.
#pragma once

#include "document/DrawingWindowCore.h"

namespace orvel {

class TOrvelForm;

class ShellWindowLink final : public MainWindowLink {
 public:
  explicit ShellWindowLink(TOrvelForm& form) : form_(form) {}

  void RefreshPageList() override;
  bool CamRunButtonDown() const override;
  int CamMode() const override;
  bool ScriptRunning() const override;

 private:
  TOrvelForm& form_;
};

}  // namespace orvel
