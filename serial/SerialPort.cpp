#include "serial/SerialPort.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <QSerialPort>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "control/WindowOperations.h"
#include "serial/LineSettings.h"
#include "serial/PortTable.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kMaxRead = 255;
constexpr milliseconds kReadTotal{256};    // 255 x 1 ms per byte + 1 ms
constexpr milliseconds kReadInterval{20};  // a read ends 20 ms after the last byte
constexpr milliseconds kWriteConstant{10};
// Time for the drain beyond the bytes' own time on the line: a device that
// takes longer than this to accept a few bytes is stuck. (A pulled cable fails
// the drain at once; this bound only keeps a stuck device from hanging us, and
// must not mistake a busy machine for one.)
constexpr milliseconds kDrainSlack{1000};

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string OpenFailureHint(const std::string& device, QSerialPort::SerialPortError error) {
  if (error == QSerialPort::DeviceNotFoundError) {
    return "The device does not exist: the programmer may have been unplugged.";
  }
  if (error == QSerialPort::PermissionError) {
    if (::access(device.c_str(), R_OK | W_OK) != 0) {
      return "Permission denied: add your user to the 'dialout' group "
             "(sudo usermod -aG dialout $USER), then log out and in again.";
    }
    return "The port is held by another program (another qz20, a terminal program, "
           "ModemManager). Close it and try again.";
  }
  return {};
}

QSerialPort::Parity ToParity(char parity) {
  switch (parity) {
    case 'e':
      return QSerialPort::EvenParity;
    case 'o':
      return QSerialPort::OddParity;
    case 'm':
      return QSerialPort::MarkParity;
    case 's':
      return QSerialPort::SpaceParity;
    default:
      return QSerialPort::NoParity;
  }
}

QSerialPort::StopBits ToStopBits(double stopBits) {
  if (stopBits == 2) return QSerialPort::TwoStop;
  if (stopBits == 1.5) return QSerialPort::OneAndHalfStop;
  return QSerialPort::OneStop;
}

}  // namespace

SerialPort::SerialPort(WindowOperations& window, const PortTable& table)
    : window_(window), table_(table) {}

SerialPort::~SerialPort() { ClosePort(); }

bool SerialPort::IsOpen() const { return port_ && port_->isOpen(); }

void SerialPort::ShowOpenFailure(const std::string& deviceName, const std::string& device) {
  std::string details = device + ": " + port_->errorString().toStdString() + ".";
  const std::string hint = OpenFailureHint(device, port_->error());
  if (!hint.empty()) details += "\n" + hint;
  window_.ShowMessage(
      {"Com Port " + deviceName + " not available.", details, MessageIcon::Exclamation});
}

bool SerialPort::OpenPort(const std::string& deviceName, const std::string& settings) {
  ClosePort();
  const std::optional<std::string> device = table_.DeviceFor(deviceName);
  if (!device) {
    window_.ShowMessage({"Com Port " + deviceName + " not available.",
                         deviceName + " is not in the port table (" +
                             std::to_string(table_.Devices().size()) +
                             " ports; set QZ20_PORTS to choose the devices).",
                         MessageIcon::Exclamation});
    return false;
  }

  port_ = std::make_unique<QSerialPort>();
  port_->setPortName(QString::fromStdString(*device));
  if (!port_->open(QIODevice::ReadWrite)) {
    ShowOpenFailure(deviceName, *device);
    port_.reset();
    return false;
  }

  // The time-outs are kept by Write and ReadPort themselves; nothing to set here.

  const LineSettingsParse parsed = ParseLineSettings(settings);
  if (!parsed.settings) {
    window_.ShowMessage(
        {"Unable to build Comm DCB " + settings + " Error: " + std::to_string(EINVAL),
         parsed.problem});
    ClosePort();
    return false;
  }
  const LineSettings& line = *parsed.settings;
  errno = 0;
  const bool applied = port_->setBaudRate(line.baudRate) &&
                       port_->setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits)) &&
                       port_->setParity(ToParity(line.parity)) &&
                       port_->setStopBits(ToStopBits(line.stopBits)) &&
                       port_->setFlowControl(QSerialPort::NoFlowControl);
  if (!applied) {
    const int code = errno != 0 ? errno : static_cast<int>(port_->error());
    window_.ShowMessage({"Unable to set Comm DCB " + settings + " Error: " + std::to_string(code),
                         *device + ": " + port_->errorString().toStdString()});
    ClosePort();
    return false;
  }
  port_->clear();
  return true;
}

void SerialPort::ClosePort() {
  if (!port_) return;
  if (port_->isOpen()) port_->close();
  port_.reset();
}

std::string SerialPort::ReadPort() {
  if (!IsOpen()) return {};
  const auto deadline = Clock::now() + kReadTotal;
  std::size_t received = 0;
  while (received < kMaxRead) {
    if (port_->bytesAvailable() == 0) {
      const int left = MillisecondsLeft(deadline);
      const int wait = received == 0 ? left : std::min<int>(left, kReadInterval.count());
      if (wait == 0 || !port_->waitForReadyRead(wait)) break;
    }
    const qint64 got = port_->read(reinterpret_cast<char*>(ioBuffer_.data()) + received,
                                   static_cast<qint64>(kMaxRead - received));
    if (got < 0) break;
    received += static_cast<std::size_t>(got);
  }
  return std::string(reinterpret_cast<const char*>(ioBuffer_.data()), received);
}

std::size_t SerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (!IsOpen() || bytes.size() > kMaxWrite) return 0;
  std::copy(bytes.begin(), bytes.end(), ioBuffer_.begin());
  ioBuffer_[bytes.size()] = 0;

  const auto count = static_cast<qint64>(bytes.size());
  const auto deadline = Clock::now() + kWriteConstant + milliseconds(bytes.size());
  if (port_->write(reinterpret_cast<const char*>(ioBuffer_.data()), count) != count) {
    port_->clear(QSerialPort::Output);
    return 0;
  }
  while (port_->bytesToWrite() > 0) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || !port_->waitForBytesWritten(left)) break;
  }
  // The deadline may have passed while this process was not running at all;
  // one last try without waiting tells a late program from a stuck port.
  if (port_->bytesToWrite() > 0 && port_->error() == QSerialPort::NoError) port_->flush();
  const qint64 unsent = port_->bytesToWrite();
  if (unsent > 0) port_->clear(QSerialPort::Output);
  const auto written = static_cast<std::size_t>(count - unsent);
  if (!FlushPort()) return 0;
  bytesWritten_ += static_cast<std::int64_t>(written);
  return written;
}

bool SerialPort::FlushPort() {
  if (!IsOpen()) return false;
  const int fd = port_->handle();
  // Bytes still in the driver's queue take their time on the line.
  int pending = 0;
  ::ioctl(fd, TIOCOUTQ, &pending);
  const auto lineTime = milliseconds(pending * 10 * 1000 / std::max<qint32>(port_->baudRate(), 1));
  const auto deadline = Clock::now() + lineTime + kDrainSlack;
  while (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0) {
    if (Clock::now() >= deadline) {
      port_->clear(QSerialPort::Output);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return ::tcdrain(fd) == 0;
}
