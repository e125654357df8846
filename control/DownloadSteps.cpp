// The steps of the state machine, one per tick.
#include <algorithm>

#include "control/DownloadController.h"
#include "control/PortMessages.h"
#include "prepare/Generico.h"
#include "serial/SerialLink.h"

namespace {

// RAII flag that keeps ticks from nesting.
class TickGuard {
 public:
  // The flag is set here and cleared by the destructor, so it clears on every return path out of
  // Tick, early returns included.
  explicit TickGuard(bool& inTick) : inTick_(inTick) { inTick_ = true; }
  ~TickGuard() { inTick_ = false; }
  TickGuard(const TickGuard&) = delete;
  TickGuard& operator=(const TickGuard&) = delete;

 private:
  bool& inTick_;
};

}  // namespace

// Runs one step per timer tick, chosen by DownloadStep. ProbePort opens a port and sends the
// identify command, AwaitIdentity reads the reply on the next tick, and SendDefaultRow is the
// identified resting step where a requested download advances.
void DownloadController::Tick() {
  // A call made while a tick is running, or any tick after EndSearch or Exit has set unloaded_,
  // does nothing.
  if (inTick_ || unloaded_) return;
  TickGuard guard(inTick_);
  switch (DownloadStep) {
    case step::ProbePort:
      ProbePort();
      break;
    case step::AwaitIdentity:
      AwaitIdentity();
      break;
    case step::SendDefaultRow:
      // The resting state, until a download is requested.
      if (DownloadRequested) DownloadTick();
      break;
    default:
      break;
  }
}

void DownloadController::ProbePort() {
  const int ports = static_cast<int>(LstPorts.size());
  if (NextPortIndex < ports) {
    PortPath = "\\\\.\\" + LstPorts[static_cast<std::size_t>(NextPortIndex)];
    if (!link_.OpenPort(PortPath, PortSettings)) {
      // First why, in the port module's own words; then what follows. The
      // operator reads both in the operator's words, the log in English.
      const auto notAvailable = [this](Wording words) {
        return Message{PortPath + " Not available!",
                       Phrase("DownloadSteps",
                              "%1 could not be opened, so the search for the programmer stops "
                              "here and the program ends.")
                           .Arg(PortName())
                           .In(words)};
      };
      // The log keeps the port module's reason when it gives one, else the generic English text.
      // The operator then sees that reason and the generic text, both in the operator's wording.
      Message why = notAvailable(InEnglish);
      if (link_.LastOpenFailure().kind != OpenFailure::Kind::None) {
        why = OpenFailureMessage(link_.LastOpenFailure());
        window_.ShowMessage(OpenFailureMessage(link_.LastOpenFailure(), OperatorWording()));
      }
      window_.ShowMessage(notAvailable(OperatorWording()));
      link_.ClosePort();
      // A port that cannot be opened ends the whole search; the remaining ports are not tried.
      EndSearch(EndReason::PortNotAvailable, {DownloadResult::PortError, why.InOneLine()});
      return;
    }
    // A short write counts as a failure, because the whole command must be accepted.
    if (link_.WriteText(profile_.identifyCommand) != profile_.identifyCommand.size()) {
      const auto failed = [this](Wording words) {
        return Message{"Error writing to USB",
                       Phrase("DownloadSteps", "Could not send the command \"%1\" to %2.")
                           .Arg(std::string(profile_.identifyCommand))
                           .Arg(PortName())
                           .In(words)};
      };
      window_.ShowMessage(failed(OperatorWording()));
      link_.ClosePort();
      EndSearch(EndReason::IdentifyWriteFailed,
                {DownloadResult::PortError, failed(InEnglish).InOneLine()});
      return;
    }
    DownloadStep = step::AwaitIdentity;
    return;
  }
  window_.SetTimerEnabled(WindowTimer::CheckConnection, false);
  Phrase details("DownloadSteps",
                 "No serial port was found. Check that the programmer is plugged in.");
  // The details depend on the count. No ports says none were found, one port is named by its
  // description, and for example 3 ports gives "None of the 3 serial ports answered as the
  // programmer."
  if (ports == 1) {
    details = Phrase("DownloadSteps", "The only serial port, %1, did not answer as the programmer.")
                  .Arg(link_.DescribePort("\\\\.\\" + LstPorts.front()));
  } else if (ports > 1) {
    details = Phrase("DownloadSteps", "None of the %1 serial ports answered as the programmer.")
                  .Arg(std::to_string(ports));
  }
  const auto notFound = [&details](Wording words) {
    return Message{"Dispositivo Hardware Non Presente", details.In(words)};
  };
  window_.ShowMessage(notFound(OperatorWording()));
  EndSearch(EndReason::NoDevice, {DownloadResult::NoProgrammer, notFound(InEnglish).InOneLine()});
}

// unloaded_ is set before the observers run, so any Tick that comes during notification or the
// unload returns at once. Observers hear the failure before the window unloads.
void DownloadController::EndSearch(EndReason reason, DownloadOutcome failure) {
  unloaded_ = true;
  for (DownloadObserver* observer : observers_) observer->Identified(*this, failure);
  window_.Unload(reason);
}

void DownloadController::AwaitIdentity() {
  const std::string reply = link_.ReadPort();
  // The index moves on before the reply is compared. A mismatch therefore probes the next port,
  // and a match leaves the index one past the identified port.
  ++NextPortIndex;
  // Exactly the identity: a trailing CR or LF is a mismatch.
  if (reply == profile_.identity) {
    EnterIdentifiedState();
    for (DownloadObserver* observer : observers_) observer->Identified(*this, std::nullopt);
    return;
  }
  // A wrong reply closes this port, and the next tick's ProbePort opens the following one.
  link_.ClosePort();
  DownloadStep = step::ProbePort;
}

// Shared by AwaitIdentity and AssumeIdentified. The interval switches to the download rate, but
// the timer is left disabled here.
void DownloadController::EnterIdentifiedState() {
  DownloadStep = step::SendDefaultRow;
  window_.SetTimerInterval(WindowTimer::CheckConnection, profile_.downloadIntervalMs);
  window_.SetConnectionLabel("Dispositivo Hardware Presente", kGreen);
  window_.SetEnabled(WindowControl::FileMenu, true);
  window_.SetTimerEnabled(WindowTimer::CheckConnection, false);
}

// tick_ counts from 0, which StartDownload has already used for its own writes. The download
// finishes once tick_ reaches the plan's tick count. A failed write has already been reported, so
// the function simply returns.
void DownloadController::DownloadTick() {
  ++tick_;
  if (!SendWritesOfTick()) return;
  if (tick_ >= plan_.Ticks()) FinishDownload();
}

// Writes are in tick order. The loop sends from nextWrite_ while entries belong to tick_, leaving
// nextWrite_ on the first write of a later tick. It stops at the first write that is not taken
// whole.
bool DownloadController::SendWritesOfTick() {
  const std::vector<PlannedWrite>& writes = plan_.Writes();
  for (; nextWrite_ < writes.size() && writes[nextWrite_].tick == tick_; ++nextWrite_) {
    const PlannedWrite& write = writes[nextWrite_];
    const std::span<const std::uint8_t> bytes = plan_.BytesOf(write);
    if (!Written(link_.WriteBytes(bytes), bytes.size(), write)) {
      return false;
    }
  }
  return true;
}

void DownloadController::FinishDownload() {
  // Every write was accepted; the port must still confirm that the bytes left.
  if (!link_.FlushPort()) {
    FailedWrite last = lastWrite_;
    last.what = DownloadPlan::Describe(lastPlanned_);
    last.failure = link_.LastWriteFailure();
    if (last.failure.kind == WriteFailure::Kind::None) {
      last.failure.kind = WriteFailure::Kind::NotConfirmed;
    }
    ReportWriteFailure(last);
    return;
  }
  // Stopped before EndDownload, so observers are called with DownloadRequested already false.
  StopDownload();
  EndDownload({DownloadResult::Sent, {}});
  window_.SetEnabled(WindowControl::FileMenu, true);
  window_.SetProgress(100);
  window_.ShowMessage(
      {kDownloadFinished, Phrase("DownloadSteps",
                                 "Sent %1 writes to the programmer on %2. The programmer does not "
                                 "confirm what it received.")
                              .Arg(std::to_string(writesDone_))
                              .Arg(PortName())
                              .ForOperator()});
}

// Shared by finish, write failure and Interrupt. Both timers and the wait indicator go off, and
// the step returns to rest.
void DownloadController::StopDownload() {
  window_.SetTimerEnabled(WindowTimer::CheckConnection, false);
  window_.SetTimerEnabled(WindowTimer::BlinkAttendere, false);
  window_.SetAttendereVisible(false);
  DownloadRequested = false;
  DownloadStep = step::SendDefaultRow;
}

bool DownloadController::Written(std::size_t written, std::size_t expected,
                                 const PlannedWrite& write) {
  // This is the 1-based number of the write being checked: with 4 done, this is write 5.
  // writesDone_ rises only when every byte was accepted.
  const std::int64_t number = writesDone_ + 1;
  if (written == expected) {
    writesDone_ = number;
    // Kept so that FinishDownload can report this write if the final flush fails.
    lastWrite_ = {{}, number, expected, written, {}};
    lastPlanned_ = write;
    ShowProgress();
    return true;
  }
  const WriteFailure& failure = link_.LastWriteFailure();
  // The write before was taken but never confirmed: it did not go out either.
  if (failure.kind == WriteFailure::Kind::EarlierNotConfirmed && writesDone_ > 0) --writesDone_;
  ReportWriteFailure({DownloadPlan::Describe(write), number, expected, written, failure});
  return false;
}

// Integer percent capped at 99: 3 of 7 writes gives 300/7 = 42, and 7 of 7 gives 100, shown as 99.
// With no planned writes it stays 0, and the window is updated only when the value changes.
void DownloadController::ShowProgress() {
  // 100 % only once the port has confirmed the last write (FinishDownload).
  const int percent =
      writesPlanned_ > 0
          ? static_cast<int>(std::min<std::int64_t>(writesDone_ * 100 / writesPlanned_, 99))
          : 0;
  if (percent != progressShown_) {
    progressShown_ = percent;
    window_.SetProgress(percent);
  }
}

// The port name is taken before Disconnect closes the port. The zero counts passed to EndDownload
// are replaced there with the real bytes, writes and duration.
void DownloadController::ReportWriteFailure(const FailedWrite& write) {
  // Programmer unplugged or port gone: stop, and never claim the download ended.
  const std::string port = PortName();
  StopDownload();
  EndDownload({DownloadResult::WriteFailed, DescribeFailedWrite(write, port), 0, 0, 0, write});
  Disconnect();
  window_.ShowMessage(
      {kWriteFailed,
       Phrase("DownloadSteps",
              "%1 %2 of %3 writes had gone out before it. The port is now closed: check the "
              "programmer and its cable, press \"Connessione Hardware\" to connect again, then "
              "load the file and start the download again.")
           .Arg(DescribeFailedWrite(write, port, OperatorWording()))
           .Arg(std::to_string(writesDone_))
           .Arg(std::to_string(writesPlanned_))
           .ForOperator()});
}

// bytes is the link's sent-byte counter minus its value at StartDownload, writes is writesDone_,
// and the duration is measured from startedAt_. It is also called for a refusal, right after
// StartDownload has reset these values.
void DownloadController::EndDownload(DownloadOutcome outcome) {
  const auto duration = std::chrono::steady_clock::now() - startedAt_;
  outcome.bytes = link_.BytesSent() - bytesAtStart_;
  outcome.writes = writesDone_;
  outcome.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  for (DownloadObserver* observer : observers_) observer->DownloadEnded(*this, outcome);
}

void DownloadController::Interrupt(const std::string& reason) {
  // Does nothing unless a download is running, so an idle controller records no interrupted
  // download.
  if (!DownloadRequested) return;
  StopDownload();
  EndDownload({DownloadResult::Interrupted, reason});
}

// Returns to ProbePort and re-enables the Connect button. Connect then searches again from the
// first port.
void DownloadController::Disconnect() {
  link_.ClosePort();
  DownloadStep = step::ProbePort;
  window_.SetConnectionLabel("Dispositivo Hardware Disconnesso", kDarkRed);
  window_.SetEnabled(WindowControl::FileMenu, false);
  window_.SetEnabled(WindowControl::StartButton, false);
  window_.SetEnabled(WindowControl::ConnectButton, true);
}

std::string DownloadController::PortName() const { return link_.DescribePort(PortPath); }
