#pragma once

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "serial/PortDiscovery.h"
#include "serial/SerialLink.h"
#include "station/BoardUnits.h"
#include "station/SlotOutcome.h"
#include "station/StationFile.h"
#include "station/StationFirmware.h"

// The port of one slot, made on the slot's thread at the start of each round
// (a programmer plugged in again may be another device).
struct SlotPort {
  std::unique_ptr<PortDiscovery> discovery;  // the slot's port, as COM1
  std::unique_ptr<SerialLink> link;
  std::string resolved;   // the device the port's name leads to
  std::string usbSerial;  // the programmer's serial number, where the system knows it
};
using SlotPortFactory = std::function<SlotPort(const SlotSetup&)>;

// One round of one slot.
struct SlotRound {
  int round = 0;
  std::string board;  // the board's label; empty when none
  int attempt = 1;    // of this board on this slot
  std::shared_ptr<const StationFirmware> firmware;
  std::shared_ptr<BoardUnits> units;  // per-board data; none without it
  std::string downloadId;             // of the board's records, in the log and the ledger
  std::optional<UnitIssue> unit;      // the board's value, issued before the round began
  bool lastOfRun = false;             // no round follows: the port is not opened ahead again
};

// What goes on record for one slot: a start before the first byte goes to the
// programmer, an end after the last.
struct SlotRecord {
  enum class Event { Start, End };
  Event event = Event::Start;
  int slot = 0;
  std::string slotName;
  std::string port;
  std::string portResolved;
  std::string usbSerial;
  int round = 0;
  std::string board;
  int attempt = 1;
  std::string downloadId;  // the same in the start, the end and the ledger
  std::optional<UnitOnRecord> unit;
  std::vector<AreaDigest> areas;  // as sent to this board; empty: the firmware's
  SlotOutcome outcome;            // for End
};
// Writes a record, whole and synced, or says why it could not; called on the
// slot's own thread, so it must be safe to call from many threads.
using SlotRecorder = std::function<bool(const SlotRecord& record, std::string& error)>;

// What a slot tells the station, on the station's thread.
struct SlotListener {
  std::function<void(int slot, SlotState state)> state;
  std::function<void(int slot, int percent)> progress;
  std::function<void(int slot, const SlotOutcome& outcome)> ended;
};

// One programmer on one port, with its own thread, timer, port and download
// state machine: its writes never wait on another slot, and its failure is its
// own. A round is Begin (record the start, identify the programmer), then Go
// (send the stream exactly as a download from the window does).
class Slot {
 public:
  Slot(int number, SlotSetup setup, SlotPortFactory ports, SlotRecorder recorder, QObject* station,
       SlotListener listener);
  ~Slot();
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  int Number() const { return number_; }
  const SlotSetup& Setup() const { return setup_; }

  // Ends with Ready (then Go) or with an outcome (no programmer, port error).
  void Begin(SlotRound round);
  void Go();
  // Stops at once: the download ends where it is, the port is closed.
  void Abort();

 private:
  class Worker;

  int number_;
  SlotSetup setup_;
  QThread thread_;
  QObject* context_ = nullptr;  // lives on thread_
  std::unique_ptr<Worker> worker_;
};
