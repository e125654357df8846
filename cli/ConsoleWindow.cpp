#include "cli/ConsoleWindow.h"

ConsoleWindow::ConsoleWindow(std::ostream& err) : err_(err) {
  for (QTimer* timer : {&tmrCheckConnection_, &timerlblAttendere_}) {
    timer->setTimerType(Qt::PreciseTimer);
  }
  tmrCheckConnection_.setInterval(checkConnection.interval);
  timerlblAttendere_.setInterval(blinkAttendere.interval);
}

void ConsoleWindow::OnTicks(std::function<void()> checkConnection, std::function<void()> blink) {
  QObject::connect(&tmrCheckConnection_, &QTimer::timeout, std::move(checkConnection));
  QObject::connect(&timerlblAttendere_, &QTimer::timeout, std::move(blink));
}

void ConsoleWindow::ShowMessage(const Message& message) {
  if (beforeOutput) beforeOutput();
  err_ << message.text << '\n';
  if (!message.details.empty()) {
    std::string details = message.details;
    std::size_t at = 0;
    while ((at = details.find('\n', at)) != std::string::npos) details.replace(at++, 1, "\n  ");
    err_ << "  " << details << '\n';
  }
  err_.flush();
  HeadlessWindow::ShowMessage(message);
}

void ConsoleWindow::SetTimerEnabled(WindowTimer timer, bool enabled) {
  HeadlessWindow::SetTimerEnabled(timer, enabled);
  QTimer& qtTimer = QtTimer(timer);
  if (!enabled) {
    qtTimer.stop();
  } else if (!qtTimer.isActive()) {
    qtTimer.start();
  }
}

void ConsoleWindow::SetTimerInterval(WindowTimer timer, int milliseconds) {
  HeadlessWindow::SetTimerInterval(timer, milliseconds);
  QtTimer(timer).setInterval(milliseconds);
}

void ConsoleWindow::SetConnectionLabel(const std::string& caption, Rgb colour) {
  if (caption != connectionCaption) {
    if (beforeOutput) beforeOutput();
    err_ << caption << '\n';
  }
  HeadlessWindow::SetConnectionLabel(caption, colour);
}

void ConsoleWindow::Unload(EndReason reason) {
  tmrCheckConnection_.stop();
  timerlblAttendere_.stop();
  HeadlessWindow::Unload(reason);
}
