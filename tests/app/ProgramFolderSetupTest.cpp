// First start: the program folder is filled from the shipped data without touching a file
// the user already has.
#include "app/ProgramFolderSetup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeShell.h"
#include "platform/SettingsFile.h"

namespace orvel {
namespace program_folder_setup_test {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProgramFolderSetup, CopiesMissingFilesAndKeepsTheUsersOnes) {
  testing::TempFolder shipped, home;
  shipped.Write("WORK/.keep", "");
  shipped.Write("Orvel6.ini", "[CONFIG]\r\n");
  shipped.Write("Script/a.pas", "shipped");
  home.Write("Script/a.pas", "user's");
  const std::string target = home.Path() + "/orvel/";
  std::filesystem::create_directories(target + "Script");
  std::filesystem::copy_file(home.Path() + "/Script/a.pas", target + "Script/a.pas");

  const FolderSetupResult result = SetUpProgramFolder(target, shipped.Path());
  EXPECT_TRUE(result.folderReady);
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(result.copied, std::vector<std::string>{"Orvel6.ini"});
  EXPECT_EQ(Read(target + "Script/a.pas"), "user's");
  EXPECT_TRUE(std::filesystem::is_directory(target + "WORK"));
  EXPECT_FALSE(std::filesystem::exists(target + "WORK/.keep"));
}

// A folder the program folder already holds in another letter case (an install that made
// "Draw" and "symbol") takes the shipped folder's contents: no second folder appears beside it.
TEST(ProgramFolderSetup, AFolderInAnotherLetterCaseIsTheShippedOne) {
  testing::TempFolder shipped, home;
  shipped.Write("DRAW/BackUp/.keep", "");
  shipped.Write("SYMBOL/BOLT.QMS", "bolt");
  const std::string target = home.Path() + "/";
  std::filesystem::create_directories(target + "Draw");
  std::filesystem::create_directories(target + "symbol");

  const FolderSetupResult result = SetUpProgramFolder(target, shipped.Path());
  EXPECT_TRUE(result.failures.empty());
  EXPECT_TRUE(std::filesystem::is_directory(target + "Draw/BackUp"));
  EXPECT_EQ(Read(target + "symbol/BOLT.QMS"), "bolt");
  EXPECT_FALSE(std::filesystem::exists(target + "DRAW"));
  EXPECT_FALSE(std::filesystem::exists(target + "SYMBOL"));
}

TEST(ProgramFolderSetup, MissingDataStillCreatesTheFolderAndWork) {
  testing::TempFolder home;
  const std::string target = home.Path() + "/new/";
  EXPECT_TRUE(SetUpProgramFolder(target, "").folderReady);
  EXPECT_TRUE(EnsureWorkFolder(target));
  EXPECT_TRUE(std::filesystem::is_directory(target + "WORK"));
}

// At start the temporary files that saves killed in an earlier run left go from every folder
// the program saves into (the program folder, its drawing and backup folders, the settings'
// folders, the folders of the history's drawings); they stayed until that same file was saved
// again, as large as the drawing. Nothing else is touched.
TEST(ProgramFolderSetup, AtStartTheTemporaryFilesOfKilledSavesAreRemovedFromTheSaveFolders) {
  testing::TempFolder home;
  const std::string program = home.Path() + "/orvel/";
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string dead = ".P.DG4.orvel-tmp-" + std::to_string(ended) + "-abcdefgh";
  const std::string live = ".P.DG4.orvel-tmp-" + std::to_string(::getpid()) + "-abcdefgh";
  const std::vector<std::string> folders = SaveFolders(
      program, {home.Path() + "/parts/", "", home.Path() + "/dxf"},
      {home.Path() + "/jobs/A.DG4", "", home.Path() + "/parts/B.DG4"});
  EXPECT_EQ(folders, (std::vector<std::string>{
                         home.Path() + "/orvel", program + "WORK", program + "DRAW",
                         program + "DRAW/BackUp", home.Path() + "/parts", home.Path() + "/dxf",
                         home.Path() + "/jobs"}));
  for (const std::string& folder : folders) {
    home.Write(folder.substr(home.Path().size() + 1) + "/" + dead, "part");
    home.Write(folder.substr(home.Path().size() + 1) + "/" + live, "part");
  }
  const std::string elsewhere = home.Write("elsewhere/" + dead, "part");
  RemoveDeadSaveTempsIn(folders);
  for (const std::string& folder : folders) {
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + dead)) << folder;
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + live)) << folder;
  }
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
}

// A first start from the data the program ships makes the folders the default settings save
// frames and symbols into: no title-frame folder was made, so the first 図枠保存 failed.
TEST(ProgramFolderSetup, TheShippedDataMakesTheDefaultTitleFrameAndSymbolFolders) {
  testing::TempFolder home;
  const std::string target = home.Path() + "/orvel/";
  const FolderSetupResult result = SetUpProgramFolder(target, ORVEL_SOURCE_DIR "/data");
  EXPECT_TRUE(result.failures.empty());
  SettingsRecord defaults;
  LoadSettings(IniFile(), target, defaults);
  EXPECT_TRUE(std::filesystem::is_directory(defaults.TitleFolder)) << defaults.TitleFolder;
  EXPECT_TRUE(std::filesystem::is_directory(defaults.SymbolFolder)) << defaults.SymbolFolder;
  EXPECT_TRUE(std::filesystem::is_directory(defaults.Dg4Folder)) << defaults.Dg4Folder;
}

// Every folder the settings name is made where it is missing, so a fresh program folder has its
// NC, DXF and BMI folders (the NC save dialog opened at the program folder's root). Only an
// absolute path whose parent exists is made: not a setting from Windows nor one on a drive that
// is not mounted. One that cannot be made (a file of that name) is named; existing folders and
// what they hold stay.
TEST(ProgramFolderSetup, TheSettingsFoldersAreMadeWhereTheyAreMissing) {
  testing::TempFolder home;
  const std::string program = home.Path() + "/orvel/";
  ASSERT_TRUE(SetUpProgramFolder(program, "").folderReady);
  SettingsRecord defaults;
  LoadSettings(IniFile(), program, defaults);
  const std::string kept = home.Write("orvel/DRAW/A.DG4", "drawing");
  home.Write("orvel/blocked", "a file where a folder should be");
  const std::vector<std::string> settings = {defaults.Dg4Folder,    defaults.DxfFolder,
                                             defaults.BmiFolder,    defaults.SymbolFolder,
                                             defaults.TitleFolder,  defaults.NcFolder};
  std::vector<std::string> folders = settings;
  folders.insert(folders.end(), {home.Path() + "/parts/", "C:\\ORVEL\\DXF", "NC", "",
                                 home.Path() + "/unmounted/NC", program + "blocked"});
  EXPECT_EQ(CreateMissingFolders(folders), std::vector<std::string>{program + "blocked"});
  for (const std::string& folder : settings) EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "/parts"));
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/unmounted"));
  EXPECT_FALSE(std::filesystem::exists("C:\\ORVEL\\DXF"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "NC"));
  EXPECT_EQ(Read(kept), "drawing");
  EXPECT_TRUE(CreateMissingFolders(settings).empty());  // a second start has them all
}

TEST(ProgramFolderSetup, FindsDataBesideTheExecutable) {
  testing::TempFolder exe;
  EXPECT_EQ(FindShippedData(exe.Path()), "");
  std::filesystem::create_directories(exe.Path() + "/data");
  EXPECT_EQ(FindShippedData(exe.Path()), exe.Path() + "/data");
}

}  // namespace program_folder_setup_test
}  // namespace orvel
