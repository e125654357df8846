/*
 * Compares the device and inode numbers from stat to tell whether two names reach one file, and
 * words the refusal of a log that is the firmware file.
 */
#include "log/FileIdentity.h"

#include <sys/stat.h>

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::string> LogIsFirmware(const std::string& log, const std::string& firmware) {
  if (log.empty() || !SameFile(log, firmware)) return std::nullopt;
  // When both names are spelled the same, the firmware's name is left out of the message.
  const std::string input = log == firmware ? "" : " '" + firmware + "'";
  return "the log '" + log + "' is the firmware file" + input +
         " itself: its records would be appended to the firmware. Choose another log.";
}
