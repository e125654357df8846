#include "serial/SerialPort.h"

#include <poll.h>
#include <sys/stat.h>

#include <QSerialPort>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "serial/LineSettings.h"
#include "serial/OpenFailure.h"
#include "serial/PortHolders.h"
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

SerialPort::SerialPort(const PortTable& table, std::shared_ptr<PortCalls> calls)
    : table_(table),
      calls_(std::move(calls)),
      drain_([calls = calls_](int fd) { return calls->Drain(fd); }),
      record_(WriteRecord::FromEnvironment()) {}

SerialPort::~SerialPort() { ClosePort(); }

bool SerialPort::IsOpen() const { return port_ && port_->isOpen(); }

std::string SerialPort::DescribePort(const std::string& deviceName) const {
  return table_.Describe(deviceName);
}

std::string SerialPort::DevicePath(const std::string& deviceName) const {
  return table_.DeviceFor(deviceName).value_or("");
}

bool SerialPort::Refuse(const std::string& deviceName, Phrase details) {
  ClosePort();
  lastOpenFailure_ = {OpenFailure::Kind::NotAvailable, deviceName, {}, 0, std::move(details)};
  return false;
}

bool SerialPort::OpenPort(const std::string& deviceName, const std::string& settings) {
  ClosePort();
  lastOpenFailure_ = {};
  const std::optional<std::string> device = table_.DeviceFor(deviceName);
  if (!device) {
    return Refuse(deviceName, Phrase("SerialPort",
                                     "%1 is not in the port table (%2 ports; set QZ20_PORTS to "
                                     "choose the devices).")
                                  .Arg(deviceName)
                                  .Arg(std::to_string(table_.Devices().size())));
  }

  // One device, one opener, whatever name each uses: neither the lock file
  // (made per name) nor the kernel's exclusive flag (which root passes) can
  // see that, so the open descriptors of every process are asked. Before the
  // open, so that a held device's line is not touched; after it, because each
  // opener looks only once its own descriptor exists: of two that race, the
  // one that looks last sees the other.
  if (std::vector<PortHolder> holders = FindPortHolders(*device, -1); !holders.empty()) {
    return Refuse(deviceName, OpenFailureDetails({*device, "", false, std::move(holders)}));
  }
  port_ = std::make_unique<QSerialPort>();
  port_->setPortName(QString::fromStdString(*device));
  if (!port_->open(QIODevice::ReadWrite)) {
    const bool denied = port_->error() == QSerialPort::PermissionError;
    OpenFailureCause cause{*device, port_->errorString().toStdString(), denied, {}};
    if (denied) cause.holders = FindPortHolders(*device, -1);
    return Refuse(deviceName, OpenFailureDetails(cause));
  }
  if (std::vector<PortHolder> holders = FindPortHolders(*device, port_->handle());
      !holders.empty()) {
    return Refuse(deviceName, OpenFailureDetails({*device, "", false, std::move(holders)}));
  }

  // The time-outs are kept by Write and ReadPort themselves; nothing to set here.

  const LineSettingsParse parsed = ParseLineSettings(settings);
  if (!parsed.settings) {
    lastOpenFailure_ = {OpenFailure::Kind::SettingsNotBuilt, deviceName, settings, EINVAL,
                        Phrase::AsItIs(parsed.problem)};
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
    lastOpenFailure_ = {OpenFailure::Kind::SettingsNotApplied, deviceName, settings, code,
                        Phrase::AsItIs(*device + ": " + port_->errorString().toStdString())};
    ClosePort();
    return false;
  }
  port_->clear();
  // A new line: nothing of this port is on it yet.
  lineFreeAt_ = {};
  unconfirmed_ = 0;
  openDevice_ = *device;
  openedAt_ = Clock::now();
  writesSinceOpen_ = 0;
  return true;
}

bool SerialPort::WaitForInput(int milliseconds) {
  if (!IsOpen()) return false;
  return port_->bytesAvailable() > 0 || port_->waitForReadyRead(milliseconds);
}

bool SerialPort::RenewOpen() {
  if (!IsOpen() || port_->error() == QSerialPort::ResourceError) return false;
  // Hung up (the device went), or its name now leads to another device.
  pollfd state{port_->handle(), POLLOUT, 0};
  if (::poll(&state, 1, 0) < 0 || (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return false;
  }
  struct stat atName {};
  struct stat open {};
  if (::stat(openDevice_.c_str(), &atName) != 0 || ::fstat(port_->handle(), &open) != 0 ||
      atName.st_rdev != open.st_rdev) {
    return false;
  }
  port_->clear();
  port_->clearError();
  unconfirmed_ = 0;
  openedAt_ = Clock::now();
  writesSinceOpen_ = 0;
  return true;
}

void SerialPort::ClosePort() {
  // Bytes the port never confirmed are not counted as sent.
  unconfirmed_ = 0;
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
  using Kind = WriteFailure::Kind;
  if (!IsOpen()) {
    lastWriteFailure_ = {Kind::NoPort, 0, "no port is open"};
    return 0;
  }
  if (bytes.size() > kMaxWrite) {
    lastWriteFailure_ = {Kind::NotHandedOver, 0, "a write carries at most 255 bytes"};
    return 0;
  }
  std::copy(bytes.begin(), bytes.end(), ioBuffer_.begin());
  ioBuffer_[bytes.size()] = 0;

  // The write before must have left: the port confirms it now, when its
  // bytes have long had their time on the line, so that the drain finds them
  // gone instead of making the thread wait for them and wake once more. A
  // port that does not confirm it fails this write before anything of it is
  // handed over.
  if (const std::optional<std::string> stuck = ConfirmWriteBefore()) {
    lastWriteFailure_ = {Kind::EarlierNotConfirmed, 0, *stuck};
    return 0;
  }
  // And its bytes must have had their time on the line: a pseudo-terminal's
  // drain returns at once.
  std::this_thread::sleep_until(lineFreeAt_);
  const auto count = static_cast<qint64>(bytes.size());
  const milliseconds allowed = kWriteConstant + milliseconds(bytes.size());
  const auto deadline = Clock::now() + allowed;
  // Straight to the driver, without Qt's own write buffer and its event
  // loop: the bytes are in the driver's queue, or the reason why not is known.
  TimedWrite timed{openDevice_, openedAt_, writesSinceOpen_, 0, {}, {}, {}};
  const std::size_t handedOver = HandOver(static_cast<std::size_t>(count), deadline, timed);
  const auto written = handedOver;
  if (timed.entry != Clock::time_point{}) {
    // The line carries 10 bits a byte. Counted from the return of write(),
    // never from before it: the call itself may be delayed by any time.
    timed.bytes = handedOver;
    timed.line = std::chrono::nanoseconds(static_cast<std::int64_t>(handedOver) * 10 *
                                          1'000'000'000 / std::max<qint32>(port_->baudRate(), 1));
    lineFreeAt_ = timed.exit + timed.line;
    ++writesSinceOpen_;
    if (record_) record_->Add(timed);
  }
  const qint64 unsent = count - static_cast<qint64>(handedOver);
  lastWriteFailure_ = {};
  if (unsent > 0) {
    lastWriteFailure_ = {Kind::NotHandedOver, written,
                         handOverError_ != 0 ? std::strerror(handOverError_)
                                             : "the port did not take the bytes within " +
                                                   std::to_string(allowed.count()) + " ms"};
    port_->clear(QSerialPort::Output);
    if (handOverError_ != 0) return 0;
    // A write cut short is drained at once: what it did send is known now.
    if (Drain()) return 0;
    bytesWritten_ += static_cast<std::int64_t>(written);
    return written;
  }
  // Whole: confirmed before the next write, or by FlushPort().
  unconfirmed_ = static_cast<std::int64_t>(written);
  return written;
}

std::optional<std::string> SerialPort::ConfirmWriteBefore() {
  if (unconfirmed_ == 0) return std::nullopt;
  const std::int64_t bytes = std::exchange(unconfirmed_, 0);
  if (std::optional<std::string> stuck = Drain()) return stuck;
  bytesWritten_ += bytes;
  return std::nullopt;
}

std::size_t SerialPort::HandOver(std::size_t count, Clock::time_point deadline, TimedWrite& write) {
  const int fd = port_->handle();
  handOverError_ = 0;
  std::size_t handedOver = 0;
  bool lastTry = false;
  while (handedOver < count) {
    const Clock::time_point entry = Clock::now();
    const ssize_t taken = calls_->Write(fd, ioBuffer_.data() + handedOver, count - handedOver);
    write.exit = Clock::now();
    if (write.entry == Clock::time_point{}) write.entry = entry;
    if (taken > 0) {
      handedOver += static_cast<std::size_t>(taken);
      continue;
    }
    if (taken < 0 && errno == EINTR) continue;
    if (taken < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      handOverError_ = errno;
      break;
    }
    // The driver's queue is full. The deadline may pass while this process is
    // not running at all: one last try without waiting tells a late program
    // from a stuck port.
    if (lastTry) break;
    const int left = MillisecondsLeft(deadline);
    if (left == 0) {
      lastTry = true;
      continue;
    }
    calls_->WaitForRoom(fd, left);
  }
  return handedOver;
}

bool SerialPort::FlushPort() {
  if (!IsOpen()) {
    lastWriteFailure_ = {WriteFailure::Kind::NoPort, 0, "no port is open"};
    return false;
  }
  const std::int64_t bytes = std::exchange(unconfirmed_, 0);
  const std::optional<std::string> stuck = Drain();
  lastWriteFailure_ = {};
  if (stuck) {
    lastWriteFailure_ = {WriteFailure::Kind::NotConfirmed, 0, *stuck};
    return false;
  }
  bytesWritten_ += bytes;
  return true;
}

std::optional<std::string> SerialPort::Drain() {
  const int fd = port_->handle();
  // Bytes still in the driver's queue take their time on the line; the drain
  // is given that and the slack. A real line's drain waits in the kernel until
  // they have left, a pseudo-terminal's returns at once: either way the next
  // write waits for their line time before it is handed over.
  int pending = 0;
  calls_->QueuedOutput(fd, pending);
  const milliseconds allowed = milliseconds(static_cast<std::int64_t>(pending) * 10 * 1000 /
                                            std::max<qint32>(port_->baudRate(), 1)) +
                               kDrainSlack;
  const BoundedDrain::Result drained = drain_.Drain(fd, allowed);
  if (drained.kind == BoundedDrain::Result::Kind::Drained) return std::nullopt;
  if (drained.kind != BoundedDrain::Result::Kind::TimedOut) return drained.reason;
  // Bytes the driver still holds say more than a drain that did not end.
  std::string reason = drained.reason;
  if (calls_->QueuedOutput(fd, pending) == 0 && pending > 0) {
    reason = std::to_string(pending) + " bytes did not leave the port within " +
             std::to_string(allowed.count()) + " ms";
  }
  port_->clear(QSerialPort::Output);
  return reason;
}
