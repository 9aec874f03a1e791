// The view operations that run as transparent operations inside any command: centring the
// view on a point (16), zooming to a rectangle given by two corners (17) and setting a local
// origin for typed coordinates (18). Each is a step function over the sub-mode step of
// RunState and hands control back with LeaveSubMode. Fitting the view to the page
// (ZoomExtents) is DrawingView's.
#pragma once

#include <cstdint>

#include "document/CommandFramework.h"
#include "document/DrawingRecords.h"
#include "document/PlaneGeometry.h"
#include "document/ViewTransform.h"

namespace orvel {

class TChildForm;

inline constexpr const char* kViewCentrePrompt = " 画面中心位置を指示して下さい";
inline constexpr const char* kZoomCorner1Prompt = " 画面拡大対角１を指示して下さい";
inline constexpr const char* kZoomCorner2Prompt = " 画面拡大対角２を指示して下さい";
inline constexpr const char* kLocalOriginPrompt = " ローカル座標を入力して下さい";

/// Sub-mode 16: step 0 asks for the point, step 1 moves it to the window centre.
void SetViewCentre(TChildForm& w, const CommandEvent& event);
/// Sub-mode 17: two corners, then the rectangle fills the window.
void ZoomWindow(TChildForm& w, const CommandEvent& event);
/// Sub-mode 18: a typed, clicked, snapped or picked point becomes the local origin.
void SetLocalOrigin(TChildForm& w, const CommandEvent& event);

/// A typed X,Y pair as it becomes the cursor point: the active local origin is added unless
/// the step asks for absolute input (InputFlags 0x10000).
Point2 TypedPairToCursorPoint(const LocalOrigin& origin, std::int32_t inputFlags, Point2 typed);

}  // namespace orvel
