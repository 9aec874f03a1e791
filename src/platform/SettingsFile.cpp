// Reading and writing the settings keys. Sections, keys, defaults, ranges and fallbacks are
// those of Orvel6.ini as the Windows program wrote it.
#include "platform/SettingsFile.h"

#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kMemoryDefault = 320000;
constexpr std::int32_t kMemoryMin = 1000;
constexpr std::int32_t kMemoryMax = 100000000;
// Pens a drawing can use; an automatic pen outside them would index past the pen colours.
constexpr std::int32_t kLastDrawingPen = 15;
constexpr ColorRef kSampleTransparent = 0xFF00FF;
constexpr int kSampleWidth = 24;

// Key readers bound to one file.
class Reader {
 public:
  explicit Reader(const IniFile& ini) : ini_(ini) {}

  std::int32_t Int(const char* sec, const char* key, std::int32_t def, std::int32_t min,
                   std::int32_t max, std::int32_t fallback) const {
    // One look-up serves both questions: a start-up reads hundreds of settings.
    const auto text = ini_.FindView(sec, key);
    if (text && IsOversizedInteger(*text)) return fallback;
    return IntInRange(text ? ParseInteger32(*text).value_or(def) : def, min, max, fallback);
  }
  // An integer too large for 32 bits is a value outside every range, not an unreadable one.
  bool Oversized(const char* sec, const char* key) const {
    const auto text = ini_.FindView(sec, key);
    return text && IsOversizedInteger(*text);
  }
  std::int16_t Short(const char* sec, const char* key, std::int32_t def, std::int32_t min,
                     std::int32_t max, std::int32_t fallback) const {
    return static_cast<std::int16_t>(Int(sec, key, def, min, max, fallback));
  }
  double Real(const char* sec, const char* key, double def, double min, double max,
              double fallback) const {
    return DoubleInRange(ini_.ReadFloat(sec, key, def), min, max, fallback);
  }
  bool Bool(const char* sec, const char* key, bool def) const {
    return ini_.ReadBool(sec, key, def);
  }
  ColorRef Color(const char* sec, const char* key, ColorRef def) const {
    return static_cast<ColorRef>(ini_.ReadInteger(sec, key, static_cast<std::int32_t>(def)));
  }
  std::string Text(const char* sec, const char* key, const std::string& defUtf8) const {
    const auto v = ini_.FindView(sec, key);
    return v ? Cp932ToUtf8(*v) : defUtf8;
  }

 private:
  const IniFile& ini_;
};

}  // namespace

void LoadSettings(const IniFile& ini, const std::string& programFolder, SettingsRecord& s) {
  const Reader r(ini);
  s = SettingsRecord{};
  s.Scale = r.Real("CONFIG", "Scale", 0.5, 0.01, 100, 0.5);
  s.Grid = r.Real("CONFIG", "Grid", 10.0, 0.001, 100, 10.0);
  s.ShowGrid = r.Bool("CONFIG", "ShowGrid", false);
  s.ShowHint = r.Int("CONFIG", "ShowHint", 1, 0, 1, 0) != 0;
  s.Skin = r.Short("CONFIG", "Skin", 0, 0, 8, 0);
  s.SlidePanelMode = r.Short("CONFIG", "SlidePanelMode", 1, 0, 1, 1);
  s.ZoomFac = r.Real("CONFIG", "ZoomFac", 2.0, 1.2, 2.0, 2.0);
  s.ScrollFac = r.Int("CONFIG", "ScrollFac", 200, 5, 640, 200);
  s.MaxMainWindow = r.Bool("CONFIG", "MaxMainWindow", false);
  s.MaxChildWindow = r.Bool("CONFIG", "MaxChildWindow", false);
  s.TextBoxDisp = r.Bool("CONFIG", "TextBoxDisp", false);
  s.TempColor = r.Color("CONFIG", "TempColor", 0x008000);

  s.ScreenColor = r.Color("CONFIG", "ScreenColor", 0xFAE6E6);
  s.GridColor = r.Color("CONFIG", "GridColor", 0xFFFFFF);
  s.TitleColor = r.Color("CONFIG", "TitleColor", 0xDEC4B0);
  s.TrapColor = r.Color("CONFIG", "TrapColor", 0xCBC0FF);
  s.HitColor = r.Color("CONFIG", "HitColor", 0x00D7FF);
  s.XorColor = r.Color("CONFIG", "XorColor", 0xB469FF);
  s.BackPageColor = r.Color("CONFIG", "BackPageColor", 0xEBCE87);
  s.SeekColor = r.Color("CONFIG", "SeekColor", 0x4763FF);
  s.AutoPenLine = r.Short("CONFIG", "AutoPenLine", 0, 0, kLastDrawingPen, 0);
  s.AutoPenDim = r.Short("CONFIG", "AutoPenDim", 3, 0, kLastDrawingPen, 3);
  s.AutoPenText = r.Short("CONFIG", "AutoPenText", 12, 0, kLastDrawingPen, 12);
  s.AutoPenSymbol = r.Short("CONFIG", "AutoPenSymbol", 2, 0, kLastDrawingPen, 2);
  s.BlackConvert = r.Bool("CONFIG", "BlackConvert", false);
  s.WhiteConvert = r.Bool("CONFIG", "WhiteConvert", false);

  s.Memory = ini.ReadInteger("CONFIG", "Memory", kMemoryDefault);
  if (r.Oversized("CONFIG", "Memory") || s.Memory < kMemoryMin || s.Memory > kMemoryMax) {
    TheUi().Notice(kMemoryErrorText, kMemoryErrorCaption, MsgIcon::None);
    s.Memory = kMemoryDefault;
  }

  s.AutoSave = r.Int("CONFIG", "AutoSave", 256, 64, 3200, 256);
  s.PaperSize = r.Short("CONFIG", "PaperSize", 3, 0, 5, 3);

  s.ArrowWidth = r.Real("DIM", "ArrowWidth", 2.5, 0.1, 10, 2.5);
  s.ArrowHeight = r.Real("DIM", "ArrowHeight", 0.5, 0.1, 10, 0.5);
  s.DimOutLen = r.Real("DIM", "DimOutLen", 5.0, 0.1, 10, 3.0);
  s.DimOverLen = r.Real("DIM", "DimOverLen", 3.0, 0.1, 10, 1.0);
  s.DimSpace = r.Real("DIM", "DimSpace", 1.0, 0.1, 10, 1.0);
  s.DimTextShift = r.Real("DIM", "DimTextShift", 1.0, 0.1, 10, 1.0);
  s.DimExp = r.Short("DIM", "DimExp", 2, 0, 3, 2);
  s.DimSetCenter = r.Bool("DIM", "DimSetCenter", false);

  s.TextSize = r.Real("TEXT", "TextSize", 3.2, 0.1, 25.4, 3.2);
  s.TextSlantAngl = r.Real("TEXT", "TextSlantAngl", 3.0, 0.1, 10, 5.0);
  s.TextSlantSwitch = r.Int("TEXT", "TextSlantSwitch", 0, 0, 1, 0) != 0;

  s.PlotterFile = r.Text("PLOTTER", "PlotterFile", "HPDJ430.PLT");
  s.CommPort = r.Int("PLOTTER", "CommPort", 1, 1, 3, 1);
  s.BaudRate = r.Int("PLOTTER", "BaudRate", 38400, 1200, 256000, 9600);
  s.Parity = r.Int("PLOTTER", "Parity", 0, 0, 2, 0);
  s.ByteSize = r.Int("PLOTTER", "ByteSize", 8, 7, 8, 8);
  s.StopBits = r.Int("PLOTTER", "StopBits", 1, 1, 2, 1);
  s.XFlow = r.Short("PLOTTER", "XFlow", 1, 0, 1, 1);
  s.FontType = r.Short("PLOTTER", "FontType", 0, 0, 1, 0);
  s.StrFac = r.Real("PLOTTER", "StrFac", 1.0, 0.1, 1.0, 1.0);
  s.StrSpace = r.Real("PLOTTER", "StrSpace", 0.0, 0.01, 1.0, 0.0);

  s.SpecialDimTextPen = r.Bool("DIM", "SpecialDimTextPen", false);
  s.SpecialDimTextPenNo = r.Short("DIM", "SpecialDimTextPenNo", 1, 1, 16, 1);

  s.LineWidth = r.Int("PRINTER", "LineWidth", 1, 0, 3, 1);
  s.PrnMoveX = r.Int("PRINTER", "PrnMoveX", 0, -1000, 1000, 0);
  s.PrnMoveY = r.Int("PRINTER", "PrnMoveY", 0, -1000, 1000, 0);
  s.TrueType = r.Int("PRINTER", "TrueType", 1, 0, 1, 0);
  s.Font = r.Text("PRINTER", "Font", "ＭＳ ゴシック");
  s.ColorPrint = r.Bool("PRINTER", "ColorPrint", true);

  s.Dg4Folder = r.Text("FOLDER", "Dg4Folder", PathNoCase(programFolder, kDrawFolder));
  s.DxfFolder = r.Text("FOLDER", "DxfFolder", programFolder + "DXF");
  s.BmiFolder = r.Text("FOLDER", "BmiFolder", programFolder + "BMI");
  s.SymbolFolder = r.Text("FOLDER", "SymbolFolder", programFolder + "SYMBOL");
  s.TitleFolder = r.Text("FOLDER", "TitleFolder", programFolder + "TITLE");
  // The sibling print program lives under the program folder by default (the Windows
  // program's default was a folder of that system).
  s.PlovenaFolder = r.Text("FOLDER", "PlovenaFolder", programFolder + "PLOVENA");
  s.NonSymbolDialog = r.Bool("CONFIG", "NonSymbolDialog", false);

  s.NcFolder = r.Text("CAM", "NcFolder", programFolder + "NC");
  s.CutPostDef = r.Text("CAM", "CutPostDef", "");
  s.MillPostDef = r.Text("CAM", "MillPostDef", "");
  s.NcViewToolExec = r.Bool("CAM", "NcViewToolExec", false);
  s.NcViewTool = r.Text("CAM", "NcViewTool", "");
}

void LoadSettings() {
  // An unreadable file gives every default, like a missing one: the program must start.
  const IniFile::LoadResult loaded = IniFile::Load(IniFilePath());
  LoadSettings(loaded.ini, ProgramFolder(), Settings);
}

void WriteSettings(IniFile& ini, const SettingsRecord& s, const SettingsLists& lists) {
  auto color = [&](const char* key, ColorRef c) {
    ini.WriteInteger("CONFIG", key, static_cast<std::int32_t>(c));
  };
  auto text = [&](const char* sec, const char* key, const std::string& utf8) {
    ini.WriteString(sec, key, Utf8ToCp932(utf8));
  };
  ini.WriteFloat("CONFIG", "Scale", s.Scale);
  ini.WriteFloat("CONFIG", "Grid", s.Grid);
  ini.WriteBool("CONFIG", "ShowGrid", s.ShowGrid);
  ini.WriteInteger("CONFIG", "ShowHint", s.ShowHint ? 1 : 0);
  ini.WriteInteger("CONFIG", "Skin", s.Skin);
  ini.WriteInteger("CONFIG", "SlidePanelMode", s.SlidePanelMode);
  ini.WriteBool("CONFIG", "MaxMainWindow", s.MaxMainWindow);
  ini.WriteBool("CONFIG", "MaxChildWindow", s.MaxChildWindow);
  ini.WriteFloat("CONFIG", "ZoomFac", s.ZoomFac);
  ini.WriteInteger("CONFIG", "ScrollFac", s.ScrollFac);
  ini.WriteBool("CONFIG", "TextBoxDisp", s.TextBoxDisp);
  ini.WriteInteger("CONFIG", "PaperSize", s.PaperSize);
  color("TempColor", s.TempColor);
  color("ScreenColor", s.ScreenColor);
  color("GridColor", s.GridColor);
  color("TitleColor", s.TitleColor);
  color("TrapColor", s.TrapColor);
  color("HitColor", s.HitColor);
  color("XorColor", s.XorColor);
  color("BackPageColor", s.BackPageColor);
  color("SeekColor", s.SeekColor);
  ini.WriteInteger("CONFIG", "AutoPenLine", s.AutoPenLine);
  ini.WriteInteger("CONFIG", "AutoPenDim", s.AutoPenDim);
  ini.WriteInteger("CONFIG", "AutoPenText", s.AutoPenText);
  ini.WriteInteger("CONFIG", "AutoPenSymbol", s.AutoPenSymbol);
  ini.WriteBool("CONFIG", "BlackConvert", s.BlackConvert);
  ini.WriteBool("CONFIG", "WhiteConvert", s.WhiteConvert);
  ini.WriteInteger("CONFIG", "Memory", s.Memory);
  ini.WriteInteger("CONFIG", "AutoSave", s.AutoSave);

  ini.WriteFloat("DIM", "ArrowWidth", s.ArrowWidth);
  ini.WriteFloat("DIM", "ArrowHeight", s.ArrowHeight);
  ini.WriteFloat("DIM", "DimOutLen", s.DimOutLen);
  ini.WriteFloat("DIM", "DimOverLen", s.DimOverLen);
  ini.WriteFloat("DIM", "DimSpace", s.DimSpace);
  ini.WriteFloat("DIM", "DimTextShift", s.DimTextShift);
  ini.WriteInteger("DIM", "DimExp", s.DimExp);
  ini.WriteBool("DIM", "DimSetCenter", s.DimSetCenter);
  ini.WriteBool("DIM", "SpecialDimTextPen", s.SpecialDimTextPen);
  ini.WriteInteger("DIM", "SpecialDimTextPenNo", s.SpecialDimTextPenNo);

  ini.WriteFloat("TEXT", "TextSize", s.TextSize);
  ini.WriteFloat("TEXT", "TextSlantAngl", s.TextSlantAngl);
  ini.WriteInteger("TEXT", "TextSlantSwitch", s.TextSlantSwitch ? 1 : 0);
  ini.WriteInteger("TEXT", "QuickTextCount", static_cast<std::int32_t>(lists.quickTexts.size()));
  for (std::size_t i = 0; i < lists.quickTexts.size(); ++i)
    text("TEXT", ("QuickText" + std::to_string(i)).c_str(), lists.quickTexts[i]);

  text("PLOTTER", "PlotterFile", s.PlotterFile);
  ini.WriteInteger("PLOTTER", "CommPort", s.CommPort);
  ini.WriteInteger("PLOTTER", "BaudRate", s.BaudRate);
  ini.WriteInteger("PLOTTER", "Parity", s.Parity);
  ini.WriteInteger("PLOTTER", "ByteSize", s.ByteSize);
  ini.WriteInteger("PLOTTER", "StopBits", s.StopBits);
  ini.WriteInteger("PLOTTER", "XFlow", s.XFlow);
  ini.WriteInteger("PLOTTER", "FontType", s.FontType);
  ini.WriteFloat("PLOTTER", "StrFac", s.StrFac);
  ini.WriteFloat("PLOTTER", "StrSpace", s.StrSpace);

  ini.WriteInteger("PRINTER", "LineWidth", s.LineWidth);
  ini.WriteInteger("PRINTER", "PrnMoveX", s.PrnMoveX);
  ini.WriteInteger("PRINTER", "PrnMoveY", s.PrnMoveY);
  ini.WriteInteger("PRINTER", "TrueType", s.TrueType);
  text("PRINTER", "Font", s.Font);
  ini.WriteBool("PRINTER", "ColorPrint", s.ColorPrint);

  text("FOLDER", "Dg4Folder", s.Dg4Folder);
  text("FOLDER", "DxfFolder", s.DxfFolder);
  text("FOLDER", "BmiFolder", s.BmiFolder);
  text("FOLDER", "SymbolFolder", s.SymbolFolder);
  text("FOLDER", "TitleFolder", s.TitleFolder);
  text("FOLDER", "PlovenaFolder", s.PlovenaFolder);
  ini.WriteBool("CONFIG", "NonSymbolDialog", s.NonSymbolDialog);

  ini.WriteInteger("SCRIPT", "ScriptCount", static_cast<std::int32_t>(lists.scripts.size()));
  for (std::size_t j = 0; j < lists.scripts.size(); ++j)
    text("SCRIPT", ("Script" + std::to_string(j)).c_str(), lists.scripts[j]);

  text("CAM", "NcFolder", s.NcFolder);
  text("CAM", "CutPostDef", s.CutPostDef);
  text("CAM", "MillPostDef", s.MillPostDef);
  ini.WriteBool("CAM", "NcViewToolExec", s.NcViewToolExec);
  text("CAM", "NcViewTool", s.NcViewTool);
}

IniFile SettingsFileAccess::Read() {
  IniFile::LoadResult loaded = IniFile::Load(path_);
  if (loaded.error.empty()) return std::move(loaded.ini);
  if (writable_) {
    writable_ = false;
    ShowWarning(std::string(kSettingsNotSavedText) + "\n" + loaded.error);
  }
  return IniFile{};
}

AtomicSaveResult SettingsFileAccess::Write(const IniFile& ini) {
  if (!writable_) return {false, path_ + ": " + kSettingsNotSavedText};
  return ini.Save(path_);
}

AtomicSaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& s,
                                   const SettingsLists& lists) {
  IniFile::LoadResult loaded = IniFile::Load(path);
  if (!loaded.error.empty()) return {false, loaded.error};
  WriteSettings(loaded.ini, s, lists);
  return loaded.ini.Save(path);
}

std::array<ColorRef, 24 * 16> TempLineSample(ColorRef tempColor) {
  std::array<ColorRef, 24 * 16> px;
  px.fill(kSampleTransparent);
  for (int x = 0; x < kSampleWidth; ++x) {
    px[7 * kSampleWidth + x] = tempColor;
    px[8 * kSampleWidth + x] = tempColor;
  }
  return px;
}

}  // namespace orvel
