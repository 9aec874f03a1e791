// Fuzz target of the post-file readers, MILL (.MIL) and CUT (.CUT): the input is a few changes
// to one of four post images the editors made (FuzzPost.h), so that mutations land on the
// fields of the fixed-size image. The whole image is read field by field and must write back
// to the same bytes. Then, as the input's editor bit says, either it is loaded from a file by
// its editor, shown and stored as the editor's save stores it, and showing and storing that
// again must give the same bytes; or, of a MILL post, everything the tool, process and
// confirmation dialogs show is made: a tool's shown fields always store back, a process's
// exactly when its tool numbers lie in 0-256 (each record of the starting images once, then
// the records an input changed).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <span>

#include "FuzzPost.h"
#include "FuzzTempFolder.h"
#include "cam/CutPostEditor.h"
#include "cam/MillPostEditor.h"
#include "cam/ProcessInfoRules.h"
#include "cam/ProcessTableRules.h"
#include "cam/ToolTableRules.h"

using namespace orvel;

namespace {

bool Same(const std::vector<std::uint8_t>& a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Loads image from a file with load, stores it with store, twice; both stores must agree.
template <class Load, class Store>
void CheckStoreIsStable(std::span<const std::uint8_t> image, const char* name, Load load, Store store) {
  const std::string path = (fuzz::TempFolder() / name).string();
  fuzz::WriteFile(path, image);
  if (!load(path)) std::abort();
  const std::vector<std::uint8_t> once = store();
  fuzz::WriteFile(path, once);
  if (!load(path)) std::abort();
  if (store() != once) std::abort();
}

/// Where a table's records lie in a MILL image: record i within [at + i * bytes - bytes,
/// at + i * bytes + bytes), a window of two records that surely holds it. Found by the writer
/// itself: a field of record 0 and of record 1 changed in turn shows where each lies.
struct TableLayout {
  std::size_t at = 0, bytes = 0;
  bool Touched(std::span<const std::uint8_t> image, std::span<const std::uint8_t> base, std::size_t i) const {
    const std::size_t from = at + i * bytes >= bytes ? at + i * bytes - bytes : 0;
    const std::size_t to = std::min(image.size(), at + i * bytes + bytes);
    return from < to && std::memcmp(image.data() + from, base.data() + from, to - from) != 0;
  }
};

template <class Change>
TableLayout FindLayout(const MillPostFile& post, Change change) {
  const std::vector<std::uint8_t> plain = EncodeMillPost(post);
  std::size_t firstDiff[2] = {0, 0};
  for (std::size_t i = 0; i < 2; ++i) {
    MillPostFile changed = post;
    change(changed, i);
    const std::vector<std::uint8_t> image = EncodeMillPost(changed);
    const auto at = std::mismatch(plain.begin(), plain.end(), image.begin());
    if (at.first == plain.end()) std::abort();
    firstDiff[i] = static_cast<std::size_t>(at.first - plain.begin());
  }
  return {firstDiff[0], firstDiff[1] - firstDiff[0]};
}

/// What the tool, process and confirmation dialogs show of post. A record whose bytes are those
/// of the starting image (base) was checked once already: only those the input changed are
/// shown and stored again, so that a run pays for the few it touched.
void ShowMillTables(MillPostFile& post, std::span<const std::uint8_t> image, std::span<const std::uint8_t> base) {
  static const TableLayout toolTable =
      FindLayout(post, [](MillPostFile& p, std::size_t i) { p.tools[i].diameter = 123.25; });
  static const TableLayout processTable =
      FindLayout(post, [](MillPostFile& p, std::size_t i) { p.processes[i].name[0] = 'Q'; });
  ToolTableEditor tools(post);
  for (std::size_t i = 0; i < post.tools.size(); ++i) {
    if (!toolTable.Touched(image, base, i)) continue;
    ToolRecord again = post.tools[i];
    if (StoreToolForm(ToolFormOf(post.tools[i]), again)) std::abort();
  }
  (void)tools.ToolListLines("POST.MIL");

  ProcessTableEditor processes(post);
  for (std::size_t i = 0; i < post.processes.size(); ++i) {
    if (!processTable.Touched(image, base, i)) continue;
    const ProcessRecord& process = post.processes[i];
    bool inTable = true;
    for (std::int16_t n : process.toolNumber) inTable = inTable && n >= 0 && n <= kToolCount;
    ProcessRecord again = process;
    if (StoreProcessForm(ProcessFormOf(process), again).has_value() == inTable) std::abort();
  }
  (void)processes.ProcessListLines("POST.MIL");

  CamRunState run;
  run.WorkThickness = 30;
  run.MachiningDepth = 10;
  ProcessInfoEditor info(post, run);
  for (const ProcessRecord& process : post.processes) {
    const std::string name = SlotText(process.name);
    if (name.empty()) continue;
    info.ShowProcInfo(name);
    (void)info.OkBtnClick();
    break;
  }
}

void FuzzMill(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> base, bool throughEditor) {
  MillPostFile post = ParseMillPost(bytes);
  if (!Same(EncodeMillPost(post), bytes)) std::abort();
  if (!throughEditor) {
    ShowMillTables(post, bytes, base);
    return;
  }
  MillPostEditor editor;
  CheckStoreIsStable(
      bytes, "POST.MIL",
      [&editor](const std::string& path) {
        editor.ShowPostFile(path);
        return editor.caption == path;
      },
      [&editor] {
        editor.StorePostSettings();
        return EncodeMillPost(TheMillPost());
      });
}

void FuzzCut(std::span<const std::uint8_t> bytes, bool throughEditor) {
  if (!Same(EncodeCutPost(ParseCutPost(bytes)), bytes)) std::abort();
  if (!throughEditor) return;
  CutPostEditor editor;
  CheckStoreIsStable(
      bytes, "POST.CUT", [&editor](const std::string& path) { return editor.LoadPost(path); },
      [&editor] {
        // Every condition passes through the editor on the way.
        for (int c = 1; c < kCutConditions; ++c) editor.TrackBarChange(c);
        editor.TrackBarChange(0);
        editor.StorePost();
        return EncodeCutPost(TheCutPost());
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto images = fuzz::MakePostImages();
  // Every record of every starting image is shown and stored once, against an empty image.
  static const bool checkedWhole = [] {
    const std::vector<std::uint8_t> none;
    for (const auto& start : images) {
      if (CheckMillPost(start) != PostCheck::Ok) continue;
      MillPostFile post = ParseMillPost(start);
      std::vector<std::uint8_t> other(start.size(), 0xA5);
      ShowMillTables(post, start, other);
    }
    return true;
  }();
  (void)checkedWhole;
  const std::vector<std::uint8_t> image = fuzz::DecodePostInput({data, size}, images);
  const std::span<const std::uint8_t> bytes(image);
  const std::span<const std::uint8_t> base(images[size > 0 ? data[0] % fuzz::kPostImages : 0]);
  // Each image is read and written back; the input's editor bit takes it through the editor
  // (a file loaded and stored twice), else through the tables (MILL), so that a run pays for one.
  const bool throughEditor = size > 0 && (data[0] & fuzz::kPostEditorFlag) != 0;
  if (CheckMillPost(bytes) == PostCheck::Ok) FuzzMill(bytes, base, throughEditor);
  if (CheckCutPost(bytes) == PostCheck::Ok) FuzzCut(bytes, throughEditor);
  return 0;
}
