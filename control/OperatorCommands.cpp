// The operator's commands: what the window's buttons, options and menu do.
#include "control/DownloadController.h"
#include "image/ImageRead.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "serial/PortDiscovery.h"
#include "serial/SerialLink.h"

namespace {
// Downloads started with "Esegui Scaricamento" always concern "Modem".
constexpr int kModemTarget = device::kTargetCount - 1;
}  // namespace

DownloadController::DownloadController(Generico& generico, SerialLink& link,
                                       WindowOperations& window)
    : generico_(generico), link_(link), window_(window) {}

void DownloadController::Load() {
  generico_.InitFrameA();
  for (int target = 0; target < device::kTargetCount; ++target) {
    generico_.InitDefaultTargetTable(target);
  }
  window_.SetConnectionLabel("Dispositivo Hardware Disconnesso", kDarkRed);
}

void DownloadController::ListPorts(PortDiscovery& discovery) {
  for (int port = 1; port <= PortDiscovery::kHighestPort; ++port) {
    if (discovery.PortExists(port)) window_.AppendPort("COM" + std::to_string(port));
  }
}

void DownloadController::Connect(PortDiscovery& discovery) {
  window_.ClearPorts();
  // The search runs once per run of the program.
  window_.SetEnabled(WindowControl::ConnectButton, false);
  ListPorts(discovery);
  PortSettings = kLineSettings;
  DownloadStep = step::ProbePort;
  window_.SetTimerEnabled(WindowTimer::CheckConnection, true);
}

void DownloadController::AssumeIdentified(const std::string& portPath) {
  PortSettings = kLineSettings;
  PortPath = portPath;
  EnterIdentifiedState();
}

ImageReadResult DownloadController::OpenFile(const std::string& fileName) {
  if (fileName.empty()) return {};
  // A load would replace the tables and packets that a running download reads.
  if (DownloadRunning()) {
    window_.ShowMessage({kReadFailed, "A download is running; load the file when it ends."});
    return {kImageReadFailed, {fileName, 0, "a download is running"}, {}};
  }
  ImageFileName = fileName;
  ImageReadResult result = ImageRead(generico_, window_, ImageFileName);
  if (result.status != kImageReadLoaded) {
    window_.ShowMessage({kReadFailed, result.failure.Describe()});
    return result;
  }
  window_.SetEnabled(WindowControl::TargetOptions, true);
  window_.SetEnabled(WindowControl::StartButton, true);
  return result;
}

void DownloadController::SelectTarget(int target) {
  SelectedTarget = 258 * target;
  generico_.SendFrameB(link_, device::TargetCode(target));
  generico_.BuildTargetTable(target);
}

StartOutcome DownloadController::StartDownload() {
  // The download sends rows 0 to count - 1 and the packets of those areas; with
  // an absent area before a present one it would send the wrong rows and packets.
  if (!PresentAreasAreLeading(generico_.MemoryAreas)) {
    window_.ShowMessage({kDownloadRefused,
                         "An area before a present area is absent, so the programmer would "
                         "receive the rows and packets of the wrong areas. Nothing was sent."});
    return StartOutcome::Refused;
  }
  SelectTarget(kModemTarget);
  DownloadRequested = true;
  window_.SetEnabled(WindowControl::StartButton, false);
  window_.SetEnabled(WindowControl::FileMenu, false);
  window_.SetTimerEnabled(WindowTimer::BlinkAttendere, true);

  const DownloadPlan plan = PlanDownload(generico_, kModemTarget);
  writesPlanned_ = DownloadPlan::kDefaultRowsSent + static_cast<std::int64_t>(plan.rows.size()) +
                   plan.packets + plan.frameAWrites;
  writesDone_ = 0;
  progressShown_ = 0;
  window_.SetProgress(0);
  return StartOutcome::Started;
}

void DownloadController::BlinkTick() {
  BlinkPhase = !BlinkPhase;
  window_.SetAttendereVisible(BlinkPhase);
}

void DownloadController::Exit() {
  link_.ClosePort();
  unloaded_ = true;
  window_.Unload(EndReason::Exit);
}
