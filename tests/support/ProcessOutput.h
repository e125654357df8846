#pragma once

#include <QProcess>
#include <string>

// What a running program writes on one channel, read as it comes, so that a
// test waits for a line the program prints instead of for a time. Every wait
// is bounded, as a guard against a hang only.
class OutputWatch {
 public:
  static constexpr int kBoundMs = 60000;

  OutputWatch(QProcess& process, QProcess::ProcessChannel channel);

  // Waits until `text` comes, past where the last wait found its text; false
  // when the program ended without writing it or the bound passed.
  bool WaitFor(const std::string& text);
  // Everything written so far.
  const std::string& Text();

 private:
  void ReadMore();

  QProcess& process_;
  QProcess::ProcessChannel channel_;
  std::string text_;
  std::size_t searchFrom_ = 0;
};

// Stops a process where it is (SIGSTOP) and waits until the system shows it
// stopped; false when it is gone. A stopped program holds its ports and
// cannot end, whatever the load on the machine.
bool Freeze(qint64 pid);
// Lets a frozen process go on; signals sent meanwhile come to it now.
void Thaw(qint64 pid);
