/*
 * Appends one JSON line per host write to the file that QZ20_WRITE_RECORD names. FromEnvironment
 * makes a record only when the variable is set and not empty, and EnvironmentProblem makes one
 * just to learn why it could not be opened. Add turns the write's steady-clock times into
 * nanoseconds and appends the line with a single write() call, which it retries only on EINTR.
 */
#include "serial/WriteRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Steady-clock time as nanoseconds since that clock's epoch, so the entry, exit and open times of
// writes in one record can be subtracted from each other.
long long Nanoseconds(std::chrono::steady_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// The device name as a JSON string: it is a path, so only quotes, backslashes
// and control characters need escaping.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

}  // namespace

std::unique_ptr<WriteRecord> WriteRecord::FromEnvironment() {
  const char* path = std::getenv("QZ20_WRITE_RECORD");
  if (path == nullptr || *path == '\0') return nullptr;
  return std::make_unique<WriteRecord>(path);
}

std::string WriteRecord::EnvironmentProblem() {
  const std::unique_ptr<WriteRecord> record = FromEnvironment();
  // This opens the file, creating it if missing, only to test it. The record closes again at
  // return, so a usable file may be left empty.
  if (!record || record->Error().empty()) return {};
  return "QZ20_WRITE_RECORD " + record->Error() + ": the writes are not recorded";
}

WriteRecord::WriteRecord(const std::string& path) {
  // O_APPEND puts each write() at the current end even while other processes append to the same
  // file.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) error_ = path + ": " + std::strerror(errno);
}

WriteRecord::~WriteRecord() {
  if (fd_ >= 0) ::close(fd_);
}

void WriteRecord::Add(const TimedWrite& write) {
  // A record whose open failed drops every write; Error() already holds the reason.
  if (fd_ < 0) return;
  char numbers[256];
  std::snprintf(numbers, sizeof numbers,
                ",\"opened_ns\":%lld,\"write\":%lld,\"bytes\":%zu,\"entry_ns\":%lld,"
                "\"exit_ns\":%lld,\"line_ns\":%lld}\n",
                Nanoseconds(write.opened), static_cast<long long>(write.index), write.bytes,
                Nanoseconds(write.entry), Nanoseconds(write.exit),
                static_cast<long long>(write.line.count()));
  // The pid and the quoted device come first. The formatted numbers that follow close the object
  // and end the line.
  const std::string line = "{\"pid\":" + std::to_string(::getpid()) +
                           ",\"device\":" + JsonString(write.device) + numbers;
  // One call, so that lines of several writers never interleave; a record
  // that cannot be written costs the download nothing.
  while (::write(fd_, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}
