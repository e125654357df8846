// The station engine in process, each slot on a link that holds every write
// for its time on a 57600-baud line, as a real adapter does.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include <csignal>

#include "log/DownloadLog.h"
#include "sim/LineTimeLink.h"
#include "station/RoundRunner.h"
#include "station/Station.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/LogRecords.h"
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
      // The slots make their ports on their own threads, at once.
      const std::lock_guard lock(mutex);
      auto link = std::make_unique<CountedOpens>(opens[slot]);
      if (prepare) prepare(slot, *link);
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

  // A link that counts its port's opens where they outlive it.
  class CountedOpens : public LineTimeLink {
   public:
    explicit CountedOpens(std::atomic<int>& opens) : opens_(opens) {}
    bool OpenPort(const std::string& deviceName, const std::string& settings) override {
      ++opens_;
      return LineTimeLink::OpenPort(deviceName, settings);
    }

   private:
    std::atomic<int>& opens_;
  };

  TempDir dir;
  std::map<int, std::atomic<int>> opens;  // per slot, over all its links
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
    LogOpening opening = DownloadLog::Open(LogPath());
    EXPECT_TRUE(opening.log) << opening.failure;
    log = std::move(opening.log);
    RoundRunner::Listener listener;
    listener.roundStarted = [this](int, const std::vector<int>& slots, const std::string& board) {
      started.push_back({board, slots});
    };
    listener.roundEnded = [this](int, const std::vector<SlotOutcome>&) { ++roundsEnded; };
    listener.runEnded = [this] { runEnded = true; };
    listener.said = [this](const std::string& event, const std::string& text, const std::string&) {
      said.push_back(event + ": " + text);
    };
    // A slot in `silent` has a programmer that does not answer: pulled.
    const auto pulled = [this](int slot, LineTimeLink& link) {
      link.SetSilent(silent.count(slot) > 0);
    };
    return std::make_unique<RoundRunner>(Setups(count), firmware, *log, Ports(pulled), rules,
                                         listener);
  }

  std::string LogPath() const { return (dir.Path() / "log.jsonl").string(); }

  // Starts a round by `start` and waits for its end.
  bool Round(const std::function<void()>& start) {
    const int before = roundsEnded;
    start();
    return QTest::qWaitFor([&] { return roundsEnded > before; }, 60000);
  }

  // The end records of the log: slot, board, attempt and result each, by slot.
  std::vector<std::string> Ends() {
    std::vector<std::string> ends;
    for (const QJsonObject& record : ReadLogRecords(LogPath())) {
      if (record["event"] != "end") continue;
      ends.push_back(std::to_string(record["slot"].toInt()) + " " +
                     record["board"].toString().toStdString() + " #" +
                     std::to_string(record["attempt"].toInt()) + " " +
                     record["result"].toString().toStdString());
    }
    std::sort(ends.begin(), ends.end());
    return ends;
  }

  bool WaitForRunEnd() {
    return QTest::qWaitFor([&] { return runEnded; }, 60000);
  }

  std::unique_ptr<DownloadLog> log;
  std::vector<std::pair<std::string, std::vector<int>>> started;
  std::vector<std::string> said;
  std::set<int> silent;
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

// A round that follows has its ports opened ahead as the round before ends;
// the run's last round leaves none opened for a round that never comes.
TEST_F(RoundRunnerTest, OnlyARoundThatFollowsHasItsPortsOpenedAhead) {
  auto runner = MakeRunner(2, {2, false});
  ASSERT_TRUE(Round([&] { runner->Trigger("SN-1"); }));
  ASSERT_TRUE(Round([&] { runner->Trigger("SN-2"); }));
  ASSERT_TRUE(WaitForRunEnd());
  runner.reset();  // the slots' threads have done all they were given
  for (int slot = 1; slot <= 2; ++slot) {
    // Ahead at the start, in each round (a line's link cannot be taken as
    // it is, so each round opens its own), and ahead after the first round.
    EXPECT_EQ(opens[slot], 1 + 2 + 1) << "slot " << slot;
  }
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

// Per slot, each scanned label is one slot's board; Start starts the slots
// that hold one, and each record carries its slot's own label.
TEST_F(RoundRunnerTest, EachScannedLabelIsOneSlotsBoard) {
  RoundRunner::Rules rules;
  rules.perSlot = true;
  auto runner = MakeRunner(3, rules);
  runner->Scan("SN-1");
  runner->Scan("#3");
  runner->Scan("SN-3");
  runner->Scan("SN-1");  // on slot 1 already
  ASSERT_TRUE(Round([&] { runner->Start(); }));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].second, (std::vector<int>{1, 3}));  // slot 2 holds no board: idle
  EXPECT_EQ(Ends(), (std::vector<std::string>{"1 SN-1 #1 sent", "3 SN-3 #1 sent"}));
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back().rfind("duplicate_label: Board SN-1 is already on slot 1 (fixture 1)", 0),
            0u)
      << said.back();
  // Nothing scanned: nothing starts, and the operator is told.
  EXPECT_FALSE(runner->Start());
  EXPECT_EQ(said.back().rfind("no_board:", 0), 0u) << said.back();
}

// A round with one programmer pulled: the slot holds its board, no new board
// starts until it is retried or rejected; a retry is the same board's next
// attempt, whether it fails again or succeeds; the counters count boards.
TEST_F(RoundRunnerTest, AFailedBoardIsHeldUntilRetriedOrRejected) {
  for (const bool perSlot : {true, false}) {
    SCOPED_TRACE(perSlot ? "per slot" : "per round");
    std::filesystem::remove(LogPath());
    said.clear();
    RoundRunner::Rules rules;
    rules.perSlot = perSlot;
    auto runner = MakeRunner(2, rules);
    silent = {2};
    ASSERT_TRUE(Round([&] {
      if (perSlot) {
        runner->Scan("SN-1");
        runner->Scan("SN-2");
        runner->Start();
      } else {
        runner->Trigger("SN-1");
      }
    }));
    const std::string held = perSlot ? "SN-2" : "SN-1";
    EXPECT_TRUE(runner->AnyHeld());
    EXPECT_NE(runner->HeldText().find("slot 2 (fixture 2) holds board " + held), std::string::npos);

    // Refused while held: Start, a new label, an empty line; nothing is sent.
    const std::size_t records = ReadLogRecords(LogPath()).size();
    EXPECT_FALSE(runner->Start());
    EXPECT_FALSE(runner->Trigger("SN-9"));
    EXPECT_EQ(said.back().rfind("boards_held: Failed and held: slot 2 (fixture 2)", 0), 0u)
        << said.back();
    EXPECT_FALSE(runner->RoundRunning());
    EXPECT_EQ(ReadLogRecords(LogPath()).size(), records);

    // Retried with the programmer still missing, then plugged back in.
    ASSERT_TRUE(Round([&] {
      if (perSlot) {
        runner->Scan("SN-2");
      } else {
        runner->Retry({2});
      }
    }));
    silent.clear();
    ASSERT_TRUE(Round([&] { runner->Retry(); }));
    EXPECT_FALSE(runner->AnyHeld());
    EXPECT_EQ(Ends(), (std::vector<std::string>{"1 SN-1 #1 sent", "2 " + held + " #1 no_programmer",
                                                "2 " + held + " #2 no_programmer",
                                                "2 " + held + " #3 sent"}));
    const RunTally::SlotTotals total = runner->Tally().Total();
    EXPECT_EQ(total.sent, 2);
    EXPECT_EQ(total.held, 0);
    EXPECT_EQ(total.attempts, 4);
    EXPECT_EQ(total.firstPass, 1);
    EXPECT_EQ(YieldText(total.FirstPassYield()), "50.0 %");
    EXPECT_EQ(runner->Tally().Slots()[1].sent, 1);  // one board, not three
    EXPECT_EQ(runner->Tally().Rounds(), 1);         // tried again in its own round
    for (const QJsonObject& record : ReadLogRecords(LogPath())) EXPECT_EQ(record["round"], 1);
    EXPECT_EQ(runner->ExitStatus(), 4);  // some attempt failed
  }
}

// Rejected by the reject code: one record per held board, with its slot,
// board and the download id of its last attempt; its slot is free again.
TEST_F(RoundRunnerTest, RejectingPutsEachHeldBoardOnRecord) {
  RoundRunner::Rules rules;
  rules.perSlot = true;
  rules.rejectCode = "SCRAP";
  auto runner = MakeRunner(3, rules);
  silent = {1, 3};
  ASSERT_TRUE(Round([&] {
    for (const char* label : {"SN-1", "SN-2", "SN-3"}) runner->Scan(label);
    runner->Start();
  }));
  runner->Scan("SCRAP");
  EXPECT_FALSE(runner->AnyHeld());
  std::map<std::string, std::string> lastAttempt;  // download id of each board's end
  std::vector<std::string> rejected;
  for (const QJsonObject& record : ReadLogRecords(LogPath())) {
    const std::string board = record["board"].toString().toStdString();
    if (record["event"] == "end")
      lastAttempt[board] = record["download_id"].toString().toStdString();
    if (record["event"] != "rejected") continue;
    rejected.push_back(std::to_string(record["slot"].toInt()) + " " + board);
    EXPECT_EQ(record["download_id"].toString().toStdString(), lastAttempt[board]);
    EXPECT_EQ(record["attempt"], 1);
  }
  EXPECT_EQ(rejected, (std::vector<std::string>{"1 SN-1", "3 SN-3"}));
  const RunTally::SlotTotals total = runner->Tally().Total();
  EXPECT_EQ(total.sent, 1);
  EXPECT_EQ(total.rejected, 2);
  EXPECT_EQ(total.held, 0);
  EXPECT_EQ(YieldText(total.FirstPassYield()), "33.3 %");
  // The slots are free again: the next labels go to slots 1 and 3... in order.
  silent.clear();
  runner->Scan("SN-4");
  EXPECT_EQ(runner->Board(1).label, "SN-4");
  EXPECT_EQ(runner->Board(1).stage, SlotBoards::Stage::Assigned);
}

// Per slot, a programmer plugged in again starts its slot only when the slot
// holds a board: a new one, or the failed one it holds, tried again.
TEST_F(RoundRunnerTest, AReplugStartsASlotOnlyWithABoard) {
  RoundRunner::Rules rules;
  rules.perSlot = true;
  rules.replugs = true;
  auto runner = MakeRunner(2, rules);
  runner->Replugged(1);
  EXPECT_FALSE(runner->RoundRunning());
  EXPECT_EQ(said.back().rfind("no_board: slot 1 (fixture 1): the programmer is back", 0), 0u)
      << said.back();
  runner->Scan("SN-1");
  silent = {1};
  ASSERT_TRUE(Round([&] { runner->Replugged(1); }));
  silent.clear();
  ASSERT_TRUE(Round([&] { runner->Replugged(1); }));
  EXPECT_EQ(started,
            (std::vector<std::pair<std::string, std::vector<int>>>{{"SN-1", {1}}, {"SN-1", {1}}}));
  EXPECT_EQ(Ends(), (std::vector<std::string>{"1 SN-1 #1 no_programmer", "1 SN-1 #2 sent"}));
}

// A rejection that cannot be put on record rejects nothing: the slot still
// holds the board, and the operator is told why.
TEST_F(RoundRunnerTest, ARejectionNotOnRecordLeavesTheBoardHeld) {
  auto runner = MakeRunner(1, {});
  silent = {1};
  ASSERT_TRUE(Round([&] { runner->Trigger("SN-1"); }));
  // The log's path leads to a folder now: no new log can begin there.
  std::filesystem::remove(LogPath());
  std::filesystem::create_directory(LogPath());
  runner->Reject();
  EXPECT_EQ(said.back().rfind("reject_failed: The rejection of slot 1 (fixture 1)'s board SN-1 "
                              "could not be put on record, so the slot still holds it",
                              0),
            0u)
      << said.back();
  EXPECT_TRUE(runner->AnyHeld());
  EXPECT_EQ(runner->Tally().Total().rejected, 0);
  std::filesystem::remove(LogPath());
  runner->Reject();
  EXPECT_FALSE(runner->AnyHeld());
  EXPECT_EQ(runner->Tally().Total().rejected, 1);
  const std::vector<QJsonObject> records = ReadLogRecords(LogPath());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["event"], "rejected");
}

// Round numbers go on after the last round the log holds for this host.
TEST_F(RoundRunnerTest, RoundNumbersGoOnAcrossSessions) {
  std::vector<int> rounds;
  for (int session = 1; session <= 2; ++session) {
    auto runner = MakeRunner(1, {});
    ASSERT_TRUE(Round([&] { runner->Trigger("a"); }));
    ASSERT_TRUE(Round([&] { runner->Trigger("b"); }));
  }
  for (const QJsonObject& record : ReadLogRecords(LogPath())) {
    if (record["event"] == "end") rounds.push_back(record["round"].toInt());
  }
  EXPECT_EQ(rounds, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
