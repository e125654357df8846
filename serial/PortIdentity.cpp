#include "serial/PortIdentity.h"

#include <sys/stat.h>

#include <QFile>
#include <QSerialPortInfo>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace {

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

struct UsbPort {
  std::string resolved;
  std::string serial;
};

// When the device node was made or last changed (a replugged adapter's node
// is made anew); nothing for a path that is no node.
std::optional<std::chrono::system_clock::time_point> NodeChanged(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  using namespace std::chrono;
  return system_clock::time_point(duration_cast<system_clock::duration>(
      seconds(status.st_ctim.tv_sec) + nanoseconds(status.st_ctim.tv_nsec)));
}

// The USB serial adapters the system lists, read once for the ports that ask
// together: reading the list walks every tty in sysfs, and a station's slots
// all make their ports at its start. A list is taken again when it is a
// second old, or when the device asked about is newer than the list.
std::vector<UsbPort> ListedUsbPorts(const std::string& resolved) {
  using std::chrono::steady_clock;
  using std::chrono::system_clock;
  constexpr std::chrono::seconds kFresh{1};
  // A node's times come from a clock that may lag the system's by a few ticks.
  constexpr std::chrono::milliseconds kNodeClockLag{100};
  static std::mutex mutex;
  static std::vector<UsbPort> listed;
  static steady_clock::time_point readAt;
  static system_clock::time_point readAtClock;
  const std::lock_guard lock(mutex);
  const std::optional<system_clock::time_point> changed = NodeChanged(resolved);
  const bool fresh = readAt != steady_clock::time_point{} &&
                     steady_clock::now() - readAt < kFresh && changed &&
                     *changed + kNodeClockLag < readAtClock;
  if (fresh) return listed;
  readAtClock = system_clock::now();
  readAt = steady_clock::now();
  listed.clear();
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    if (info.serialNumber().isEmpty()) continue;
    listed.push_back({RealPath(QFile::encodeName(info.systemLocation()).toStdString()),
                      info.serialNumber().toStdString()});
  }
  return listed;
}

}  // namespace

PortIdentity IdentifyPort(const std::string& device) {
  PortIdentity identity{RealPath(device), std::nullopt};
  // A by-id name, a udev symlink and the node itself are one device: the
  // system lists the node, so both sides are compared once followed.
  for (const UsbPort& port : ListedUsbPorts(identity.resolved)) {
    if (port.resolved == identity.resolved) {
      identity.usbSerial = port.serial;
      break;
    }
  }
  return identity;
}
