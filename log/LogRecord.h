#pragma once

#include <optional>
#include <string>
#include <string_view>

// A record read back from the log: what a summary needs of it.
struct LogRecord {
  enum class Event { Start, End, Rejected, Other };
  Event event = Event::Other;
  std::string time;
  std::string host;
  std::string station;  // the host when the record names no station
  std::string recordId;
  std::string sessionId;
  std::string downloadId;
  int slot = 0;
  std::string slotName;
  int round = 0;
  std::optional<std::string> board;
  int attempt = 1;
  std::string port;
  std::string usbSerial;
  std::string file;
  std::string fileSha256;
  std::optional<std::string> unit;  // the board's own value, as written, when it has one
  // The end record's part.
  std::string result;
  std::string reason;
};

// One line of the log as a record; nothing when the line is not a JSON object
// with an `event`, or is a start, an end or a rejection without its
// `download_id`.
std::optional<LogRecord> ParseLogRecord(std::string_view line);
