// The writing of one CUT operation of a CutJob: the job's work file it goes to (main or cut-off
// program), its key, the number form of the run, the current point and the motion mode, with
// the pieces every CUT writer shares — the operation head (N line, positioning, block B), the
// move words, the segment lines of a traced contour with their leader notes, and the journal
// records of the moves (main program only).
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cam/CamJob.h"
#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutPostFile.h"
#include "cam/NcNumber.h"
#include "cam/NcWorkFile.h"
#include "cam/PrintfText.h"
#include "cam/ToolPathJournal.h"
#include "document/ChildForm.h"
#include "document/ContourList.h"

namespace orvel {

/// The last motion word a writer wrote: a modal G word is left out when it repeats.
enum CutMotionMode : int { kModeNone = 0, kModeG01 = 1, kModeG02 = 2, kModeG03 = 3 };

/// One operation being written into the main or the cut-off work file.
class CutWriter {
 public:
  CutWriter(TChildForm& w, const CutJob& job, bool cutOff)
      : w_(w), job_(job), file_(cutOff ? job.cutOffWork : job.work), cutOff_(cutOff), key_(OperationKey(job.run)),
        form_(NcNumberFormOf(job.run)), cur_{job.run.CurrentX, job.run.CurrentY}, learning_(job.Learning()) {}

  const CutJob& job() const { return job_; }
  CamRunState& run() { return job_.run; }
  const CutPostRecord& post() const { return job_.post; }
  Point2 cur() const { return cur_; }
  void SetCur(Point2 p) { cur_ = p; }
  int mode = kModeNone;
  double length = 0;

  std::string Num(double v) const { return FormatNcCoordinate(form_, v); }
  std::string Xy(Point2 p) const { return "X" + Num(p.x - job_.run.OriginX) + "Y" + Num(p.y - job_.run.OriginY); }
  std::string Ij(Point2 c, Point2 from) const { return "I" + Num(c.x - from.x) + "J" + Num(c.y - from.y); }
  std::string R(double r, double a, double b) const { return "R" + Num(SignedArcRadius(r, a, b)); }

  // A learning writing (CutJob::Learning) writes, records and draws nothing: it only learns the
  // questions.
  void Line(const std::string& text) {
    if (!learning_) file_.WriteLine(key_ + text);
  }
  void Block(int block) {
    if (learning_) {
      if (!cutOff_) ExpandCutCodeBlock(job_, block, key_);
    } else if (cutOff_) {
      WriteCutOffCodeBlock(job_, block, file_, key_);
    } else {
      WriteCutCodeBlock(job_, block, file_, key_);
    }
  }
  void EndLine() {
    if (!learning_) file_.WriteLine(key_);
  }

  void Record(int kind, int pen, double a, double b, double c, double d, double e = 0) {
    if (!cutOff_ && !learning_) RecordToolPathSegment(w_, job_, kind, pen, a, b, c, d, e);
  }
  void RecordMove(int kind, int pen, Point2 from, Point2 to) { Record(kind, pen, from.x, from.y, to.x, to.y); }

  /// A straight "G01" move to p, recorded as a cut with the pen.
  void Feed(Point2 p, int pen = kPathPen) {
    Line("G01" + Xy(p));
    RecordMove(kPathCut, pen, cur_, p);
    cur_ = p;
    mode = kModeG01;
  }
  /// The N line, the positioning to q and block B.
  void Head(Point2 q, bool drawCutOffRapid = false) {
    if (job_.run.SequenceNumbers) {
      if (cutOff_) {
        Line(PrintfText("N%04i", job_.run.SequenceCounter - 10));
      } else {
        Line(PrintfText("N%04i", job_.run.SequenceCounter));
        job_.run.SequenceCounter += 10;
      }
    }
    bool& first = cutOff_ ? job_.run.CutOffFirstPositioningPending : job_.run.FirstPositioningPending;
    if (first) {
      if (!job_.post.ParmCanLocate) {
        if (job_.run.G92Output) Line("G92X" + Num(0) + "Y" + Num(0));
        Line("G90G00" + Xy(q));
        RecordMove(kPathRapid, kPathPen, cur_, q);
      } else if (job_.run.G92Output) {
        Line("G92" + Xy(q));
      }
      first = false;
    } else {
      Line("G90G00" + Xy(q));
      if ((!cutOff_ || drawCutOffRapid) && !learning_)
        RecordToolPathSegment(w_, job_, kPathRapid, kPathPen, cur_.x, cur_.y, q.x, q.y, 0);
    }
    cur_ = q;
    Block(kBlockB);
  }

  /// A traced segment as a move (the note of a line written before, after or on it).
  void Segment(const ContourSegment& s) {
    std::string before, after, appended;
    if (s.IsLine() && s.reference >= 0) Note(s.reference, before, after, appended);
    if (!before.empty()) Line(before);
    if (s.IsLine()) {
      const Point2 end{s.v[2], s.v[3]};
      Line((mode == kModeG01 ? "" : "G01") + Xy(end) + appended);
      mode = kModeG01;
      RecordMove(kPathCut, kPathPen, cur_, end);
      length += Distance({s.v[0], s.v[1]}, end);
      cur_ = end;
    } else if (s.IsArc()) {
      Arc(s);
    }
    if (!after.empty()) Line(after);
  }

  void Arc(const ContourSegment& s) {
    const bool cw = s.kind == kSegmentCwArc;
    const int want = cw ? kModeG02 : kModeG03;
    cur_ = ArcMove(mode == want ? "" : (cw ? "G02" : "G03"), cw, s.Centre(), s.v[2], s.v[3], s.v[4],
                   cur_, true);
    mode = want;
    length += s.v[2] * std::fabs(s.v[4] - s.v[3]);
  }

  /// The move over the arc about c of radius r whose counter-clockwise span is lo..hi, from
  /// its start `from` (clockwise, G02, when cw), g its motion word ("" when modal); its end.
  /// With R words an arc turning near half a turn (RWordArcInHalves) goes as two halves, the
  /// second without the motion word. record puts each move into the journal.
  Point2 ArcMove(const std::string& g, bool cw, Point2 c, double r, double lo, double hi,
                 Point2 from, bool record) {
    const bool rWords = job_.run.ArcROutput;
    std::string word = g;
    for (const auto& [a, b] : WrittenArcSpans(lo, hi, cw, rWords)) {
      const double at = cw ? a : b;
      const Point2 end{c.x + r * std::cos(at), c.y + r * std::sin(at)};
      Line(word + Xy(end) + (rWords ? R(r, a, b) : Ij(c, from)));
      if (record) Record(cw ? kPathCwArc : kPathCcwArc, kPathPen, c.x, c.y, r, a, b);
      from = end;
      word.clear();
    }
    return from;
  }

  /// A line's leader note: "<text" before the move, ">text" after it, anything else
  /// appended to it.
  void Note(std::int32_t entity, std::string& before, std::string& after, std::string& appended) const {
    const Drawing& d = w_.drawing();
    if (!d.IsEntity(entity)) return;
    const std::string& text = d.GetPoolString(d.Geometry(entity).I(4));
    if (text.empty()) return;
    if (text[0] == '<') before = text.substr(1);
    else if (text[0] == '>') after = text.substr(1);
    else appended = text;
  }
  std::string AppendedNote(const ContourSegment& s) const {
    std::string before, after, appended;
    if (s.IsLine() && s.reference >= 0) Note(s.reference, before, after, appended);
    return appended;
  }

  /// Leaves the current point in the run record.
  void Finish() {
    if (!cutOff_) {
      job_.run.CurrentX = cur_.x;
      job_.run.CurrentY = cur_.y;
    }
  }

 private:
  TChildForm& w_;
  const CutJob& job_;
  NcWorkFile& file_;
  bool cutOff_;
  std::string key_;
  NcNumberForm form_;
  Point2 cur_;
  bool learning_;
};

}  // namespace orvel
