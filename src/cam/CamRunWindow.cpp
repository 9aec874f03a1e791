// The drawing window a CAM run belongs to.
#include "cam/CamRunWindow.h"

#include <cstdint>
#include <string>

#include "document/ChildForm.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

/// Numbers the drawing windows as the CAM runs first ask for them.
std::uint64_t NextWindowNumber() {
  static std::uint64_t last = 0;
  return ++last;
}

/// A window's number, kept in its command session.
struct WindowNumberRecord {
  std::uint64_t value = NextWindowNumber();
};

std::uint64_t WindowNumber(TChildForm& w) { return w.session().Remembered<WindowNumberRecord>().value; }

}  // namespace

void TakeCamRunWindow(CamRunState& run, TChildForm& w) {
  run.RunWindow = WindowNumber(w);
  run.RunWindowCaption = w.caption;
}

bool CamRunsElsewhere(const CamRunState& run, TChildForm& w) {
  return run.CamMode != kCamNone && run.RunWindow != WindowNumber(w);
}

bool RefuseCamElsewhere(const CamRunState& run, TChildForm& w) {
  if (!CamRunsElsewhere(run, w)) return false;
  ShowWarning(std::string(kCamOtherWindowText) + "\n" + run.RunWindowCaption);
  return true;
}

}  // namespace orvel
