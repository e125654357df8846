#include "cli/CaptureCommand.h"

#include <cstdio>

#include "cli/CommandLine.h"
#include "control/DownloadController.h"
#include "control/HeadlessWindow.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "prepare/HexText.h"
#include "serial/CaptureSerialLink.h"

namespace {

constexpr const char* kCapturePort = "capture";

}  // namespace

int RunCapture(const CaptureOptions& options, Generico& generico, std::ostream& out,
               std::ostream& err) {
  CaptureSerialLink link(options.output);
  HeadlessWindow window;
  DownloadController controller(generico, link, window);
  controller.Load();
  if (!link.OpenPort(kCapturePort, kLineSettings)) {
    err << "qz20-cli capture: cannot write " << link.Error() << '\n';
    return kExitOutput;
  }
  controller.AssumeIdentified(kCapturePort);

  const auto discardOutput = [&] {
    link.ClosePort();
    std::remove(options.output.c_str());
  };
  const ImageReadResult load = controller.OpenFile(options.firmware);
  if (load.status != kImageReadLoaded) {
    discardOutput();
    err << "errore lettura: " << load.failure.Describe() << '\n';
    return kExitFile;
  }
  if (controller.StartDownload() == StartOutcome::Refused) {
    discardOutput();
    err << window.messages.back().text << '\n' << window.messages.back().details << '\n';
    return kExitRefused;
  }
  if (options.ticks) out << "start " << HexText(link.TakeRecent()) << '\n';

  // The download always ends within its planned ticks; the bound only keeps a
  // fault from looping.
  const std::int64_t tickLimit = PlanDownload(generico, device::kTargetCount - 1).ticks + 16;
  std::int64_t tick = 0;
  while (window.checkConnection.enabled && tick < tickLimit) {
    controller.Tick();
    ++tick;
    if (options.ticks) {
      const std::vector<std::uint8_t> bytes = link.TakeRecent();
      out << tick << (bytes.empty() ? "" : " ") << HexText(bytes) << '\n';
    }
  }
  link.ClosePort();

  const Message& last = window.messages.back();
  if (last.text != kDownloadFinished) {
    err << last.text << '\n' << last.details << '\n';
    return kExitWriteFailed;
  }
  err << "Download terminato: " << link.BytesWritten() << " bytes in " << tick << " ticks ("
      << tick * kDownloadInterval / 1000.0 << " s at " << kDownloadInterval << " ms) written to "
      << options.output << '\n';
  return kExitOk;
}
