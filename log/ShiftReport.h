#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/LogRecord.h"

// What a supervisor reads at the end of a shift: boards, not downloads. A
// board is a chain of attempts on one slot of one run of a station: attempt 1
// begins it, every later attempt on the same slot continues it. Its last
// attempt (or a `rejected` record) says what became of it: sent, rejected,
// still held (failed and not resolved), or unfinished (no end on record).
// Boards sent at their first attempt over boards finished (sent or
// rejected), in percent; -1 when none is finished.
double FirstPassYield(std::int64_t firstPass, std::int64_t sent, std::int64_t rejected);
// "87.5 %", or "-" when no board is finished.
std::string YieldText(double percent);

struct ShiftCounts {
  std::int64_t sent = 0;
  std::int64_t rejected = 0;
  std::int64_t held = 0;
  std::int64_t unfinished = 0;
  std::int64_t attempts = 0;
  std::int64_t firstPass = 0;  // boards sent at their first attempt

  double FirstPassYield() const { return ::FirstPassYield(firstPass, sent, rejected); }
};

// One line of a table: a slot, a programmer or a file, and its counts.
struct ShiftGroup {
  std::string name;
  ShiftCounts counts;
};

// Why an attempt failed, as the line sees it.
enum class FailureCause {
  Board,      // the board or its contact: a write failed mid-download
  Equipment,  // no programmer answered, or the port failed
  Operator,   // stopped, or the firmware refused
  Other,
};
inline constexpr std::size_t kFailureCauses = 4;
// "board or contact", "equipment", "operator", "other".
const char* FailureCauseName(FailureCause cause);
FailureCause CauseOf(const std::string& result);

struct ShiftAttempt {
  std::string downloadId;
  std::string sessionId;
  std::string started;  // the time of its start record, else of its end
  std::string time;     // of its end, else of its start
  std::string host;
  std::string station;
  int slot = 0;
  std::string slotName;
  std::string port;
  std::string usbSerial;
  int round = 0;
  std::optional<std::string> board;
  int attempt = 1;
  std::string file;
  std::string fileSha256;
  std::optional<std::string> unit;  // the value written into the board, when it had one
  std::string result;               // empty: never ended
  std::string reason;
};

// A board label as `--boards` lists it: every attempt under that label, on
// any station, the slots they ran on, and what became of the label's last
// board.
struct BoardHistory {
  std::string label;
  std::vector<ShiftAttempt> attempts;
  std::vector<std::string> slots;  // "line 3 slot 2 Fixture B", in order of first use
  std::string firstTime;           // when its first attempt started
  std::string lastTime;            // when its last attempt ended, or when it was rejected
  std::string disposition;         // "sent", "rejected", "held" or "unfinished"
  // The per-board value of its latest attempt that was given one: what a
  // board that was sent holds. None when no attempt was given one.
  std::optional<std::string> unit;
};

struct ShiftOptions {
  std::size_t listedFailures = 10;  // 0: every failure
  bool boards = false;              // keep every board label's history
};

struct ShiftReport {
  ShiftCounts total;
  // "station slot N name" when several stations, else "slot N name"
  std::vector<ShiftGroup> perSlot;
  std::vector<ShiftGroup> perProgrammer;  // by USB serial; "(unknown)" where none is known
  std::vector<ShiftGroup> perFile;        // "path  sha256's first 12 digits"
  std::array<std::int64_t, kFailureCauses> failuresByCause{};
  std::int64_t failureCount = 0;
  std::vector<ShiftAttempt> failures;  // newest first: the latest listedFailures, or every one
  std::vector<BoardHistory> boards;    // with options.boards: labelled boards, by label, in order
                                       // of first attempt
  std::int64_t unlabelledBoards = 0;   // boards without a label: counted, not listed
};

// Builds the report from records in log order, wherever they come from (a
// log file, a database), as a filter admits them. A slot is a slot of one
// run of a station (a record without a station is its host's). A board is counted once its slot has
// gone on to another board (a held board must be resolved first) or the records end, so that memory
// follows the slots, the failures listed and, with options.boards, the boards, never the length of
// the log.
class ShiftReportBuilder {
 public:
  explicit ShiftReportBuilder(ShiftOptions options);
  ~ShiftReportBuilder();
  ShiftReportBuilder(const ShiftReportBuilder&) = delete;
  ShiftReportBuilder& operator=(const ShiftReportBuilder&) = delete;

  void Add(const LogRecord& record);
  ShiftReport Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

ShiftReport ReportShift(const std::vector<LogRecord>& records, const ShiftOptions& options);

// The report for a person: the boards in all and per slot, programmer and
// file, the failures by cause and the latest failures; with `boards`, every
// board label with its value ("-" for none). Several lines, each ending with
// a newline.
std::string ShiftReportText(const ShiftReport& report, bool boards);
// The tables as CSV for a spreadsheet: the counts (one row per slot,
// programmer, file and the total), or with `boards` one row per board label
// (an empty unit for none).
std::string ShiftReportCsv(const ShiftReport& report, bool boards);
// The report as one JSON object.
std::string ShiftReportJson(const ShiftReport& report);
