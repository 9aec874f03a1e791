// The .dg4 association on the Linux desktop: the program's path quoted for a desktop entry
// (checked by desktop-file-validate), the xdg-utils steps in order with their failures
// reported, and a real registration into a scratch home (xdg-mime, update-mime-database).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/MissingTool.h"
#include "FakeShell.h"
#include "app/FileAssociation.h"

namespace orvel {
namespace file_association_test {

using testing::ReadAll;
using testing::TempFolder;
using testing::Texts;
using testing::UiInstall;

namespace fs = std::filesystem;

// The name reaches the shell as $0 rather than inside the command text, so quotes or spaces in it
// are never parsed as shell syntax. A lookup that did not finish within 10000 ms counts as not
// found.
bool OnPath(const std::string& program) {
  const RunResult r = RunProgram({"sh", "-c", "command -v \"$0\" >/dev/null", program}, 10000);
  return r.finished && r.exitCode == 0;
}

// Two escapings stack up: the quoting inside the Exec argument puts a backslash before a quote,
// dollar, backtick or backslash, and the desktop file's string rules then double each backslash.
// So a\b becomes a\\b and then a\\\\b, while a quote ends up behind two backslashes. A percent
// sign is doubled because a single one starts a field code such as %f. A path with a line break
// yields no argument.
TEST(FileAssociation, ProgramPathsAreQuotedForTheExecKey) {
  struct Case {
    std::string path;
    std::optional<std::string> exec;
  } cases[] = {
      {"/usr/bin/orvel", R"("/usr/bin/orvel")"},
      {"/opt/my apps/orvel", R"("/opt/my apps/orvel")"},
      {"/opt/a\"b/orvel", R"("/opt/a\\"b/orvel")"},
      {"/opt/$HOME`x`/orvel", R"("/opt/\\$HOME\\`x\\`/orvel")"},
      {"/opt/a\\b/orvel", R"("/opt/a\\\\b/orvel")"},
      {"/opt/100%/orvel", R"("/opt/100%%/orvel")"},
      {"/opt/a\nb/orvel", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExecArgument(c.path), c.exec) << c.path;
}

// The outside validator reads the entries as a desktop would.
TEST(FileAssociation, DesktopEntriesPassTheValidator) {
  if (!OnPath("desktop-file-validate"))
    ORVEL_SKIP_OR_FAIL("desktop-file-validate (desktop-file-utils) is not installed");
  TempFolder folder;
  // The second path mixes a space, quotes, a dollar sign, a backslash and a percent sign, so the
  // validator sees the escapes together in one whole entry.
  for (const std::string program : {"/usr/bin/orvel", "/opt/my \"apps\"/$x/a\\b/100%/orvel"}) {
    const std::optional<std::string> entry = Dg4DesktopEntry(program);
    ASSERT_TRUE(entry.has_value());
    const std::string path = folder.Write("orvel-orvel6.desktop", *entry);
    const RunResult r = RunProgram({"desktop-file-validate", path}, 10000);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << program << "\n" << *entry;
  }
}

// A fake runner stands in for the tools: it records each command line and returns the case's
// failure at the chosen step, so no xdg program is started here.
TEST(FileAssociation, StepsRunInOrderAndTheFirstFailureIsReported) {
  ScriptedUi ui;
  UiInstall install(ui);
  TempFolder work;
  struct Case {
    const char* name;
    // Counted from zero, so a failure at step 1 leaves two commands in stepsRun: the failing one
    // is recorded and the one after it must not start.
    int failingStep;     // -1: none
    RunResult failure;
    std::size_t stepsRun;
    const char* message;  // start of the warning, nullptr for none
  } cases[] = {
      {"all succeed", -1, {}, 3, nullptr},
      {"xdg-utils missing", 0, {false, false, -1, "No such file"}, 1,
       "拡張子DG4を関連付けられません。\nxdg-mime を起動できません（xdg-utils が必要です）。"},
      {"the menu install fails", 1, {true, true, 3, ""}, 2,
       "拡張子DG4を関連付けられません。\nxdg-desktop-menu install が失敗しました（終了コード 3）。"},
      {"the default hangs", 2, {true, false, -1, ""}, 3,
       "拡張子DG4を関連付けられません。\nxdg-mime default が終わりません。"},
  };
  for (const Case& c : cases) {
    ui.Clear();
    std::vector<std::vector<std::string>> ran;
    const ProgramRunner run = [&](const std::vector<std::string>& argv) {
      // The files exist while the tools read them.
      if (argv[1] == "install") {
        // Only the install steps end in a file name; the default step ends in the MIME type, which
        // is no path.
        EXPECT_TRUE(fs::exists(argv.back())) << argv.back();
      }
      ran.push_back(argv);
      // The command has already been recorded, so the size less one is the zero-based number of
      // the step now running.
      if (static_cast<int>(ran.size()) - 1 == c.failingStep) return c.failure;
      return RunResult{true, true, 0, ""};
    };
    SetDG4Click("/usr/bin/orvel", work.Path(), run);
    // A fatal check, since the lines below index into the recorded commands.
    ASSERT_EQ(ran.size(), c.stepsRun) << c.name;
    EXPECT_EQ(ran[0], (std::vector<std::string>{"xdg-mime", "install", "--mode", "user",
                                                 work.Path() + "/orvel-dg4.xml"}));
    if (ran.size() == 3) {
      EXPECT_EQ(ran[2], (std::vector<std::string>{"xdg-mime", "default", "orvel-orvel6.desktop",
                                                   "application/x-orvel-dg4"}));
    }
    if (c.message) {
      ASSERT_EQ(ui.Messages().size(), 1u) << c.name;
      EXPECT_EQ(Texts(ui)[0].rfind(c.message, 0), 0u) << Texts(ui)[0];
    } else {
      EXPECT_TRUE(ui.Messages().empty()) << c.name;
    }
    // A beep is expected on success too, where no message appears.
    EXPECT_GE(ui.Beeps(), 1) << c.name;
    // The scratch files must be gone after a failed step as well as after success; the folder is
    // shared by the cases, so a leftover would also fail the later ones.
    EXPECT_TRUE(fs::is_empty(work.Path())) << c.name;
  }
}

/// Points the xdg folders of this process (and so of the tools it starts) at a scratch home.
class ScratchXdgHome {
 public:
  explicit ScratchXdgHome(const std::string& home) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP"}) {
      const char* old = getenv(name);
      // The value is copied into a string because the pointer from getenv may not outlive the
      // setenv calls below.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    // Removed so that the tools' behaviour does not depend on the desktop session the tests are
    // run from.
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  ~ScratchXdgHome() {
    for (const auto& [name, value] : saved_) {
      // A variable that was not set before is removed again instead of being left as an empty
      // string.
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(FileAssociation, RegistersTheTypeAndTheProgramWithXdgUtils) {
  if (!OnPath("xdg-mime") || !OnPath("xdg-desktop-menu") || !OnPath("update-mime-database"))
    ORVEL_SKIP_OR_FAIL("xdg-utils or shared-mime-info is not installed");
  TempFolder home;
  fs::create_directories(home.Path() + "/work");
  // Declared after the temporary folder, so it is destroyed first and the environment no longer
  // points at the folder when that goes away.
  ScratchXdgHome scratch(home.Path());
  const ProgramRunner run = [](const std::vector<std::string>& argv) { return RunProgram(argv, kXdgToolTimeoutMs); };
  const std::optional<std::string> failure = RegisterDg4Association("/opt/my apps/orvel", home.Path() + "/work", run);
  ASSERT_FALSE(failure.has_value()) << *failure;
  const fs::path data = home.Path() + "/data";
  // update-mime-database generates globs2 from the installed packages. Its lines begin with a
  // weight, which the substring search leaves open.
  EXPECT_NE(ReadAll((data / "mime/globs2").string()).find("application/x-orvel-dg4:*.dg4"), std::string::npos);
  // The %f stands outside the quotes, because field codes must not be used inside a quoted
  // argument.
  EXPECT_NE(ReadAll((data / "applications/orvel-orvel6.desktop").string()).find("Exec=\"/opt/my apps/orvel\" %f"),
            std::string::npos);
  const std::string answer = home.Path() + "/default.txt";
  // The shell redirects the answer into a file that can be read back; the file's path is again
  // passed as $0 to keep it out of the command text.
  const RunResult query = RunProgram(
      {"sh", "-c", "xdg-mime query default application/x-orvel-dg4 > \"$0\"", answer}, kXdgToolTimeoutMs);
  ASSERT_TRUE(query.finished && query.exitCode == 0);
  EXPECT_EQ(ReadAll(answer), "orvel-orvel6.desktop\n");
}

}  // namespace file_association_test
}  // namespace orvel
