#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <string>

// qz20-sim as a child process; the device path is its first line of output.
// Every wait is bounded.
class SimProcess {
 public:
  static constexpr int kWaitBoundMs = 20000;

  SimProcess(const QString& binary, const QStringList& arguments);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::string& Device() const { return device_; }
  qint64 Pid() const { return process_.processId(); }

  // Ends the session with SIGTERM, or waits for its idle time-out; returns the
  // exit code (-1 when it crashed or did not end).
  int Finish(bool terminate);

 private:
  QProcess process_;
  std::string device_;
};

// The JSON report a session wrote to `path`.
QJsonObject ReadSimReport(const std::string& path);
