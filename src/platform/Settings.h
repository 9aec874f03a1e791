// Settings: the program-wide record of the settings file's values (Orvel6.ini). It is filled by
// LoadSettings (SettingsFile.h) at the main window's first showing and after the settings
// dialog's OK; every other part of the program only reads it. Field names are the keys of the
// file. Texts here are UTF-8 (folder and file paths, the outline font name); the file itself
// holds them as CP932.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Canvas.h"

namespace orvel {

struct SettingsRecord {
  std::int32_t Memory = 0;
  std::int32_t AutoSave = 0;
  std::int32_t ScrollFac = 0;
  ColorRef TempColor = 0;
  ColorRef ScreenColor = 0;
  ColorRef GridColor = 0;
  ColorRef TitleColor = 0;
  ColorRef TrapColor = 0;
  ColorRef HitColor = 0;
  ColorRef XorColor = 0;
  ColorRef BackPageColor = 0;
  ColorRef SeekColor = 0;
  double Scale = 0;
  double Grid = 0;
  double ZoomFac = 0;
  bool ShowGrid = false;
  bool ShowHint = false;
  bool MaxMainWindow = false;
  bool MaxChildWindow = false;
  bool DimSetCenter = false;
  bool SpecialDimTextPen = false;
  bool BlackConvert = false;
  bool WhiteConvert = false;
  bool NonSymbolDialog = false;
  std::int16_t PaperSize = 0;
  std::int16_t SpecialDimTextPenNo = 0;
  std::int16_t AutoPenLine = 0;
  std::int16_t AutoPenDim = 0;
  std::int16_t AutoPenText = 0;
  std::int16_t AutoPenSymbol = 0;

  double ArrowWidth = 0;
  double ArrowHeight = 0;
  double DimOutLen = 0;
  double DimOverLen = 0;
  double DimSpace = 0;
  double DimTextShift = 0;
  std::int16_t Skin = 0;
  std::int16_t SlidePanelMode = 0;
  std::int16_t DimExp = 0;
  double TextSize = 0;
  double TextSlantAngl = 0;  // degrees
  bool TextSlantSwitch = false;
  bool TextBoxDisp = false;
  std::string PlotterFile;
  std::int32_t CommPort = 0;
  std::int32_t BaudRate = 0;
  std::int32_t Parity = 0;
  std::int32_t ByteSize = 0;
  std::int32_t StopBits = 0;
  std::int16_t XFlow = 0;
  std::int16_t FontType = 0;
  double StrFac = 0;
  double StrSpace = 0;
  std::int32_t LineWidth = 0;
  std::int32_t PrnMoveX = 0;
  std::int32_t PrnMoveY = 0;
  std::int32_t TrueType = 0;
  std::string Font;
  bool ColorPrint = false;
  std::string Dg4Folder;
  std::string DxfFolder;
  std::string BmiFolder;
  std::string NcFolder;
  std::string SymbolFolder;
  std::string TitleFolder;
  std::string PlovenaFolder;
  std::string CutPostDef;
  std::string MillPostDef;
  std::string NcViewTool;
  bool NcViewToolExec = false;

  friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

/// The program-wide settings: all zero and empty until the first LoadSettings.
extern SettingsRecord Settings;

}  // namespace orvel
