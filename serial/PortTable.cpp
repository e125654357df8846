/*
 * Maps COMn port names to device paths. The table comes from QZ20_PORTS, split by SplitPortList
 * and kept in its given order, or from the system's list, sorted USB first. Each entry is resolved
 * once when the table is built. DeviceFor turns COMn into index n-1, and both Describe and
 * PortExists go through it. SamePortDevice compares two names by what they lead to.
 */
#include "serial/PortTable.h"

#include <sys/stat.h>
#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace {

bool IsUsbDevice(const std::string& path) {
  // The name after the last '/'. With no '/', npos + 1 wraps to 0 and the whole path is used.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
}

// Splits "ttyUSB10" into ("ttyUSB", 10) so that numbers compare as numbers.
std::tuple<std::string, long, std::string> NaturalKey(const std::string& path) {
  // For example, "/dev/ttyUSB10" gives ("/dev/ttyUSB", 10, path). A path with no trailing digits
  // gets -1, so it sorts before numbered ones with the same prefix. The full path breaks the
  // remaining ties.
  std::size_t digits = path.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(path[digits - 1]))) --digits;
  const std::string number = path.substr(digits);
  return {path.substr(0, digits), number.empty() ? -1 : std::strtol(number.c_str(), nullptr, 10),
          path};
}

}  // namespace

void SortSerialDevices(std::vector<std::string>& devices) {
  std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
    const bool usbA = IsUsbDevice(a);
    const bool usbB = IsUsbDevice(b);
    // A USB device sorts before any other; only two of the same kind compare by natural key.
    if (usbA != usbB) return usbA;
    return NaturalKey(a) < NaturalKey(b);
  });
}

int ComNumber(const std::string& portName) {
  std::string name = portName;
  // Strips the four-character "\\.\" prefix.
  if (name.rfind("\\\\.\\", 0) == 0) name = name.substr(4);
  // Three digits at most, so COM1 to COM999 pass this test. "COM12" gives 12, while "COM007" is
  // refused by the leading-zero test below.
  if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0) return 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  }
  if (name[3] == '0') return 0;
  return std::atoi(name.c_str() + 3);
}

std::string ResolveDevice(const std::string& name) {
  // For example, "ttyS0" becomes "/dev/ttyS0", and "./usb/a" becomes the current directory joined
  // with "usb/a".
  if (name.empty() || name.front() == '/') return name;
  if (name.find('/') == std::string::npos) return "/dev/" + name;
  std::string_view relative = name;
  while (relative.starts_with("./")) relative.remove_prefix(2);
  std::error_code failure;
  const std::filesystem::path here = std::filesystem::current_path(failure);
  // When the current directory cannot be read, the name is returned as given.
  if (failure) return name;
  return (here / relative).string();
}

bool SamePortDevice(const std::string& a, const std::string& b) {
  const std::string first = ResolveDevice(a);
  const std::string second = ResolveDevice(b);
  struct stat one {};
  struct stat other {};
  // When both nodes exist, they match if they are one inode, or two character-device nodes with
  // one device number.
  if (::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0) {
    const bool sameNode = one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    const bool sameDevice =
        S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode) && one.st_rdev == other.st_rdev;
    return sameNode || sameDevice;
  }
  std::error_code firstError;
  std::error_code secondError;
  // For paths that do not exist now, the existing prefix is resolved and the rest kept, so the
  // comparison still follows symlinks. If either resolution fails, the resolved strings are
  // compared instead.
  const std::filesystem::path firstPath = std::filesystem::weakly_canonical(first, firstError);
  const std::filesystem::path secondPath = std::filesystem::weakly_canonical(second, secondError);
  if (firstError || secondError) return first == second;
  return firstPath == secondPath;
}

std::vector<std::string> SplitPortList(std::string_view list) {
  std::vector<std::string> entries;
  std::size_t begin = 0;
  // Runs one step past the end so that the last entry is closed. For example, "a:b:/dev/c" gives
  // "a:b" and "/dev/c", and "x::/dev/y" gives "x" and "/dev/y", with the empty piece between the
  // colons dropped.
  for (std::size_t at = 0; at <= list.size(); ++at) {
    // A ':' ends an entry when the next one starts with '/' or is empty.
    const std::string_view next = list.substr(std::min(at + 1, list.size()));
    const bool separator =
        at == list.size() ||
        (list[at] == ':' && (next.empty() || next.front() == '/' || next.front() == ':'));
    if (!separator) continue;
    if (at > begin) entries.emplace_back(list.substr(begin, at - begin));
    begin = at + 1;
  }
  return entries;
}

PortTable::PortTable(const std::vector<std::string>& devices) {
  for (const std::string& device : devices) {
    // Entries beyond kHighestPort are dropped, since no COM number reaches them.
    if (devices_.size() == static_cast<std::size_t>(kHighestPort)) break;
    devices_.push_back(ResolveDevice(device));
  }
}

PortTable PortTable::FromSystem() {
  std::vector<std::string> devices;
  // A set variable wins even when it is empty, which gives an empty table. Its order is kept, not
  // sorted.
  if (const char* pinned = std::getenv("QZ20_PORTS"); pinned != nullptr) {
    devices = SplitPortList(pinned);
  } else {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
      devices.push_back(info.systemLocation().toStdString());
    }
    SortSerialDevices(devices);
  }
  PortTable table(devices);
  // Marks the table so that Refresh reads the system again. A table built directly keeps this
  // false.
  table.fromSystem_ = true;
  return table;
}

void PortTable::Refresh() {
  if (fromSystem_) devices_ = FromSystem().devices_;
}

std::optional<std::string> PortTable::DeviceFor(const std::string& portName) const {
  const int number = ComNumber(portName);
  // COM numbers count from 1. ComNumber's 0 for a foreign name fails here too.
  if (number <= 0 || number > static_cast<int>(devices_.size())) return std::nullopt;
  return devices_[static_cast<std::size_t>(number - 1)];
}

std::string PortTable::Describe(const std::string& portName) const {
  const std::optional<std::string> device = DeviceFor(portName);
  if (!device) return portName;
  return *device + " (COM" + std::to_string(ComNumber(portName)) + ")";
}

bool PortTable::PortExists(int portNumber) {
  const std::optional<std::string> device = DeviceFor("COM" + std::to_string(portNumber));
  struct stat status {};
  // stat follows symlinks, so a by-id name whose device is gone fails.
  return device && ::stat(device->c_str(), &status) == 0;
}
