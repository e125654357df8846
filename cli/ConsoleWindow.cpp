/*
 * Prints each message, and each change of the connection caption, on the error stream, calling
 * beforeOutput first, then hands them on to the base window.
 */
#include "cli/ConsoleWindow.h"

void ConsoleWindow::ShowMessage(const Message& message) {
  if (beforeOutput) beforeOutput();
  err_ << message.text << '\n';
  if (!message.details.empty()) {
    std::string details = message.details;
    // Each newline in the details gets two spaces after it, so every line is indented.
    std::size_t at = 0;
    while ((at = details.find('\n', at)) != std::string::npos) details.replace(at++, 1, "\n  ");
    err_ << "  " << details << '\n';
  }
  err_.flush();
  HeadlessWindow::ShowMessage(message);
}

void ConsoleWindow::SetConnectionLabel(const std::string& caption, Rgb colour) {
  if (caption != connectionCaption) {
    if (beforeOutput) beforeOutput();
    err_ << caption << '\n';
  }
  HeadlessWindow::SetConnectionLabel(caption, colour);
}
