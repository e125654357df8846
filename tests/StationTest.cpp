// The station engine in process, each slot on a link that holds every write
// for its time on a 57600-baud line, as a real adapter does.
#include <gtest/gtest.h>

#include <QTest>
#include <map>
#include <mutex>

#include <csignal>

#include "log/DownloadLog.h"
#include "sim/LineTimeLink.h"
#include "station/RoundRunner.h"
#include "station/Station.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/SRecCat.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string file = (dir.Path() / "fw.mot").string();
    ASSERT_TRUE(MakeThreeAreaFile(file));
    FirmwareRead read = ReadStationFirmware(file, {}, false);
    ASSERT_TRUE(read.firmware) << read.error;
    firmware = std::make_shared<const StationFirmware>(std::move(*read.firmware));
    // What a download of this image from the window puts on the wire.
    expected = ExpectedDownloadWrites(firmware->image);
    ASSERT_FALSE(expected.empty());
  }

  static std::vector<SlotSetup> Setups(int count) {
    std::vector<SlotSetup> setups;
    for (int slot = 1; slot <= count; ++slot) {
      setups.push_back({"fixture " + std::to_string(slot), "/dev/fixture" + std::to_string(slot)});
    }
    return setups;
  }

  // Each slot's port on a link of its own; `prepare` sets up slot n's link
  // before use.
  SlotPortFactory Ports(std::function<void(int, LineTimeLink&)> prepare = {}) {
    return [this, prepare](const SlotSetup& setup) {
      const int slot = std::stoi(setup.port.substr(std::string("/dev/fixture").size()));
      auto link = std::make_unique<LineTimeLink>();
      if (prepare) prepare(slot, *link);
      const std::lock_guard lock(mutex);
      links[slot] = link.get();
      return SlotPort{std::make_unique<SinglePortDiscovery>(), std::move(link), setup.port, {}};
    };
  }

  // A station of `count` slots.
  std::unique_ptr<Station> MakeStation(int count,
                                       std::function<void(int, LineTimeLink&)> prepare = {}) {
    const auto recorder = [this](const SlotRecord& record, std::string&) {
      const std::lock_guard lock(mutex);
      records.push_back(record);
      return true;
    };
    StationListener listener;
    listener.slotEnded = [this](int slot, const SlotOutcome& outcome) { outcomes[slot] = outcome; };
    listener.roundEnded = [this](int) { ++roundsEnded; };
    return std::make_unique<Station>(Setups(count), firmware, Ports(std::move(prepare)), recorder,
                                     listener);
  }

  bool WaitForRound(int rounds) {
    return QTest::qWaitFor([&] { return roundsEnded >= rounds; }, 60000);
  }

  // The writes of one slot's download: everything after the "V".
  std::vector<Bytes> DownloadWrites(int slot) {
    std::vector<Bytes> writes;
    for (const LineTimeLink::TimedWrite& write : links.at(slot)->Writes()) {
      if (write.bytes != Bytes{'V'}) writes.push_back(write.bytes);
    }
    return writes;
  }

  TempDir dir;
  std::shared_ptr<const StationFirmware> firmware;
  std::vector<Bytes> expected;
  std::mutex mutex;
  std::map<int, LineTimeLink*> links;
  std::vector<SlotRecord> records;
  std::map<int, SlotOutcome> outcomes;
  int roundsEnded = 0;
};

TEST_F(StationTest, EverySlotSendsExactlyTheStreamOfTheWindow) {
  auto station = MakeStation(4);
  ASSERT_TRUE(station->StartRound("board-17"));
  EXPECT_FALSE(station->StartRound("again"));  // one round at a time
  ASSERT_TRUE(WaitForRound(1));
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_STREQ(ResultWord(outcomes[slot].result), "sent") << outcomes[slot].reason;
    EXPECT_EQ(DownloadWrites(slot), expected);
    EXPECT_EQ(outcomes[slot].bytes, static_cast<std::int64_t>(Flatten(expected).size()));
    EXPECT_EQ(outcomes[slot].writes, static_cast<std::int64_t>(expected.size()));
  }
  // A start and an end for each slot, the start before the slot's first write.
  ASSERT_EQ(records.size(), 8u);
  for (int slot = 1; slot <= 4; ++slot) {
    int starts = 0;
    int ends = 0;
    for (const SlotRecord& record : records) {
      if (record.slot != slot) continue;
      EXPECT_EQ(record.board, "board-17");
      EXPECT_EQ(record.round, 1);
      if (record.event == SlotRecord::Event::Start) {
        EXPECT_EQ(ends, 0);
        ++starts;
      } else {
        EXPECT_STREQ(ResultWord(record.outcome.result), "sent");
        ++ends;
      }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
  }
}

// A programmer pulled mid-round, and one that never answers: each fails
// alone, with its reason; the others complete untouched.
TEST_F(StationTest, ASlotsFailureIsItsOwn) {
  auto station = MakeStation(4, [](int slot, LineTimeLink& link) {
    if (slot == 2) link.FailFromWrite(40);
    if (slot == 3) link.SetSilent(true);
  });
  ASSERT_TRUE(station->StartRound({}));
  ASSERT_TRUE(WaitForRound(1));
  EXPECT_STREQ(ResultWord(outcomes[2].result), "write_failed");
  EXPECT_NE(outcomes[2].reason.find("did not take"), std::string::npos) << outcomes[2].reason;
  // The window's advice ("Connessione Hardware") means nothing at a station.
  EXPECT_EQ(outcomes[2].reason.find("Connessione"), std::string::npos) << outcomes[2].reason;
  EXPECT_STREQ(ResultWord(outcomes[3].result), "no_programmer");
  EXPECT_TRUE(DownloadWrites(3).empty());
  for (const int slot : {1, 4}) {
    EXPECT_STREQ(ResultWord(outcomes[slot].result), "sent") << outcomes[slot].reason;
    EXPECT_EQ(DownloadWrites(slot), expected);
  }
}

TEST_F(StationTest, RoundsFollowEachOtherAndAskForTheProgrammerAgain) {
  auto station = MakeStation(2);
  ASSERT_TRUE(station->StartRound("a"));
  ASSERT_TRUE(WaitForRound(1));
  ASSERT_TRUE(station->StartRound("b", {2}));
  ASSERT_TRUE(WaitForRound(2));
  EXPECT_EQ(station->Round(), 2);
  // Each round begins with its own "V".
  const auto writes = links.at(2)->Writes();
  EXPECT_EQ(writes.front().bytes, Bytes{'V'});
  EXPECT_EQ(writes.size(), expected.size() + 1);  // a new link each round
  EXPECT_STREQ(ResultWord(outcomes[2].result), "sent");
  EXPECT_EQ(records.back().board, "b");
}

// The rules of a run of rounds that both front ends of the station follow.
class RoundRunnerTest : public StationTest {
 protected:
  std::unique_ptr<RoundRunner> MakeRunner(int count, RoundRunner::Rules rules) {
    LogOpening opening = DownloadLog::Open((dir.Path() / "log.jsonl").string());
    EXPECT_TRUE(opening.log) << opening.failure;
    log = std::move(opening.log);
    RoundRunner::Listener listener;
    listener.roundStarted = [this](int, const std::vector<int>& slots, const std::string& board) {
      started.push_back({board, slots});
    };
    listener.roundEnded = [this](int, const std::vector<SlotOutcome>&) { ++roundsEnded; };
    listener.runEnded = [this] { runEnded = true; };
    return std::make_unique<RoundRunner>(Setups(count), firmware, *log, Ports(), rules, listener);
  }

  bool WaitForRunEnd() {
    return QTest::qWaitFor([&] { return runEnded; }, 60000);
  }

  std::unique_ptr<DownloadLog> log;
  std::vector<std::pair<std::string, std::vector<int>>> started;
  bool runEnded = false;
};

// What comes while a round runs waits for it, in order; the programmers
// plugged in again during one round start together after it, each once; no
// round starts after the limit.
TEST_F(RoundRunnerTest, WhatComesDuringARoundWaitsForIt) {
  auto runner = MakeRunner(3, {4, true});
  ASSERT_TRUE(runner->Trigger("SN-1"));
  ASSERT_TRUE(runner->RoundRunning());
  runner->Replugged(2);
  ASSERT_TRUE(runner->Trigger("SN-2"));
  runner->Replugged(3);
  runner->Replugged(1);
  runner->Replugged(3);
  ASSERT_TRUE(WaitForRunEnd());
  const std::vector<std::pair<std::string, std::vector<int>>> rounds = {
      {"SN-1", {1, 2, 3}}, {"", {2}}, {"SN-2", {1, 2, 3}}, {"", {1, 3}}};
  EXPECT_EQ(started, rounds);
  EXPECT_EQ(roundsEnded, 4);
  EXPECT_FALSE(runner->TakesRounds());
  EXPECT_FALSE(runner->Trigger("SN-3"));
  EXPECT_EQ(runner->Tally().Total().sent, 9);
  EXPECT_EQ(runner->ExitStatus(), 0);
}

// The first signal lets the running round finish and ends the run; the
// second stops the round at once, and the run exits with the signal's status.
TEST_F(RoundRunnerTest, TheFirstSignalFinishesTheRoundTheSecondStopsIt) {
  for (const bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "twice" : "once");
    started.clear();
    runEnded = false;
    auto runner = MakeRunner(2, {});
    ASSERT_TRUE(runner->Trigger("SN-1"));
    EXPECT_EQ(runner->Signal(SIGINT), RoundRunner::SignalEffect::EndAfterRound);
    EXPECT_FALSE(runner->Trigger("SN-2"));
    if (twice) {
      EXPECT_EQ(runner->Signal(SIGINT), RoundRunner::SignalEffect::StopNow);
    }
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(started.size(), 1u);
    EXPECT_FALSE(runner->RoundRunning());
    EXPECT_EQ(runner->Signal(SIGINT), RoundRunner::SignalEffect::EndNow);
    EXPECT_EQ(runner->ExitStatus(), twice ? 128 + SIGINT : 0);
    EXPECT_EQ(runner->Tally().Total().sent, twice ? 0 : 2);
  }
}

}  // namespace
