// Coreless cutting: the inside of a contour or circle cut away as chips from a start hole. The
// wire cuts rings parallel to the outline, the innermost first, each next one a step further
// out, up to the ring that lies the finish allowance from the outline. A contour's rings are
// offsets of the traced contour kept in the ring file WORK/NCDATA.BIN (52-byte segment records,
// the ring number in the entity field) until they are written; a circle's rings are concentric.
#pragma once

#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;
struct CommandEvent;
struct CutJob;

inline constexpr const char* kApproachTooNearText = "アプローチ位置 が 近すぎます。";
inline constexpr const char* kRingsFailedText = "計算に失敗しました。";
inline constexpr const char* kToolInterferesText = "工具が干渉します。";
inline constexpr const char* kStartHoleTooBigText = "加工円に対して開始穴径が大きすぎます。";
/// Rings a contour may get before the offsets count as failed.
inline constexpr int kMaxCorelessRings = 2000;

/// Coreless cutting of the job's traced closed contour list (started at q) from the start hole
/// at q; false, after its warning, when nothing was written.
bool WriteCorelessNc(TChildForm& w, const CutJob& job, Point2 q);
/// Coreless cutting of the run's circle (CircleCentreX, CircleCentreY, CircleRadius).
bool WriteCorelessCircleNc(TChildForm& w, const CutJob& job, Point2 q);
/// Step function of "コアレス" (0x904).
void CutCorelessCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
