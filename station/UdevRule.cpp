/*
 * Builds the text of a udev rules file for the plugged USB serial adapters. It starts with a
 * header, then gives each adapter a comment naming its device and a rule line. The rule matches
 * the adapter's serial number when that can go into a rule as it is, and otherwise only its vendor
 * and product ids. A line already written is replaced by a note, and a text with no rule line is
 * not returned at all. PluggedUsbSerialPorts lists adapters in device-path order, so the same
 * adapters give the same text.
 */
#include "station/UdevRule.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace {

std::string Hex4(int value) {
  char text[8];
  // Keeps the low 16 bits as four lowercase hex digits, such as 0x0403 as "0403".
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
  return text;
}

// udev matches values literally but treats * ? [ as patterns and " ends the
// value; a name keeps letters, digits, '-' and '_' only.
bool SafeForRule(const std::string& text) {
  // An empty serial is never usable, so such an adapter falls back to a line by its ids alone.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

// A comment stays on its line.
std::string Printable(std::string text) {
  for (char& c : text) {
    // Control characters and DEL become spaces, so a device name or description cannot break the
    // comment onto a rule line.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

}  // namespace

std::optional<std::string> MakeUdevRule(const std::vector<UsbSerialPort>& ports) {
  std::string rule =
      "# qz20 programmers. Install as /etc/udev/rules.d/70-qz20.rules, then run\n"
      "#   sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=tty\n"
      "# and plug the programmers in again. Each line: ModemManager leaves the port\n"
      "# alone, the dialout group may use it, and it gets a stable name for the\n"
      "# station file.\n";
  std::set<std::string> written;
  int listed = 0;
  for (const UsbSerialPort& port : ports) {
    // A vendor id of 0 is unknown. Such a port gets no comment and no line.
    if (port.vendorId == 0) continue;
    const std::string ids = "ATTRS{idVendor}==\"" + Hex4(port.vendorId) +
                            "\", ATTRS{idProduct}==\"" + Hex4(port.productId) + "\"";
    std::string line;
    rule += "\n# " + Printable(port.device) +
            (port.description.empty() ? "" : ", " + Printable(port.description)) + "\n";
    if (SafeForRule(port.serialNumber)) {
      line = "SUBSYSTEM==\"tty\", " + ids + ", ATTRS{serial}==\"" + port.serialNumber +
             "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", GROUP=\"dialout\", MODE=\"0660\", "
             "SYMLINK+=\"qz20-" +
             port.serialNumber + "\"";
    } else {
      rule +=
          "# This adapter has no usable serial number: the line covers every adapter of\n"
          "# its kind, and its stable name is its USB socket, /dev/serial/by-path/...\n";
      line = "SUBSYSTEM==\"tty\", " + ids +
             ", ENV{ID_MM_DEVICE_IGNORE}=\"1\", GROUP=\"dialout\", MODE=\"0660\"";
    }
    // Two adapters of one kind without serials give identical lines. The second gets the note
    // instead, and listed counts distinct lines only.
    if (!written.insert(line).second) {
      rule += "# (the same line as above)\n";
      continue;
    }
    rule += line + "\n";
    ++listed;
  }
  if (listed == 0) return std::nullopt;
  return rule;
}

std::vector<UsbSerialPort> PluggedUsbSerialPorts() {
  std::vector<UsbSerialPort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    // Ports with no vendor identifier are left out, as are their descriptions.
    if (!info.hasVendorIdentifier()) continue;
    ports.push_back({info.systemLocation().toStdString(), info.vendorIdentifier(),
                     info.productIdentifier(), info.serialNumber().toStdString(),
                     info.description().toStdString()});
  }
  std::sort(ports.begin(), ports.end(),
            [](const UsbSerialPort& a, const UsbSerialPort& b) { return a.device < b.device; });
  return ports;
}
