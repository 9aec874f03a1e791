// The table of installed fonts that turns a font file name (as a drawing's text style names
// it, "arial.ttf") into the font's name, and the folder helpers of the font search. Windows
// kept the table in its registry; here fontconfig lists the installed fonts and their files.
// Every TrueType file is listed under the full name read from its own name table followed by
// " (TrueType)", as the Windows table lists it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class TzkTableFonts {
 public:
  /// The table is built on its first use (the installed fonts are listed once per process).
  TzkTableFonts() = default;
  std::vector<std::string> Names;
  std::vector<std::string> Files;  // parallel to Names, without folder

  /// Fills Names and Files (once).
  void Build();

  /// The name of the font whose file is FileName (any case); empty when none.
  std::string GetFontName(std::string_view FileName);
  /// The file of the font named Name (any case); empty when none.
  std::string GetFontFileName(std::string_view Name);

 private:
  bool built_ = false;
};

/// Name cut before the earliest " Bold", " Italic" or " (" (exact case).
std::string ClearStyleInFontName(std::string_view Name);
/// The full font name of a TrueType file from its name table (Windows US English preferred);
/// empty on any failure or for a file that is not a TrueType 1.0 font.
std::string ReadTrueTypeFullName(const std::string& Path);
/// The desktop's folder for a Windows shell folder code (20 fonts, 5 documents, 26 application
/// data, 32 cache, 21 templates, 0 and 16 desktop), ending in "/"; false when unknown or absent.
bool GetSpecialFolderPath(int Folder, std::string& Path);
/// True when the path exists and is a folder.
bool DirectoryExists(const std::string& Path);
/// True when an installed font family whose name contains Name is scalable (not a bitmap font).
bool IsSystemNotRasterFont(std::string_view Name);

}  // namespace orvel
