// What the script window does with files, without its widgets: the caption that names the
// current file ("noname.pas" until one is loaded or saved), opening a script into the editor
// (after asking when the text is modified), saving under the caption's name and saving under
// a new name (asking before an existing file is replaced), each question answered later. Files hold CP932 text with CR LF;
// the editor holds UTF-8. A save of the unnamed script asks for a name first.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/Ui.h"

namespace orvel {

/// The script editor as the file rules see it (text in UTF-8, lines joined by "\n").
class ScriptEditorBuffer {
 public:
  virtual ~ScriptEditorBuffer() = default;
  virtual std::string TextUtf8() const = 0;
  virtual void SetTextUtf8(const std::string& text) = 0;
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
};

inline constexpr const char* kUnnamedScript = "noname.pas";
inline constexpr const char* kScriptFilter = "スクリプト(*.pas)|*.pas|*.*|*.*";
inline constexpr const char* kKorvitanCaption = " Korvitan System Message";
/// Largest script file the window loads.
inline constexpr std::size_t kMaxScriptFileBytes = 16u << 20;

/// The text the engine runs: the editor's lines joined by CR LF, in CP932.
std::string ScriptRunText(const std::string& utf8);
/// The editor's character offset (UTF-16 units, "\n" line ends) of a byte offset in the
/// text ScriptRunText gave.
int EditorOffsetOfByte(const std::string& runText, std::size_t byteOffset);

/// The file steps ask in the main window and finish with the answer, at once or later; done
/// gets whether the file was loaded or written. The editor must live as long as the rules; an
/// answer that comes after the rules went does nothing.
class ScriptFileRules {
 public:
  using Done = std::function<void(bool)>;
  /// scriptFolder: the Script folder below the program folder, where the dialogs start.
  explicit ScriptFileRules(std::string scriptFolder) : folder_(std::move(scriptFolder)) {}
  ScriptFileRules(const ScriptFileRules&) = delete;
  ScriptFileRules& operator=(const ScriptFileRules&) = delete;

  const std::string& Caption() const { return caption_; }
  /// OpenScriptFile: done(true) when a file was loaded.
  void Open(ScriptEditorBuffer& editor, Done done = {});
  /// Loads path into the editor (a script button); false with a message when it cannot.
  bool Load(ScriptEditorBuffer& editor, const std::string& path);
  /// SaveItemClick: saves under the caption's name (Save As while the script is unnamed).
  void Save(ScriptEditorBuffer& editor, Done done = {});
  /// SaveAsItemClick: done(true) when the text was written.
  void SaveAs(ScriptEditorBuffer& editor, Done done = {});

 private:
  bool Write(ScriptEditorBuffer& editor, const std::string& path);
  void AskFileToOpen(ScriptEditorBuffer& editor, Done done);

  std::string folder_;
  std::string caption_ = kUnnamedScript;
  AskerLife life_;  // the asker of the rules' questions
};

}  // namespace orvel
