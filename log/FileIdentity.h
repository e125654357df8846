#pragma once

#include <optional>
#include <string>

// True when the two names reach the same file (the same device and inode),
// whatever path, symlink or hard link they take to it.
bool SameFile(const std::string& a, const std::string& b);

// Why `log` cannot be the download log of a download of `firmware`: it is
// the firmware file itself, under any name, and records appended to it would
// break the firmware. Nothing when it can.
std::optional<std::string> LogIsFirmware(const std::string& log, const std::string& firmware);
