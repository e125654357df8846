#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/Wording.h"

// Why the last OpenPort failed. The port layer says what happened; the layer
// above tells the operator.
struct OpenFailure {
  enum class Kind {
    None,
    NotAvailable,        // the device cannot be opened (missing, held, denied, ...)
    SettingsNotBuilt,    // the settings string cannot be read
    SettingsNotApplied,  // the port refused the line settings
  };
  Kind kind = Kind::None;
  std::string portName;  // as asked for: "\\.\COM1"
  std::string settings;  // the settings string, for the settings kinds
  int errorCode = 0;     // the system's code, for the settings kinds
  Phrase details;        // the device, the system's reason and a hint
};

// What became of the last write that did not go out whole, so that a failure
// says what is known and never more.
struct WriteFailure {
  enum class Kind {
    None,                 // the last write went out whole
    NoPort,               // no port was open: nothing was sent
    NotHandedOver,        // the port took `handedOver` bytes of the write, or none
    NotConfirmed,         // the port took every byte, then failed before confirming
                          // that they had left it: the programmer may not hold them
    EarlierNotConfirmed,  // the port failed to confirm the write before, which
                          // it had taken whole: nothing of this one was sent
  };
  Kind kind = Kind::None;
  std::size_t handedOver = 0;
  std::string reason;  // the system's words, when it gave any
};

// The serial link to the programmer. It moves bytes and knows no protocol:
// rows, packets and frames are made above it. An implementation provides one
// port at a time and one primitive write; the writes below are built on it so
// that every backend sends the same bytes.
class SerialLink {
 public:
  // The transfer buffer holds 256 bytes and a terminating zero follows the
  // data, so one write carries at most 255 bytes.
  static constexpr std::size_t kMaxWrite = 255;

  virtual ~SerialLink() = default;

  virtual bool OpenPort(const std::string& deviceName, const std::string& settings) = 0;
  virtual void ClosePort() = 0;
  // One burst of up to 255 bytes, one character per byte; empty on silence.
  virtual std::string ReadPort() = 0;
  // Waits until every byte written has left the port; false when the port
  // failed or is gone (a cable pulled during the last write shows only here).
  virtual bool FlushPort() = 0;

  // How a port name ("\\.\COM1") reads in a message: the device behind it
  // and the name, "/dev/ttyUSB0 (COM1)". Links without devices give the name.
  virtual std::string DescribePort(const std::string& deviceName) const { return deviceName; }
  // The device a port name ("\\.\COM1") opens, "/dev/ttyUSB0"; empty for
  // links without devices and for names outside the port table.
  virtual std::string DevicePath(const std::string& /*deviceName*/) const { return {}; }

  // Waits until the open port has something to read, at most `milliseconds`;
  // true when it has. A link that cannot tell returns false at once.
  virtual bool WaitForInput(int /*milliseconds*/) { return false; }
  // Makes the port opened last as good as one opened now, when it is still
  // open on the device its name led to and that device is still there: what
  // came in meanwhile is dropped, as an open drops it, and its writes count
  // as a new opening's. False when it is not, or the link cannot tell: the
  // port must be opened again.
  virtual bool RenewOpen() { return false; }

  // Why the last write or FlushPort() fell short; Kind::None after one that
  // went out whole.
  const WriteFailure& LastWriteFailure() const { return lastWriteFailure_; }
  // Why the last OpenPort returned false; Kind::None after one that opened.
  const OpenFailure& LastOpenFailure() const { return lastOpenFailure_; }
  // Bytes the port took, over every write since the link was made.
  std::int64_t BytesSent() const { return bytesSent_; }

  // Texts longer than 255 characters go out in pieces of 255; the result is
  // the sum of the counts written.
  std::size_t WriteText(std::string_view text);
  // One write of at most 255 bytes; 0 and nothing sent for more.
  std::size_t WriteBytes(std::span<const std::uint8_t> bytes);

 protected:
  // One write of at most kMaxWrite bytes. Returns the count written: 0 when
  // no port is open or the write failed. A port may confirm that a write's
  // bytes left only at the next write or at FlushPort(), and then fails that
  // call if they did not (Kind::EarlierNotConfirmed, Kind::NotConfirmed).
  // Implementations set lastWriteFailure_ on every write and flush.
  virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;

  WriteFailure lastWriteFailure_;
  OpenFailure lastOpenFailure_;

 private:
  std::size_t Counted(std::size_t written);

  std::int64_t bytesSent_ = 0;
};
