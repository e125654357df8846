#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "serial/BoundedDrain.h"
#include "serial/PortCalls.h"
#include "serial/SerialLink.h"
#include "serial/WriteRecord.h"

class QSerialPort;
class PortTable;

// The one serial port to the programmer, over QSerialPort. It opens
// "\\.\COMn" as the n-th device of the port table, raw, without flow control,
// and only when no other descriptor holds that device, whatever name it was
// opened by. Reads, writes and drains are bounded in time, so that no
// operation can hang on a silent, stuck or vanished device. Open failures are
// values (LastOpenFailure) with the device, the system's reason and a hint;
// the layers above make the operator's messages from them.
//
// A write never enters the system's write() before the bytes of the one
// before have had their time on the line, counted from when that write()
// returned, and (on a real adapter) the driver has said they left. With
// QZ20_WRITE_RECORD set, every write goes on the host's write record.
//
// Its writes cost the same however long their bytes take on the line: every
// wait is one wait in the kernel, bounded, never a loop of short sleeps. The
// system calls of the writes go through `calls`, the system's own unless an
// emulated adapter stands in for the device.
class SerialPort : public SerialLink {
 public:
  explicit SerialPort(const PortTable& table,
                      std::shared_ptr<PortCalls> calls = SystemPortCalls::Make());
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  bool OpenPort(const std::string& deviceName, const std::string& settings) override;
  void ClosePort() override;
  // Up to 255 bytes: ends 20 ms after the last byte, after 256 ms at most.
  std::string ReadPort() override;
  // Bounded: false also when the bytes did not leave in time.
  bool FlushPort() override;
  // "/dev/ttyUSB0 (COM1)" for "\\.\COM1"; the name itself outside the table.
  std::string DescribePort(const std::string& deviceName) const override;
  std::string DevicePath(const std::string& deviceName) const override;
  bool WaitForInput(int milliseconds) override;
  bool RenewOpen() override;

  bool IsOpen() const;
  // Bytes the port has confirmed as sent (the last write's once it is
  // confirmed).
  std::int64_t BytesWritten() const { return bytesWritten_; }

 protected:
  // One write of up to 255 bytes: handed to the port within 10 ms + 1 ms per
  // byte, once the port has confirmed that the write before left (its drain)
  // and its bytes have had their time on the line. Returns the bytes handed
  // over; 0 when the port failed or did not confirm the write before. Its own
  // bytes are confirmed by the next write or by FlushPort().
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  // Hands ioBuffer_'s first `count` bytes to the driver, waiting for room
  // until `deadline`; returns how many it took (handOverError_ says why not).
  // `write` gets the times of the first system call's entry and the last
  // one's exit.
  std::size_t HandOver(std::size_t count, std::chrono::steady_clock::time_point deadline,
                       TimedWrite& write);
  // Why the output did not drain in time; empty when it did.
  std::optional<std::string> Drain();
  // Drains the output of the last write, if it is not confirmed yet; why it
  // did not drain, or empty.
  std::optional<std::string> ConfirmWriteBefore();
  bool Refuse(const std::string& deviceName, Phrase details);

  const PortTable& table_;
  std::shared_ptr<PortCalls> calls_;
  std::unique_ptr<QSerialPort> port_;
  BoundedDrain drain_;
  // Shared by reads and writes; a zero byte follows the data of a write.
  std::array<std::uint8_t, 256> ioBuffer_{};
  std::int64_t bytesWritten_ = 0;  // confirmed by the port's drain
  std::int64_t unconfirmed_ = 0;   // of the last write, until its drain
  int handOverError_ = 0;          // errno of a hand-over that failed
  // When the last byte handed over has left the line at its baud rate,
  // counted from the return of the write() that handed it over.
  std::chrono::steady_clock::time_point lineFreeAt_{};
  std::unique_ptr<WriteRecord> record_;  // none unless QZ20_WRITE_RECORD is set
  std::string openDevice_;
  std::chrono::steady_clock::time_point openedAt_{};
  std::int64_t writesSinceOpen_ = 0;
};
