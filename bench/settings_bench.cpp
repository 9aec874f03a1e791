// links: orvel_app
// small-size: 5000
// Settings-file benchmark: for 10^5 and 10^6 dock-toolbar names and quick texts, writes a
// settings file holding them (the layout and the settings dialog's lists written into it, then
// saved), reads it back and runs the start-up readers (dock layout, quick texts, script slots)
// over it. Prints the write and read times of each size (best of three) and a last line
// "ratio growth <value>": the 10^6 time over ten times the 10^5 time (1.0 is linear growth).
// An argument n measures n and 10n names instead.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ShellProfile.h"
#include "platform/AtomicSave.h"
#include "platform/FileBytes.h"
#include "platform/IniFile.h"
#include "platform/SettingsFile.h"

using namespace orvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRepeats = 3;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Times {
  double write = 1e9;
  double read = 1e9;
};

Times Measure(int n, const std::filesystem::path& file) {
  DockLayout layout;
  SettingsLists lists;
  for (int i = 0; i < n; ++i) {
    layout.toolbars[static_cast<std::size_t>(i % kDockAreaCount)].push_back("Bar" + std::to_string(i));
    lists.quickTexts.push_back("M" + std::to_string(i));
  }
  lists.scripts = {"/opt/orvel/Script/a.pas"};
  const SettingsRecord defaults;
  Times best;
  std::size_t bytes = 0;
  for (int r = 0; r < kRepeats; ++r) {
    const auto t0 = Clock::now();
    IniFile ini;
    WriteDockLayout(ini, layout);
    WriteSettings(ini, defaults, lists);
    const std::string text = ini.Serialize();
    if (!WriteFileAtomically(file, text)) std::perror("write");
    const auto t1 = Clock::now();
    const FileReadResult read = ReadFileBytes(file.string(), text.size() + 1);
    const IniFile back = IniFile::Parse(std::string_view(read.bytes));
    const DockLayout readLayout = ReadDockLayout(back);
    const auto texts = ReadQuickTexts(back);
    const ScriptSlots slots = ReadScriptSlots(back, "/opt/orvel/");
    const auto t2 = Clock::now();
    if (readLayout != layout || texts.empty() || slots.scriptList.size() != 1)
      std::fprintf(stderr, "read back differs\n");
    best.write = std::min(best.write, Seconds(t0, t1));
    best.read = std::min(best.read, Seconds(t1, t2));
    bytes = text.size();
  }
  std::printf("%8d dock names and quick texts: %6.1f MB, write %.3f s, read %.3f s\n", n,
              bytes / 1e6, best.write, best.read);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const auto file = std::filesystem::temp_directory_path() /
                    ("orvel_settings_bench_" + std::to_string(::getpid()) + ".ini");
  const Times small = Measure(n, file);
  const Times large = Measure(10 * n, file);
  std::filesystem::remove(file);
  const double ratio = (large.write + large.read) / (10.0 * (small.write + small.read));
  std::printf("ratio growth %.2f\n", ratio);
  return 0;
}
