// Post files on disk: the POST folder, reading, the safe save and the save-as questions.
#include "cam/PostFileIo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cam/PostImage.h"
#include "platform/AtomicSave.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

std::string PostFolder() { return ProgramFile("POST"); }

// Gives bare file names, not paths, in byte order, so upper-case names sort before lower-case
// ones. The extension is passed without its dot and matches in either case.
std::vector<std::string> ListPostFiles(const std::string& extension) {
  namespace fs = std::filesystem;
  const std::string dotted = "." + extension;
  auto sameNoCase = [](char a, char b) {
    // The casts matter: tolower is undefined for a negative char, which a byte of a non-ASCII name
    // can be.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing. An error ends the
  // loop, and the names found so far are still returned.
  for (fs::directory_iterator it(PostFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A name must be longer than the dotted extension. This drops a file called just ".EXT" and
    // keeps the iterator subtraction below inside the name.
    if (name.size() <= dotted.size() || !PostFileExists(it->path().string())) continue;
    if (std::equal(dotted.begin(), dotted.end(), name.end() - static_cast<std::ptrdiff_t>(dotted.size()),
                   sameNoCase))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A name that matches no file still gets a path in the folder, so a result does not mean that the
// file exists; callers test that themselves.
std::string PostFilePath(const std::string& name) {
  const std::string folder = PostFolder();
  if (std::optional<std::string> found = FindFileNoCase(folder, name)) return *found;
  return folder + "/" + name;
}

bool PostFileExists(const std::string& path) {
  struct stat st{};
  // stat follows symbolic links, so a link to a regular file counts as one, while a folder or
  // device does not.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder or other non-regular file is reported as Missing too, and never reaches the read.
FileReadResult ReadPostFile(const std::string& path, std::size_t maxBytes) {
  if (!PostFileExists(path)) {
    FileReadResult missing;
    missing.status = FileReadResult::Status::Missing;
    return missing;
  }
  return ReadFileBytes(path, maxBytes);
}

// Sets result on every path and returns an empty vector on failure, after the warning has been
// shown. The size serves both as the read limit and as the length the check is given.
std::vector<std::uint8_t> ReadPostImage(const std::string& path, std::string_view magic,
                                        std::size_t size, const PostLoadTexts& texts, int& result) {
  const FileReadResult file = ReadPostFile(path, size);
  if (!file.FoundFile()) {
    ShowWarning(texts.cannotOpen);
    result = kPostCannotOpen;
    return {};
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                            file.bytes.size());
  // A file larger than a post is not read whole; it is refused for its length.
  const PostCheck check = file.status == FileReadResult::Status::TooLarge ? PostCheck::WrongSize
                                                                          : CheckPostImage(bytes, magic, size);
  if (check != PostCheck::Ok) {
    ShowWarning(check == PostCheck::WrongMagic ? texts.wrongVersion : kDamagedPostText);
    // Damage and a wrong magic share this code; just the warning text tells them apart.
    result = kPostWrongVersion;
    return {};
  }
  result = kPostLoaded;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool SavePostFile(const std::string& path, std::span<const std::uint8_t> image,
                  const char* failureText) {
  const AtomicSaveResult saved = WriteFileAtomically(path, image);
  if (saved) return true;
  std::string text = failureText;
  if (!saved.error.empty()) text += "\n" + saved.error;
  ShowWarning(text);
  return false;
}

// The callback gets the path at once when no such file exists, and after a Yes when one does.
// Cancelling the dialog, an empty name or any other answer ends without calling it.
void AskSaveAsPath(const char* filter, const char* extension, AskerWatch asker,
                   std::function<void(const std::string& path)> then) {
  FileDialogRequest request;
  request.filter = filter;
  request.defaultExtension = extension;
  request.initialFolder = PostFolder();
  request.fileName.clear();
  // The question below is the program's own, asked after the dialog.
  request.confirmOverwrite = false;
  // The callback and asker are held by value because the handlers may run after this function has
  // returned.
  TheUi().Ask(FileQuestion(request, true), asker, [asker, then = std::move(then)](const QuestionAnswer& chosen) {
    if (!chosen.Accepted() || chosen.text.empty()) return;
    const std::string path = chosen.text;
    if (!PostFileExists(path)) return then(path);
    TheUi().Ask(MessageQuestion(path + "  上書きしますか？", kSystemMessageCaption, MsgIcon::Question, MsgButtons::YesNo),
                asker, [then, path](const QuestionAnswer& overwrite) {
                  if (overwrite.result == MsgResult::Yes) then(path);
                });
  });
}

// Unlike the save question, a refusal here still calls back, with NewRefused, so the caller can
// react to it. A cancelled dialog or an empty name does not call back.
void AskPostToEdit(const char* filter, const char* extension, AskerWatch asker,
                   std::function<void(const std::string& path, PostChoice choice)> then) {
  FileDialogRequest request;
  request.filter = filter;
  request.defaultExtension = extension;
  request.initialFolder = PostFolder();
  TheUi().Ask(FileQuestion(request, false), asker, [asker, then = std::move(then)](const QuestionAnswer& chosen) {
    if (!chosen.Accepted() || chosen.text.empty()) return;
    const std::string path = chosen.text;
    if (PostFileExists(path)) return then(path, PostChoice::Existing);
    TheUi().Ask(MessageQuestion(path + "  新規作成ですか。", kSystemMessageCaption, MsgIcon::Question, MsgButtons::YesNo),
                asker, [then, path](const QuestionAnswer& a) {
                  then(path, a.result == MsgResult::Yes ? PostChoice::New : PostChoice::NewRefused);
                });
  });
}

// The upper-case name is stored even when loading fails, so postFileName may name a post that is
// not loaded. The path is built from the text as given: "mill.pst" is stored as "MILL.PST" but
// looked up as typed.
bool LoadChosenPost(const std::string& comboText, std::string& postFileName,
                    int (*load)(const std::string& path)) {
  postFileName = comboText;
  for (char& c : postFileName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string path = PostFilePath(comboText);
  // The existence test comes first, so a missing file gives just the beep and load is not called.
  if (PostFileExists(path) && load(path) == kPostLoaded) return true;
  TheUi().Beep();
  return false;
}

// A missing post file brings a warning but does not decide the result; itemNamed alone does.
bool StartItemAccepted(const std::string& comboText, bool itemNamed) {
  if (!PostFileExists(PostFilePath(comboText))) ShowWarning("ファイルが開けません。");
  if (itemNamed) return true;
  TheUi().Beep();
  return false;
}

std::string FileNamePart(const std::string& path) {
  // Both separators count, so "POST\A.PST" and "POST/A.PST" give "A.PST"; a path ending in a
  // separator gives an empty name.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace orvel
