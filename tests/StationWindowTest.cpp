// The station window qz20-station, offscreen, driven by its keys and buttons
// on virtual programmers. Under Xvfb (QT_QPA_PLATFORM=xcb) with
// QZ20_STATION_SCREENSHOT=FILE, the four-slot round with a pulled programmer
// saves its picture there: docs/station.png is made so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "station/SerialSlotPort.h"
#include "station/StationStartup.h"
#include "stationui/ElidedLabel.h"
#include "stationui/FittedWord.h"
#include "stationui/OperatorText.h"
#include "stationui/ReasonLine.h"
#include "stationui/RecentDownloads.h"
#include "stationui/ScanField.h"
#include "stationui/SlotTile.h"
#include "stationui/StationWindow.h"
#include "tests/support/GatedSlotPorts.h"
#include "tests/support/HostPace.h"
#include "tests/support/LogRecords.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/StationWindowFixture.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Standard output kept while it lives.
struct CapturedOutput {
  CapturedOutput() : shown(std::cout.rdbuf(text.rdbuf())) {}
  ~CapturedOutput() { std::cout.rdbuf(shown); }
  std::ostringstream text;
  std::streambuf* shown;
};

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class StationWindowTest : public StationWindowFixture {
 protected:
  // A programmer that will be pulled is reached through a link of its own,
  // which goes with it, as a pulled adapter's udev name does: its bare
  // pseudo-terminal may meanwhile be given to another test's programmer,
  // which the window would take for this one plugged in again.
  SimProcess& AddPulledSim() {
    const std::string link = Path("pulled-" + std::to_string(sims.size() + 1));
    SimProcess& sim = AddSim({"--link", Q(link)});
    ports.back() = link;
    return sim;
  }

  void Open(StationOptions options = {}) {
    options.firmware = firmware;
    options.log = log;
    options.ports = ports;
    StationStartup startup = PrepareStation(options);
    ASSERT_EQ(startup.refusal, StationStartup::Refusal::None) << startup.error;
    window = std::make_unique<StationWindow>(std::move(startup), options, slotPorts);
    window->resize(1366, 700);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kRoundBoundMs));
  }

  // Delivers what is pending (layout, repaints), so that the window shows
  // what it was last told.
  static void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
  }

  // Keys go where the window's focus is, as an operator's and a scanner's do.
  void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
  void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }

  QString Line(int slot, const char* name) { return Find<ElidedLabel>(Tile(slot), name)->Text(); }

  QPushButton* Restart(int slot) { return Find<QPushButton>(Tile(slot), "restart"); }
  QString Totals() { return Find<QLabel>(window.get(), "totals")->text(); }
  QWidget* ScanFieldWidget() { return Find<ScanField>(window.get(), "scanField"); }
  QStringList RecentLines() {
    QStringList lines;
    auto* list = Find<QListWidget>(window.get(), "recentDownloads");
    for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
    return lines;
  }

  QJsonObject Report(int n) {
    sims.at(static_cast<std::size_t>(n - 1))->Finish(true);
    return ReadSimReport(Path("report-" + std::to_string(n) + ".json"));
  }
};

// Three rounds on three programmers, started by F5, by a scanned label with
// Return, and by Space on the empty scan field; the focus never leaves the
// scan field, and keys pressed during a round start nothing. The first round
// is held mid-way while its tiles are looked at. Every slot's writes keep the
// line's pace, as the host's own record shows.
TEST_F(StationWindowTest, RoundsStartFromTheKeysAndEveryBoardIsCounted) {
  for (int n = 0; n < 3; ++n) AddSim();
  const ScopedVariable record("QZ20_WRITE_RECORD", Path("writes.jsonl"));
  GateTheWrites();
  gate->HoldFromWrite(10);
  Open();
  QWidget* scan = ScanFieldWidget();
  EXPECT_EQ(QApplication::focusWidget(), scan);
  EXPECT_EQ(Word(1), "WAITING");
  EXPECT_EQ(Totals(), "Since start: 0 sent, 0 held, 0 rejected; first-pass yield -");

  Press(Qt::Key_F5);
  ASSERT_TRUE(window->RoundRunning());
  Press(Qt::Key_Space);
  Press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), scan);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate->Holding() == 3; }, kRoundBoundMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Word(1) == "SENDING"; }, kRoundBoundMs));
  auto* progress = Find<QProgressBar>(Tile(1), "progress");
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, kRoundBoundMs));
  EXPECT_TRUE(progress->text().contains(QRegularExpression("^\\d+ % · 0:0\\d left$")))
      << progress->text().toStdString();
  EXPECT_TRUE(window->RoundRunning());
  gate->Open();
  ASSERT_TRUE(WaitForRoundEnd());
  for (int slot = 1; slot <= 3; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(Word(slot), "SENT");
    EXPECT_EQ(Find<FittedWord>(Tile(slot), "word")->Band(), QColor(27, 122, 47));
    EXPECT_EQ(Find<QProgressBar>(Tile(slot), "progress")->value(), 100);
    EXPECT_EQ(Line(slot, "counts"), "1 sent · 0 rej.");
    EXPECT_FALSE(Restart(slot)->isVisible());
  }
  EXPECT_EQ(Totals(), "Since start: 3 sent, 0 held, 0 rejected; first-pass yield 100.0 %");

  Type("BOARD-0042");
  Press(Qt::Key_Return);
  ASSERT_TRUE(window->RoundRunning());
  EXPECT_EQ(Reason(2), "Round 2");
  EXPECT_EQ(Line(2, "board"), "BOARD-0042");
  ASSERT_TRUE(WaitForRoundEnd());
  Press(Qt::Key_Space);
  ASSERT_TRUE(window->RoundRunning());
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(QApplication::focusWidget(), scan);
  EXPECT_EQ(Line(3, "counts"), "3 sent · 0 rej.");
  EXPECT_EQ(Totals(), "Since start: 9 sent, 0 held, 0 rejected; first-pass yield 100.0 %");

  // Every board on record, the scanned label on round 2's.
  const std::vector<QJsonObject> ends = EndRecords();
  ASSERT_EQ(ends.size(), 9u);
  for (const QJsonObject& end : ends) {
    EXPECT_EQ(end["result"].toString(), "sent");
    EXPECT_EQ(end["board"].toString(), end["round"].toInt() == 2 ? "BOARD-0042" : "");
  }
  // The latest downloads, newest first: round 3's, then round 2's.
  const QStringList recent = RecentLines();
  ASSERT_EQ(recent.size(), 9);
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(recent[row].contains("board BOARD-0042"), row >= 3) << recent[row].toStdString();
    EXPECT_TRUE(recent[row].endsWith("sent")) << recent[row].toStdString();
  }

  window.reset();
  for (int n = 1; n <= 3; ++n) {
    const QJsonObject report = Report(n);
    EXPECT_TRUE(report["violations"].toArray().isEmpty())
        << n << QJsonDocument(report["violations"].toArray()).toJson().toStdString();
    EXPECT_TRUE(report["expect"].toObject()["match"].toBool()) << n;
    EXPECT_EQ(report["downloads"].toArray().size(), 3) << n;
  }
  const HostPace pace = JudgeHostPace(Path("writes.jsonl"));
  EXPECT_EQ(pace.opens, 9);
  EXPECT_TRUE(pace.tooClose.empty()) << pace.tooClose.front();
}

// A programmer pulled mid-round fails its own tile with the reason while the
// others are sent; its slot then restarts alone, from its tile, by keyboard.
TEST_F(StationWindowTest, APulledProgrammerFailsItsTileAloneAndRestartsAlone) {
  const QString link = Q(Path("programmer-2"));
  AddSim();
  auto pulled = std::make_unique<SimProcess>(
      QZ20_SIM, QStringList{"--link", link, "--hangup-after", "3000", "--idle-timeout", "60"});
  ASSERT_FALSE(pulled->Device().empty());
  ports.push_back(link.toStdString());
  AddSim();
  AddSim();
  Open();

  Type("LOT-7");
  Press(Qt::Key_Return);
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(Word(2), "FAILED");
  EXPECT_EQ(Find<FittedWord>(Tile(2), "word")->Band(), QColor(183, 28, 28));
  // What to do, whole; the technical account in the tooltip: after how many
  // writes, the system's words, and the whole reason.
  EXPECT_EQ(Reason(2), OperatorText::Of({{DownloadResult::WriteFailed, {}}}));
  const QString technical = Find<QLabel>(Tile(2), "reason")->toolTip();
  EXPECT_TRUE(technical.contains(QRegularExpression("^Write failed after \\d+ writes: \\S")))
      << technical.toStdString();
  EXPECT_TRUE(technical.contains(link + " (COM1)"));
  EXPECT_EQ(Find<QLabel>(window.get(), "status")->text(),
            "Round 1 over: 1 of 4 boards FAILED; its red tile says what to do. Failed and held: "
            "slot 2 holds board LOT-7. Retry a board, or reject it (REJECT); no new board starts "
            "before.");
  EXPECT_LT(Find<QProgressBar>(Tile(2), "progress")->value(), 100);
  EXPECT_EQ(Line(2, "counts"), "0 sent · 0 rej.");
  EXPECT_TRUE(Restart(2)->isVisible() && Restart(2)->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(Tile(2), "reject")->isVisible());
  for (const int slot : {1, 3, 4}) {
    EXPECT_EQ(Word(slot), "SENT") << slot;
    EXPECT_FALSE(Restart(slot)->isVisible()) << slot;
  }
  EXPECT_EQ(Totals(), "Since start: 3 sent, 1 held, 0 rejected; first-pass yield 100.0 %");
  EXPECT_EQ(RecentLines().filter("slot 2  board LOT-7  Write failed: ").size(), 1)
      << RecentLines().join('\n').toStdString();

  if (const QByteArray path = qgetenv("QZ20_STATION_SCREENSHOT"); !path.isEmpty()) {
    Settle();
    EXPECT_TRUE(window->grab().save(QString::fromUtf8(path)));
  }

  // No new round while slot 2 holds its failed board: nothing is sent.
  Press(Qt::Key_F5);
  EXPECT_FALSE(window->RoundRunning());
  EXPECT_TRUE(Find<QLabel>(window.get(), "status")->text().contains("slot 2 holds board LOT-7"))
      << Find<QLabel>(window.get(), "status")->text().toStdString();
  EXPECT_EQ(EndRecords().size(), 4u);

  // A new programmer on the same port; Tab reaches the failed tile's Retry,
  // Space presses it, and the focus goes back to the scan field.
  pulled->Finish(false);
  SimProcess plugged(QZ20_SIM, {"--link", link, "--report", Q(Path("report-plugged.json")),
                                "--expect", Q(firmware), "--idle-timeout", "60"});
  ASSERT_FALSE(plugged.Device().empty());
  Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Restart(2));
  Press(Qt::Key_Space);
  ASSERT_TRUE(window->RoundRunning());
  EXPECT_EQ(QApplication::focusWidget(), ScanFieldWidget());
  EXPECT_EQ(Word(1), "SENT");
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(Word(2), "SENT");
  EXPECT_EQ(Line(2, "counts"), "1 sent · 0 rej.");
  EXPECT_EQ(Line(1, "counts"), "1 sent · 0 rej.");
  EXPECT_EQ(Totals(), "Since start: 4 sent, 0 held, 0 rejected; first-pass yield 75.0 %");

  const std::vector<QJsonObject> ends = EndRecords();
  ASSERT_EQ(ends.size(), 5u);
  EXPECT_EQ(ends.back()["slot"].toInt(), 2);
  EXPECT_EQ(ends.back()["result"].toString(), "sent");
  EXPECT_EQ(ends.back()["attempt"], 2);  // the same board, its second attempt
  EXPECT_EQ(ends.back()["round"], 1);    // in its own round
  for (const QJsonObject& end : ends) EXPECT_EQ(end["board"].toString(), "LOT-7");

  window.reset();
  EXPECT_EQ(plugged.Finish(true), 0);
  EXPECT_TRUE(ReadSimReport(Path("report-plugged.json"))["expect"].toObject()["match"].toBool());
  for (const int n : {1, 2, 3}) EXPECT_EQ(Report(n)["downloads"].toArray().size(), 1) << n;
}

// Boards per slot, by keys only: each scanned label goes to the next slot
// without a board, a duplicate is refused, Escape takes the last one back,
// #N picks a slot; a failed board is held and blocks Start until it is
// rescanned (a retry that fails again, then one that succeeds) or rejected
// with F8.
TEST_F(StationWindowTest, BoardsPerSlotByKeysOnly) {
  AddSim();
  SimProcess& late = AddSim({"--slow-boot"});  // answers nothing until booted
  SimProcess& third = AddPulledSim();
  StationOptions options;
  options.boards = "per-slot";
  Open(options);
  const auto scan = [&](const QString& line) {
    Type(line);
    Press(Qt::Key_Return);
  };
  const auto status = [&] { return Find<QLabel>(window.get(), "status")->text(); };

  scan("SN-1");
  scan("SN-2");
  scan("SN-1");
  EXPECT_TRUE(status().contains("Board SN-1 is already on slot 1")) << status().toStdString();
  scan("SN-X");
  EXPECT_EQ(Line(3, "board"), "SN-X");
  EXPECT_EQ(Reason(3), "Waiting for Start");
  Press(Qt::Key_Escape);
  EXPECT_EQ(Line(3, "board"), "");
  EXPECT_EQ(Reason(3), "No board");
  scan("#3");
  scan("SN-3");
  for (const int slot : {1, 2, 3}) {
    EXPECT_EQ(Line(slot, "board"), "SN-" + QString::number(slot));
    EXPECT_EQ(Reason(slot), "Waiting for Start");
  }

  Press(Qt::Key_Return);  // the empty field: Start
  ASSERT_TRUE(window->RoundRunning());
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(Word(2), "FAILED");
  EXPECT_EQ(Reason(2),
            OperatorText::Of({{DownloadResult::NoProgrammer, {}}}, OperatorText::Resolve::Rescan));
  EXPECT_TRUE(Reason(2).endsWith("check its USB cable, then rescan the board"));
  EXPECT_TRUE(Restart(2)->isVisible());
  EXPECT_TRUE(Find<QPushButton>(Tile(2), "reject")->isVisible());
  Press(Qt::Key_F5);
  EXPECT_FALSE(window->RoundRunning());
  EXPECT_TRUE(status().contains("slot 2 holds board SN-2")) << status().toStdString();

  scan("SN-2");  // a retry, with the programmer still silent
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(Line(2, "board"), "SN-2");
  EXPECT_TRUE(Find<QLabel>(Tile(2), "reason")->toolTip().startsWith("Attempt 2\n"));
  late.Boot();
  ASSERT_TRUE(late.WaitForNote("booted"));
  scan("SN-2");
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(Word(2), "SENT");
  EXPECT_FALSE(Restart(2)->isVisible());

  scan("SN-4");
  scan("SN-5");
  scan("SN-6");
  third.Finish(true);  // its programmer pulled before the round
  Press(Qt::Key_Return);
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(Word(3), "FAILED");
  Press(Qt::Key_F8);
  EXPECT_EQ(Line(3, "board"), "SN-6");
  EXPECT_EQ(Reason(3), "Rejected: put the board aside");
  EXPECT_FALSE(Restart(3)->isVisible());
  EXPECT_EQ(Totals(), "Since start: 5 sent, 0 held, 1 rejected; first-pass yield 66.7 %");
  EXPECT_EQ(Line(3, "counts"), "1 sent · 1 rej.");

  std::vector<std::string> ends;
  for (const QJsonObject& end : EndRecords()) {
    ends.push_back(
        std::to_string(end["slot"].toInt()) + " " + end["board"].toString().toStdString() + " #" +
        std::to_string(end["attempt"].toInt()) + " " + end["result"].toString().toStdString());
  }
  std::sort(ends.begin(), ends.end());
  ASSERT_EQ(ends.size(), 8u);
  EXPECT_EQ(ends[0], "1 SN-1 #1 sent");
  EXPECT_EQ(ends[2], "2 SN-2 #1 no_programmer");
  EXPECT_EQ(ends[3], "2 SN-2 #2 no_programmer");
  EXPECT_EQ(ends[4], "2 SN-2 #3 sent");
  EXPECT_EQ(ends[7].rfind("3 SN-6 #1 ", 0), 0u) << ends[7];
  int rejected = 0;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) {
    rejected += line.find("\"event\":\"rejected\"") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(rejected, 1);
}

// Answers the question that closing during a round asks: by a key (Return
// must keep the round going) or by the button that stops it.
class StopQuestionAnswer : public QObject {
 public:
  explicit StopQuestionAnswer(bool stop) : stop_(stop) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { Answer(); });
    timer_.start();
  }
  int Asked() const { return asked_; }

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    // A key goes where the focus is: wait until the box has it.
    QWidget* focus = QApplication::focusWidget();
    if (!stop_ && (focus == nullptr || focus->window() != box)) return;
    ++asked_;
    EXPECT_EQ(box->text(), "A round is running. Stop it and close?");
    if (stop_) {
      QTest::mouseClick(box->findChild<QPushButton*>("stopRound"), Qt::LeftButton);
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
  }
  bool stop_;
  int asked_ = 0;
  QTimer timer_;
};

// The round is held mid-way while the question is asked and answered, so
// that it surely still runs.
TEST_F(StationWindowTest, ClosingDuringARoundAsksFirst) {
  AddSim();
  AddSim();
  GateTheWrites();
  gate->HoldFromWrite(10);
  CapturedOutput printed;  // what --json prints on standard output
  StationOptions options;
  options.json = true;
  Open(options);
  Press(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate->Holding() == 2; }, kRoundBoundMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Word(2) == "SENDING"; }, kRoundBoundMs));

  {
    StopQuestionAnswer keep(false);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(keep.Asked(), 1);
  }
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->RoundRunning());
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == ScanFieldWidget(); },
                              kRoundBoundMs));

  {
    StopQuestionAnswer stop(true);
    // The window closes once every slot has reported how its board ended.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(stop.Asked(), 1);
  }
  gate->Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kRoundBoundMs));
  EXPECT_EQ(window->ExitStatus(), 4);
  // --json: every slot's end and the round's, also for a round stopped by closing.
  const std::string json = printed.text.str();
  EXPECT_EQ(Count(json, "\"event\":\"slot_ended\""), 2) << json;
  EXPECT_EQ(Count(json, "\"event\":\"round_ended\""), 1) << json;
  EXPECT_EQ(Count(json, "\"result\":\"interrupted\""), 2) << json;
  window.reset();
  const std::vector<QJsonObject> ends = EndRecords();
  ASSERT_EQ(ends.size(), 2u);
  for (const QJsonObject& end : ends) EXPECT_EQ(end["result"].toString(), "interrupted");
}

// A log moved away between rounds: the next record begins a new log at its
// path, and the window says so under the firmware, where it stays.
TEST_F(StationWindowTest, ALogMovedAwayIsSaidUnderTheFirmware) {
  AddSim();
  Open();
  auto* notice = Find<ElidedLabel>(window.get(), "logNotice");
  EXPECT_TRUE(notice->isHidden());
  Press(Qt::Key_F5);
  ASSERT_TRUE(WaitForRoundEnd());
  std::filesystem::rename(log, log + ".1");
  Press(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->RoundRunning(); }, kRoundBoundMs));
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_FALSE(notice->isHidden());
  EXPECT_NE(notice->Text().indexOf(Q(log + " was moved or removed")), -1)
      << notice->Text().toStdString();
  ASSERT_EQ(EndRecords().size(), 1u);
  EXPECT_EQ(EndRecords()[0]["round"], 2);
  EXPECT_EQ(window->ExitStatus(), 0);
}

// With per-board data each tile shows its board's value, during the round
// and after it, failed boards too.
TEST_F(StationWindowTest, EachTileShowsItsBoardsValue) {
  AddSim();
  // Pulled: reached by a link that goes with it, as its /dev/pts/N may soon
  // be another test's programmer.
  const QString link = Q(Path("programmer-2"));
  auto pulled = std::make_unique<SimProcess>(
      QZ20_SIM, QStringList{"--link", link, "--hangup-after", "3000", "--idle-timeout", "60"});
  ASSERT_FALSE(pulled->Device().empty());
  ports.push_back(link.toStdString());
  StationOptions options;
  options.config = dir.Write("units.station",
                             "[unit]\naddress = 0xC100\nformat = u32be\nsource = counter\n"
                             "first = 1000\nledger = units.ledger\n");
  Open(options);
  Type("LOT-9");
  Press(Qt::Key_Return);
  ASSERT_TRUE(WaitForRoundEnd());
  EXPECT_EQ(Word(1), "SENT");
  EXPECT_EQ(Line(1, "board"), "LOT-9");
  EXPECT_TRUE(Reason(1).startsWith("value 1000, ")) << Reason(1).toStdString();
  EXPECT_EQ(Word(2), "FAILED");
  EXPECT_TRUE(Find<QLabel>(Tile(2), "reason")->toolTip().contains("\n\nValue 1001: "));
  const std::vector<QJsonObject> ends = EndRecords();
  ASSERT_EQ(ends.size(), 2u);
  for (const QJsonObject& end : ends) {
    EXPECT_EQ(end["unit"]["value"].toString(), end["slot"].toInt() == 1 ? "1000" : "1001");
  }
}

TEST(StationWindowArguments, HelpListsTheOptionsOfTheStation) {
  const ProgramRun help = RunProgram(QZ20_STATION, {"--help"});
  ASSERT_TRUE(help.ended);
  EXPECT_EQ(help.exitCode, 0);
  const QString text = QString::fromStdString(help.out);
  for (const char* option :
       {"FILE.mot", "--port DEVICE", "--config FILE", "--expect-sha256 HEX", "--strict", "--repeat",
        "--rounds N", "--json", "--log FILE", "--board LABEL", "--fullscreen", "--language LANG",
        "QZ20_STATION_FILE", "--version"}) {
    EXPECT_TRUE(text.contains(option)) << option << "\n" << text.toStdString();
  }
  const ProgramRun wrong = RunProgram(QZ20_STATION, {"--port"});
  ASSERT_TRUE(wrong.ended);
  EXPECT_EQ(wrong.exitCode, 64);
  EXPECT_NE(wrong.err.find("--port"), std::string::npos);
}

// Only the tail of a long log is read, yet the latest downloads are whole:
// one entry each, newest first, a torn last line passed over.
TEST(RecentDownloads, AreTheNewestOfALongLog) {
  TempDir dir;
  std::string text;
  for (int download = 1; download <= 2000; ++download) {
    const std::string common = "\"download_id\":\"d" + std::to_string(download) +
                               "\",\"host\":\"h\",\"slot\":1,\"slot_name\":\"Fixture A\","
                               "\"time\":\"2024-05-01T12:00:00.000Z\"";
    text += "{\"event\":\"start\"," + common + "}\n";
    if (download != 2000) {
      text += "{\"event\":\"end\"," + common + ",\"result\":\"sent\",\"board\":\"B" +
              std::to_string(download) + "\"}\n";
    }
  }
  text += "{\"event\":\"end\",\"download_id\":\"d2000\"";  // torn
  const std::string path = dir.Write("log.jsonl", text);
  ASSERT_GT(text.size(), 256u * 1024u);

  const std::vector<LogRecord> recent = RecentDownloads(path, 3);
  ASSERT_EQ(recent.size(), 3u);
  EXPECT_EQ(recent[0].downloadId, "d2000");
  EXPECT_EQ(recent[0].event, LogRecord::Event::Start);
  EXPECT_EQ(recent[1].downloadId, "d1999");
  EXPECT_EQ(recent[2].downloadId, "d1998");
  EXPECT_TRUE(DescribeRecentDownload(recent[0]).ends_with("Fixture A  started"));
  EXPECT_TRUE(DescribeRecentDownload(recent[1]).ends_with("Fixture A  board B1999  sent"));
  EXPECT_EQ(RecentDownloads(path, 5000).size(), 2000u);
  EXPECT_TRUE(RecentDownloads(dir.Path() / "missing.jsonl", 3).empty());
}

// A failure in one line: what failed, and the words that tell why.
TEST(ReasonLine, SaysWhatFailedInAFewWords) {
  struct Case {
    const char* result;
    const char* reason;
    std::int64_t writes;
    const char* line;
  };
  const Case cases[] = {
      {"write_failed",
       "/dev/ttyUSB0 (COM1) did not take packet 3 of page 1 of area 1 (write 57, 62 bytes): "
       "nothing of it was sent (Input/output error). 56 of 89 writes had gone out before it.",
       56, "Write failed after 56 writes: Input/output error"},
      {"write_failed", "Only 3 bytes of FrameA (write 9, 6 bytes) went out on /dev/ttyUSB0.", 8,
       "Write failed after 8 writes: Only 3 bytes of FrameA (write 9, 6 bytes) went out on the "
       "port"},
      {"write_failed", "", -1, "Write failed"},
      {"no_programmer", "no programmer answered \"V\" on /dev/ttyUSB0", 0,
       "No programmer answered \"V\" on the port"},
      {"interrupted", "stopped at once by the operator", 12, "Stopped at once by the operator"},
      {"port_error", "/dev/ttyUSB0 could not be used", 0, "Port error: the port could not be used"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReasonLine(c.result, c.reason, "/dev/ttyUSB0", c.writes), c.line) << c.reason;
  }
}

}  // namespace
