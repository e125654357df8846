#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/DownloadOutcome.h"
#include "image/MemoryAreas.h"

// One area of the image as a download sends it.
struct AreaDigest {
  int index = 0;
  std::int64_t start = 0;  // address of the first byte
  std::int64_t bytes = 0;
  std::string sha256;  // of the area's bytes, lowercase hex
};

// A board's own value (a serial number, an IMEI, a MAC) as laid into its
// image: the value as written, the address of the field and its format.
struct UnitOnRecord {
  std::string value;
  std::int64_t address = 0;
  std::string format;
};

// What a front end knows when a download starts. The end record repeats all of
// it, so that either record reads on its own.
struct DownloadStart {
  std::string downloadId;  // NewLogId(), the same in the start and the end record
  std::string sessionId;   // NewLogId() once per run of a front end: rounds are counted within it
  int slot = 1;            // 1-based
  std::string slotName;
  int round = 1;                         // 1-based
  std::string port;                      // the device path as given
  std::string portResolved;              // the device it resolves to
  std::optional<std::string> usbSerial;  // the programmer's USB serial number, where known
  std::string file;                      // absolute path
  std::string fileSha256;
  std::vector<AreaDigest> areas;  // as sent to this board, its own value laid in
  std::optional<UnitOnRecord> unit;
  std::optional<std::string> board;  // the board's label
  int attempt = 1;                   // 1-based: a board retried on its slot is the same board
  std::string frontEnd;              // "station", "download" or "window"
  std::string station;               // the station's name; empty: the host name
};

// A fresh random 128-bit id in hex, for a download or a session.
std::string NewLogId();

// The areas of an image as the records list them; absent areas are left out.
std::vector<AreaDigest> AreaDigestsOf(const MemoryAreaArray& areas);

// The SHA-256 of a file's bytes as sha256sum prints it; nothing when the file
// cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// The records, one JSON object each, without the final newline. The time in
// them (UTC, milliseconds), the host and the record's own id are taken when
// the record is made.
std::string StartRecord(const DownloadStart& start);
// The end record holds the outcome's result (its word), reason, bytes, writes
// and duration.
std::string EndRecord(const DownloadStart& start, const DownloadOutcome& end);
// A board that failed and that the operator put aside: the record of its last
// attempt's start (its download_id too) under the event `rejected`.
std::string RejectedRecord(const DownloadStart& lastAttempt);

// This machine's name, as every record gives it in `host`.
std::string ThisHost();
