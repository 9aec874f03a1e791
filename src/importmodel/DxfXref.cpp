// External references and the safe lookup of the files a drawing names.
#include "importmodel/DxfXref.h"

#include <algorithm>
#include <filesystem>

#include "importmodel/CadImage.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfLayout.h"
#include "importtext/ModelText.h"

namespace orvel {

namespace fs = std::filesystem;

namespace {

// Windows separators to ours; empty for a path that may not be followed.
std::string SafeRelative(std::string written) {
  for (char& c : written)
    if (c == '\\') c = '/';
  if (written.empty() || written[0] == '/') return {};
  if (written.size() >= 2 && written[1] == ':') return {};  // drive letter
  const fs::path p(written);
  for (const fs::path& part : p)
    if (part == "..") return {};
  return written;
}

std::string BaseName(std::string written) {
  for (char& c : written)
    if (c == '\\') c = '/';
  const std::size_t slash = written.find_last_of('/');
  std::string name = slash == std::string::npos ? written : written.substr(slash + 1);
  if (name.size() >= 2 && name[1] == ':') name = name.substr(2);  // "C:name"
  return name;
}

std::string LowerExt(const std::string& path) {
  std::string e = fs::path(path).extension().string();
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return e;
}

}  // namespace

std::string ResolveDrawingPath(const std::string& Folder, const std::string& Written) {
  if (Folder.empty()) return {};
  const std::string rel = SafeRelative(Written);
  if (!rel.empty()) {
    std::string found = FindRegularFileNoCase(Folder, rel);
    if (!found.empty()) return found;
  }
  const std::string name = BaseName(Written);
  if (name.empty() || name == "." || name == "..") return {};
  return FindRegularFileNoCase(Folder, name);
}

TzkDXFXref::~TzkDXFXref() = default;

bool TzkDXFXref::AddCADImage(const std::string& WrittenPath) {
  Path = WrittenPath;
  Image.reset();
  if (!Converter) return false;
  const std::string file = ResolveDrawingPath(Converter->SourceFolder, WrittenPath);
  if (file.empty()) return false;
  // A chain of references ends at the nesting limit and never returns to a drawing on it.
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(file, ec);
  int depth = 0;
  for (TzkDXFConverter* c = Converter; c; c = c->Owner) {
    if (++depth > kMaxXrefNesting) return false;
    if (!c->SourceFile.empty() && fs::weakly_canonical(c->SourceFile, ec) == canonical)
      return false;
  }
  Name = fs::path(file).stem().string();
  // Each file is read once per read: references to it share its picture.
  TzkDXFConverter* outermost = Converter->Outermost();
  const std::string key = canonical.string();
  if (auto known = outermost->XrefImages.find(key); known != outermost->XrefImages.end()) {
    Image = known->second;
    return Image != nullptr;
  }
  // The records of the external drawings read so far, and of those still being read (each at
  // least one).
  long used = outermost->XrefRecords;
  for (TzkDXFConverter* c = Converter; c && c != outermost; c = c->Owner)
    used += std::max<long>(c->LoadedCount, 1);
  if (used >= outermost->RecordBudget) {
    outermost->CapacityExceeded = true;
    return false;
  }
  if (!outermost->ImageFactory) return false;
  std::shared_ptr<TzkCADImage> image = outermost->ImageFactory(LowerExt(file));
  if (!image) return false;
  image->DWGPreview = false;
  image->SetIsWithoutBorder(true);
  TzkDXFConverter* other = image->GetConverter();
  if (other) other->Owner = Converter;
  // A file that cannot be read is not tried again by the next reference to it.
  outermost->XrefImages[key] = nullptr;
  if (!image->LoadFromFile(file)) return false;
  image->SetCurrentLayout(image->GetLayout(0));
  image->SetOwnSource(false);
  if (other) outermost->XrefRecords += other->LoadedCount;
  outermost->XrefImages[key] = image;
  Image = std::move(image);
  return true;
}

void TzkDXFXref::Loaded(TzkDXFConverter* C) {
  Converter = C;
  Box = cnstBadRect;
  if (!Image) return;
  if (TzkDXFConverter* other = Image->GetConverter()) {
    other->Owner = C;
    if (TzkDXFLayout* first = other->GetLayout(0)) Box = first->GetBox();
    if (C) {
      other->LScale = C->GetLScale();
      other->SetNumberOfPartsInSpline(C->NumberOfPartsInSpline);
      other->SetNumberOfPartsInCircle(C->NumberOfPartsInCircle);
    }
  }
}

void TzkDXFXref::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  if (!Image || !C) return;
  if (TzkDXFConverter* other = Image->GetConverter()) IterateOtherDrawing(C, other, Proc, Data);
}

void IterateOtherDrawing(TzkDXFConverter* Self, TzkDXFConverter* Other, TzkCADEntityProc Proc,
                         void* Data) {
  if (!Self || !Other || Other == Self) return;
  TzkCADIterate local;
  TzkCADIterate& rec = Self->CurrentIterate ? *Self->CurrentIterate : local;
  const TzkCADIterate savedRecord = rec;
  const int space = Other->CurrentSpace;
  const TFRect clip = Other->ClipBox;
  const bool clipping = Other->Clipping, expand = Other->ExpandInserts;
  TzkCADIterate* otherRecord = Other->CurrentIterate;
  long* const otherCount = Other->SharedExpandedInserts;
  // The other drawing's expansions count towards this drawing's limit.
  Other->SharedExpandedInserts = &Self->ExpansionCount();
  Other->CurrentSpace = 0;
  Other->ClipBox = Self->ClipBox;
  Other->Clipping = Self->Clipping;
  Other->ExpandInserts = Self->ExpandInserts;
  Other->Iterate(Proc, Data, rec);
  Other->CurrentIterate = otherRecord;
  Other->SharedExpandedInserts = otherCount;
  Other->CurrentSpace = space;
  Other->ClipBox = clip;
  Other->Clipping = clipping;
  Other->ExpandInserts = expand;
  rec = savedRecord;
}

}  // namespace orvel
