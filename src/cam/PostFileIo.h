// What the two post editors share about files: where posts live (the POST folder of the
// program folder, found without regard to case), reading a post file whole, the safe save, and
// "別名保存" (the save dialog, the question before replacing a file). Messages go through the
// program's Ui; paths are UTF-8 as the desktop gives them and are never rewritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AskerLife.h"
#include "platform/FileBytes.h"

namespace orvel {

// What loading a post file came to.
inline constexpr int kPostCannotOpen = -1;
inline constexpr int kPostWrongVersion = 0;  // another magic, or a damaged size
inline constexpr int kPostLoaded = 1;

/// A post file whose magic matches but whose length is not a post's.
inline constexpr const char* kDamagedPostText = "ポストファイルが壊れています（長さが違います）";

/// The POST folder of the program folder (as found on disk, else as written).
std::string PostFolder();
/// The names of the regular files in the POST folder whose extension is extension (without
/// the dot, matched without regard to case), in name order.
std::vector<std::string> ListPostFiles(const std::string& extension);
/// The POST folder's file of that name (found without regard to case, else as written).
std::string PostFilePath(const std::string& name);
/// True for an existing regular file (a folder is no post file).
bool PostFileExists(const std::string& path);
/// The whole file, refused as TooLarge beyond maxBytes.
FileReadResult ReadPostFile(const std::string& path, std::size_t maxBytes);

/// The messages of a refused post file.
struct PostLoadTexts {
  const char* cannotOpen;    // missing, a folder, unreadable
  const char* wrongVersion;  // another magic
};

/// Reads a post file whole and checks its magic and size. The image of a whole post (result
/// kPostLoaded), or an empty image after the warning of why not (kPostCannotOpen, or
/// kPostWrongVersion for another magic or, with kDamagedPostText, another size).
std::vector<std::uint8_t> ReadPostImage(const std::string& path, std::string_view magic,
                                        std::size_t size, const PostLoadTexts& texts, int& result);

/// Writes the image through the atomic save; on failure shows failureText (with the system's
/// reason on a second line) as a warning and returns false, leaving the old file as it was.
bool SavePostFile(const std::string& path, std::span<const std::uint8_t> image,
                  const char* failureText);

/// "別名保存": the save dialog on the POST folder with an empty name; when the chosen file
/// exists the question path + "  上書きしますか？" (Yes/No). then runs with the path to write
/// once the user answered (not when the user cancelled or answered No), while asker lives.
void AskSaveAsPath(const char* filter, const char* extension, AskerWatch asker,
                   std::function<void(const std::string& path)> then);

/// What the user chose to edit: an existing post, or a new name answered Yes or No to
/// path + "  新規作成ですか。".
enum class PostChoice { Existing, New, NewRefused };

/// A post editor's open dialog on the POST folder; for a name that is no file the question
/// path + "  新規作成ですか。" (Yes/No). then runs with the path and the choice once the user
/// answered (not when the dialog was cancelled), while asker lives.
void AskPostToEdit(const char* filter, const char* extension, AskerWatch asker,
                   std::function<void(const std::string& path, PostChoice choice)> then);

/// A start dialog's post chosen by the text of its combo box: the run's PostFileName becomes the
/// text upper-cased and the post is loaded with load (a kPost... result). False after a beep
/// when the file is missing or refused.
bool LoadChosenPost(const std::string& comboText, std::string& postFileName,
                    int (*load)(const std::string& path));
/// A start dialog's OK before its own checks: "ファイルが開けません。" when the chosen post is
/// missing; false after a beep when the chosen item has no name.
bool StartItemAccepted(const std::string& comboText, bool itemNamed);

/// The file-name part of a path written with '/' or '\' separators.
std::string FileNamePart(const std::string& path);

}  // namespace orvel
