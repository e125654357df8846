// The station window's own cost on real ports: a round on the programmers
// given with --port, started as the operator starts it (Return on the scan
// field). Prints, per slot, the time from the key press to the first byte
// handed to its port ("V") and to the first byte of its stream, and the CPU
// time of the whole process (window and slot threads) and of the window's own
// thread during the round.
//
//   qz20-bench-station-window FILE.mot --port DEV [--port DEV ...] --log FILE
#include <sys/resource.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "station/SerialSlotPort.h"
#include "station/StationStartup.h"
#include "stationui/StationWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// When each slot first wrote anything, and first wrote something else than
// the "V" that asks for the programmer.
struct FirstWrites {
  std::mutex mutex;
  std::vector<Clock::time_point> any;
  std::vector<Clock::time_point> stream;
};

// A slot's serial link that notes the time of its first writes.
class TimedLink : public SerialLink {
 public:
  TimedLink(std::unique_ptr<SerialLink> link, FirstWrites& firsts, std::size_t slot)
      : link_(std::move(link)), firsts_(firsts), slot_(slot) {}

  bool OpenPort(const std::string& name, const std::string& settings) override {
    const bool opened = link_->OpenPort(name, settings);
    lastOpenFailure_ = link_->LastOpenFailure();
    return opened;
  }
  void ClosePort() override { link_->ClosePort(); }
  std::string ReadPort() override { return link_->ReadPort(); }
  bool FlushPort() override {
    const bool flushed = link_->FlushPort();
    lastWriteFailure_ = link_->LastWriteFailure();
    return flushed;
  }
  std::string DescribePort(const std::string& name) const override {
    return link_->DescribePort(name);
  }

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override {
    const Clock::time_point now = Clock::now();
    {
      const std::lock_guard lock(firsts_.mutex);
      if (firsts_.any[slot_] == Clock::time_point{}) firsts_.any[slot_] = now;
      const bool identify = bytes.size() == 1 && bytes[0] == 'V';
      if (!identify && firsts_.stream[slot_] == Clock::time_point{}) firsts_.stream[slot_] = now;
    }
    const std::size_t written = link_->WriteBytes(bytes);
    lastWriteFailure_ = link_->LastWriteFailure();
    return written;
  }

 private:
  std::unique_ptr<SerialLink> link_;
  FirstWrites& firsts_;
  std::size_t slot_;
};

double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Ms(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  StationOptions options;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--port" && index + 1 < argc) {
      options.ports.push_back(argv[++index]);
    } else if (argument == "--log" && index + 1 < argc) {
      options.log = argv[++index];
    } else {
      options.firmware = argument;
    }
  }
  StationStartup startup = PrepareStation(options);
  if (startup.refusal != StationStartup::Refusal::None) {
    std::fprintf(stderr, "%s\n", startup.error.c_str());
    return 1;
  }
  const std::size_t slots = startup.slots.size();
  FirstWrites firsts;
  firsts.any.resize(slots);
  firsts.stream.resize(slots);
  std::map<std::string, std::size_t> slotOfPort;
  for (std::size_t slot = 0; slot < slots; ++slot) slotOfPort[startup.slots[slot].port] = slot;
  const auto ports = [&](const SlotSetup& setup) {
    SlotPort port = MakeSerialSlotPort(setup);
    port.link =
        std::make_unique<TimedLink>(std::move(port.link), firsts, slotOfPort.at(setup.port));
    return port;
  };

  StationWindow window(std::move(startup), options, ports);
  window.resize(1366, 700);
  window.show();
  QTimer::singleShot(500, [&] {
    auto* scan = window.findChild<QLineEdit*>("scanField");
    const double processBefore = CpuSeconds(RUSAGE_SELF);
    const double windowBefore = CpuSeconds(RUSAGE_THREAD);
    const Clock::time_point pressed = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(scan, &press);

    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&, poll, processBefore, windowBefore, pressed] {
      if (window.RoundRunning()) return;
      poll->stop();
      const double wall = Ms(Clock::now() - pressed) / 1000.0;
      const double process = CpuSeconds(RUSAGE_SELF) - processBefore;
      const double own = CpuSeconds(RUSAGE_THREAD) - windowBefore;
      std::vector<double> toV;
      std::vector<double> toStream;
      for (std::size_t slot = 0; slot < slots; ++slot) {
        toV.push_back(Ms(firsts.any[slot] - pressed));
        toStream.push_back(Ms(firsts.stream[slot] - pressed));
        std::printf("slot %2zu: first byte (\"V\") %7.1f ms, first byte of the stream %7.1f ms\n",
                    slot + 1, toV.back(), toStream.back());
      }
      const auto [vMin, vMax] = std::minmax_element(toV.begin(), toV.end());
      const auto [sMin, sMax] = std::minmax_element(toStream.begin(), toStream.end());
      std::printf("Start to \"V\": %.1f to %.1f ms; Start to the stream: %.1f to %.1f ms\n", *vMin,
                  *vMax, *sMin, *sMax);
      std::printf(
          "round %.2f s wall; CPU of the process %.2f s (%.1f %% of one core), of the "
          "window's thread %.2f s (%.1f %%)\n",
          wall, process, process / wall * 100, own, own / wall * 100);
      std::printf("exit status %d\n", window.ExitStatus());
      QApplication::quit();
    });
    poll->start(100);
  });
  QApplication::exec();
  return window.ExitStatus();
}
