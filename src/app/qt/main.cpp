// Orvel's entry point: starts the Qt application and shows the main window; a drawing file
// named on the command line opens in a drawing window fitted to its paper.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "document/RenderSettings.h"
#include "document/qt/DrawingWindow.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  orvel::SetProgramFolder(orvel::ResolveProgramFolder(orvel::CurrentProgramFolderSources()));
  orvel::LoadSettings();
  static const orvel::RenderSettings renderSettings = orvel::RenderSettingsFrom(orvel::Settings);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("ORVEL6Pro"));
  window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  window.resize(1024, 720);
  if (argc > 1) {
    orvel::DrawingSettings drawingSettings;
    drawingSettings.paperSize = orvel::Settings.PaperSize;
    auto* drawing = new orvel::DrawingWindow(
        renderSettings, orvel::DrawingLimits::FromMemory(orvel::Settings.Memory), drawingSettings);
    window.setCentralWidget(drawing);
    if (drawing->Create()) {
      window.show();
      drawing->Open(QString::fromLocal8Bit(argv[1]));
      return app.exec();
    }
  }
  window.show();
  return app.exec();
}
