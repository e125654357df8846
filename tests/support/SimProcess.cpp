/*
 * Runs the virtual programmer as a child process and reads its device path from the first line it
 * prints. It also stops or signals the child, with every wait bounded by kWaitBoundMs, and loads a
 * session's JSON report.
 */
#include "tests/support/SimProcess.h"

#include <signal.h>

#include <QFile>
#include <QJsonDocument>
#include <chrono>

#include "tests/support/ProgramRun.h"

SimProcess::SimProcess(const QString& binary, const QStringList& arguments) {
  using Clock = std::chrono::steady_clock;
  StartProgram(process_, binary, arguments);
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kWaitBoundMs);
  // Polls in 100 ms steps until a whole line is ready, the bound passes or the child has exited,
  // so the deadline is checked even when nothing is printed.
  while (!process_.canReadLine() && Clock::now() < end &&
         process_.state() != QProcess::NotRunning) {
    process_.waitForReadyRead(100);
  }
  // When no line came, readLine gives nothing and Device() stays empty.
  device_ = process_.readLine().trimmed().toStdString();
}

SimProcess::~SimProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(kWaitBoundMs);
  }
}

int SimProcess::Finish(bool terminate) {
  if (terminate) process_.terminate();
  if (!process_.waitForFinished(kWaitBoundMs)) return -1;
  // A crash gives -1 whatever exit code the process holds.
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void SimProcess::Boot() {
  // Pid() is 0 once the child has stopped, and kill with pid 0 would signal the whole process
  // group, the test included.
  if (process_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(Pid()), SIGUSR1);
}

QJsonObject ReadSimReport(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // An unreadable file, or JSON whose top level is not an object, gives an empty object.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}
