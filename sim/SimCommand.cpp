/*
 * Runs one simulator session from start to end. It parses the options, loads any --expect image,
 * then sets up signals, the pseudo-terminal, an optional link and a capture file. It prints the
 * device path, lets the virtual programmer run until the session ends, hangs up, removes the link
 * and writes the JSON report. A setup failure returns kSimExitSetup before any later step; the
 * final status depends on the stream's violations and the --expect comparison.
 */
#include "sim/SimCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "image/ImageFile.h"
#include "sim/DeviceLink.h"
#include "sim/PseudoTerminal.h"
#include "sim/SignalWatch.h"
#include "sim/SimOptions.h"
#include "sim/SimReport.h"
#include "sim/VirtualProgrammer.h"

namespace {

// Closes the capture file at the end of the session.
class CaptureFile {
 public:
  ~CaptureFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool Open(const std::string& path) {
    // O_APPEND keeps earlier captures in the file, and a new file is created with mode 0644.
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fd_ >= 0;
  }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

DeviceBehaviour BehaviourOf(const SimOptions& options, int captureFd, std::ostream& err) {
  DeviceBehaviour behaviour;
  behaviour.reply = options.reply;
  behaviour.silent = options.silent;
  behaviour.replyDelay = std::chrono::milliseconds(options.replyDelayMs);
  // Rounds seconds to the nearest millisecond: 2.5004 gives 2500.4 + 0.5 = 2500.9, truncated to
  // 2500 ms.
  behaviour.idleTimeout = std::chrono::milliseconds(
      static_cast<std::int64_t>(options.idleTimeoutSeconds * 1000.0 + 0.5));
  behaviour.hangupAfter = options.hangupAfter;
  behaviour.captureFd = captureFd;
  behaviour.slowBoot = options.slowBoot;
  // The callback holds a reference to err, so the behaviour must not outlive the stream passed to
  // RunSim.
  behaviour.note = [&err](const std::string& text) { err << "qz20-sim: " << text << std::endl; };
  return behaviour;
}

const char* Describe(SessionEnd end) {
  switch (end) {
    case SessionEnd::IdleTimeout:
      return "idle time-out";
    case SessionEnd::Signal:
      return "signal";
    case SessionEnd::HangUp:
      return "the line hung up";
    case SessionEnd::HungUpAfter:
      return "hung up after the bytes of --hangup-after";
    case SessionEnd::Failure:
      break;
  }
  // Failure, and any value outside the listed cases, falls through to this text.
  return "poll failed";
}

}  // namespace

int RunSim(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ParsedSimOptions parsed = ParseSimOptions(arguments);
  if (!parsed.error.empty()) {
    err << parsed.error;
    return kSimExitUsage;
  }
  // No options and no error means help or the version was asked for: its text goes to out and the
  // run exits clean.
  if (!parsed.options) {
    out << parsed.output;
    return kSimExitClean;
  }
  const SimOptions& options = *parsed.options;

  // The file is loaded before the device exists, so that a bad file never
  // leaves a host talking to a device that cannot judge the download.
  std::optional<LoadedImage> expectedImage;
  if (!options.expect.empty()) {
    ImageFileLoad load = LoadImageFile(options.expect);
    if (!load.image) {
      err << "qz20-sim: --expect: " << load.failure.Describe() << '\n';
      return kSimExitSetup;
    }
    expectedImage = std::move(load.image);
  }

  std::string error;
  SignalWatch signals;
  PseudoTerminal terminal;
  DeviceLink link;
  CaptureFile capture;
  // The short-circuit keeps the order: signals are blocked before the terminal opens, and the link
  // is made only when --link is given and the terminal is open. error holds the first failure.
  if (!signals.Start(error) || !terminal.Open(error) ||
      (!options.link.empty() && !link.Make(options.link, terminal.DevicePath(), error))) {
    err << "qz20-sim: " << error << '\n';
    return kSimExitSetup;
  }
  if (!options.capture.empty() && !capture.Open(options.capture)) {
    err << "qz20-sim: --capture " << options.capture << ": " << std::strerror(errno) << '\n';
    return kSimExitSetup;
  }
  // A parent process waits for this line before it opens the device.
  out << terminal.DevicePath() << std::endl;

  VirtualProgrammer programmer(terminal, BehaviourOf(options, capture.Fd(), err));
  const SessionEnd end = programmer.Run(signals);
  // The host's port is hung up and the link removed as soon as the session ends, before the report
  // is built.
  terminal.HangUp();
  link.Remove();
  for (const std::string& problem : programmer.Problems()) err << "qz20-sim: " << problem << '\n';
  err << "qz20-sim: session ended: " << Describe(end) << '\n';

  const DecodedStream& stream = programmer.Stream();
  std::optional<ExpectedImage> expected;
  if (expectedImage) {
    expected = ExpectedImage{options.expect, CompareWithImage(stream, expectedImage->areas)};
  }
  const std::string report = ReportJson({terminal.DevicePath(), programmer.Identified()}, stream,
                                        expected, options.reportBytes);
  if (options.report.empty()) {
    out << report << std::flush;
  } else {
    // The stream is checked only after close, so a failure while flushing also yields
    // kSimExitSetup.
    std::ofstream file(options.report, std::ios::binary | std::ios::trunc);
    file << report;
    file.close();
    if (!file) {
      err << "qz20-sim: --report " << options.report << ": cannot write the report\n";
      return kSimExitSetup;
    }
  }
  const bool clean = stream.violationCount == 0 && (!expected || expected->result.match);
  return clean ? kSimExitClean : kSimExitViolation;
}
