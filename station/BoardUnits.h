#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "log/DownloadRecord.h"
#include "station/StationFirmware.h"
#include "station/UnitLedger.h"
#include "station/UnitSetup.h"

// The value one board gets, and the bytes it puts in the board's image.
struct BoardUnit {
  std::string value;  // as written
  std::string key;    // the bytes in hex
  std::int64_t address = 0;
  std::string format;
  std::vector<std::uint8_t> bytes;

  UnitOnRecord OnRecord() const { return {value, address, format}; }
};

// The board a value is issued to.
struct UnitHolder {
  int slot = 0;
  std::string slotName;
  int round = 0;
  std::string board;       // its label
  std::string downloadId;  // of its records in the log
};

struct UnitIssue {
  enum class Kind {
    Issued,       // on the ledger, synced: the board may be sent
    Refused,      // the value does not fit its format, or is not the board's to take
    NoneLeft,     // the list has run out, or the counter has passed what the format holds
    NotRecorded,  // the ledger cannot be written: nothing may be sent
  };
  Kind kind = Kind::Issued;
  BoardUnit unit;      // Issued; Refused: the value as far as it is known
  std::string reason;  // why, when not issued
};

// A board's image with its value laid in, and the SHA-256 of each area as
// that board receives it.
struct BoardImage {
  LoadedImage image;
  std::vector<AreaDigest> areas;
};
BoardImage ImageForBoard(const StationFirmware& firmware, const BoardUnit& unit);

// Issues each board its own value, once, whatever happens: every value goes
// on the ledger, synced, before the board's first byte, and its outcome after.
// A value is issued again only when no board can hold it: it never reached a
// board (its download never began), or with on_fail = reuse its board failed.
// A value whose fate is unknown (the station was stopped before it was told)
// is never issued again. Safe to call from the slots' threads.
class BoardUnits {
 public:
  struct Opening {
    enum class Refusal {
      None,
      Field,   // the field is not wholly in a present area, or the load left out or moved it
      List,    // the list cannot be read
      Ledger,  // the ledger cannot be locked, read or written
      Empty,   // no value is left to issue
    };
    std::shared_ptr<BoardUnits> units;
    Refusal refusal = Refusal::None;
    std::string error;
  };
  // Checks the field against the firmware, reads the list, opens and locks
  // the ledger.
  static Opening Open(const UnitSetup& setup, const LoadedImage& image);

  UnitIssue Issue(const UnitHolder& holder);
  // The values of a round's boards, in the order given, on the ledger in one
  // write and one sync.
  std::vector<UnitIssue> IssueRound(const std::vector<UnitHolder>& holders);
  // Puts what became of an issued value on the ledger; why it could not, or nothing.
  std::optional<std::string> Settle(const BoardUnit& unit, const UnitHolder& holder, UnitFate fate,
                                    const std::string& result, const std::string& reason);
  // Why no value is left to issue; nothing while one is.
  std::optional<std::string> NoneLeft();

  const UnitSetup& Setup() const { return setup_; }
  const std::string& LedgerPath() const { return ledger_->Path(); }

 private:
  BoardUnits(UnitSetup setup, std::unique_ptr<UnitLedger> ledger, std::vector<std::string> list);

  bool MayIssue(const std::string& key) const;
  bool Reusable(const LedgerValue& value) const;
  // The next value to offer, without taking it; nothing when none is left.
  std::optional<std::string> Peek(std::string& noneLeft, const UnitHolder* holder = nullptr);
  void Taken();
  // The issue of one board; its entries, if any, are added to `entries`.
  UnitIssue Decide(const UnitHolder& holder, std::vector<LedgerEntry>& entries);
  LedgerEntry Entry(LedgerEntry::Event event, const UnitHolder& holder,
                    const BoardUnit& unit) const;

  const UnitSetup setup_;
  const std::unique_ptr<UnitLedger> ledger_;
  const std::vector<std::string> list_;
  const std::string station_;
  std::mutex mutex_;
  std::map<std::string, UnitFate> fates_;  // by key: every value the ledger holds
  std::deque<std::string> reusable_;       // values to issue before new ones
  // The slot and label each value was last issued to: a board tried again
  // gets its own value back when it may be issued again.
  std::map<std::string, std::pair<int, std::string>> lastHolder_;
  std::optional<std::size_t> fromReusable_;  // what Peek offered
  std::size_t nextLine_ = 0;                 // List
  std::uint64_t nextNumber_ = 0;             // Counter
  bool counterPassedEnd_ = false;
};
