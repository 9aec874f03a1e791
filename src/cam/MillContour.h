// Contour milling on the MILL page: around a closed contour of lines and arcs or a circle, the
// tool centre either on the contour offset by the tool radius plus the finish allowance
// (ContourMillCommand) or on the drawn contour itself with the machine's cutter compensation
// G41/G42 (CompContourMillCommand), and along an open chain with compensation
// (CompOpenContourMillCommand). The tool goes down at the approach point, enters on a 30-degree
// arc (with compensation on a lead arc MillCompEntry.h plans), runs the contour once and
// returns to the approach point (from an open chain's end after the retract).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/ContourList.h"
#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;
struct CommandEvent;
struct MillJob;
struct CompEntryPlan;

/// True when p may serve as approach point of the line, circle or arc entity: beside a line
/// within its length, off a circle's circumference, at an arc's centre or within its span.
bool CanApproachEntity(const TChildForm& w, std::int32_t entity, Point2 p);
/// Restarts the closed list at the foot of p on its first segment; returns that foot.
Point2 RestartContourListAt(ContourList& list, Point2 p);

/// One offset-contour operation from approach point a; the tool starts at s on the offset
/// contour (the job's contour list) or, with circle, on the run's machining circle. Given
/// lines, the operation's marks and words are only collected there (MillWriter).
void WriteContourMillNc(TChildForm& w, MillJob& job, bool circle, Point2 s, Point2 a,
                        std::vector<std::string>* lines = nullptr);
/// One compensated closed-contour (the job's contour list, started at the plan's start) or
/// circle operation (the run's circle, its own radius), entered and left as planned. Given
/// lines, the operation's marks and words are only collected there (MillWriter).
void WriteCompContourMillNc(TChildForm& w, MillJob& job, bool circle, const CompEntryPlan& plan, Point2 a,
                            std::vector<std::string>* lines = nullptr);
/// One compensated open-chain operation along the job's contour list from approach point a,
/// entered as planned.
void WriteCompOpenContourMillNc(TChildForm& w, MillJob& job, const CompEntryPlan& plan, Point2 a,
                                std::vector<std::string>* lines = nullptr);

void ContourMillCommand(TChildForm& w, const CommandEvent& event);
void CompContourMillCommand(TChildForm& w, const CommandEvent& event);
void CompOpenContourMillCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
