#include "serial/PortIdentity.h"

#include <QFile>
#include <QSerialPortInfo>
#include <climits>
#include <cstdlib>

namespace {

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

PortIdentity IdentifyPort(const std::string& device) {
  PortIdentity identity{RealPath(device), std::nullopt};
  // A by-id name, a udev symlink and the node itself are one device: the
  // system lists the node, so both sides are compared once followed.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    if (info.serialNumber().isEmpty()) continue;
    if (RealPath(QFile::encodeName(info.systemLocation()).toStdString()) == identity.resolved) {
      identity.usbSerial = info.serialNumber().toStdString();
      break;
    }
  }
  return identity;
}
