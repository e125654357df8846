#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <string>

#include "tests/support/ProcessOutput.h"

// qz20-sim as a child process; the device path is its first line of output.
// Every wait is bounded.
class SimProcess {
 public:
  static constexpr int kWaitBoundMs = 60000;

  SimProcess(const QString& binary, const QStringList& arguments);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::string& Device() const { return device_; }
  qint64 Pid() const { return process_.processId(); }

  // Ends the session with SIGTERM, or waits for its idle time-out; returns the
  // exit code (-1 when it crashed or did not end).
  int Finish(bool terminate);

  // Boots a programmer started with --slow-boot (SIGUSR1).
  void Boot();
  // Waits, bounded, for a line the session tells on stderr ("booted", "an
  // answer to "V" was lost: ..."), past the one the last wait found.
  bool WaitForNote(const std::string& text) { return notes_.WaitFor(text); }

 private:
  QProcess process_;
  OutputWatch notes_{process_, QProcess::StandardError};
  std::string device_;
};

// The JSON report a session wrote to `path`.
QJsonObject ReadSimReport(const std::string& path);
