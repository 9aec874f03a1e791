// Orvel's entry point. A second start hands its drawing path to the running program of the
// same user and program folder and ends; the first start settles the program folder (created
// and filled from the shipped data on the first run), shows the main window and runs until it
// closes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <clocale>
#include <exception>
#include <iostream>

#include "app/CommandRegistry.h"
#include "app/ProgramFolderSetup.h"
#include "app/qt/AppLocale.h"
#include "app/qt/LayoutReport.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/SingleInstance.h"
#include "app/qt/TOrvelForm.h"
#include "exchange/ModelImport.h"
#include "exchange/qt/PreviewFileDialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Warning.h"
#include "platform/qt/ClosedPopupKeys.h"
#include "platform/qt/QtUi.h"

namespace {

/// The first argument made absolute against this start's folder: the running program may
/// have been started elsewhere.
std::optional<QByteArray> FirstArgument(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const QString path = QFile::decodeName(argv[1]);
  return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt takes the user's locale for the C library too; numbers in files and dumps stay C-locale.
  std::setlocale(LC_NUMERIC, "C");
  app.setApplicationName(QStringLiteral("ORVEL6Pro"));
  app.setWindowIcon(orvel::ProgramIcon());
  // Standard buttons and file dialogs speak Japanese like the rest; English when it is missing.
  orvel::LoadJapaneseQtTranslation(app);
  orvel::SubstituteWindowsFaces();
  // A fast typist's keys after a completion list or menu closed reach the window they were
  // typed into, from the first one on.
  orvel::RouteClosedPopupKeys();
  const std::optional<QByteArray> argument = FirstArgument(argc, argv);

  // The program folder is part of the single instance's key: settle it first.
  const std::string folder = orvel::ResolveProgramFolder(orvel::CurrentProgramFolderSources());
  orvel::InstanceLock lock;  // held until the program ends
  orvel::InstanceServer server;
  const orvel::StartOutcome start =
      orvel::SettleStart(orvel::PrepareInstancePlace(folder), argument, lock, server);
  switch (start.role) {
    case orvel::StartRole::HandedOver:
      return 0;
    case orvel::StartRole::NoAnswer:
      std::cerr << "orvel: " << start.message << "\n";
      return 1;
    case orvel::StartRole::Alone:
      // Without a safe meeting place the program still runs, only alone.
      std::cerr << "orvel: " << start.message << "\n"
                << "orvel: 二重起動の確認ができないため、単独で起動します。\n";
      break;
    case orvel::StartRole::First:
      break;
  }

  try {
    orvel::SetProgramFolder(folder);
    orvel::SetUpProgramFolder(orvel::ProgramFolder(),
                              orvel::FindShippedData(QCoreApplication::applicationDirPath().toStdString()));

    orvel::RegisterAllCommandSteps();
    orvel::QtUi ui;
    orvel::InstallUi(&ui);
    orvel::InstallPreviewFileDialogs(ui);
    std::optional<std::string> commandLineFile;
    if (argument) commandLineFile = argument->toStdString();
    orvel::TOrvelForm form(orvel::ProgramFolder(), commandLineFile);
    form.ConnectUi(ui);
    QObject::connect(&server, &orvel::InstanceServer::pathReceived, &form,
                     [&form](const QByteArray& path) { form.HandOver(path.toStdString()); });
    QObject::connect(&server, &orvel::InstanceServer::activationRequested, &form,
                     [&form] { form.BringToFront(); });
    form.show();
    orvel::ReportLayoutForTests(form, *form.Widgets()->Pager());
    // What every import sets up the first time is set up while the user looks for a file; the
    // first import waits for it if it comes sooner. Ended before the window goes.
    const orvel::ModelImportWarmUp importWarmUp;
    const int result = app.exec();
    orvel::InstallUi(nullptr);
    return result;
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QString::fromUtf8(orvel::kSystemMessageCaption),
                          QString::fromLocal8Bit(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QString::fromUtf8(orvel::kSystemMessageCaption), QString());
  }
  // The user saw why the program stopped; whoever started it learns that it failed.
  return 1;
}
