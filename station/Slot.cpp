#include "station/Slot.h"

#include <QTimer>
#include <chrono>

#include "control/DownloadController.h"
#include "control/GatheredWakeUps.h"
#include "control/TimedWindow.h"
#include "prepare/Generico.h"
#include "serial/PortDiscovery.h"
#include "serial/SerialLink.h"
#include "station/OpenedAheadLink.h"

namespace {
using Clock = std::chrono::steady_clock;
// The slot's port is the one port of its own table, which the state machine
// opens as COM1.
constexpr const char* kSlotPortName = "\\\\.\\COM1";
// How often a port held open between rounds is checked for its programmer.
constexpr int kHeldPortCheckMs = 250;
// Every slot's ticks start on one beat, the download's interval, and the
// slots' threads wake for them together, within this slack: thirty-two
// slots wake the machine fifty times a second instead of 1,600.
constexpr std::chrono::milliseconds kSlotBeat{kQz20Programmer.downloadIntervalMs};
constexpr std::chrono::microseconds kSlotWakeUpSlack{1000};
}  // namespace

// Everything here runs on the slot's own thread.
class Slot::Worker : private DownloadObserver {
 public:
  Worker(Slot& slot, SlotPortFactory ports, SlotRecorder recorder, QObject* station,
         SlotListener listener)
      : slot_(slot),
        ports_(std::move(ports)),
        recorder_(std::move(recorder)),
        station_(station),
        listener_(std::move(listener)) {}

  void Begin(SlotRound round) {
    if (!ended_) return;
    Release();
    ended_ = false;
    sending_ = false;
    round_ = std::move(round);
    SetState(SlotState::Identifying);

    port_ = TakePreparedPort();
    downloadId_ = round_.downloadId.empty() ? NewLogId() : round_.downloadId;
    unit_.reset();
    unitOnRecord_.reset();
    board_.reset();
    // The board's value is on the ledger already (the station issued the
    // round's values together); its start and end records name it.
    const std::optional<SlotOutcome> refusal = round_.unit ? TakeUnit(*round_.unit) : std::nullopt;
    std::string error;
    if (!recorder_(Record(SlotRecord::Event::Start, {}), error)) {
      SlotOutcome outcome{
          {DownloadResult::NotRecorded,
           "the download could not be put on record, so nothing was sent: " + error}};
      outcome.recordFailure = "the start record could not be written: " + error;
      End(std::move(outcome));
      return;
    }
    if (refusal) {
      End(*refusal);
      return;
    }
    generico_ = std::make_unique<Generico>();
    window_ = std::make_unique<TimedWindow>();
    controller_ = std::make_unique<DownloadController>(*generico_, *port_.link, *window_);
    controller_->AddObserver(this);
    // Each slot ticks on its own thread, on the beat all slots share.
    window_->KeepBeat(kSlotBeat);
    window_->OnTicks([this] { controller_->Tick(); });
    window_->onProgress = [this](int percent) {
      if (!sending_) return;
      const int slot = slot_.number_;
      Post([listener = listener_, slot, percent] {
        if (listener.progress) listener.progress(slot, percent);
      });
    };
    controller_->Load();
    controller_->Connect(*port_.discovery);
    // The programmer is asked at once, not on the search's first tick, and its
    // answer read as soon as it comes, at the latest on the tick it would have
    // been read on: the same question and the same wait for the answer, so a
    // programmer late to answer is found as before. What follows a wrong
    // answer or none is left to the ticks.
    controller_->Tick();
    if (controller_->DownloadStep == step::AwaitIdentity) {
      port_.link->WaitForInput(controller_->Profile().probeIntervalMs);
      controller_->Tick();
    }
  }

  // Opens the port of the next round ahead, so that the round asks its
  // programmer at once: the port of the round that ended, or a new one. A
  // port that cannot be opened now is left to the round to open.
  void Prepare(SlotPort port) {
    prepared_ = {};
    if (closing_) return;
    if (!port.link) port = MadePort();
    auto& link = static_cast<OpenedAheadLink&>(*port.link);
    if (link.OpenAhead(kSlotPortName, std::string(kQz20Programmer.lineSettings))) {
      // A programmer unplugged meanwhile lets go of its device soon, so that
      // plugged in again it gets the same name, and its lock file goes.
      if (!heldWatch_) {
        heldWatch_ = std::make_unique<QTimer>();
        heldWatch_->setInterval(kHeldPortCheckMs);
        QObject::connect(heldWatch_.get(), &QTimer::timeout, [this] { CheckHeldPort(); });
      }
      heldWatch_->start();
    }
    prepared_ = std::move(port);
  }

  // The port opened ahead while it still leads to the same programmer, else
  // a port made now (a programmer plugged in again may be another device).
  SlotPort TakePreparedPort() {
    SlotPort port = std::move(prepared_);
    prepared_ = {};
    if (heldWatch_) heldWatch_->stop();
    if (port.link) {
      if (static_cast<OpenedAheadLink&>(*port.link).KeepAhead()) return port;
      port = {};
    }
    return MadePort();
  }

  void CheckHeldPort() {
    if (prepared_.link && static_cast<OpenedAheadLink&>(*prepared_.link).KeepAhead()) return;
    heldWatch_->stop();
  }

  SlotPort MadePort() {
    SlotPort port = ports_(slot_.setup_);
    port.link = std::make_unique<OpenedAheadLink>(std::move(port.link));
    return port;
  }

  void Go() {
    if (ended_ || state_ != SlotState::Ready) return;
    SetState(SlotState::Sending);
    sending_ = true;
    began_ = Clock::now();
    bytesAtStart_ = port_.link->BytesSent();
    controller_->StartDownload();  // its outcome comes as an event
  }

  void Abort(const std::string& reason) {
    if (!ended_) End({{DownloadResult::Interrupted, reason}});
  }

  // Drops the round's objects; never from inside one of their own calls.
  void Release() {
    controller_.reset();
    window_.reset();
    generico_.reset();
  }

  void ReleaseAll() {
    closing_ = true;
    Release();
    port_ = {};
    prepared_ = {};
    heldWatch_.reset();
  }

 private:
  // The station has put the start on record already, before the "V".
  void Identified(const DownloadController&,
                  const std::optional<DownloadOutcome>& failure) override {
    if (!failure) {
      // Once the state machine's step is over.
      QMetaObject::invokeMethod(
          slot_.context_, [this] { LoadFirmware(); }, Qt::QueuedConnection);
      return;
    }
    SlotOutcome outcome{*failure};
    // The station names the slot's port as the operator gave it.
    if (outcome.result == DownloadResult::NoProgrammer) {
      outcome.reason = "no programmer answered \"V\" on " + slot_.setup_.port;
    }
    End(std::move(outcome));
  }

  // File > Open, as the operator does once the programmer is there: the
  // slot is ready when its image is, so that the round's start only sends.
  void LoadFirmware() {
    if (ended_ || state_ != SlotState::Identifying) return;
    const StationFirmware& firmware = *round_.firmware;
    // The slot loads its own copy of the image: a board's value is laid into
    // its copy alone, and its packets are cut from those bytes.
    ImageFileLoad image{board_ ? std::move(board_->image) : firmware.image, {}};
    const ImageReadResult loaded = controller_->OpenImage(firmware.path, std::move(image));
    if (loaded.status != kImageReadLoaded) {
      End({{DownloadResult::Refused, Message{kReadFailed, loaded.failure.Describe()}.InOneLine()}});
      return;
    }
    SetState(SlotState::Ready);
  }

  void DownloadEnded(const DownloadController&, const DownloadOutcome& outcome) override {
    // Once the state machine's step is over: its last progress and box first.
    QMetaObject::invokeMethod(
        slot_.context_, [this, ended = SlotOutcome{outcome}] { End(ended); }, Qt::QueuedConnection);
  }

  void End(SlotOutcome outcome) {
    if (ended_) return;
    ended_ = true;
    if (window_) window_->StopTicks();
    if (port_.link) port_.link->ClosePort();
    if (sending_) {
      outcome.bytes = port_.link->BytesSent() - bytesAtStart_;
      outcome.writes = controller_->WritesDone();
      outcome.durationMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began_).count();
    }
    std::string error;
    if (outcome.result != DownloadResult::NotRecorded &&
        !recorder_(Record(SlotRecord::Event::End, outcome), error)) {
      outcome.reason +=
          (outcome.reason.empty() ? "" : "; ") + std::string("not on record: ") + error;
      outcome.recordFailure = "the end record could not be written: " + error;
    }
    SettleUnit(outcome);
    SetState(outcome.Sent() ? SlotState::Sent : SlotState::Failed);
    const int slot = slot_.number_;
    Post([listener = listener_, slot, outcome] {
      if (listener.ended) listener.ended(slot, outcome);
    });
    QMetaObject::invokeMethod(
        slot_.context_,
        [this] {
          if (!ended_) return;
          Release();
          // Opening a port costs a look at every process's descriptors: not
          // for a round that never comes.
          if (!round_.lastOfRun) Prepare(std::move(port_));
          port_ = {};
        },
        Qt::QueuedConnection);
  }

  SlotRecord Record(SlotRecord::Event event, const SlotOutcome& outcome) const {
    return {event,
            slot_.number_,
            slot_.setup_.name,
            slot_.setup_.port,
            port_.resolved,
            port_.usbSerial,
            round_.round,
            round_.board,
            round_.attempt,
            downloadId_,
            unitOnRecord_,
            board_ ? board_->areas : std::vector<AreaDigest>{},
            outcome};
  }

  UnitHolder Holder() const {
    return {slot_.number_, slot_.setup_.name, round_.round, round_.board, downloadId_};
  }

  // The board's own value, on the ledger already; the refusal of the board
  // when it got none.
  std::optional<SlotOutcome> TakeUnit(const UnitIssue& issue) {
    if (!issue.unit.value.empty()) unitOnRecord_ = issue.unit.OnRecord();
    if (issue.kind == UnitIssue::Kind::Issued) {
      unit_ = issue.unit;
      board_ = ImageForBoard(*round_.firmware, *unit_);
      return std::nullopt;
    }
    SlotOutcome outcome{{DownloadResult::Refused, issue.reason}};
    outcome.unit = issue.unit.value;
    if (issue.kind == UnitIssue::Kind::NotRecorded) {
      outcome.reason =
          "the board's value could not be put on the ledger, so nothing was sent: " + issue.reason;
      outcome.recordFailure = "the ledger entry of its value could not be written: " + issue.reason;
    }
    return outcome;
  }

  // What became of the board's value, on the ledger after the board's end:
  // sent; failed once any byte of its stream went out (the board may hold
  // the value); unused when none did.
  void SettleUnit(SlotOutcome& outcome) {
    if (unitOnRecord_) outcome.unit = unitOnRecord_->value;
    if (!unit_) return;
    const UnitFate fate = outcome.Sent()                  ? UnitFate::Sent
                          : sending_ && outcome.bytes > 0 ? UnitFate::Failed
                                                          : UnitFate::Unused;
    const std::optional<std::string> failure =
        round_.units->Settle(*unit_, Holder(), fate, ResultWord(outcome.result), outcome.reason);
    unit_.reset();
    if (!failure) return;
    outcome.reason += (outcome.reason.empty() ? "" : "; ") +
                      std::string("the value's outcome is not on the ledger: ") + *failure;
    if (outcome.recordFailure.empty()) {
      outcome.recordFailure =
          "the ledger entry of its value's outcome could not be written: " + *failure;
    }
  }

  void SetState(SlotState state) {
    state_ = state;
    const int slot = slot_.number_;
    Post([listener = listener_, slot, state] {
      if (listener.state) listener.state(slot, state);
    });
  }

  void Post(std::function<void()> call) {
    QMetaObject::invokeMethod(station_, std::move(call), Qt::QueuedConnection);
  }

  Slot& slot_;
  SlotPortFactory ports_;
  SlotRecorder recorder_;
  QObject* station_;
  SlotListener listener_;

  SlotPort port_;
  SlotPort prepared_;                  // the next round's, opened ahead
  std::unique_ptr<QTimer> heldWatch_;  // made on the slot's thread
  bool closing_ = false;
  std::unique_ptr<Generico> generico_;
  std::unique_ptr<TimedWindow> window_;
  std::unique_ptr<DownloadController> controller_;
  SlotRound round_;
  std::string downloadId_;
  std::optional<BoardUnit> unit_;  // issued and not yet settled
  std::optional<UnitOnRecord> unitOnRecord_;
  std::optional<BoardImage> board_;  // the image with the board's value laid in
  SlotState state_ = SlotState::Waiting;
  bool ended_ = true;
  bool sending_ = false;
  Clock::time_point began_;
  std::int64_t bytesAtStart_ = 0;
};

Slot::Slot(int number, SlotSetup setup, SlotPortFactory ports, SlotRecorder recorder,
           QObject* station, SlotListener listener)
    : number_(number), setup_(std::move(setup)) {
  thread_.setObjectName(QString::fromStdString("slot " + std::to_string(number)));
  context_ = new QObject;
  context_->moveToThread(&thread_);
  worker_ = std::make_unique<Worker>(*this, std::move(ports), std::move(recorder), station,
                                     std::move(listener));
  thread_.start(QThread::TimeCriticalPriority);
  QMetaObject::invokeMethod(
      context_,
      [this] {
        GatherWakeUpsOfThisThread(kSlotWakeUpSlack);
        worker_->Prepare({});
      },
      Qt::QueuedConnection);
}

Slot::~Slot() {
  QMetaObject::invokeMethod(
      context_,
      [this] {
        worker_->Abort("the station was closed");
        worker_->ReleaseAll();
      },
      Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
  delete context_;
}

void Slot::Begin(SlotRound round) {
  QMetaObject::invokeMethod(
      context_, [this, round = std::move(round)]() mutable { worker_->Begin(std::move(round)); },
      Qt::QueuedConnection);
}

void Slot::Go() {
  QMetaObject::invokeMethod(
      context_, [this] { worker_->Go(); }, Qt::QueuedConnection);
}

void Slot::Abort() {
  QMetaObject::invokeMethod(
      context_, [this] { worker_->Abort("stopped at once by the operator"); },
      Qt::QueuedConnection);
}
