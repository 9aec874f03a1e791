// Orvel's entry point: starts the Qt application and shows the main window.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("ORVEL6Pro"));
  window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  window.resize(1024, 720);
  window.show();
  return app.exec();
}
