#include "station/SerialSlotPort.h"

#include <QSerialPortInfo>
#include <filesystem>

#include "serial/PortTable.h"
#include "serial/SerialPort.h"

std::string FinalDevice(const std::string& port) {
  const std::string device = ResolveDevice(port);
  std::error_code error;
  const std::filesystem::path final = std::filesystem::canonical(device, error);
  return error ? device : final.string();
}

std::string UsbSerialOf(const std::string& device) {
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    if (info.systemLocation().toStdString() == device) return info.serialNumber().toStdString();
  }
  return {};
}

SlotPort MakeSerialSlotPort(const SlotSetup& setup) {
  auto table = std::make_unique<PortTable>(std::vector<std::string>{setup.port});
  auto link = std::make_unique<SerialPort>(*table);
  const std::string device = FinalDevice(setup.port);
  // The link refers to the table: SlotPort keeps the table and drops the link first.
  return {std::move(table), std::move(link), device, UsbSerialOf(device)};
}
