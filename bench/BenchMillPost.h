// The MILL post the pocket benchmarks run with: one end mill (tool 1) of the given diameter,
// numbers written to three decimals, and a main window that answers the MILL start with it.
#pragma once

#include "cam/CamRunState.h"
#include "cam/MillInfoRules.h"
#include "cam/MillPostFile.h"
#include "document/MainWindowLink.h"
#include "document/QuestionTicket.h"

namespace orvel {

/// The main window as far as the MILL run needs it: the post is the one set up below, and the
/// tool conditions are confirmed as they are shown.
struct BenchMillLink : MainWindowLink {
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    if (q.kind == QuestionKind::MillPost) return AnswerOk(true);
    if (q.kind == QuestionKind::MillInfo) return MillInfoAsShown(TheMillPost(), TheCamRunState(), q);
    return MainWindowLink::Put(form, q, std::move(then));
  }
};

inline void SetUpBenchMillPost(double toolDiameter) {
  MillPostFile& post = TheMillPost();
  ClearToolTable(post);
  post.header.FloatOut = 1;
  post.header.FloatRound = 3;
  post.header.InitZ = 100;
  post.header.ApHight = 5;
  ToolRecord& t = post.tools[0];
  t.ToolType = 0;
  t.diameter = toolDiameter;
  t.T = 1;
  t.H = 1;
  t.S[0] = 3000;
  t.F[0] = 600;
  t.zOver = 50;
}

}  // namespace orvel
