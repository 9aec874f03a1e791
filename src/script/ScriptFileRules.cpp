// File rules of the script window.
#include "script/ScriptFileRules.h"

#include <filesystem>

#include "platform/AtomicSave.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

std::string ScriptRunText(const std::string& utf8) {
  std::string crlf;
  crlf.reserve(utf8.size() + utf8.size() / 16);
  for (char c : utf8) {
    if (c == '\n') crlf += "\r\n";
    else if (c != '\r') crlf += c;
  }
  return Utf8ToCp932(crlf);
}

int EditorOffsetOfByte(const std::string& runText, std::size_t byteOffset) {
  std::string before = Cp932ToUtf8(runText.substr(0, std::min(byteOffset, runText.size())));
  int units = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(before[i]);
    if (c == '\r' || (c & 0xC0) == 0x80) continue;  // CR dropped, continuation bytes
    units += c >= 0xF0 ? 2 : 1;                     // outside the BMP: a surrogate pair
  }
  return units;
}

bool ScriptFileRules::Load(ScriptEditorBuffer& editor, const std::string& path) {
  FileReadResult r = ReadFileBytes(path, kMaxScriptFileBytes);
  if (r.status != FileReadResult::Status::Ok) {
    ShowWarning("ファイル " + path + " が読み込めません。" + (r.error.empty() ? "" : "(" + r.error + ")"));
    return false;
  }
  std::string text = Cp932ToUtf8(r.bytes);
  std::erase(text, '\r');
  editor.SetTextUtf8(text);
  editor.SetModified(false);
  caption_ = path;
  return true;
}

namespace {

void Finish(const ScriptFileRules::Done& done, bool ok) {
  if (done) done(ok);
}

FileDialogRequest ScriptFileRequest(const std::string& folder) {
  FileDialogRequest request;
  request.filter = kScriptFilter;
  request.defaultExtension = "pas";
  request.initialFolder = folder;
  request.preview = FilePreview::Text;
  return request;
}

}  // namespace

void ScriptFileRules::Open(ScriptEditorBuffer& editor, Done done) {
  if (!editor.Modified()) {
    AskFileToOpen(editor, std::move(done));
    return;
  }
  TheUi().Beep();
  TheUi().Ask(MessageQuestion(caption_ + " 変更されていますが閉じますか？", kKorvitanCaption, MsgIcon::Question,
                              MsgButtons::OkCancel),
              life_, [this, &editor, done = std::move(done)](const QuestionAnswer& a) {
                if (!a.Accepted()) return Finish(done, false);
                AskFileToOpen(editor, done);
              });
}

void ScriptFileRules::AskFileToOpen(ScriptEditorBuffer& editor, Done done) {
  TheUi().Ask(FileQuestion(ScriptFileRequest(folder_), false), life_,
              [this, &editor, done = std::move(done)](const QuestionAnswer& a) {
                Finish(done, a.Accepted() && Load(editor, a.text));
              });
}

bool ScriptFileRules::Write(ScriptEditorBuffer& editor, const std::string& path) {
  if (const AtomicSaveResult saved = WriteFileAtomically(path, ScriptRunText(editor.TextUtf8())); !saved) {
    ShowWarning("ファイル " + path + " に書き込めません。(" + saved.error + ")");
    return false;
  }
  caption_ = path;
  editor.SetModified(false);
  return true;
}

void ScriptFileRules::Save(ScriptEditorBuffer& editor, Done done) {
  // An unnamed script would land as "noname.pas" in whatever folder is current: ask instead.
  if (caption_ == kUnnamedScript) return SaveAs(editor, std::move(done));
  Finish(done, Write(editor, caption_));
}

void ScriptFileRules::SaveAs(ScriptEditorBuffer& editor, Done done) {
  FileDialogRequest request = ScriptFileRequest(folder_);
  request.fileName = caption_;
  request.confirmOverwrite = false;  // asked below with the system's own text
  TheUi().Ask(FileQuestion(request, true), life_, [this, &editor, done = std::move(done)](const QuestionAnswer& a) {
    if (!a.Accepted()) return Finish(done, false);
    const std::string path = a.text;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return Finish(done, Write(editor, path));
    TheUi().Ask(MessageQuestion(path + " 上書きしますか。", kKorvitanCaption, MsgIcon::Question, MsgButtons::OkCancel),
                life_, [this, &editor, path, done](const QuestionAnswer& b) {
                  Finish(done, b.Accepted() && Write(editor, path));
                });
  });
}

}  // namespace orvel
