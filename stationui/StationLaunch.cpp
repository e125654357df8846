#include "stationui/StationLaunch.h"

#include "central/CentralUploader.h"
#include "central/Database.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <iostream>

#include "control/ExitStatus.h"
#include "control/InterruptWatch.h"
#include "station/SerialSlotPort.h"
#include "station/StationStartup.h"
#include "stationui/StationWindow.h"
#include "stationui/StationWindowArguments.h"

// The icon lives in a static library, whose resources must be registered by hand.
static void InitResources() { Q_INIT_RESOURCE(stationui); }

namespace {

// Started without a firmware or a station file (from the desktop menu): the
// operator picks one of the two; a .mot file is the firmware.
bool ChooseStationFile(StationOptions& options) {
  const QString chosen =
      QFileDialog::getOpenFileName(nullptr, "qz20 station: choose the station file or the firmware",
                                   QString(), "Station files and firmware (*);;Firmware (*.mot)");
  if (chosen.isEmpty()) return false;
  (chosen.endsWith(".mot", Qt::CaseInsensitive) ? options.firmware : options.config) =
      chosen.toStdString();
  return true;
}

}  // namespace

int RunStationWindow(int argc, char** argv) {
  StationWindowCommand command = ReadStationWindowArguments({argv + 1, argv + argc});
  if (command.stop) {
    std::cout << command.out;
    std::cerr << command.err;
    return command.status;
  }
  StationOptions& options = command.options;

  // Before any thread starts, so that every thread holds the two signals back.
  InterruptWatch interrupts;
  int qtArgc = 1;  // the options are ours; Qt's come from its environment variables
  QApplication application(qtArgc, argv);
  InitResources();
  QApplication::setWindowIcon(QIcon(":/stationui/qz20-station.png"));

  // Until the window shows, a signal ends the program, from inside the file
  // dialog or the refusal's box too (exit leaves every event loop).
  StationWindow* shown = nullptr;
  int signalled = 0;
  interrupts.OnSignal([&](int signal) {
    if (shown != nullptr) {
      shown->Interrupt(signal);
      return;
    }
    signalled = signal;
    QCoreApplication::exit(kExitSignalBase + signal);
  });

  if (options.firmware.empty() && options.config.empty() && !ChooseStationFile(options)) {
    if (signalled != 0) return kExitSignalBase + signalled;
    std::cerr << "qz20-station: no station file and no firmware was given; nothing was sent.\n";
    return kExitUsage;
  }
  StationStartup startup = PrepareStation(options);
  for (const std::string& line : startup.progress) std::cerr << line << '\n';
  if (startup.refusal != StationStartup::Refusal::None) {
    std::cerr << "qz20-station: " << startup.error << "\nNothing was sent.\n";
    QMessageBox box(QMessageBox::Critical, "qz20 station", "The station cannot start.",
                    QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(startup.error) + "\n\nNothing was sent.");
    box.exec();
    return signalled != 0 ? kExitSignalBase + signalled : ExitStatusOf(startup.refusal);
  }
  for (const std::string& line : StartupSummary(startup)) std::cerr << line << '\n';

  // Declared before the window: the window's log goes first, so no record
  // wakes an uploader that is gone.
  StationWindow* showing = nullptr;
  const std::unique_ptr<CentralUploader> central =
      StartCentralUploader(*startup.log, startup.setup.database, "qz20-station",
                           [&showing](const CentralUploader::Status& status) {
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [&showing, status] {
                                   if (showing != nullptr)
                                     showing->ShowCentralStatus(StatusLine(status));
                                 },
                                 Qt::QueuedConnection);
                           });
  if (central) std::cerr << "Central record: " << ShownAddress(startup.setup.database) << '\n';
  StationWindow window(std::move(startup), options, MakeSerialSlotPort);
  shown = &window;
  showing = &window;
  window.showMaximized();
  QApplication::exec();
  if (central) {
    const CentralUploader::Status last = central->Finish(kLastUploadBound);
    if (last.waiting > 0) std::cerr << StatusLine(last) << "; they are sent by the next run.\n";
  }
  showing = nullptr;
  return window.ExitStatus();
}
