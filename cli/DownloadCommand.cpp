#include "cli/DownloadCommand.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "central/CentralUploader.h"
#include "central/Database.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleWindow.h"
#include "cli/ProgressPrinter.h"
#include "control/DownloadController.h"
#include "control/InterruptWatch.h"
#include "log/DownloadLog.h"
#include "log/DownloadRecorder.h"
#include "log/FileIdentity.h"
#include "log/HashedImageLoad.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"

namespace {

// Checks the file before any port is opened, so that nothing is sent for a
// file that cannot be downloaded.
int CheckFirmware(const HashedImageLoad& firmware, std::ostream& err) {
  const ImageFileLoad& load = firmware.load;
  if (!load.image) {
    err << "errore lettura: " << load.failure.Describe() << '\n';
    return kExitFile;
  }
  if (const std::optional<Message> refusal = DownloadRefusal(load.image->areas)) {
    err << refusal->text << "\n  " << refusal->details << '\n';
    return kExitRefused;
  }
  return kExitOk;
}

// A device given with --port must exist: the search would otherwise end with
// a table of no port and never name the device.
int CheckPort(const std::string& port, PortTable& table, std::ostream& err) {
  if (table.PortExists(1)) return kExitOk;
  const std::string device = table.DeviceFor("COM1").value_or(port);
  struct stat status {};
  const int reason = ::stat(device.c_str(), &status) == 0 ? ENODEV : errno;
  err << "Dispositivo Hardware Non Presente\n"
      << "  --port " << port << (device == port ? "" : " (" + device + ")") << ": "
      << std::strerror(reason)
      << ". Check the name of the device and that the programmer is plugged in.\n";
  return kExitNoProgrammer;
}

struct DownloadProgress {
  std::int64_t writesDone = 0;
  std::int64_t writesPlanned = 0;
  std::int64_t bytesSent = 0;
  std::int64_t bytesPlanned = 0;
};

void ReportInterruption(int signal, const DownloadProgress& progress, std::ostream& err) {
  if (progress.bytesSent == 0) {
    err << "Interrupted by " << SignalName(signal)
        << " before the download began: nothing of the file was sent.\n";
    return;
  }
  const std::int64_t percent =
      progress.writesPlanned > 0 ? progress.writesDone * 100 / progress.writesPlanned : 0;
  err << "Download interrupted by " << SignalName(signal) << " after " << progress.writesDone
      << " of " << progress.writesPlanned << " writes (" << percent << " %), " << progress.bytesSent
      << " of " << progress.bytesPlanned << " bytes.\n"
      << "  The programmer holds a partial image: it may need a reset (unplug it and plug it in "
         "again) before the next download.\n";
}

// A log named with --log or QZ20_LOG is required: a production line must not
// flash a board it cannot trace. The default one only serves the bench.
DownloadRecorder::LogNeed LogNeedOf(const DownloadOptions& options) {
  const bool named = !options.log.empty() || !qEnvironmentVariableIsEmpty("QZ20_LOG");
  return named ? DownloadRecorder::LogNeed::Required : DownloadRecorder::LogNeed::BestEffort;
}

void ReportLogFailure(const RecordFailure& failure, DownloadRecorder::LogNeed need,
                      std::ostream& err) {
  if (need == DownloadRecorder::LogNeed::BestEffort) {
    err << "Warning: " << failure.reason
        << ".\n  The download goes on without a record; name a log with --log to require one.\n";
  } else if (failure.refused) {
    err << "The download log cannot be written: " << failure.reason
        << ".\n  Nothing was sent: a download that cannot be put on record is not started.\n";
  } else {
    err << "The download log cannot be written: " << failure.reason
        << ".\n  The end of this download is not on record.\n";
  }
}

}  // namespace

int RunDownload(const DownloadOptions& options, Generico& generico, std::ostream& err) {
  const std::string logPath = options.log.empty() ? DefaultLogPath() : options.log;
  if (const std::optional<std::string> problem = LogIsFirmware(logPath, options.firmware)) {
    err << "qz20-cli download: " << *problem << '\n';
    return kExitUsage;
  }
  // The file is read once, before any wait that holds the signals back (a
  // FIFO waits for its writer): the SHA-256 on record, the image sent and the
  // checks all come from the same bytes.
  HashedImageLoad firmware = LoadHashedImageFile(options.firmware);
  if (const int status = CheckFirmware(firmware, err); status != kExitOk) return status;

  const DownloadRecorder::LogNeed logNeed = LogNeedOf(options);
  DownloadRecorder recorder(generico, "download", logPath, logNeed);
  if (logNeed == DownloadRecorder::LogNeed::Required) {
    if (const std::optional<std::string> failure = recorder.OpenLog()) {
      ReportLogFailure({*failure, true}, logNeed, err);
      return kExitLog;
    }
  }

  const std::string database = ChosenDatabase(options.database);
  if (const auto problem = database.empty() ? std::nullopt : AddressProblem(database)) {
    err << "qz20-cli download: " << *problem << '\n';
    return kExitUsage;
  }

  PortTable table = options.port.empty() ? PortTable::FromSystem() : PortTable({options.port});
  if (!options.port.empty()) {
    if (const int status = CheckPort(options.port, table, err); status != kExitOk) return status;
  }
  InterruptWatch interrupts;
  ConsoleWindow window(err);
  if (const std::string problem = WriteRecord::EnvironmentProblem(); !problem.empty()) {
    err << "Warning: " << problem << ".\n";
  }
  SerialPort link(table);
  DownloadController controller(generico, link, window);
  DownloadEvents events;
  // The recorder first: an end goes on record before anything else is done.
  controller.AddObserver(&recorder);
  controller.AddObserver(&events);
  window.OnTicks([&] { controller.Tick(); }, [&] { controller.BlinkTick(); });

  int exitStatus = kExitNoProgrammer;
  std::int64_t bytesAtStart = 0;
  std::int64_t bytesPlanned = 0;
  ProgressPrinter progress(err, ::isatty(STDERR_FILENO) == 1,
                           [&] { return link.BytesSent() - bytesAtStart; });
  window.beforeOutput = [&] { progress.Finish(); };
  window.onProgress = [&](int percent) { progress.Show(percent); };
  bool finished = false;
  const auto finish = [&](int status) {
    if (finished) return;
    finished = true;
    exitStatus = status;
    QCoreApplication::exit(status);
  };
  bool endNotRecorded = false;
  recorder.onFailure = [&](const RecordFailure& failure) {
    progress.Finish();
    ReportLogFailure(failure, logNeed, err);
    if (logNeed == DownloadRecorder::LogNeed::BestEffort) return;
    if (failure.refused) {
      finish(kExitLog);  // a download the log refused has no end
    } else {
      endNotRecorded = true;
    }
  };
  recorder.onNotice = [&](const std::string& notice) {
    progress.Finish();
    err << notice << '\n';
  };
  events.ended = [&](const DownloadOutcome& outcome) { finish(ExitStatusOf(outcome.result)); };
  // Once the programmer answered, load the file and start, as an operator
  // would, once the tick that identified the programmer is over.
  bool started = false;
  events.identified = [&](const std::optional<DownloadOutcome>& failure) {
    if (failure) {
      finish(ExitStatusOf(failure->result));
      return;
    }
    if (started) return;
    started = true;
    QTimer::singleShot(0, [&] {
      if (finished) return;
      if (recorder.OpenLoaded(controller, options.firmware, std::move(firmware)).status !=
          kImageReadLoaded) {
        finish(kExitFile);
        return;
      }
      const DownloadPlan plan = PlanDownload(generico, kQz20Programmer.modemTarget);
      bytesAtStart = link.BytesSent();
      bytesPlanned = plan.ByteCount();
      progress.Start(plan.Milliseconds());
      controller.StartDownload();
    });
  };
  // A signal is taken between two ticks: the write of the last one is whole.
  interrupts.OnSignal([&](int signal) {
    if (finished) return;
    // The signal's status, whatever the end of the download says.
    finish(kExitSignalBase + signal);
    // The end record says "interrupted", and how far the download got.
    controller.Interrupt(std::string(SignalName(signal)) +
                         ": the programmer holds a partial image");
    window.SetTimerEnabled(WindowTimer::CheckConnection, false);
    window.SetTimerEnabled(WindowTimer::BlinkAttendere, false);
    progress.Finish();
    const std::int64_t bytesSent = started ? link.BytesSent() - bytesAtStart : 0;
    ReportInterruption(
        signal, {controller.WritesDone(), controller.WritesPlanned(), bytesSent, bytesPlanned},
        err);
  });

  // The central record takes the records in the background; a download never
  // waits for it, and only warns when it cannot be reached.
  std::unique_ptr<CentralUploader> central;
  if (!database.empty()) {
    central = std::make_unique<CentralUploader>(logPath, database, "qz20-cli download");
    central->onStatus = [&](const CentralUploader::Status& status) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [&, status] {
            progress.Finish();
            err << "Warning: " << StatusLine(status) << '\n';
          },
          Qt::QueuedConnection);
    };
    recorder.onRecorded = [&] { central->Wake(); };
    central->Start();
  }

  const auto began = std::chrono::steady_clock::now();
  controller.Load();
  controller.Connect(table);
  QCoreApplication::exec();
  progress.Finish();
  link.ClosePort();
  if (central) {
    if (const CentralUploader::Status last = central->Finish(kLastUploadBound); last.waiting > 0) {
      err << "Warning: " << StatusLine(last) << "; qz20-cli upload " << logPath
          << " sends them later.\n";
    }
  }
  // The board was sent, but the log that had to trace it lacks its end.
  if (exitStatus == kExitOk && endNotRecorded) exitStatus = kExitLog;

  if (exitStatus == kExitOk && started) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    err << "Sent " << link.BytesSent() - bytesAtStart << " bytes to the programmer on "
        << controller.PortPath << " in " << time
        << ". The programmer does not confirm what it received.\n";
  }
  return exitStatus;
}
