// Rules of the MILL post editor ("ミーリングポスト編集"): loading a post file into the program's
// tables, what the dialog shows of it, the new-post defaults, what the two save buttons store
// and write, and the main window's "ミルポスト編集" road to the dialog. The dialog's fields are
// kept here as texts and item indexes (MillPostForm); the Qt dialog only shows them. Texts are
// CP932 bytes, messages UTF-8. The program's header changes only when the form is stored; a
// post file is loaded into a record of its own first and replaces nothing unless it is whole.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cam/MillPostFile.h"
#include "cam/PostFileIo.h"
#include "platform/AskerLife.h"

namespace orvel {

// Items of the dialog's radio groups.
inline constexpr int kAtcModeItems = 3;    // "標準", "Ｔ＆Ｍ０６同時", "ＡＴＣなし"
inline constexpr int kFloatRoundItems = 3;  // "２桁 (0.01)" .. "４桁 (0.0001)"; item = digits - 2
inline constexpr int kExtItems = 4;         // "*.NC", "*.NCD", "*.DAT", "無し"
inline constexpr int kCodeEditors = 4;      // ParmA-ParmD

inline constexpr const char* kMillPostFilter = "ミル定義ファイル(*.MIL)|*.MIL";
inline constexpr const char* kMillPostSaveAsFilter = "ＭＩＬＬ用定義ファイル(*.MIL)|*.MIL";
inline constexpr const char* kMillPostExtension = "MIL";

/// The editor's fields.
struct MillPostForm {
  /// ParmA-ParmD: init, end, tool-start and tool-end code, one editor line each.
  std::array<std::vector<std::string>, kCodeEditors> code;
  std::array<std::string, kMaterialCount> materials;
  std::string initZ;
  std::string apHight;
  std::string stndThick;
  bool floatOut = false;
  bool toolOptimize = false;
  bool seqnNo = false;
  bool oNo = false;
  bool g43M01 = false;
  bool rOut = false;
  bool contROut = false;
  int atcMode = 0;
  int floatRound = 1;
  int ext = 0;

  friend bool operator==(const MillPostForm&, const MillPostForm&) = default;
};

class MillPostEditor {
 public:
  /// Loads path into TheMillPost(): kPostCannotOpen after "ファイルが開けません" (nothing
  /// changes), kPostWrongVersion after "バージョンが違います" for another magic or a damaged
  /// size (nothing changes), kPostLoaded when the whole post replaced the tables (a FloatRound
  /// of 0 read as 3).
  static int LoadPostFile(const std::string& path);

  /// Loads and shows path; a wrong version shows a new post for that path instead, a file that
  /// cannot be opened leaves the editor as it was.
  void ShowPostFile(const std::string& path);
  /// A new post for path: the default fields and empty tool and process tables.
  void SetDefaultPost(const std::string& path);
  /// The fields into the program's header.
  void StorePostSettings();
  /// "保存終了": stores and writes the post to the caption's path. True when written (the
  /// dialog closes); false after "保存に失敗しました" (the dialog stays open with the edits).
  bool SaveEndBtnClick();
  /// "別名保存": stores and writes under a new name chosen in the save dialog; the caption
  /// becomes that path. whenSaved runs once the post is written (not when cancelled, refused
  /// or not written).
  void SaveAsClick(std::function<void()> whenSaved);

  /// The main window's "ミルポスト編集" after its open dialog: an existing file is shown, a new
  /// name becomes a new post when the user confirms. whenShown runs when the editor is to be
  /// shown: not when the open dialog was cancelled, but also after No.
  void MillPostEditBtnClick(std::function<void()> whenShown);

  /// The path being edited, shown as the window caption; saving writes there.
  std::string caption;
  MillPostForm form;

 private:
  void ShowLoadedPost();

  AskerLife life_;  // the asker of the editor's questions
};

/// The form of a header as the editor shows it.
MillPostForm FormOfHeader(const MillPostHeader& header);
/// The new-post fields; contROut keeps the given state.
MillPostForm DefaultMillPostForm(bool contROut);
/// The form stored into header (magic, slots, ranged numbers, option bytes).
void StoreMillPostForm(const MillPostForm& form, MillPostHeader& header);

}  // namespace orvel
