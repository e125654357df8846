// The station window as the screen of a line: full screen on 1366x768, the
// grid that follows the fixture, text that reads from two metres, words an
// operator acts on, the closing question, the lock, and the operator's
// language. CTest runs it on an offscreen screen of 1366x768 at 100 % and at
// 150 % (QT_SCALE_FACTOR), in Italian by --language and by the locale, and
// under Xvfb, where the Italian round with a pulled programmer leaves its
// picture at QZ20_STATION_IT_SCREENSHOT (docs/station-it.png is made so).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <filesystem>
#include <memory>

#include "control/Language.h"
#include "prepare/Generico.h"
#include "serial/PortTable.h"
#include "station/SerialSlotPort.h"
#include "station/StationStartup.h"
#include "stationui/ElidedLabel.h"
#include "stationui/FittedWord.h"
#include "stationui/GridShape.h"
#include "stationui/OperatorText.h"
#include "stationui/SlotTile.h"
#include "stationui/StationWindow.h"
#include "stationui/StopRoundQuestion.h"
#include "stationui/TileGrid.h"
#include "tests/support/GatedSlotPorts.h"
#include "tests/support/LogRecords.h"
#include "tests/support/ProcessOutput.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/StationWindowFixture.h"
#include "tests/support/TempDir.h"
#include "ui/frmSchermataPrincipale.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kBoundMs = 60000;

// Every kind of failure, so that each operator text stands on some tile.
const DownloadResult kFailures[] = {
    DownloadResult::PortError,   DownloadResult::NoProgrammer, DownloadResult::WriteFailed,
    DownloadResult::Interrupted, DownloadResult::NotRecorded,  DownloadResult::Refused,
};

class StationScreenTest : public StationWindowFixture {
 protected:
  // A programmer that hangs up after `bytes`, as one pulled mid-download.
  void AddPulledSim(const std::string& name, int bytes) {
    const QString link = Q(Path(name));
    sims.push_back(std::make_unique<SimProcess>(
        QZ20_SIM, QStringList{"--link", link, "--hangup-after", QString::number(bytes),
                              "--idle-timeout", "60"}));
    EXPECT_FALSE(sims.back()->Device().empty());
    ports.push_back(link.toStdString());
  }

  // Opens the window as qz20-station does, full screen unless told.
  void Open(StationOptions options = {}) {
    if (options.config.empty()) options.firmware = firmware;
    if (options.config.empty()) options.log = log;
    if (options.config.empty()) options.ports = ports;
    if (options.config.empty()) options.fullscreen = true;
    StationStartup startup = PrepareStation(options);
    ASSERT_EQ(startup.refusal, StationStartup::Refusal::None) << startup.error;
    window = std::make_unique<StationWindow>(std::move(startup), options, slotPorts);
    window->ShowOnScreen();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kBoundMs));
    Settle();
  }

  static void Settle() {
    for (int pass = 0; pass < 3; ++pass) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents();
    }
  }

  // The screen of 1, 4, 8 and 16 slots, every kind of failure on some tile.
  void CheckTheScreen();
};

// With QZ20_SCREEN_PICTURES=FOLDER, a widget's picture goes there as NAME.png.
void SavePicture(QWidget* widget, const QString& name) {
  if (const QByteArray folder = qgetenv("QZ20_SCREEN_PICTURES"); !folder.isEmpty()) {
    EXPECT_TRUE(widget->grab().save(QString::fromUtf8(folder) + "/" + name + ".png"));
  }
}

// A widget's text in the screen's own pixels.
int ScreenPixels(const QWidget* widget) {
  return static_cast<int>(widget->font().pixelSize() * widget->devicePixelRatioF() + 0.01);
}

// Everything a tile shows lies inside it: nothing is cut by its edge.
void ExpectInside(SlotTile* tile) {
  for (QWidget* child : tile->findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    const QRect place(child->mapTo(tile, QPoint(0, 0)), child->size());
    EXPECT_TRUE(tile->rect().contains(place))
        << child->objectName().toStdString() << " at " << place.y() << "+" << place.height()
        << " in a tile of " << tile->height();
  }
}

TEST(GridShape, FollowsTheFixtureAndFillsTheScreen) {
  // The tiles' part of a 1366x768 screen, at 100 % and at 150 %.
  struct Case {
    int tiles;
    int width;
    int height;
    GridShape shape;
  };
  const Case cases[] = {
      {1, 1100, 700, {1, 1}}, {2, 1100, 700, {1, 2}},  {3, 1100, 700, {3, 1}},
      {4, 1100, 700, {2, 2}}, {6, 1100, 700, {2, 3}},  {8, 1100, 700, {2, 4}},
      {8, 1600, 500, {4, 2}}, {12, 1100, 700, {3, 4}}, {16, 1100, 700, {4, 4}},
      {16, 733, 466, {4, 4}}, {8, 733, 466, {2, 4}},   {4, 733, 466, {2, 2}},
      {7, 1100, 700, {3, 3}}, {5, 1100, 700, {2, 3}},  {0, 1100, 700, {1, 1}},
  };
  for (const Case& c : cases) {
    const GridShape shape = BestGridShape(c.tiles, c.width, c.height);
    EXPECT_EQ(shape.columns, c.shape.columns) << c.tiles << " in " << c.width << "x" << c.height;
    EXPECT_EQ(shape.rows, c.shape.rows) << c.tiles << " in " << c.width << "x" << c.height;
  }
  EXPECT_EQ(GridShapeWithColumns(8, 4), (GridShape{4, 2}));
  EXPECT_EQ(GridShapeWithColumns(8, 3), (GridShape{3, 3}));
  EXPECT_EQ(GridShapeWithColumns(2, 6), (GridShape{2, 1}));
}

// Full screen on 1366x768 with 1, 4, 8 and 16 slots: the grid follows the
// fixture (8 slots are 2x4 or 4x2), and on every tile the name and the board
// label are 24 screen pixels or more, the reason 18 and whole on its lines,
// the counters 16, and nothing is cut. Every failure's operator text stands
// on some tile. CTest runs this at 100 % and at 150 %.
void StationScreenTest::CheckTheScreen() {
  struct Case {
    int slots;
    std::vector<GridShape> shapes;
  };
  const Case cases[] = {{1, {{1, 1}}}, {4, {{2, 2}}}, {8, {{2, 4}, {4, 2}}}, {16, {{4, 4}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    ports.clear();
    for (int n = 0; n < c.slots; ++n) ports.push_back("/dev/ttyUSB" + std::to_string(n));
    Open();
    EXPECT_TRUE(window->isFullScreen());
    const QSize screen = window->screen()->geometry().size();
    EXPECT_NEAR(screen.width() * window->devicePixelRatioF(), 1366, 1);
    EXPECT_NEAR(screen.height() * window->devicePixelRatioF(), 768, 1);
    EXPECT_EQ(window->size(), screen);

    for (int slot = 1; slot <= c.slots; ++slot) {
      Tile(slot)->StartRound(12, "LOT7-" + std::to_string(4000 + slot));
      SlotOutcome outcome{{kFailures[(slot - 1) % std::size(kFailures)], "technical reason"}};
      if (slot % 4 == 0) outcome = SlotOutcome{{DownloadResult::Sent, {}}};
      Tile(slot)->ShowOutcome(outcome);
      // A failed board held on its slot, at its second attempt: the longest
      // text a tile shows, beside its Retry and Reject.
      if (!outcome.Sent()) {
        Tile(slot)->ShowBoard({"LOT7-" + std::to_string(4000 + slot), 2, SlotBoards::Stage::Held},
                              false);
      }
      Tile(slot)->SetCounts(9999, 999);
      Tile(slot)->SetRestartUsable(true);
    }
    Settle();
    const GridShape shape = Find<TileGrid>(window.get(), "tileGrid")->Shape();
    EXPECT_NE(std::find(c.shapes.begin(), c.shapes.end(), shape), c.shapes.end())
        << shape.columns << "x" << shape.rows;

    for (int slot = 1; slot <= c.slots; ++slot) {
      SCOPED_TRACE(slot);
      SlotTile* tile = Tile(slot);
      for (const char* line : {"name", "board"}) {
        auto* label = Find<ElidedLabel>(tile, line);
        EXPECT_GE(ScreenPixels(label), 24) << line;
        EXPECT_EQ(label->ShownText(), label->Text()) << line;
      }
      // The port and the serial number give way first, on a tile of sixteen.
      if (c.slots <= 8) {
        for (const char* line : {"port", "serial"}) {
          auto* label = Find<ElidedLabel>(tile, line);
          EXPECT_EQ(label->ShownText(), label->Text()) << line;
        }
      }
      auto* counts = Find<ElidedLabel>(tile, "counts");
      EXPECT_GE(ScreenPixels(counts), 16);
      EXPECT_EQ(counts->ShownText(), counts->Text());
      auto* reason = Find<QLabel>(tile, "reason");
      EXPECT_GE(ScreenPixels(reason), 18);
      EXPECT_TRUE(reason->wordWrap());
      EXPECT_LE(reason->heightForWidth(reason->width()), reason->height())
          << reason->text().toStdString();
      // A held board's buttons: under its text, as large as the counters, their words whole.
      for (const char* name : {"restart", "reject"}) {
        auto* button = Find<QPushButton>(tile, name);
        EXPECT_EQ(button->isVisible(), slot % 4 != 0) << name;
        if (!button->isVisible()) continue;
        EXPECT_TRUE(button->isEnabled()) << name;
        EXPECT_GE(ScreenPixels(button), 16) << name;
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2,
                  button->width())
            << name;
      }
      auto* word = Find<FittedWord>(tile, "word");
      EXPECT_LE(QFontMetrics(word->FittedFont()).horizontalAdvance(word->Word()), word->width());
      // SENT and FAILED read across the room: large on a tile of up to eight.
      EXPECT_GE(word->FittedFont().pixelSize() * word->devicePixelRatioF(), c.slots <= 8 ? 30 : 18)
          << word->height();
      ExpectInside(tile);
    }
    for (int kind = 0; kind < std::min<int>(c.slots, std::size(kFailures)); ++kind) {
      if ((kind + 1) % 4 == 0) continue;
      EXPECT_EQ(Reason(kind + 1), OperatorText::Of({{kFailures[kind], {}}})) << kind;
    }
    SavePicture(window.get(), QString("station-%1-slots-%2")
                                  .arg(c.slots)
                                  .arg(window->devicePixelRatioF() > 1 ? "150" : "100"));
    window.reset();
  }
}

TEST_F(StationScreenTest, TheGridAndItsTextReadFromTwoMetres) { CheckTheScreen(); }

// The same in Italian, whose texts run longer.
TEST_F(StationScreenTest, ItalianGridReadsFromTwoMetres) {
  ASSERT_EQ(UseLanguage("it"), "it");
  CheckTheScreen();
}

// The station file sets the grid's columns and full screen; without it the
// window is maximised.
TEST_F(StationScreenTest, TheStationFileSetsTheColumnsAndFullScreen) {
  std::string slots;
  for (int n = 0; n < 8; ++n) slots += "[slot]\nport = /dev/ttyUSB" + std::to_string(n) + "\n";
  const struct {
    const char* keys;
    bool fullScreen;
    GridShape shape;
  } cases[] = {
      {"fullscreen = yes\ncolumns = 4\n", true, {4, 2}},
      {"columns = 1\n", false, {1, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    StationOptions options;
    options.config = dir.Write(
        "line.ini", "[station]\nfirmware = fw.mot\nlog = station.jsonl\n" + (c.keys + slots));
    Open(options);
    EXPECT_EQ(window->isFullScreen(), c.fullScreen);
    EXPECT_EQ(window->isMaximized(), !c.fullScreen);
    EXPECT_EQ(Find<TileGrid>(window.get(), "tileGrid")->Shape(), c.shape);
    window.reset();
  }
}

// A failed tile's button, reached with Tab, wears a frame that shows from
// afar: a thick band of the focus colour along its edge.
TEST_F(StationScreenTest, FocusOnATileButtonIsPlainlyVisible) {
  for (int n = 0; n < 8; ++n) ports.push_back("/dev/ttyUSB" + std::to_string(n));
  Open();
  Tile(3)->ShowOutcome({{DownloadResult::NoProgrammer, "no programmer answered"}});
  Tile(3)->ShowBoard({"SN-3", 1, SlotBoards::Stage::Held}, false);
  Tile(3)->SetRestartUsable(true);
  Settle();
  // Tab goes to Retry, then to Reject.
  for (const char* name : {"restart", "reject"}) {
    SCOPED_TRACE(name);
    auto* button = Find<QPushButton>(Tile(3), name);
    ASSERT_TRUE(button->isVisible());
    const QImage before = button->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);
    const QImage focused = button->grab().toImage();
    const QColor focus(0x0a, 0x4f, 0xd6);
    // Inside the frame, on the left and on the right.
    const int middle = focused.height() / 2;
    for (const int column : {1, 2, focused.width() - 2}) {
      EXPECT_EQ(focused.pixelColor(column, middle), focus) << column;
      EXPECT_NE(before.pixelColor(column, middle), focus) << column;
    }
  }
}

// Answers a question box when it shows, by clicking the named button.
class QuestionWatch : public QObject {
 public:
  explicit QuestionWatch(std::function<void(QMessageBox*)> look) : look_(std::move(look)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible() || box == seen_) return;
      seen_ = box;
      look_(box);
    });
    timer_.start();
  }

 private:
  std::function<void(QMessageBox*)> look_;
  QMessageBox* seen_ = nullptr;
  QTimer timer_;
};

// The closing question: "Keep sending" is the default and the answer to
// Escape and looks safe (no icon, green), the answer that stops looks
// destructive (red, a stop sign, never a go arrow), its words are the log's;
// when the round ends while it asks, it closes by itself, nothing is
// stopped and the window stays.
TEST_F(StationScreenTest, TheClosingQuestionIsSafeAndGoesWhenTheRoundEnds) {
  AddSim();
  AddSim();
  GateTheWrites();
  gate->HoldFromWrite(10);
  Open();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate->Holding() == 2; }, kBoundMs));

  bool looked = false;
  QuestionWatch watch([&](QMessageBox* box) {
    looked = true;
    auto* keep = box->findChild<QPushButton*>("keepSending");
    auto* stop = box->findChild<QPushButton*>("stopRound");
    ASSERT_TRUE(keep != nullptr && stop != nullptr);
    EXPECT_EQ(box->defaultButton(), keep);
    EXPECT_EQ(box->escapeButton(), keep);
    EXPECT_EQ(box->buttonRole(stop), QMessageBox::DestructiveRole);
    EXPECT_TRUE(keep->icon().isNull());
    EXPECT_EQ(stop->icon().pixmap(16).toImage(),
              box->style()->standardIcon(QStyle::SP_MediaStop).pixmap(16).toImage());
    // Inside each frame: red behind the stop, green behind keep sending.
    const auto inside = [](QPushButton* button) {
      const QImage face = button->grab().toImage();
      return face.pixelColor(static_cast<int>(6 * button->devicePixelRatioF()), face.height() / 2);
    };
    EXPECT_GT(inside(stop).red(), 150);
    EXPECT_LT(inside(stop).green(), 80);
    EXPECT_GT(inside(keep).green(), 200);
    EXPECT_EQ(box->text(), "A round is running. Stop it and close?");
    EXPECT_TRUE(box->informativeText().contains("\"interrupted\""))
        << box->informativeText().toStdString();
    EXPECT_TRUE(box->informativeText().startsWith("Slots still working: 2."));
    SavePicture(box, "station-question");
    // The round goes on and ends while the question is open.
    gate->Open();
  });
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(looked);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(WaitForRoundEnd());
  const std::vector<QJsonObject> ends = EndRecords();
  ASSERT_EQ(ends.size(), 2u);
  for (const QJsonObject& end : ends) EXPECT_EQ(end["result"].toString(), "sent");
  EXPECT_EQ(window->ExitStatus(), 0);
  // With no round left, closing asks nothing.
  EXPECT_TRUE(window->close());
}

// A station file with sha256 locks the window to its job: a lock in the
// header, and nothing in the window that changes the firmware, the slots or
// the log. Without an expected SHA-256 the header says so plainly, and where
// the log goes.
TEST_F(StationScreenTest, AnExpectedSha256LocksTheWindowToItsJob) {
  const std::string sha256 = Sha256Sum(firmware);
  StationOptions options;
  options.config = dir.Write("line.ini", "[station]\nfirmware = fw.mot\nsha256 = " + sha256 +
                                             "\nlog = station.jsonl\n[slot]\nport = "
                                             "/dev/ttyUSB0\n[slot]\nport = /dev/ttyUSB1\n");
  Open(options);
  auto* lock = Find<QLabel>(window.get(), "lock");
  EXPECT_TRUE(lock->isVisible());
  EXPECT_FALSE(lock->pixmap().isNull());
  const QString locked = Find<QLabel>(window.get(), "lockText")->text();
  EXPECT_TRUE(locked.startsWith("Locked by the station file " + Q(options.config)))
      << locked.toStdString();
  EXPECT_TRUE(locked.contains(Q(sha256.substr(0, 12))));
  // What takes input: the scan field, Start, and the tiles' Retry and Reject,
  // which resolve a held board and change nothing of the job.
  QStringList inputs;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractButton*>(widget) != nullptr ||
        qobject_cast<QLineEdit*>(widget) != nullptr ||
        qobject_cast<QComboBox*>(widget) != nullptr ||
        qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<QMenuBar*>(widget) != nullptr ||
        qobject_cast<QFileDialog*>(widget) != nullptr) {
      inputs << widget->objectName();
    }
  }
  inputs.sort();
  EXPECT_EQ(inputs,
            (QStringList{"reject", "reject", "restart", "restart", "scanField", "startButton"}));
  SavePicture(window.get(), "station-lock");
  window.reset();

  ports = {"/dev/ttyUSB0"};
  Open();
  EXPECT_EQ(window->findChild<QLabel*>("lock"), nullptr);
  const QString open = Find<QLabel>(window.get(), "lockText")->text();
  EXPECT_TRUE(open.startsWith("No expected SHA-256: this firmware file is sent as it is"))
      << open.toStdString();
  EXPECT_TRUE(open.contains(Q(log))) << open.toStdString();
}

// qz20-station without arguments uses the line's station file; here
// QZ20_STATION_FILE names it, as /etc/qz20/station.ini is named on a line.
TEST_F(StationScreenTest, WithoutArgumentsTheLinesStationFileIsUsed) {
  AddSim();
  const std::string line = dir.Write("station.ini",
                                     "[station]\nfirmware = fw.mot\nlog = "
                                     "station.jsonl\n[slot]\nname = Fixture A\n"
                                     "port = " +
                                         ports[0] + "\n");
  QProcess station;
  ProgramSetup setup;
  setup.environment.insert("QZ20_STATION_FILE", Q(line));
  setup.environment.insert("QT_QPA_PLATFORM", "offscreen");
  StartProgram(station, QZ20_STATION, {}, setup);
  OutputWatch err(station, QProcess::StandardError);
  ASSERT_TRUE(err.WaitFor("Firmware " + firmware)) << err.Text();
  ASSERT_TRUE(err.WaitFor("; log " + log)) << err.Text();
  station.terminate();
  ASSERT_TRUE(station.waitForFinished(kBoundMs));
  EXPECT_EQ(station.exitCode(), 0) << err.Text();
}

// A station file that cannot be read is refused in the operator's language,
// on the console and in the refusal's box; the file's own words (its keys and
// values) stay as they are written there.
TEST_F(StationScreenTest, AStationFileIsRefusedInTheOperatorsLanguage) {
  const std::string file = dir.Write("station.ini", "[station]\nstrict = maybe\n");
  QProcess station;
  ProgramSetup setup;
  setup.environment.insert("QT_QPA_PLATFORM", "offscreen");
  StartProgram(station, QZ20_STATION, {"--config", Q(file), "--language", "it"}, setup);
  OutputWatch err(station, QProcess::StandardError);
  EXPECT_TRUE(err.WaitFor(file + ", riga 2: strict deve essere yes o no, non 'maybe'"))
      << err.Text();
  EXPECT_TRUE(err.WaitFor("Non è stato inviato nulla.")) << err.Text();
  station.terminate();
  ASSERT_TRUE(station.waitForFinished(kBoundMs));
}

// The operator's language, by --language it: a tile's words, a failure's
// text, the closing question; the operator window's own Italian texts
// stay as they are.
void ExpectItalian() {
  SlotTile tile(2, {"slot 2", "/dev/ttyUSB1"});
  tile.show();
  EXPECT_EQ(tile.findChild<FittedWord*>("word")->Word(), "IN ATTESA");
  EXPECT_EQ(tile.findChild<ElidedLabel*>("name")->Text(), "Posto 2");
  EXPECT_EQ(tile.findChild<ElidedLabel*>("counts")->Text(), "inviate 0 · scart. 0");
  tile.ShowOutcome(
      {{DownloadResult::NoProgrammer, "no programmer answered \"V\" on /dev/ttyUSB1"}});
  tile.ShowBoard({"SN-7", 1, SlotBoards::Stage::Held}, false);
  tile.SetRestartUsable(true);
  EXPECT_EQ(tile.findChild<FittedWord*>("word")->Word(), "FALLITO");
  EXPECT_EQ(tile.findChild<QLabel*>("reason")->text(),
            "Il programmatore non risponde: controlla il cavo USB, poi premi Riprova");
  EXPECT_EQ(tile.findChild<QPushButton*>("restart")->text(), "Riprova");
  EXPECT_EQ(tile.findChild<QPushButton*>("reject")->text(), "Scarta");
  // Per slot, the held board is tried again by scanning its label.
  SlotTile perSlot(3, {"slot 3", "/dev/ttyUSB2"}, true);
  perSlot.ShowOutcome({{DownloadResult::NoProgrammer, {}}});
  EXPECT_EQ(perSlot.findChild<QLabel*>("reason")->text(),
            "Il programmatore non risponde: controlla il cavo USB, poi riscansiona la scheda");
  // The technical reason stays as the log has it.
  EXPECT_TRUE(tile.findChild<QLabel*>("reason")->toolTip().contains(
      "no programmer answered \"V\" on /dev/ttyUSB1"));

  QString text;
  QString informative;
  QStringList buttons;
  QuestionWatch watch([&](QMessageBox* box) {
    text = box->text();
    informative = box->informativeText();
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  StopRoundQuestion question(nullptr, 3);
  EXPECT_FALSE(question.Ask());
  EXPECT_EQ(text, "È in corso un ciclo. Fermarlo e chiudere?");
  EXPECT_TRUE(informative.startsWith("Posti ancora al lavoro: 3.")) << informative.toStdString();
  EXPECT_TRUE(informative.contains("\"interrupted\""));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Continua a inviare", "Ferma il ciclo e chiudi"}));

  Generico generico;
  PortTable table({});
  frmSchermataPrincipale bench(generico, table);
  for (const auto& [name, caption] :
       {std::pair{"cmdConnessioneDispositivo", "Connessione Hardware"},
        std::pair{"cmdEseguiScaricamento", "Esegui Scaricamento"}, std::pair{"cmdExit", "EXIT"}}) {
    EXPECT_EQ(bench.findChild<QPushButton*>(name)->text(), caption);
  }
  EXPECT_EQ(bench.findChild<QLabel*>("lblConnessione")->text(), "Dispositivo Hardware Disconnesso");
}

TEST(StationLanguage, ItalianByOption) {
  ASSERT_EQ(UseLanguage("it"), "it");
  ExpectItalian();
}

TEST(StationLanguage, ItalianByLocale) {
  ASSERT_TRUE(qgetenv("LANG").startsWith("it_IT")) << "run with LANG=it_IT.UTF-8";
  ASSERT_EQ(UseLanguage({}), "it");
  ExpectItalian();
}

TEST(StationLanguage, EnglishByOptionWhateverTheLocale) {
  EXPECT_EQ(UseLanguage("en"), "en");
  EXPECT_EQ(SlotTile::tr("FAILED"), "FAILED");
}

// A round in Italian on eight programmers, one pulled mid-download, full
// screen: the failed tile says what to do in Italian, the status line says
// a board failed, and the log keeps its own words. Under Xvfb its picture
// goes to QZ20_STATION_IT_SCREENSHOT.
TEST_F(StationScreenTest, ItalianRoundWithAPulledProgrammer) {
  ASSERT_EQ(UseLanguage("it"), "it");
  for (int n = 0; n < 5; ++n) AddSim();
  AddPulledSim("programmer-6", 3000);
  AddSim();
  AddSim();
  StationOptions options;
  options.board = "LOT7-4021";
  Open(options);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(window->RoundRunning());
  ASSERT_TRUE(WaitForRoundEnd());
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(Word(slot), slot == 6 ? "FALLITO" : "INVIATO")
        << slot << ": " << Find<QLabel>(Tile(slot), "reason")->toolTip().toStdString();
  }
  EXPECT_EQ(Reason(6),
            "Il programmatore ha smesso di ricevere: controlla che sia collegato, poi premi "
            "Riprova");
  // The board is held: Retry and Reject stand on its tile, and the status
  // line says which slot holds which board.
  EXPECT_TRUE(Find<QPushButton>(Tile(6), "restart")->isVisible());
  EXPECT_TRUE(Find<QPushButton>(Tile(6), "reject")->isVisible());
  const QString status = Find<QLabel>(window.get(), "status")->text();
  EXPECT_TRUE(status.startsWith("Ciclo 1 finito: 1 scheda su 8 FALLITA")) << status.toStdString();
  EXPECT_TRUE(status.contains("Fallite e trattenute: posto 6 ha la scheda LOT7-4021"))
      << status.toStdString();
  // The whole screen, the failure's text whole on its tile.
  EXPECT_NEAR(window->width() * window->devicePixelRatioF(), 1366, 1);
  EXPECT_NEAR(window->height() * window->devicePixelRatioF(), 768, 1);
  auto* reason = Find<QLabel>(Tile(6), "reason");
  EXPECT_LE(reason->heightForWidth(reason->width()), reason->height());
  for (const QJsonObject& end : EndRecords()) {
    EXPECT_EQ(end["result"].toString(), end["slot"].toInt() == 6 ? "write_failed" : "sent");
  }
  if (const QByteArray path = qgetenv("QZ20_STATION_IT_SCREENSHOT"); !path.isEmpty()) {
    Settle();
    EXPECT_TRUE(window->grab().save(QString::fromUtf8(path)));
  }
}

}  // namespace
