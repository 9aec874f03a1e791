// External references and the safe lookup of the files a drawing names.
#include "importmodel/DxfXref.h"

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
  std::unique_ptr<TzkCADImage> image = CreateCADImageByExtension(LowerExt(file));
  if (!image) return false;
  image->DWGPreview = false;
  image->SetIsWithoutBorder(true);
  if (TzkDXFConverter* other = image->GetConverter()) other->Owner = Converter;
  if (!image->LoadFromFile(file)) return false;
  image->SetCurrentLayout(image->GetLayout(0));
  image->SetOwnSource(false);
  Image = std::move(image);
  Name = fs::path(file).stem().string();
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
  Other->CurrentSpace = 0;
  Other->ClipBox = Self->ClipBox;
  Other->Clipping = Self->Clipping;
  Other->ExpandInserts = Self->ExpandInserts;
  Other->Iterate(Proc, Data, rec);
  Other->CurrentIterate = otherRecord;
  Other->CurrentSpace = space;
  Other->ClipBox = clip;
  Other->Clipping = clipping;
  Other->ExpandInserts = expand;
  rec = savedRecord;
}

}  // namespace orvel
