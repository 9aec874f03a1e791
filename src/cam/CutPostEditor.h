// Rules of the CUT post editor ("カット用定義ファイル編集") and of the CUT start dialog
// ("ＣＵＴ開始ダイアログ"). The editor shows one of the ten conditions at a time (its name and
// code blocks A-G, chosen with the track bar) beside what all conditions share: the option texts,
// the switches and the limits. A condition's texts go into the program's record when another
// condition is chosen; everything else when the post is saved. A post file is loaded into a
// record of its own first and replaces nothing unless it is whole. Texts are CP932 bytes,
// messages UTF-8.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cam/CamRunState.h"
#include "cam/CutPostFile.h"
#include "cam/PostFileIo.h"
#include "platform/AskerLife.h"

namespace orvel {

inline constexpr const char* kCutPostFilter = "カット用定義ファイル(*.CUT)|*.CUT";
inline constexpr const char* kCutPostSaveAsFilter = "ＣＵＴ用定義ファイル(*.CUT)|*.CUT";
inline constexpr const char* kCutPostExtension = "CUT";

/// The switches of the editor, each a byte of the record.
struct CutSwitchInfo {
  const char* name;     // the control's name
  const char* caption;  // UTF-8
  std::uint8_t CutPostRecord::*field;
  int page;  // 1 "オプション設定１", 2 "オプション設定２"
};
inline constexpr int kCutSwitchCount = 14;
const std::array<CutSwitchInfo, kCutSwitchCount>& CutSwitches();

/// The limits: an editable list of offered values, an accepted range and the value stored when
/// the text is outside it (a text without a number reads as 0).
struct CutLimitInfo {
  const char* name;
  const char* caption;
  double CutPostRecord::*field;
  double min, max, fallback;
  std::vector<const char*> offered;
  int page;
};
inline constexpr int kCutLimitCount = 8;
const std::array<CutLimitInfo, kCutLimitCount>& CutLimits();

inline constexpr int kCutDigitsItems = 3;  // "２桁 (0.01)" .. "４桁 (0.0001)"; item = digits - 2
inline constexpr int kCutExtItems = 4;     // "*.NC", "*.NCD", "*.DAT", "無し"

/// The editor's fields.
struct CutPostForm {
  std::string name;                                           // the shown condition's name
  std::array<std::vector<std::string>, kCutCodeBlocks> blocks;  // A-G of the shown condition
  std::vector<std::string> option1, option2;
  std::array<bool, kCutSwitchCount> switches{};
  std::array<std::string, kCutLimitCount> limits;
  int floatRound = 1;
  int ext = 0;

  friend bool operator==(const CutPostForm&, const CutPostForm&) = default;
};

class CutPostEditor {
 public:
  /// Loads path into TheCutPost(): kPostCannotOpen after "ファイルが開けません。",
  /// kPostWrongVersion after "ポストのバージョンが異なります。" (another magic) or the damaged-
  /// post message (another size), nothing replaced; kPostLoaded when the whole post replaced it.
  static int LoadCutPostFile(const std::string& path);

  /// A new post for path: every byte of the record zero but 3 decimals, condition 1 shown.
  void ClearPost(const std::string& path);
  /// Loads path and shows condition 1 (a stored 0 decimals read as 3); false when refused (the
  /// editor then stays as it was, its caption included).
  bool LoadPost(const std::string& path);
  /// The shown condition's name and blocks into the form, and back into the record.
  void ShowCondition();
  void StoreCondition();
  /// The track bar at position 0-9: the shown condition is stored and that one shown.
  void TrackBarChange(int position);
  void LeftBtnClick() { TrackBarChange(condition > 0 ? condition - 1 : 0); }
  void RightBtnClick() { TrackBarChange(condition < kCutConditions - 1 ? condition + 1 : condition); }
  /// "条件:" and the shown condition's number 1-10.
  std::string ConditionLabel() const;
  /// Everything the editor shows into the record, as both save buttons do first: the magic, the
  /// shown condition, the options, the switches, the digits and extension, the limits (each in
  /// its range or its fallback).
  void StorePost();
  /// "保存終了": stores everything and writes the post to the caption's path; false after
  /// "ファイルが開けません" (the dialog stays open with the edits).
  bool OkBtnClick();
  /// "別名保存": the same under a new name chosen in the save dialog; the caption becomes it.
  /// whenSaved runs once the post is written (not when the user cancelled or answered No, nor
  /// after a failed write).
  void SaveAsClick(std::function<void()> whenSaved);
  /// The main window's "カットポスト編集": the open dialog; an existing file is loaded, a new
  /// name is confirmed and cleared. whenShown runs when the editor is to be shown (not after a
  /// cancelled dialog or a new name answered No).
  void CutPostEditBtnClick(std::function<void()> whenShown);

  std::string caption;
  CutPostForm form;
  int condition = 0;

 private:
  void ShowCommon();

  AskerLife life_;  // the asker of the editor's questions
};

/// The CUT start dialog's fields.
struct CutOpenForm {
  std::vector<std::string> posts;
  std::string postText;
  std::array<std::string, kCutConditions> conditions;  // item captions (CP932)
  int condition = 0;

  friend bool operator==(const CutOpenForm&, const CutOpenForm&) = default;
};

class CutOpenEditor {
 public:
  explicit CutOpenEditor(CamRunState& run) : run_(run) {}

  /// The CUT posts listed, the default post (the file-name part of the setting CutPostDef)
  /// chosen and loaded, condition 1 selected.
  void FormShow();
  /// The combo box's text changed: PostFileName becomes it upper-cased and the post is loaded;
  /// its condition names fill the items. A missing or refused post leaves them empty and beeps.
  void CutPostComboChange();
  /// OK: true when the dialog closes (ConditionIndex set).
  bool OKBtnClick();

  CutOpenForm form;

 private:
  CamRunState& run_;
};

}  // namespace orvel
