#pragma once

// What the tests of the station window share: a firmware and a log in a
// folder of their own, virtual programmers, the slots' ports (through a gate
// when a round must be held mid-way), the window, and its tiles by name.
// The test that includes it defines QZ20_SIM, the virtual programmer.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "station/SerialSlotPort.h"
#include "stationui/FittedWord.h"
#include "stationui/SlotTile.h"
#include "stationui/StationWindow.h"
#include "tests/support/GatedSlotPorts.h"
#include "tests/support/LogRecords.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

class StationWindowFixture : public ::testing::Test {
 protected:
  // The bound of every wait for a round or a window.
  static constexpr int kRoundBoundMs = 60000;

  void SetUp() override { ASSERT_TRUE(MakeThreeAreaFile(firmware)); }

  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

  // Programmer n, reporting to report-n.json against the firmware.
  SimProcess& AddSim(const QStringList& options = {}) {
    const std::string n = std::to_string(sims.size() + 1);
    sims.push_back(std::make_unique<SimProcess>(
        QZ20_SIM,
        QStringList{"--report", QString::fromStdString(Path("report-" + n + ".json")), "--expect",
                    QString::fromStdString(firmware), "--idle-timeout", "60"} +
            options));
    EXPECT_FALSE(sims.back()->Device().empty());
    ports.push_back(sims.back()->Device());
    return *sims.back();
  }

  // The slots' writes go through `gate`, so that a round can be held mid-way
  // and looked at while it surely runs.
  void GateTheWrites() { slotPorts = GatedSlotPorts(gate); }

  bool WaitForRoundEnd() {
    return QTest::qWaitFor([&] { return !window->RoundRunning(); }, kRoundBoundMs);
  }

  template <typename Widget>
  Widget* Find(QObject* parent, const QString& name) {
    auto* widget = parent->findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  SlotTile* Tile(int slot) { return Find<SlotTile>(window.get(), "tile" + QString::number(slot)); }
  QString Word(int slot) { return Find<FittedWord>(Tile(slot), "word")->Word(); }
  QString Reason(int slot) { return Find<QLabel>(Tile(slot), "reason")->text(); }

  // The end records of the log, in order.
  std::vector<QJsonObject> EndRecords() { return ReadEndRecords(log); }

  TempDir dir;
  const std::string firmware = Path("fw.mot");
  const std::string log = Path("station.jsonl");
  std::vector<std::unique_ptr<SimProcess>> sims;
  std::vector<std::string> ports;
  std::shared_ptr<WriteGate> gate = std::make_shared<WriteGate>();
  SlotPortFactory slotPorts = MakeSerialSlotPort;
  std::unique_ptr<StationWindow> window;
};
