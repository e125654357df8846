#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pace of the host's writes as the host's own write record shows it
// (QZ20_WRITE_RECORD): the only place where a pace fault can be proven. A
// reader behind a pseudo-terminal sees each write late by a delay nothing
// bounds; the record holds each write's entry into write() and its return.
struct HostPace {
  std::int64_t writes = 0;  // recorded writes, over every port and process
  std::int64_t opens = 0;   // port sessions the writes belong to
  // "DEVICE write N entered write() 0.26 ms after write N-1 returned, whose
  // 62 bytes take 10.76 ms on the line": a write that came before the one
  // before had left.
  std::vector<std::string> tooClose;
};

// Judges the record at `path`: within each open of a port, write i+1 must
// not enter write() before write i returned plus its bytes' line time. Every
// line must be a whole record.
HostPace JudgeHostPace(const std::string& path);

// Sets an environment variable for as long as the object lives, for the
// parts that read it in this process; the old value comes back after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool wasSet_;
};
