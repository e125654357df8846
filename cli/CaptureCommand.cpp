/*
 * Runs a real download through the controller against a capture link that writes the wire bytes
 * into a staged file instead of a port, and keeps that file only when the download ended as sent.
 * RunCapture stages the output, wires the controller to a headless window, loads it, opens the
 * capture port and takes the programmer as identified. It then loads either the whole firmware or
 * one board's image, starts, and ticks until the connection check stops, the tick bound is reached
 * or a signal arrives.
 */
#include "cli/CaptureCommand.h"

#include "cli/CommandLine.h"
#include "cli/StagedOutput.h"
#include "control/DownloadController.h"
#include "control/HeadlessWindow.h"
#include "control/InterruptWatch.h"
#include "log/FileIdentity.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "prepare/HexText.h"
#include "serial/CaptureSerialLink.h"
#include "station/OfflineUnit.h"

namespace {

constexpr const char* kCapturePort = "capture";

}  // namespace

std::string CaptureOptionsProblem(const CaptureOptions& options) {
  // Empty when SameFile says the two names are different files; the firmware's name is added only
  // when its text differs from the output's, e.g. through a link or another relative path.
  if (!SameFile(options.firmware, options.output)) return {};
  const std::string input = options.output == options.firmware ? "" : " '" + options.firmware + "'";
  return "'" + options.output + "' is the firmware file" + input +
         " itself: the capture would destroy it. Choose another output file.";
}

int RunCapture(const CaptureOptions& options, Generico& generico, std::ostream& out,
               std::ostream& err) {
  // OUT.bin is replaced only by a complete capture; any failure leaves it as it was.
  StagedOutput output(options.output);
  std::string error;
  // Preparing fails before any link or controller exists, so nothing runs.
  if (!output.Prepare(error)) {
    err << "qz20-cli capture: cannot write " << error << '\n';
    return kExitOutput;
  }
  InterruptWatch interrupts;
  CaptureSerialLink link(output.WritePath());
  HeadlessWindow window;
  DownloadController controller(generico, link, window);
  std::optional<DownloadOutcome> ending;
  DownloadEvents events;
  events.ended = [&](const DownloadOutcome& outcome) { ending = outcome; };
  controller.AddObserver(&events);
  controller.Load();
  if (!link.OpenPort(kCapturePort, std::string(kQz20Programmer.lineSettings))) {
    err << "qz20-cli capture: cannot write " << options.output << " (" << link.Error() << ")\n";
    return kExitOutput;
  }
  // No programmer answers a capture link, so identification is taken as done on the capture port's
  // name.
  controller.AssumeIdentified(kCapturePort);

  ImageReadResult load;
  if (options.unit.empty()) {
    load = controller.OpenFile(options.firmware);
  } else {
    // The stream of one board: its value in its image, its packets cut from those bytes.
    OfflineImage board = LoadImageForBoard(options.firmware, options.config, options.unit);
    // An image that loaded but gave no board means the unit value could not be laid in; a failed
    // load falls to the status check below.
    if (board.load.image && !board.unit) {
      err << "qz20-cli capture: " << board.error << '\n';
      return board.exitStatus;
    }
    load = controller.OpenImage(options.firmware, std::move(board.load));
  }
  if (load.status != kImageReadLoaded) {
    err << "errore lettura: " << load.failure.Describe() << '\n';
    return kExitFile;
  }
  if (controller.StartDownload() == StartOutcome::Refused) {
    err << window.messages.back().text << '\n' << window.messages.back().details << '\n';
    return kExitRefused;
  }
  if (options.ticks) out << "start " << HexText(link.TakeRecent()) << '\n';

  // The download always ends within its planned ticks; the bound only keeps a
  // fault from looping.
  const std::int64_t tickLimit = PlanDownload(generico, kQz20Programmer.modemTarget).Ticks() + 16;
  std::int64_t tick = 0;
  int signal = 0;
  // Take is called only while the other two conditions hold, so signal stays 0 unless a signal
  // ended the loop.
  while (window.checkConnection.enabled && tick < tickLimit && (signal = interrupts.Take()) == 0) {
    controller.Tick();
    ++tick;
    if (options.ticks) {
      const std::vector<std::uint8_t> bytes = link.TakeRecent();
      out << tick << (bytes.empty() ? "" : " ") << HexText(bytes) << '\n';
    }
  }
  link.ClosePort();

  if (signal != 0) {
    err << "Capture interrupted by " << SignalName(signal) << " after " << tick
        << " ticks: " << options.output
        << (output.Staged() ? " was left as it was.\n" : " holds an incomplete capture.\n");
    return kExitSignalBase + signal;
  }
  // No ended event at all, or an end that was not sent, is a failed write.
  if (!ending || !ending->Sent()) {
    const Message& last = window.messages.back();
    err << last.text << '\n' << last.details << '\n';
    return kExitWriteFailed;
  }
  // The link's error is checked first, so a capture with a failed write never replaces OUT.bin.
  if (!link.Error().empty() || !output.Commit(error)) {
    err << "qz20-cli capture: cannot write " << options.output << " ("
        << (link.Error().empty() ? error : link.Error()) << ")\n";
    return kExitOutput;
  }
  // Seconds are ticks times the interval: 500 ticks at 20 ms print 10 s.
  err << "Download terminato: " << link.BytesWritten() << " bytes in " << tick << " ticks ("
      << tick * kQz20Programmer.downloadIntervalMs / 1000.0 << " s at "
      << kQz20Programmer.downloadIntervalMs << " ms) written to " << options.output << '\n';
  return kExitOk;
}
