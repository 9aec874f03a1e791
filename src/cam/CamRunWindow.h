// The drawing window a CAM run belongs to. A run belongs to the window that began it: the run
// record keeps that window's number (each window gets one the first time a run asks, kept in
// its command session) and caption, and CUT and MILL steps, buttons and pages refuse in every
// other window while the run goes on, naming the run's window.
#pragma once

#include "cam/CamRunState.h"

namespace orvel {

class TChildForm;

/// The refusal of a CUT or MILL command or button in a window the running job does not belong
/// to; the caption of the run's window follows on a line of its own.
inline constexpr const char* kCamOtherWindowText =
    "ＣＡＭは別の図面ウィンドウで実行中です。\nその図面ウィンドウで操作して下さい。";

/// The run belongs to w from now on (its start): the number that names w among the program's
/// windows (kept in its command session) and its caption go into the run record.
void TakeCamRunWindow(CamRunState& run, TChildForm& w);
/// The run goes on and belongs to a drawing window other than w.
bool CamRunsElsewhere(const CamRunState& run, TChildForm& w);
/// A CUT or MILL command, button or page in w while run goes on in another window: refused with
/// kCamOtherWindowText and that window's caption (a warning); true when refused.
bool RefuseCamElsewhere(const CamRunState& run, TChildForm& w);

}  // namespace orvel
