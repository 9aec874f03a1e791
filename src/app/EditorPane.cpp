// The editor pane's commands over its view and the program-wide Ui.
#include "app/EditorPane.h"
#include "app/FilePaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/RunState.h"
#include "platform/Encoding.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

void ShowFileError(const std::string& text) {
  TheUi().Notice(text, kSystemMessageCaption, MsgIcon::Error);
}

}  // namespace

// Keeps a reference to the view, so the view must outlive the pane. The file name starts empty,
// which EditFileSaveClick takes as nothing to save to.
EditorPane::EditorPane(EditorPaneView& view, std::string mainCaption)
    : view_(view), mainCaption_(std::move(mainCaption)) {}

// Sets the member and the status line together, so the name shown is the one that Save writes to.
void EditorPane::SetFileName(const std::string& name) {
  fileName_ = name;
  view_.ShowFileName(name);
}

// The answer comes back one of two ways: as the return value when it is known at once, or through
// later after nullopt. An empty later is allowed, and then a late answer has no effect.
std::optional<bool> EditorPane::MayDropText(std::function<void(bool)> later) {
  if (!view_.Modified()) return true;
  TheUi().Beep();
  const std::optional<QuestionAnswer> now =
      AskNowOrLater(MessageQuestion(fileName_ + " 変更されていますが閉じますか？", kEditorOpenCaption,
                                    MsgIcon::Question, MsgButtons::OkCancel),
                    life_, [later = std::move(later)](const QuestionAnswer& a) {
                      if (later) later(a.result == MsgResult::Ok);
                    });
  if (!now) return std::nullopt;
  return now->result == MsgResult::Ok;
}

// Takes both roads of MayDropText: the callback runs then for a late yes, the returned value for
// one known at once. A pending answer (nullopt) counts as no here, so then does not run before the
// user has replied.
void EditorPane::WhenTextMayDrop(std::function<void()> then) {
  const std::optional<bool> now = MayDropText([then](bool yes) {
    if (yes) then();
  });
  if (now.value_or(false)) then();
}

// The file is read completely before the view is touched, so a failed read leaves text, name,
// format and folder as they were.
bool EditorPane::Load(const std::string& path) {
  TextLoadResult loaded = LoadTextFile(path);
  if (!loaded.ok) {
    ShowFileError(loaded.error);
    return false;
  }
  view_.SetText(loaded.text);
  // Cleared after SetText, so that replacing the text does not itself count as an unsaved change.
  view_.SetModified(false);
  // Kept so that SaveTo writes the text back in the format it was read in.
  format_ = loaded.format;
  SetFileName(path);
  folder_ = FolderOf(path);
  return true;
}

// Leaves the file name alone; SaveAsChosen adopts a new one only after this has succeeded. On
// failure the text stays modified, so the question before dropping it still comes.
bool EditorPane::SaveTo(const std::string& path) {
  std::string error;
  if (!SaveTextFile(path, view_.Text(), format_, &error)) {
    ShowFileError(error);
    return false;
  }
  view_.SetModified(false);
  return true;
}

// Asks its own question instead of going through MayDropText: only Yes clears the text, while No
// and Cancel both keep it.
void EditorPane::EditFileNewClick() {
  if (!view_.Modified()) return StartNewText();
  TheUi().Ask(MessageQuestion(fileName_ + " 初期化しますか？", mainCaption_, MsgIcon::Warning, MsgButtons::YesNoCancel),
              life_, [this](const QuestionAnswer& a) {
                if (a.result == MsgResult::Yes) StartNewText();
              });
}

// The format goes back to its default so that the previous file's does not carry over; folder_
// stays, so the next dialog still opens where the last file was.
void EditorPane::StartNewText() {
  SetFileName(kNewTextName);
  view_.SetText(u"");
  view_.SetModified(false);
  format_ = TextFileFormat{};
}

void EditorPane::EditFileOpenClick() {
  WhenTextMayDrop([this] {
    FileDialogRequest request;
    request.filter = kTextFileFilter;
    request.initialFolder = folder_;
    request.preview = FilePreview::Text;
    TheUi().Ask(FileQuestion(request, false), life_, [this](const QuestionAnswer& a) {
      if (a.Accepted()) Load(a.text);
    });
  });
}

void EditorPane::EditFileSaveClick() {
  if (fileName_.empty()) {
    TheUi().Beep();
    return;
  }
  SaveTo(fileName_);
}

std::string EditorPane::SaveAsPath(const std::string& chosen, int filterIndex) {
  const char* extension = filterIndex == 1 ? ".txt" : filterIndex == 2 ? ".nc" : nullptr;
  if (extension == nullptr) return chosen;
  // The extension is what follows the last '.' of the file name, not of a folder.
  const std::size_t slash = chosen.rfind('/');
  const std::size_t dot = chosen.rfind('.');
  // A dot before the last slash belongs to a folder: "/nc/part.1/job" with filter 1 has no
  // extension and becomes "/nc/part.1/job.txt", while "/nc/job.dat" with filter 2 becomes
  // "/nc/job.nc".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? chosen.substr(0, dot) : chosen) + extension;
}

void EditorPane::EditFileSaveAsClick() {
  FileDialogRequest request;
  request.filter = kTextFileFilter;
  request.initialFolder = folder_;
  request.fileName = fileName_;
  // The extension follows the filter chosen (SaveAsPath), and the question below names the
  // path really written; the dialog itself adds nothing and asks nothing.
  request.confirmOverwrite = false;
  request.preview = FilePreview::Text;
  TheUi().Ask(FileQuestion(request, true), life_, [this](const QuestionAnswer& a) {
    if (!a.Accepted()) return;
    const std::string path = SaveAsPath(a.text, a.filterIndex);
    if (!FileExists(path)) return SaveAsChosen(path);
    TheUi().Ask(MessageQuestion(path + "\n上書きしますか", TheRunState().messageCaption, MsgIcon::Question,
                                MsgButtons::YesNo),
                life_, [this, path](const QuestionAnswer& overwrite) {
                  if (overwrite.result == MsgResult::Yes) SaveAsChosen(path);
                });
  });
}

void EditorPane::SaveAsChosen(const std::string& path) {
  if (!SaveTo(path)) return;
  SetFileName(path);
  folder_ = FolderOf(path);
}

bool EditorPane::FindInEditor() {
  const std::u16string text = view_.Text();
  const std::optional<TextHit> hit =
      SearchText(text, view_.SelStart(), view_.SelLength(), findText, EditorSearchOptions());
  if (!hit) {
    TheUi().Beep();
    return false;
  }
  view_.Select(hit->start, hit->length);
  // Remainders, not quotients: with 20 rows any hit off the top row comes 2 rows under it.
  const int rows = view_.VisibleRows();
  const int hitRow = view_.RowOf(hit->start);
  const int fromTop = hitRow - view_.TopRow();
  // With 21 rows, a hit 1 to 4 rows below the top (21 % 5 and 84 % 5) leaves the view as it is;
  // any other is scrolled to the top row, as 21 % 3 is 0. The max keeps hits in the first rows
  // from giving a negative top row.
  if (fromTop > (4 * rows) % 5 || fromTop < rows % 5) view_.SetTopRow(std::max(0, hitRow - rows % 3));
  return true;
}

void EditorPane::EditFindClick() {
  view_.SearchDialog(findText, EditorSearchOptions(), [this](const std::u16string& what, SearchOptions options) {
    findText = what;
    EditorSearchOptions() = options;
    FindInEditor();
  });
}

void EditorPane::EditFindNextClick() {
  if (findText.empty()) return;
  // Changes the program-wide options, so the downward direction also holds for later searches and
  // is what the search forms show next.
  EditorSearchOptions() |= kSearchDown;
  FindInEditor();
}

void EditorPane::EditReplaceClick() {
  view_.ReplaceDialog(findText, replaceText, EditorSearchOptions(),
                      [this](const std::u16string& what, const std::u16string& with, SearchOptions options) {
                        findText = what;
                        replaceText = with;
                        EditorSearchOptions() = options;
                        ReplaceHits(Utf16ToUtf8(findText) + "  を\n" + Utf16ToUtf8(replaceText) + " に 置き換えますか？");
                      });
}

// Each round searches from where the last replacement left the caret, until nothing is found
// (FindInEditor then beeps) or the options ask for one replacement only. With confirmation the
// loop ends at the first hit, and the answer's callback calls this again for the next.
void EditorPane::ReplaceHits(const std::string& question) {
  SearchOptions& options = EditorSearchOptions();
  while (FindInEditor()) {
    if (options & kSearchReplaceConfirm) {
      // The rest goes on from the answer.
      view_.ConfirmReplace(question, [this, question](ReplaceAnswer answer) {
        // No ends the whole run, as Cancel does; it does not skip to the next hit.
        if (answer == ReplaceAnswer::No || answer == ReplaceAnswer::Cancel) return;
        SearchOptions& options = EditorSearchOptions();
        if (answer == ReplaceAnswer::All) {
          options |= kSearchReplaceAll;
          // With the confirm bit cleared, the call below replaces the remaining hits in its loop
          // without asking again.
          options &= ~static_cast<SearchOptions>(kSearchReplaceConfirm);
        }
        ReplaceSelectedHit();
        if (options & kSearchReplaceAll) ReplaceHits(question);
      });
      return;
    }
    ReplaceSelectedHit();
    if (!(options & kSearchReplaceAll)) break;
  }
}

// Relies on FindInEditor having just selected the hit. The start is read first because the
// replacement moves the caret: "aa" put over a hit at 10 leaves it at 12, where a forward search
// goes on, while a backward one is set back to 10.
void EditorPane::ReplaceSelectedHit() {
  const std::size_t start = view_.SelStart();
  view_.ReplaceSelection(replaceText);
  // Searching backward goes on before the new text, so a replacement that holds the search
  // text is not found again (an endless replace-all).
  if (!(EditorSearchOptions() & kSearchDown)) view_.SetCaret(start);
}

void EditorPane::EditPrintClick() { view_.Print(view_.Text(), fileName_); }

void EditorPane::WhatsNewItemClick(const std::string& path) {
  // Unsaved text is not dropped without asking, as Open asks.
  WhenTextMayDrop([this, path] {
    // The pane slides out only for a text that was loaded; after a failed read it stays as it was.
    if (Load(path)) view_.RollOut();
  });
}

void EditorPane::ShowLines(const std::vector<std::string>& cp932Lines) {
  std::u16string text;
  for (std::size_t i = 0; i < cp932Lines.size(); ++i) {
    // Breaks go between lines only, so three lines give two breaks and an empty list gives an
    // empty text.
    if (i > 0) text.push_back(u'\n');
    text += DecodeCp932Text(cp932Lines[i]);
  }
  view_.SetText(text);
  view_.SetModified(true);
  view_.RollOut();
}

std::optional<bool> EditorPane::CloseQuery(std::function<void(bool)> later) {
  return MayDropText(std::move(later));
}

}  // namespace orvel
