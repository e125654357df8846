/*
 * Drives DownloadController through ControllerFixture's fake serial link and headless window, one
 * Tick at a time, and checks each download against the exact bytes written, the state of the
 * window's controls and what a DownloadObserver is told. Each test loads an image with OpenFile,
 * then calls StartDownload, whose FrameB write happens before any tick. TickUntilIdle then returns
 * the writes of each tick until the download stops. Faults are injected through the link's
 * failFromWrite, failKind and flushFails fields, and every write failure is checked against one
 * shared end state. PlanDownload and ExpectedDownloadWrites supply the expected wire contents that
 * the recorded writes are compared with.
 */
#include "tests/support/ControllerFixture.h"
#include "tests/support/ExpectedDownload.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<Bytes>;
using mot::S2;

// Builds a 62-byte packet that starts with the given bytes and is zero-filled after them, the
// length of every data packet on the wire.
Bytes Packet(std::initializer_list<std::uint8_t> head) {
  Bytes packet(62, 0x00);
  std::copy(head.begin(), head.end(), packet.begin());
  return packet;
}

class Download : public ControllerFixture {
 protected:
  void SetUp() override { Identify(); }

  // Clears the writes first, so that link.writes holds only this download, starting with its
  // FrameB.
  void Start() {
    link.writes.clear();
    ASSERT_EQ(controller.StartDownload(), StartOutcome::Started);
  }
};

// One data byte AB at 0x8000, started from the window: the writes tick by tick.
TEST_F(Download, FollowsTheWorkedExampleTickByTick) {
  // One byte makes a single page in area 0. That page goes out as one row write and five 62-byte
  // packets, and only the first packet carries the byte.
  OpenFile({S2(0x8000, {0xAB})});
  Start();
  EXPECT_EQ(link.writes, (Writes{{0x42, 0x01, 0x08, 0x00}}));

  // The expected list has 17 ticks. Ticks 1 to 8 alternate default rows with empty ticks, and tick
  // 9 is empty. Tick 10 carries the area's row, ticks 11 to 15 carry the five packets, and tick 15
  // also carries the 6-byte FrameA. Ticks 16 and 17 write nothing while the download winds down.
  const auto ticks = TickUntilIdle();
  const Bytes zeros(62, 0x00);
  const std::vector<Writes> expected = {
      {{0x24, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {},
      {{0x25, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {},
      {{0x26, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {},
      {{0x27, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {},
      {},
      {{0x24, 0x06, 0x80, 0x00, 0x01, 0x00, 0x0E, 0x07, 0xC0}},
      {Packet({0x40, 0x01, 0xAB})},
      {zeros},
      {zeros},
      {zeros},
      {zeros, {0x41, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {},
      {},
  };
  // Checks the size with ASSERT before the loop, so that a run with fewer ticks fails here rather
  // than indexing past the end of either vector.
  ASSERT_EQ(ticks.size(), expected.size());
  for (std::size_t tick = 0; tick < ticks.size(); ++tick) {
    EXPECT_EQ(ticks[tick], expected[tick]) << "tick " << tick + 1;
  }
  // At the end, the tick timer and the blink are stopped, the request is cleared and the step is
  // back at the first default row. The port stays open for the next download.
  ASSERT_EQ(window.messages.back().text, "Download terminato");
  EXPECT_FALSE(window.checkConnection.enabled);
  EXPECT_FALSE(window.blinkAttendere.enabled);
  EXPECT_FALSE(window.attendereVisible);
  EXPECT_FALSE(controller.DownloadRequested);
  EXPECT_EQ(controller.DownloadStep, step::SendDefaultRow);
  EXPECT_TRUE(link.open);
}

// The plan the state machine walks is what the wire carries: its writes, in
// their ticks, and its counts of writes, bytes and ticks.
TEST_F(Download, ThePlanIsWhatTheWireCarriesTickByTick) {
  OpenFile([] {
    std::vector<std::string> lines = mot::Run(0x8000, 0x8000 + 300, 32);
    for (auto& line : mot::Run(0xFD00, 0xFD20, 16)) lines.push_back(line);
    return lines;
  }());
  const DownloadPlan plan = PlanDownload(generico, 7);
  Start();
  const Writes startWrites = link.writes;
  const auto ticks = TickUntilIdle();
  EXPECT_EQ(link.writes, ExpectedDownloadWrites(generico));
  ASSERT_EQ(static_cast<std::int64_t>(ticks.size()), plan.Ticks());
  EXPECT_EQ(static_cast<std::int64_t>(link.writes.size()), controller.WritesPlanned());
  EXPECT_EQ(controller.WritesPlanned(), static_cast<std::int64_t>(plan.Writes().size()));
  EXPECT_EQ(plan.ByteCount(), static_cast<std::int64_t>(Flatten(link.writes).size()));
  // The plan counts 20 ms per tick.
  EXPECT_EQ(plan.Milliseconds(), plan.Ticks() * 20);

  // Slot 0 collects the writes the plan puts at tick 0, which StartDownload makes itself. Slot k
  // collects those of tick k. The call to at() throws if the plan places a write beyond the ticks
  // that actually ran.
  std::vector<Writes> planned(ticks.size() + 1);
  for (const PlannedWrite& write : plan.Writes()) {
    const auto bytes = plan.BytesOf(write);
    planned.at(static_cast<std::size_t>(write.tick)).emplace_back(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(planned[0], startWrites);
  for (std::size_t tick = 0; tick < ticks.size(); ++tick) {
    EXPECT_EQ(ticks[tick], planned[tick + 1]) << "tick " << tick + 1;
  }
}

TEST_F(Download, LoadedButNotStartedTicksWriteNothing) {
  OpenFile({S2(0x8000, {0xAB})});
  // With a file loaded, the tick timer runs, but without StartDownload a tick puts nothing on the
  // wire.
  EXPECT_TRUE(window.checkConnection.enabled);
  link.writes.clear();
  for (int tick = 0; tick < 10; ++tick) controller.Tick();
  EXPECT_TRUE(link.writes.empty());
}

TEST_F(Download, SendsEveryPacketOfAreasZeroToTwoWithFrameAOnlyAfterAreaZero) {
  OpenFile([] {
    std::vector<std::string> lines = mot::Run(0x8000, 0x8000 + 300, 32);
    for (auto& line : mot::Run(0xFD00, 0xFD20, 16)) lines.push_back(line);
    for (auto& line : mot::Run(0x10000, 0x10000 + 513, 32)) lines.push_back(line);
    return lines;
  }());
  // The three runs give area 0 its 300 bytes, area 1 the block at 0xFD00 and area 2 the 513 bytes
  // above 0xFFFF.
  ASSERT_EQ(generico.TargetRowCounts[0], 3);
  Start();
  const auto ticks = TickUntilIdle();
  EXPECT_EQ(link.writes, ExpectedDownloadWrites(generico));
  // 9 default-row ticks, then row + packets per area (2, 1, 3 pages), 2 to finish.
  EXPECT_EQ(ticks.size(), 9u + (1 + 10) + (1 + 5) + (1 + 15) + 2);
  int frameAs = 0;
  // FrameA is the only 6-byte write: FrameB has 4 bytes, rows 9 and packets 62.
  for (const Bytes& write : link.writes) frameAs += write.size() == 6;
  EXPECT_EQ(frameAs, 1);
  EXPECT_EQ(window.messages.back().text, "Download terminato");
}

TEST_F(Download, AnImageWithoutDataIsRefusedBeforeAnythingIsSent) {
  OpenFile({});
  // An empty image leaves area 0 with no rows, which StartDownload refuses before FrameB is
  // written.
  ASSERT_EQ(generico.TargetRowCounts[0], 0);
  link.writes.clear();
  EXPECT_EQ(controller.StartDownload(), StartOutcome::Refused);
  EXPECT_TRUE(link.writes.empty());
  EXPECT_FALSE(controller.DownloadRequested);
  EXPECT_EQ(window.messages.back().text,
            "Scaricamento non possibile: l'immagine non contiene dati");
  EXPECT_TRUE(window.IsEnabled(WindowControl::FileMenu));
}

TEST_F(Download, ASecondDownloadStartsAgainFromDefaultRowZero) {
  OpenFile({S2(0x8000, {0xAB})});
  Start();
  TickUntilIdle();
  // A finished download leaves Start disabled until a new file is loaded.
  EXPECT_FALSE(window.IsEnabled(WindowControl::StartButton));

  OpenFile(mot::Run(0x9000, 0x9000 + 600, 40));
  EXPECT_TRUE(window.IsEnabled(WindowControl::StartButton));
  Start();
  TickUntilIdle();
  // Start cleared the first download's writes. Matching the whole expected sequence therefore
  // shows that the second run begins again at default row zero.
  EXPECT_EQ(link.writes, ExpectedDownloadWrites(generico));
  EXPECT_EQ(window.messages.back().text, "Download terminato");
}

TEST_F(Download, ControlsFollowTheDownload) {
  OpenFile({S2(0x8000, {0xAB})});
  EXPECT_TRUE(window.IsEnabled(WindowControl::TargetOptions));
  Start();
  EXPECT_FALSE(window.IsEnabled(WindowControl::StartButton));
  EXPECT_FALSE(window.IsEnabled(WindowControl::FileMenu));
  EXPECT_TRUE(window.blinkAttendere.enabled);
  // After only FrameB has gone out, progress sits below 20.
  EXPECT_LT(window.progress, 20);  // FrameB is the first write of the download
  EXPECT_EQ(controller.SelectedTarget, 1806);

  // No load while the download runs.
  const std::size_t messages = window.messages.size();
  // A load during the download fails with a nonzero status and one more message. Area 0 still
  // starts at 0x8000, so the image in use is not replaced.
  EXPECT_NE(controller.OpenFile(dir.Write("other.mot", mot::File({}))).status, 0);
  EXPECT_EQ(window.messages.size(), messages + 1);
  EXPECT_EQ(generico.MemoryAreas[0].startAddress, 0x8000);

  int lastProgress = 0;
  // The loop runs until the tick timer stops, and the bar must never move backwards on the way.
  while (window.checkConnection.enabled) {
    controller.Tick();
    EXPECT_GE(window.progress, lastProgress);
    lastProgress = window.progress;
  }
  EXPECT_EQ(window.progress, 100);
  EXPECT_TRUE(window.IsEnabled(WindowControl::FileMenu));
  EXPECT_FALSE(window.IsEnabled(WindowControl::StartButton));
  EXPECT_TRUE(window.IsEnabled(WindowControl::TargetOptions));
}

TEST_F(Download, BlinkAlternatesTheLabel) {
  // Each BlinkTick flips the label, and the first one makes it visible.
  controller.BlinkTick();
  EXPECT_TRUE(window.attendereVisible);
  controller.BlinkTick();
  EXPECT_FALSE(window.attendereVisible);
  controller.BlinkTick();
  EXPECT_TRUE(window.attendereVisible);
}

// Everything a failed write leaves behind: no success, the port closed, and the
// way back through "Connessione Hardware".
void ExpectStoppedAndDisconnected(const HeadlessWindow& window, const FakeSerialLink& link,
                                  const DownloadController& controller) {
  // Shared end state for every write failure: no message claims success, the timer and blink are
  // stopped, and the port is closed. Only the connect button remains enabled, while the file menu
  // and Start stay disabled.
  ASSERT_FALSE(window.messages.empty());
  EXPECT_EQ(window.messages.back().text,
            "Scaricamento interrotto: errore di scrittura sulla porta");
  for (const Message& message : window.messages) EXPECT_NE(message.text, "Download terminato");
  EXPECT_FALSE(window.checkConnection.enabled);
  EXPECT_FALSE(window.blinkAttendere.enabled);
  EXPECT_FALSE(window.attendereVisible);
  EXPECT_FALSE(controller.DownloadRequested);
  EXPECT_LT(window.progress, 100);
  EXPECT_FALSE(link.open);
  EXPECT_EQ(window.connectionCaption, "Dispositivo Hardware Disconnesso");
  EXPECT_EQ(window.connectionColour, kDarkRed);
  EXPECT_TRUE(window.IsEnabled(WindowControl::ConnectButton));
  EXPECT_FALSE(window.IsEnabled(WindowControl::FileMenu));
  EXPECT_FALSE(window.IsEnabled(WindowControl::StartButton));
}

TEST_F(Download, AFailedWriteStopsTheDownloadAndClosesThePort) {
  OpenFile(mot::Run(0x8000, 0x8000 + 2000, 32));
  Start();
  // Set after Start, so FrameB has already gone out. The 12 writes after it succeed, and write 14
  // of the 47 fails with 13 gone out, as the details below report.
  link.failFromWrite = 12;  // programmer unplugged 12 writes after FrameB
  const auto ticks = TickUntilIdle();
  // Fewer than 30 ticks shows the download stopped early instead of running to its end.
  EXPECT_LT(ticks.size(), 30u);
  ExpectStoppedAndDisconnected(window, link, controller);
  EXPECT_NE(window.messages.back().details.find(
                "\\\\.\\COM1 did not take packet 2 of page 1 of area 0 (write 14, 62 bytes): "
                "nothing of it was sent (Input/output error). 13 of 47 writes had gone out"),
            std::string::npos)
      << window.messages.back().details;

  // Once stopped, a further tick writes nothing.
  const std::size_t writes = link.writes.size();
  controller.Tick();
  EXPECT_EQ(link.writes.size(), writes);
}

// The port took the bytes and failed while sending them, or failed to
// confirm the write before: that is what the operator is told, the write
// never confirmed is not counted as gone out, and it is still a failure.
struct Unconfirmed {
  // Which write the link leaves unconfirmed, and the text its details must contain.
  WriteFailure::Kind kind;
  const char* details;
};
class DownloadUnconfirmed : public Download, public ::testing::WithParamInterface<Unconfirmed> {};

TEST_P(DownloadUnconfirmed, AWriteHandedOverButNotConfirmedIsAFailureThatSaysSo) {
  OpenFile(mot::Run(0x8000, 0x8000 + 2000, 32));
  Start();
  link.failFromWrite = 12;
  link.failKind = GetParam().kind;
  TickUntilIdle();
  ExpectStoppedAndDisconnected(window, link, controller);
  EXPECT_NE(window.messages.back().details.find(GetParam().details), std::string::npos)
      << window.messages.back().details;
}

// The same fault point is used for both kinds. With NotConfirmed, write 14 itself is unconfirmed,
// so 13 of 47 writes count as gone out. With EarlierNotConfirmed, write 13 is unconfirmed, so only
// 12 count.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DownloadUnconfirmed,
    ::testing::Values(
        Unconfirmed{WriteFailure::Kind::NotConfirmed,
                    "The whole of packet 2 of page 1 of area 0 (write 14, 62 bytes) was handed "
                    "to \\\\.\\COM1, but the port failed before confirming that it had sent it, "
                    "so the programmer may not hold it (Input/output error). 13 of 47 writes had "
                    "gone out"},
        Unconfirmed{WriteFailure::Kind::EarlierNotConfirmed,
                    "Nothing of packet 2 of page 1 of area 0 (write 14, 62 bytes) was sent: the "
                    "whole of the write before it was handed to \\\\.\\COM1, but the port "
                    "failed before confirming that it had sent it, so the programmer may not hold "
                    "it (Input/output error). 12 of 47 writes had gone out"}));

// A cable pulled during the last write shows only when the port is drained.
TEST_F(Download, APortThatFailsAfterTheLastWriteIsNotReportedAsSuccess) {
  OpenFile({S2(0x8000, {0xAB})});
  Start();
  link.flushFails = true;
  TickUntilIdle();
  // All 12 writes go out: FrameB, four default rows, one row, five packets and FrameA. The failure
  // appears only when the port is drained after FrameA.
  EXPECT_EQ(link.writes.size(), 1u + 4 + 1 + 5 + 1);
  ExpectStoppedAndDisconnected(window, link, controller);
  EXPECT_NE(window.messages.back().details.find("The whole of FrameA (write 12, 6 bytes) was "
                                                "handed to"),
            std::string::npos)
      << window.messages.back().details;
}

TEST_F(Download, AFailedFrameBStopsTheDownloadBeforeAnyRow) {
  OpenFile({S2(0x8000, {0xAB})});
  // With the fault at 0, the very next write, FrameB, fails inside StartDownload itself.
  link.failFromWrite = 0;  // FrameB, the next write, fails
  link.writes.clear();
  EXPECT_EQ(controller.StartDownload(), StartOutcome::Failed);
  // The failed start never ran a tick, and the failed FrameB is not among the recorded writes.
  EXPECT_TRUE(TickUntilIdle().empty());
  EXPECT_TRUE(link.writes.empty());
  ExpectStoppedAndDisconnected(window, link, controller);
  EXPECT_NE(window.messages.back().details.find("FrameB (write 1, 4 bytes)"), std::string::npos);
}

// After a failed write the operator connects again, without restarting: the
// search tries every port once more, at its own pace, and a download completes.
TEST_F(Download, ConnectingAgainAfterAFailedWriteFindsTheProgrammerAndDownloads) {
  OpenFile(mot::Run(0x8000, 0x8000 + 600, 32));
  Start();
  link.failFromWrite = 8;
  TickUntilIdle();
  ASSERT_TRUE(window.IsEnabled(WindowControl::ConnectButton));

  // Setting -1 lets later writes through, as the completed download below shows.
  link.failFromWrite = -1;
  controller.Connect(discovery);
  EXPECT_FALSE(window.IsEnabled(WindowControl::ConnectButton));
  // The reconnect search ticks every 100 ms, slower than the 20 ms ticks of a download. Two ticks
  // are enough for it to open COM1 and identify the programmer.
  EXPECT_EQ(window.checkConnection.interval, 100);
  EXPECT_TRUE(window.checkConnection.enabled);
  controller.Tick();
  controller.Tick();
  ASSERT_EQ(controller.DownloadStep, step::SendDefaultRow);
  EXPECT_EQ(window.connectionCaption, "Dispositivo Hardware Presente");
  EXPECT_EQ(link.openDevice, "\\\\.\\COM1");

  // The file is loaded again, because a failed download leaves Start disabled.
  OpenFile(mot::Run(0x8000, 0x8000 + 600, 32));
  Start();
  TickUntilIdle();
  EXPECT_EQ(link.writes, ExpectedDownloadWrites(generico));
  EXPECT_EQ(window.messages.back().text, "Download terminato");
  EXPECT_EQ(window.progress, 100);
}

TEST_F(Download, AnImageWhoseAreasAreNotLeadingIsRefusedBeforeAnythingIsSent) {
  // The area at 0xFD00 exists but area 0 does not, so the areas do not start from zero and nothing
  // is sent.
  OpenFile(mot::Run(0xFD00, 0xFD40, 16));  // the high page alone: area 1 without area 0
  ASSERT_FALSE(generico.MemoryAreas[0].IsPresent());
  link.writes.clear();
  EXPECT_EQ(controller.StartDownload(), StartOutcome::Refused);
  EXPECT_TRUE(link.writes.empty());
  EXPECT_FALSE(controller.DownloadRequested);
  EXPECT_EQ(window.messages.back().text,
            "Scaricamento non possibile: aree dell'immagine non consecutive");
  EXPECT_TRUE(window.IsEnabled(WindowControl::FileMenu));
}

TEST_F(Download, ATargetOptionSendsFrameBAndBuildsOnlyItsTable) {
  OpenFile({S2(0x8000, {0xAB})});
  link.writes.clear();
  // Choosing a target sends its own FrameB at once. It rebuilds only that target's row table and
  // leaves table 0 empty.
  controller.SelectTarget(4);
  EXPECT_EQ(link.writes, (Writes{{0x42, 0x01, 0x05, 0x00}}));
  EXPECT_EQ(controller.SelectedTarget, 1032);
  EXPECT_EQ(generico.TargetRowCounts[4], 1);
  EXPECT_EQ(generico.TargetRowCounts[0], 0);
}

// Every download goes on record: told before its first write and after its last.
class RecordingObserver : public DownloadObserver {
 public:
  // Records how many bytes had been sent at the moment of the call. Returning false from here
  // stops the download before anything is written.
  bool DownloadStarting(const DownloadController& controller) override {
    starts.push_back(controller.Link().BytesSent());
    return allow;
  }
  void DownloadEnded(const DownloadController&, const DownloadOutcome& ending) override {
    endings.push_back(ending);
  }
  bool allow = true;
  std::vector<std::int64_t> starts;  // bytes the link had sent when told
  std::vector<DownloadOutcome> endings;
};

TEST_F(Download, TheObserverHearsOfEveryStartAndEnd) {
  RecordingObserver observer;
  controller.AddObserver(&observer);
  OpenFile({S2(0x8000, {0xAB})});
  const std::int64_t before = link.BytesSent();
  Start();
  TickUntilIdle();
  // Only one start was recorded, with the byte count from before Start, so the observer was told
  // before FrameB went out.
  ASSERT_EQ(observer.starts, std::vector<std::int64_t>{before});  // before FrameB
  ASSERT_EQ(observer.endings.size(), 1u);
  EXPECT_STREQ(ResultWord(observer.endings[0].result), "sent");
  // The 12 writes are FrameB, four default rows, one row, five packets and FrameA.
  EXPECT_EQ(observer.endings[0].writes, 12);
  EXPECT_EQ(observer.endings[0].bytes, static_cast<std::int64_t>(Flatten(link.writes).size()));

  OpenFile(mot::Run(0x8000, 0x8000 + 2000, 32));
  Start();
  link.failFromWrite = 3;
  TickUntilIdle();
  ASSERT_EQ(observer.endings.size(), 2u);
  EXPECT_STREQ(ResultWord(observer.endings[1].result), "write_failed");
  EXPECT_NE(observer.endings[1].reason.find("did not take"), std::string::npos);
  // The fault is set after FrameB, and three more writes pass, so four had gone out when the fifth
  // failed.
  EXPECT_EQ(observer.endings[1].writes, 4);
}

TEST_F(Download, NothingIsSentWhenTheObserverCannotRecordTheStart) {
  RecordingObserver observer;
  observer.allow = false;
  controller.AddObserver(&observer);
  OpenFile({S2(0x8000, {0xAB})});
  link.writes.clear();
  EXPECT_EQ(controller.StartDownload(), StartOutcome::Refused);
  // After the observer's refusal, ticks still write nothing, and no ending is reported for a start
  // that never happened.
  for (int tick = 0; tick < 10; ++tick) controller.Tick();
  EXPECT_TRUE(link.writes.empty());
  EXPECT_TRUE(observer.endings.empty());
}

// A refused image ends as refused, with the box in one line, and never began:
// no start was asked of the observer.
TEST_F(Download, ARefusedImageEndsAsRefusedWithoutAStart) {
  RecordingObserver observer;
  controller.AddObserver(&observer);
  OpenFile(mot::Run(0xFD00, 0xFD40, 16));  // area 1 without area 0
  EXPECT_EQ(controller.StartDownload(), StartOutcome::Refused);
  EXPECT_TRUE(observer.starts.empty());
  ASSERT_EQ(observer.endings.size(), 1u);
  EXPECT_EQ(observer.endings[0].result, DownloadResult::Refused);
  // The reason joins the window's message and its details with ": ", and the writes count is zero.
  EXPECT_EQ(observer.endings[0].reason,
            "Scaricamento non possibile: aree dell'immagine non consecutive: An area before a "
            "present area is absent, so the programmer would receive the rows and packets of the "
            "wrong areas. Nothing was sent.");
  EXPECT_EQ(observer.endings[0].writes, 0);
}

TEST_F(Download, AnInterruptedDownloadStopsAndIsRecordedSo) {
  RecordingObserver observer;
  controller.AddObserver(&observer);
  OpenFile(mot::Run(0x8000, 0x8000 + 2000, 32));
  Start();
  // After 20 ticks the download is still running, so the interrupt stops it part way through.
  for (int tick = 0; tick < 20; ++tick) controller.Tick();
  controller.Interrupt("Ctrl-C");
  EXPECT_FALSE(window.checkConnection.enabled);
  const std::size_t writes = link.writes.size();
  // After the interrupt, a tick adds no writes. The one ending carries the reason string that was
  // passed to Interrupt.
  controller.Tick();
  EXPECT_EQ(link.writes.size(), writes);
  ASSERT_EQ(observer.endings.size(), 1u);
  EXPECT_STREQ(ResultWord(observer.endings[0].result), "interrupted");
  EXPECT_EQ(observer.endings[0].reason, "Ctrl-C");
}

}  // namespace
