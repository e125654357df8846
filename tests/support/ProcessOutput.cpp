/*
 * Collects one output channel of a QProcess into a growing string and waits for given text, each
 * wait starting after the last match. Freeze and Thaw stop and resume a process by signal, and
 * Freeze polls /proc until the stop shows.
 */
#include "tests/support/ProcessOutput.h"

#include <signal.h>

#include <QFile>
#include <chrono>
#include <thread>

OutputWatch::OutputWatch(QProcess& process, QProcess::ProcessChannel channel)
    : process_(process), channel_(channel) {}

void OutputWatch::ReadMore() {
  const QByteArray more = channel_ == QProcess::StandardOutput ? process_.readAllStandardOutput()
                                                               : process_.readAllStandardError();
  text_.append(more.constData(), static_cast<std::size_t>(more.size()));
}

bool OutputWatch::WaitFor(const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
  for (;;) {
    ReadMore();
    if (const std::size_t at = text_.find(text, searchFrom_); at != std::string::npos) {
      // Example: with "ready\nready\n" written, the first WaitFor("ready") moves the start to 5,
      // so the second finds the match at 6.
      searchFrom_ = at + text.size();
      return true;
    }
    // After the process has ended or the bound has passed, one last read catches output that came
    // in the meantime.
    if (process_.state() == QProcess::NotRunning || std::chrono::steady_clock::now() >= end) {
      ReadMore();
      const std::size_t at = text_.find(text, searchFrom_);
      if (at != std::string::npos) searchFrom_ = at + text.size();
      return at != std::string::npos;
    }
    // waitForReadyRead waits on the current read channel, so that channel is set to the watched
    // one first.
    process_.setReadChannel(channel_);
    process_.waitForReadyRead(100);
  }
}

const std::string& OutputWatch::Text() {
  ReadMore();
  return text_;
}

namespace {

// The state letter of /proc/PID/stat ('R', 'S', 'T', ...); 0 when it is gone.
char ProcessState(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // The command name in parentheses may itself hold spaces or ')', so the state is taken two
  // characters past the last ')'.
  const qsizetype after = line.lastIndexOf(')');
  return after >= 0 && after + 2 < line.size() ? line[after + 2] : 0;
}

}  // namespace

bool Freeze(qint64 pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGSTOP) != 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60000);
  for (;;) {
    const char state = ProcessState(pid);
    if (state == 'T') return true;
    // A zombie or vanished process will not show as stopped. The 60 s limit only guards against a
    // hang.
    if (state == 0 || state == 'Z' || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Thaw(qint64 pid) {
  if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGCONT);
}
