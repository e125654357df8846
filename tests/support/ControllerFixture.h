#pragma once

#include <gtest/gtest.h>

#include <set>

#include "control/DownloadController.h"
#include "control/HeadlessWindow.h"
#include "prepare/Generico.h"
#include "serial/PortDiscovery.h"
#include "tests/support/FakeSerialLink.h"
#include "tests/support/MotText.h"
#include "tests/support/TempDir.h"

class FakeDiscovery : public PortDiscovery {
 public:
  bool PortExists(int portNumber) override { return present.count(portNumber) > 0; }
  std::set<int> present;
};

// The state machine on a scripted link and a headless window, loaded as the
// window loads it.
class ControllerFixture : public ::testing::Test {
 protected:
  ControllerFixture() { controller.Load(); }

  // The programmer answers on COM1; two ticks identify it.
  void Identify() {
    link.devices["\\\\.\\COM1"] = {true, std::string(kQz20Programmer.identity)};
    discovery.present = {1};
    controller.Connect(discovery);
    controller.Tick();
    controller.Tick();
    ASSERT_EQ(controller.DownloadStep, step::SendDefaultRow);
  }

  void OpenFile(const std::vector<std::string>& lines) {
    const ImageReadResult result = controller.OpenFile(dir.Write("fw.mot", mot::File(lines)));
    ASSERT_EQ(result.status, 0) << result.failure.Describe();
  }

  // Ticks while tmrCheckConnection is enabled, at most `limit` times; returns
  // the writes of each tick.
  std::vector<std::vector<std::vector<std::uint8_t>>> TickUntilIdle(int limit = 100000) {
    std::vector<std::vector<std::vector<std::uint8_t>>> ticks;
    while (window.checkConnection.enabled && static_cast<int>(ticks.size()) < limit) {
      const std::size_t before = link.writes.size();
      controller.Tick();
      ticks.emplace_back(link.writes.begin() + static_cast<std::ptrdiff_t>(before),
                         link.writes.end());
    }
    return ticks;
  }

  Generico generico;
  FakeSerialLink link;
  HeadlessWindow window;
  DownloadController controller{generico, link, window};
  FakeDiscovery discovery;
  TempDir dir;
};
