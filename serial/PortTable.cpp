#include "serial/PortTable.h"

#include <sys/stat.h>
#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace {

bool IsUsbDevice(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
}

// Splits "ttyUSB10" into ("ttyUSB", 10) so that numbers compare as numbers.
std::tuple<std::string, long, std::string> NaturalKey(const std::string& path) {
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
    if (usbA != usbB) return usbA;
    return NaturalKey(a) < NaturalKey(b);
  });
}

int ComNumber(const std::string& portName) {
  std::string name = portName;
  if (name.rfind("\\\\.\\", 0) == 0) name = name.substr(4);
  if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0) return 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  }
  if (name[3] == '0') return 0;
  return std::atoi(name.c_str() + 3);
}

PortTable::PortTable(std::vector<std::string> devices) : devices_(std::move(devices)) {
  if (devices_.size() > static_cast<std::size_t>(kHighestPort)) devices_.resize(kHighestPort);
}

PortTable PortTable::FromSystem() {
  std::vector<std::string> devices;
  if (const char* pinned = std::getenv("QZ20_PORTS"); pinned != nullptr) {
    std::stringstream list(pinned);
    std::string device;
    while (std::getline(list, device, ':')) {
      if (!device.empty()) devices.push_back(device);
    }
    return PortTable(std::move(devices));
  }
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    devices.push_back(info.systemLocation().toStdString());
  }
  SortSerialDevices(devices);
  return PortTable(std::move(devices));
}

std::optional<std::string> PortTable::DeviceFor(const std::string& portName) const {
  const int number = ComNumber(portName);
  if (number <= 0 || number > static_cast<int>(devices_.size())) return std::nullopt;
  return devices_[static_cast<std::size_t>(number - 1)];
}

bool PortTable::PortExists(int portNumber) {
  if (portNumber <= 0 || portNumber > static_cast<int>(devices_.size())) return false;
  struct stat status {};
  return ::stat(devices_[static_cast<std::size_t>(portNumber - 1)].c_str(), &status) == 0;
}
