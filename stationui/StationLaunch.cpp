#include "stationui/StationLaunch.h"

#include "central/CentralUploader.h"
#include "central/Database.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <filesystem>
#include <iostream>

#include "control/ExitStatus.h"
#include "control/InterruptWatch.h"
#include "control/Language.h"
#include "control/PlainEventLoops.h"
#include "station/SerialSlotPort.h"
#include "station/StationStartup.h"
#include "stationui/StationWindow.h"
#include "stationui/StationWindowArguments.h"

// The icon lives in a static library, whose resources must be registered by hand.
static void InitResources() { Q_INIT_RESOURCE(stationui); }

namespace {

class StationLaunch {
  Q_DECLARE_TR_FUNCTIONS(StationLaunch)
};

// The central record's state in the operator's language; its last error
// stays in the system's words.
QString CentralStatusText(const CentralUploader::Status& status) {
  if (status.lastError.empty() && status.waiting == 0) {
    return StationLaunch::tr("central record: up to date");
  }
  QString line = StationLaunch::tr("central record: %1 waiting").arg(status.waiting);
  if (!status.lastError.empty()) {
    line += StationLaunch::tr(", last error: %1").arg(QString::fromStdString(status.lastError));
  }
  return line;
}

// Started without a firmware or a station file (from the desktop menu) on a
// station without the line's station file: the operator picks one of the
// two; a .mot file is the firmware.
bool ChooseStationFile(StationOptions& options) {
  const QString chosen = QFileDialog::getOpenFileName(
      nullptr, StationLaunch::tr("qz20 station: choose the station file or the firmware"),
      QString(), StationLaunch::tr("Station files and firmware (*);;Firmware (*.mot)"));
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
  UseLanguage(command.language);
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

  // The line's own station file, where it has one, locks it to its job.
  if (options.firmware.empty() && options.config.empty() &&
      std::filesystem::exists(LineStationFile())) {
    options.config = LineStationFile();
  }
  if (options.firmware.empty() && options.config.empty() && !ChooseStationFile(options)) {
    if (signalled != 0) return kExitSignalBase + signalled;
    std::cerr << StationLaunch::tr(
                     "qz20-station: no station file and no firmware was given; nothing was sent.")
                     .toStdString()
              << '\n';
    return kExitUsage;
  }
  StationStartup startup = PrepareStation(options);
  for (const std::string& line : startup.progress) std::cerr << line << '\n';
  if (startup.refusal != StationStartup::Refusal::None) {
    const QString nothingSent = StationLaunch::tr("Nothing was sent.");
    std::cerr << "qz20-station: " << startup.error << '\n' << nothingSent.toStdString() << '\n';
    QMessageBox box(QMessageBox::Critical, StationLaunch::tr("qz20 station"),
                    StationLaunch::tr("The station cannot start."), QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(startup.error) + "\n\n" + nothingSent);
    box.exec();
    return signalled != 0 ? kExitSignalBase + signalled : ExitStatusOf(startup.refusal);
  }
  for (const std::string& line : StartupSummary(startup)) std::cerr << line << '\n';

  // Declared before the window: the window's log goes first, so no record
  // wakes an uploader that is gone.
  StationWindow* showing = nullptr;
  const std::unique_ptr<CentralUploader> central = StartCentralUploader(
      *startup.log, startup.setup.database, "qz20-station",
      [&showing](const CentralUploader::Status& status) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&showing, status] {
              if (showing != nullptr)
                showing->ShowCentralStatus(CentralStatusText(status).toStdString());
            },
            Qt::QueuedConnection);
      });
  if (central) {
    std::cerr << StationLaunch::tr("Central record: %1")
                     .arg(QString::fromStdString(ShownAddress(startup.setup.database)))
                     .toStdString()
              << '\n';
  }
  // The window's thread keeps the loop it has; the slots' threads it starts
  // take the plain one.
  PlainEventLoopsForNewThreads();
  StationWindow window(std::move(startup), options, MakeSerialSlotPort);
  shown = &window;
  showing = &window;
  window.ShowOnScreen();
  QApplication::exec();
  if (central) {
    const CentralUploader::Status last = central->Finish(kLastUploadBound);
    if (last.waiting > 0) {
      std::cerr << StationLaunch::tr("%1; they are sent by the next run.")
                       .arg(CentralStatusText(last))
                       .toStdString()
                << '\n';
    }
  }
  showing = nullptr;
  return window.ExitStatus();
}
