#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One write as the host made it: the monotonic time right before its system
// call and right after the call returned, and how long its bytes take on the
// line. The next write entering write() less than `line` after this one's
// exit would have sent its bytes while these were still going out.
struct TimedWrite {
  std::string device;
  std::chrono::steady_clock::time_point opened;  // the port's open: writes are judged within one
  std::int64_t index = 0;                        // since that open, from 0
  std::size_t bytes = 0;                         // handed to the driver
  std::chrono::steady_clock::time_point entry;
  std::chrono::steady_clock::time_point exit;
  std::chrono::nanoseconds line{0};
};

// The host's own record of its writes, the only place where the pace of the
// writes can be proven: a reader on the far side of a pseudo-terminal sees
// each write late by a delay nothing bounds, the host sees its own calls.
// Each write is one JSON object on a line of its own, appended with a single
// write() so that the ports of several threads and processes can share a file:
//   {"pid":..,"device":..,"opened_ns":..,"write":..,"bytes":..,
//    "entry_ns":..,"exit_ns":..,"line_ns":..}
// Times are nanoseconds of CLOCK_MONOTONIC.
class WriteRecord {
 public:
  // The file that QZ20_WRITE_RECORD names; none when it is unset or empty.
  static std::unique_ptr<WriteRecord> FromEnvironment();
  // Why the file that QZ20_WRITE_RECORD names cannot take the record, for a
  // program to say so once at its start; empty when it can or none is named.
  static std::string EnvironmentProblem();

  // Appends to `path`, made when missing. A file that cannot be opened
  // records nothing; Error() says why.
  explicit WriteRecord(const std::string& path);
  ~WriteRecord();
  WriteRecord(const WriteRecord&) = delete;
  WriteRecord& operator=(const WriteRecord&) = delete;

  const std::string& Error() const { return error_; }
  void Add(const TimedWrite& write);

 private:
  int fd_ = -1;
  std::string error_;
};
