// The operator's commands: what the window's buttons, options and menu do.
#include "control/DownloadController.h"
#include "control/ImageRead.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "serial/PortDiscovery.h"
#include "serial/SerialLink.h"

std::optional<Message> DownloadRefusal(std::span<const MemoryArea, kAreaCount> areas,
                                       Wording words) {
  switch (CheckDownloadable(areas)) {
    case Downloadable::Yes:
      break;
    case Downloadable::Empty:
      // Nothing to send is not a download: the operator would read "Download
      // terminato" for a board that received no firmware.
      return Message{kDownloadEmpty,
                     Phrase("OperatorCommands",
                            "The loaded file holds no data that can be downloaded (see the "
                            "details of \"File Corretto\"). Nothing was sent.")
                         .In(words)};
    case Downloadable::NotLeading:
      // The download sends rows 0 to count - 1 and the packets of those areas;
      // with an absent area before a present one it would send the wrong ones.
      return Message{kDownloadRefused,
                     Phrase("OperatorCommands",
                            "An area before a present area is absent, so the programmer would "
                            "receive the rows and packets of the wrong areas. Nothing was sent.")
                         .In(words)};
  }
  return std::nullopt;
}

DownloadController::DownloadController(Generico& generico, SerialLink& link,
                                       WindowOperations& window, const ProgrammerProfile& profile)
    : generico_(generico), link_(link), window_(window), profile_(profile) {}

void DownloadController::Load() {
  generico_.InitFrameA();
  for (int target = 0; target < profile_.targetCount; ++target) {
    generico_.InitDefaultTargetTable(target);
  }
  window_.SetConnectionLabel("Dispositivo Hardware Disconnesso", kDarkRed);
}

void DownloadController::ListPorts(PortDiscovery& discovery) {
  for (int port = 1; port <= PortDiscovery::kHighestPort; ++port) {
    if (discovery.PortExists(port)) LstPorts.push_back("COM" + std::to_string(port));
  }
  window_.ShowPorts(LstPorts);
}

void DownloadController::Connect(PortDiscovery& discovery) {
  LstPorts.clear();
  // Enabled again only when a failed write has closed the port.
  window_.SetEnabled(WindowControl::ConnectButton, false);
  discovery.Refresh();
  ListPorts(discovery);
  PortSettings = profile_.lineSettings;
  DownloadStep = step::ProbePort;
  // Every search tries the whole table; after identification the timer ran at 20 ms.
  NextPortIndex = 0;
  window_.SetTimerInterval(WindowTimer::CheckConnection, profile_.probeIntervalMs);
  window_.SetTimerEnabled(WindowTimer::CheckConnection, true);
}

void DownloadController::AssumeIdentified(const std::string& portPath) {
  PortSettings = profile_.lineSettings;
  PortPath = portPath;
  EnterIdentifiedState();
}

ImageReadResult DownloadController::OpenFile(const std::string& fileName) {
  if (fileName.empty()) return {};
  return OpenImage(fileName, LoadImageFile(fileName));
}

ImageReadResult DownloadController::OpenImage(const std::string& fileName, ImageFileLoad load) {
  // A load would replace the tables and packets that a running download reads.
  if (DownloadRunning()) {
    window_.ShowMessage({kReadFailed, Phrase("OperatorCommands",
                                             "A download is running; load the file when it ends.")
                                          .ForOperator()});
    return {
        kImageReadFailed, {fileName, 0, Phrase("OperatorCommands", "a download is running")}, {}};
  }
  ImageFileName = fileName;
  ImageReadResult result = CompleteImageRead(generico_, window_, std::move(load));
  if (result.status != kImageReadLoaded) {
    window_.ShowMessage({kReadFailed, result.failure.Describe(OperatorWording())});
    return result;
  }
  window_.SetEnabled(WindowControl::TargetOptions, true);
  window_.SetEnabled(WindowControl::StartButton, true);
  return result;
}

void DownloadController::SelectTarget(int target) {
  SelectedTarget = profile_.targetStep * target;
  // The frame goes out at once, whether or not a port takes it.
  link_.WriteBytes(generico_.SetFrameB(profile_.TargetCode(target)));
  generico_.BuildTargetTable(target);
}

StartOutcome DownloadController::StartDownload() {
  bytesAtStart_ = link_.BytesSent();
  startedAt_ = std::chrono::steady_clock::now();
  writesDone_ = 0;
  if (const std::optional<Message> refusal = DownloadRefusal(generico_.MemoryAreas)) {
    window_.ShowMessage(*DownloadRefusal(generico_.MemoryAreas, OperatorWording()));
    EndDownload({DownloadResult::Refused, refusal->InOneLine()});
    return StartOutcome::Refused;
  }
  // Every board on record: nothing goes out that an observer could not note.
  // The observer that refused has said why; the download has no end.
  for (DownloadObserver* observer : observers_) {
    if (!observer->DownloadStarting(*this)) return StartOutcome::Refused;
  }
  const int modem = profile_.modemTarget;
  plan_ = PlanDownload(generico_, modem, profile_);
  nextWrite_ = 0;
  tick_ = 0;
  writesPlanned_ = static_cast<std::int64_t>(plan_.Writes().size());
  lastWrite_ = {};
  progressShown_ = 0;
  window_.SetProgress(0);
  DownloadRequested = true;
  window_.SetEnabled(WindowControl::StartButton, false);
  window_.SetEnabled(WindowControl::FileMenu, false);
  window_.SetTimerEnabled(WindowTimer::BlinkAttendere, true);

  // What the "Modem" option does; its FrameB, the plan's write of the start
  // command, is the first write of the download, and its count is examined.
  SelectedTarget = profile_.targetStep * modem;
  generico_.SetFrameB(profile_.TargetCode(modem));
  generico_.BuildTargetTable(modem);
  if (!SendWritesOfTick()) return StartOutcome::Failed;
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
