#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What became of a value issued to a board.
enum class UnitFate {
  Unknown,  // issued, and no outcome followed: the station was stopped meanwhile
  Sent,     // its board's whole stream went out
  Failed,   // its board's download began and did not end sent: the board may hold it
  Refused,  // it does not fit its format: nothing was sent with it
  Unused,   // its board's download never began: no board holds any of it
};

const char* FateWord(UnitFate fate);

// One value as the ledger knows it, from its entries in order.
struct LedgerValue {
  std::string value;  // as written
  std::string
      key;  // the bytes it puts in the field, in hex: two values with the same bytes are one
  std::int64_t address = 0;
  std::string format;
  std::string source;
  UnitFate fate = UnitFate::Unknown;  // of its latest issue
  int issues = 0;
  // Of its latest issue.
  std::string board;
  int slot = 0;
  std::string slotName;
  int round = 0;
  std::string time;
  std::string downloadId;
  std::string reason;  // of a failed or refused value
};

// Everything a ledger holds, in the order its values were first issued.
struct LedgerContents {
  std::vector<LedgerValue> values;
  std::map<std::string, std::size_t> byKey;  // key to index in values
  std::int64_t entries = 0;
  std::int64_t tornLastLine = 0;           // a last line cut short, passed over
  std::vector<std::int64_t> invalidLines;  // before the last: not entries
  std::string failure;                     // the file could not be read

  const LedgerValue* Find(const std::string& key) const;
};

// Reads a ledger; a missing file is an empty ledger.
LedgerContents ReadUnitLedger(const std::string& path);

// One entry of the ledger, as it goes on disk (one JSON object, no newline).
struct LedgerEntry {
  enum class Event { Issued, Outcome, Refused };
  Event event = Event::Issued;
  std::string value;
  std::string key;
  std::int64_t address = 0;
  std::string format;
  std::string source;
  std::string station;  // the station's own id, once per run
  int slot = 0;
  std::string slotName;
  int round = 0;
  std::string board;
  std::string downloadId;             // the same as the board's records in the log
  UnitFate fate = UnitFate::Unknown;  // Outcome
  std::string result;                 // Outcome: the download's result word
  std::string reason;                 // Outcome, Refused
};
std::string LedgerLine(const LedgerEntry& entry);

// The ledger of a running station: a JSON Lines file that only this station
// writes, held with an exclusive lock for as long as it is open. Each entry
// goes out in one write() of the whole line to the file opened with O_APPEND,
// then fsync(): a station killed at any moment leaves every value it issued
// on record, never half a line.
class UnitLedger {
 public:
  struct Opening {
    std::unique_ptr<UnitLedger> ledger;
    std::string failure;  // why it cannot be used: another process holds it, it cannot be written
  };
  static Opening Open(const std::string& path);

  ~UnitLedger();
  UnitLedger(const UnitLedger&) = delete;
  UnitLedger& operator=(const UnitLedger&) = delete;

  const std::string& Path() const { return path_; }
  // What the ledger held when it was opened.
  const LedgerContents& Contents() const { return contents_; }
  // Appends entries in one write and syncs them; why they are not safely on
  // disk, or nothing.
  std::optional<std::string> Append(const std::vector<LedgerEntry>& entries);

 private:
  UnitLedger(std::string path, int descriptor, LedgerContents contents, bool tornTail);
  std::optional<std::string> AppendLine(const std::string& text);

  const std::string path_;
  int descriptor_;
  LedgerContents contents_;
  bool tornTail_;
};
