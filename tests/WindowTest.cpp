/*
 * Drives the main bench window frmSchermataPrincipale through clicks, key presses and menu
 * triggers, and checks its controls, the message boxes it raises and the bytes it writes.
 * WindowTest builds the window over the fixture's generico, discovery and scripted link. It
 * replaces the file dialog with chosenFile and waits with WaitFor while the window's timers carry
 * the connection and the download forward. ModalBoxWatcher is told each expected box title in
 * order and records titles and details as they appear. The WindowOnVirtualProgrammer tests put the
 * window on a real SerialPort and a pseudo-terminal from the simulator process, then read its
 * report, the download log and the write record.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "control/DownloadController.h"
#include "control/Language.h"
#include "control/PortMessages.h"
#include "prepare/Generico.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"
#include "tests/support/ControllerFixture.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/HostPace.h"
#include "tests/support/LogRecords.h"
#include "tests/support/ModalBoxWatcher.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "ui/OpenFileDialog.h"
#include "ui/frmSchermataPrincipale.h"

namespace {

// One row of the load-time design: the caption, the geometry relative to the parent, and whether
// the control is visible and enabled.
struct ExpectedControl {
  const char* name;
  const char* caption;
  QRect geometry;
  bool visible;
  bool enabled;
};

// The window right after load, control by control.
const ExpectedControl kControls[] = {
    {"optQZ40", "QZ20 R2", {392, 72, 129, 33}, false, false},
    {"cmdEseguiScaricamento", "Esegui Scaricamento", {24, 112, 105, 41}, true, false},
    {"optQZ80", "QZ40 R1", {392, 112, 129, 33}, false, false},
    {"optQZ20", "QZ20 R1", {392, 32, 145, 33}, false, false},
    {"cmdAvvia_Scrittura", "Lettura scrittura", {24, 184, 105, 41}, false, false},
    {"cmdConnessioneDispositivo", "Connessione Hardware", {24, 24, 105, 41}, true, true},
    {"cmdExit", "EXIT", {328, 280, 97, 41}, true, true},
    {"cmdInvia_dato", "Invia Dato", {224, 88, 105, 49}, false, true},
    {"optD4", "QZ40 R2", {392, 160, 105, 25}, false, false},
    {"optD5", "QZS1", {576, 32, 137, 25}, false, false},
    {"optD6", "QZS2", {576, 72, 129, 25}, false, false},
    {"optD7", "QZ80 R1", {576, 112, 121, 25}, false, false},
    {"optD8", "Modem", {574, 144, 129, 41}, true, false},
};

class WindowTest : public ControllerFixture {
 protected:
  // Load receives the link before the window is shown. The chooser replaces the file dialog: it
  // counts each call in dialogs and returns chosenFile, and an empty chosenFile acts as a
  // cancelled dialog.
  WindowTest() : window(generico, discovery) {
    window.Load(link);
    window.show();
    window.SetFileChooser([this](QWidget*) {
      ++dialogs;
      return chosenFile;
    });
  }

  template <typename Widget>
  Widget* Find(const char* name) {
    // A missing child records a non-fatal failure naming it and yields nullptr.
    auto* widget = window.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLabel* ConnectionLabel() { return Find<QLabel>("lblConnessione"); }
  QMenu* FileMenu() { return Find<QMenu>("mnuFile"); }
  QTimer* CheckConnectionTimer() { return Find<QTimer>("tmrCheckConnection"); }

  void Click(const char* name) {
    auto* button = Find<QPushButton>(name);
    // A fatal failure here ends only this helper, not the test; tests that must stop wrap calls
    // such as ConnectToProgrammer in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void OpenFromMenu() {
    ASSERT_TRUE(FileMenu()->isEnabled());
    // Triggers the action directly instead of opening the menu; the menu is enabled only once a
    // programmer has been found.
    Find<QAction>("mnuOpen")->trigger();
  }
  // "Connessione Hardware" finds the scripted programmer on COM1.
  void ConnectToProgrammer() {
    // COM1 answers as present with the programmer's identity, and discovery reports port 1. The
    // File menu becoming enabled marks the end of the connection.
    link.devices["\\\\.\\COM1"] = {true, std::string(kQz20Programmer.identity)};
    discovery.present = {1};
    Click("cmdConnessioneDispositivo");
    ASSERT_TRUE(WaitFor([&] { return FileMenu()->isEnabled(); }));
  }
  // Waits, bounded, for a condition that the timers bring about.
  bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }

  // Declared before window, so the watcher is built before the window and outlives it.
  ModalBoxWatcher boxes;
  frmSchermataPrincipale window;
  QString chosenFile;
  // Counts calls to the chooser.
  int dialogs = 0;
};

TEST_F(WindowTest, LooksAsDesignedRightAfterLoad) {
  EXPECT_EQ(window.windowTitle(), "Vaduviruzuvir Modem QZ20");
  EXPECT_EQ(window.centralWidget()->size(), QSize(724, 368));
  EXPECT_FALSE(window.windowIcon().isNull());
  // The icon's largest image is 128 by 128, even when 512 by 512 is asked for.
  EXPECT_EQ(window.windowIcon().actualSize(QSize(512, 512)), QSize(128, 128));
  // Each control in kControls is compared as it stands before any click.
  for (const ExpectedControl& expected : kControls) {
    SCOPED_TRACE(expected.name);
    auto* control = Find<QAbstractButton>(expected.name);
    EXPECT_EQ(control->text(), expected.caption);
    EXPECT_EQ(control->geometry(), expected.geometry);
    EXPECT_EQ(control->isVisible(), expected.visible);
    EXPECT_EQ(control->isEnabled(), expected.enabled);
  }
  EXPECT_TRUE(Find<QRadioButton>("optD8")->isChecked());
  EXPECT_EQ(Find<QRadioButton>("optQZ20")->toolTip(), "Selezione Centrale QZ20");
  EXPECT_EQ(Find<QRadioButton>("optQZ40")->toolTip(), "Selezione Centrale QZ40");
  EXPECT_EQ(Find<QPushButton>("cmdConnessioneDispositivo")->toolTip(),
            QString::fromUtf8("Verifica se il dispositivo hardwar è connesso"));
  const QFont optionFont = Find<QRadioButton>("optD8")->font();
  EXPECT_TRUE(optionFont.bold());
  EXPECT_DOUBLE_EQ(optionFont.pointSizeF(), 13.5);

  QLabel* connection = ConnectionLabel();
  EXPECT_EQ(connection->text(), "Dispositivo Hardware Disconnesso");
  EXPECT_EQ(connection->palette().color(QPalette::WindowText), QColor(150, 0, 0));
  EXPECT_TRUE(connection->isVisible());
  QLabel* attendere = Find<QLabel>("lblAttendere");
  EXPECT_EQ(attendere->text(), "Attendere prego");
  EXPECT_FALSE(attendere->isVisible());
  EXPECT_EQ(attendere->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_FALSE(Find<QListWidget>("LstPorts")->isVisible());
  auto* progress = Find<QProgressBar>("PrgBarScaricamento");
  EXPECT_EQ(progress->value(), 0);
  // Designed left, width and height; it sits below EXIT, so that every
  // percent shows.
  EXPECT_EQ(progress->geometry(), QRect(152, 324, 425, 25));
  EXPECT_FALSE(progress->geometry().intersects(Find<QPushButton>("cmdExit")->geometry()));

  EXPECT_EQ(FileMenu()->title(), "&File");
  EXPECT_FALSE(FileMenu()->isEnabled());
  EXPECT_EQ(Find<QAction>("mnuOpen")->text(), "&Open");
  // Both timers exist but stay stopped until a click starts them; the connection check starts out
  // at 100 ms.
  EXPECT_FALSE(CheckConnectionTimer()->isActive());
  EXPECT_EQ(CheckConnectionTimer()->interval(), 100);
  EXPECT_FALSE(Find<QTimer>("TimerlblAttendere")->isActive());
  EXPECT_EQ(Find<QTimer>("TimerlblAttendere")->interval(), 500);

  // The load fills the frames and default tables and writes nothing.
  EXPECT_EQ(generico.FrameA, (ControlFrame<6>{0x41, 0x01, 0, 0, 0, 0}));
  // 36 is target 7's first default entry number, so the default tables were filled during Load.
  EXPECT_EQ(generico.DefaultTargetTables[7][0][0], 36);
  // Load writes nothing to the link.
  EXPECT_TRUE(link.writes.empty());
}

// The operator's whole flow on a scripted programmer, control states checked
// after each step.
TEST_F(WindowTest, RunsTheOperatorsFlow) {
  link.devices["\\\\.\\COM1"] = {true, std::string(kQz20Programmer.identity)};
  discovery.present = {1};

  // Clicking disables the connect button and starts the check timer. Success turns the label
  // green, stops the timer and leaves it set to 20 ms, while the download button waits for a file.
  Click("cmdConnessioneDispositivo");
  EXPECT_FALSE(Find<QPushButton>("cmdConnessioneDispositivo")->isEnabled());
  EXPECT_TRUE(CheckConnectionTimer()->isActive());
  ASSERT_TRUE(WaitFor([&] { return FileMenu()->isEnabled(); }));
  EXPECT_EQ(ConnectionLabel()->text(), "Dispositivo Hardware Presente");
  EXPECT_EQ(ConnectionLabel()->palette().color(QPalette::WindowText), QColor(0, 150, 0));
  EXPECT_FALSE(CheckConnectionTimer()->isActive());
  EXPECT_EQ(CheckConnectionTimer()->interval(), 20);
  EXPECT_FALSE(Find<QPushButton>("cmdEseguiScaricamento")->isEnabled());

  // 700 bytes from 0x8000 round up to 3 pages of 256, as the box detail states.
  chosenFile =
      QString::fromStdString(dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 700, 32))));
  boxes.Expect({"File Corretto"});
  OpenFromMenu();
  EXPECT_TRUE(boxes.AllSeen());
  // Each area or warning on a line of its own, never wrapped inside.
  EXPECT_EQ(boxes.SeenDetails().back(),
            "<p style=\"white-space:pre; margin:0\">Area 0: start 0x008000, 700 bytes, 3 "
            "pages</p>");
  // A good file enables the download and restarts the check timer.
  EXPECT_TRUE(Find<QPushButton>("cmdEseguiScaricamento")->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("optD8")->isEnabled());
  EXPECT_TRUE(CheckConnectionTimer()->isActive());

  // Only the download's own writes are compared below.
  link.writes.clear();
  boxes.Expect({"Download terminato"});
  Click("cmdEseguiScaricamento");
  EXPECT_FALSE(Find<QPushButton>("cmdEseguiScaricamento")->isEnabled());
  EXPECT_FALSE(FileMenu()->isEnabled());
  EXPECT_TRUE(Find<QTimer>("TimerlblAttendere")->isActive());
  // The progress bar moving shows the download runs on the timers, after the click has returned.
  ASSERT_TRUE(WaitFor([&] { return Find<QProgressBar>("PrgBarScaricamento")->value() > 0; }));
  ASSERT_TRUE(WaitFor([&] { return boxes.AllSeen(); }));

  // The expected writes are built from the same generico that the window filled from the file.
  EXPECT_EQ(link.writes, ExpectedDownloadWrites(generico));
  EXPECT_EQ(Find<QProgressBar>("PrgBarScaricamento")->value(), 100);
  // At the end both timers stop and the label hides; only the File menu leads to a new download.
  EXPECT_FALSE(CheckConnectionTimer()->isActive());
  EXPECT_FALSE(Find<QTimer>("TimerlblAttendere")->isActive());
  EXPECT_FALSE(Find<QLabel>("lblAttendere")->isVisible());
  EXPECT_FALSE(Find<QPushButton>("cmdEseguiScaricamento")->isEnabled());
  EXPECT_TRUE(FileMenu()->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("optD8")->isEnabled());

  // docs/ keeps a picture of the window at this point (taken under Xvfb).
  if (const QByteArray path = qgetenv("QZ20_SCREENSHOT"); !path.isEmpty()) {
    // Runs only when QZ20_SCREENSHOT names a file; a failed save fails the test.
    EXPECT_TRUE(window.grab().save(QString::fromUtf8(path)));
  }
}

// A log that cannot be written, set before the window loads: a file stands
// where its folder should be.
struct UnwritableLog {
  TempDir folder;
  // The path puts downloads.jsonl under a regular file, so the log cannot be created there.
  std::string path = folder.Write("not-a-folder", "") + "/downloads.jsonl";
  // QZ20_LOG stays set for as long as this object lives.
  ScopedVariable variable{"QZ20_LOG", path};
};
// Base classes are built in declaration order, so QZ20_LOG is set before WindowTest's constructor
// loads the window.
class WindowWithoutItsLog : public UnwritableLog, public WindowTest {};

// The bench goes on without its log: one box says so, the first time only,
// and every download sends what it would send with a log.
TEST_F(WindowWithoutItsLog, SaysOnceThatTheLogCannotBeWrittenAndDownloads) {
  ASSERT_NO_FATAL_FAILURE(ConnectToProgrammer());
  chosenFile =
      QString::fromStdString(dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 700, 32))));
  // Runs two downloads. The warning box is expected only before the first, and both must send the
  // same writes as with a log.
  for (int download = 0; download < 2; ++download) {
    SCOPED_TRACE(download);
    boxes.Expect({"File Corretto"});
    OpenFromMenu();
    link.writes.clear();
    // In the expected order, the warning comes before the download's end box.
    if (download == 0) boxes.Expect({"Registro degli scaricamenti non disponibile"});
    boxes.Expect({"Download terminato"});
    Click("cmdEseguiScaricamento");
    ASSERT_TRUE(WaitFor([&] { return boxes.AllSeen(); }));
    EXPECT_EQ(link.writes, ExpectedDownloadWrites(generico));
  }
  // The warning's index in Seen also picks its detail, which must name the log path.
  const qsizetype warning = boxes.Seen().indexOf("Registro degli scaricamenti non disponibile");
  ASSERT_GE(warning, 0);
  EXPECT_EQ(boxes.Seen().count("Registro degli scaricamenti non disponibile"), 1);
  EXPECT_TRUE(boxes.SeenDetails()[warning].contains(QString::fromStdString(path)))
      << boxes.SeenDetails()[warning].toStdString();
}

// "Attendere prego" blinks while a download runs. The download is held
// between two of its ticks (its timer stopped) while the label is watched, so
// that it cannot end before two blinks, however busy the machine.
TEST_F(WindowTest, AttendereBlinksWhileTheDownloadRuns) {
  ASSERT_NO_FATAL_FAILURE(ConnectToProgrammer());
  chosenFile =
      QString::fromStdString(dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 700, 32))));
  boxes.Expect({"File Corretto"});
  OpenFromMenu();
  Click("cmdEseguiScaricamento");
  // The download advances on the connection timer's ticks, so stopping that timer holds it while
  // the 500 ms label timer keeps blinking.
  QTimer* ticks = CheckConnectionTimer();
  ticks->stop();
  // Any write after this count would mean the download moved while held.
  const std::size_t writesHeld = link.writes.size();
  QLabel* attendere = Find<QLabel>("lblAttendere");
  // Visible, then hidden, then visible again: two blinks.
  ASSERT_TRUE(WaitFor([&] { return attendere->isVisible(); }));
  ASSERT_TRUE(WaitFor([&] { return !attendere->isVisible(); }));
  ASSERT_TRUE(WaitFor([&] { return attendere->isVisible(); }));
  EXPECT_EQ(link.writes.size(), writesHeld) << "the download went on while held";

  boxes.Expect({"Download terminato"});
  // Restarting the ticks lets the download finish, and the label is hidden once it ends.
  ticks->start();
  ASSERT_TRUE(WaitFor([&] { return boxes.AllSeen(); }));
  EXPECT_FALSE(attendere->isVisible());
  EXPECT_EQ(link.writes.size(), ExpectedDownloadWrites(generico).size() + 1);  // and the "V"
}

TEST_F(WindowTest, CancellingTheFileDialogChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(ConnectToProgrammer());
  chosenFile.clear();
  OpenFromMenu();
  // The chooser ran once, yet no box, file name or area came of it, and the download stays
  // disabled.
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(boxes.Seen().isEmpty());
  EXPECT_FALSE(Find<QPushButton>("cmdEseguiScaricamento")->isEnabled());
  EXPECT_FALSE(Find<QRadioButton>("optD8")->isEnabled());
  EXPECT_TRUE(window.Controller().ImageFileName.empty());
  EXPECT_FALSE(generico.MemoryAreas[0].IsPresent());
}

TEST_F(WindowTest, ConnessioneHardwareWorksOnce) {
  discovery.present = {1};
  // COM1 is present but gives an empty identity, and the link starts closed, so the connection
  // fails.
  link.devices["\\\\.\\COM1"] = {true, ""};
  link.open = false;
  boxes.Expect({"Dispositivo Hardware Non Presente"});
  Click("cmdConnessioneDispositivo");
  EXPECT_FALSE(Find<QPushButton>("cmdConnessioneDispositivo")->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return boxes.AllSeen(); }));
  // After the box, the window closes with a non-zero exit status and the link stays closed.
  EXPECT_FALSE(window.isVisible());
  EXPECT_NE(window.ExitStatus(), 0);
  EXPECT_FALSE(link.open);
}

TEST_F(WindowTest, ExitWithoutAPortClosesTheWindow) {
  // With no port opened, EXIT closes at once with status 0 and shows no box.
  Click("cmdExit");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.ExitStatus(), 0);
  EXPECT_TRUE(boxes.Seen().isEmpty());
}

// The real window on the real serial port of one device; File > Open picks `file`.
struct WindowOnDevice {
  // Members are built in declaration order: ports from the one device, then the window over ports,
  // then port over ports. Load runs in the body once all exist, and destruction runs in reverse,
  // port before window.
  WindowOnDevice(const std::string& device, const std::string& file)
      : ports({device}), window(generico, ports), port(ports) {
    window.Load(port);
    // File > Open yields file every time, without a dialog.
    window.SetFileChooser([file](QWidget*) { return QString::fromStdString(file); });
    window.show();
  }

  Generico generico;
  PortTable ports;
  frmSchermataPrincipale window;
  SerialPort port;
};

// The whole flow in the real window on the real serial port, against the
// virtual programmer on a pseudo-terminal: it must receive the file's image,
// and the port's own record shows every write kept the line's pace.
TEST(WindowOnVirtualProgrammer, DownloadsTheFileDrivenByClicks) {
  TempDir dir;
  const std::string file = (dir.Path() / "fw.mot").string();
  ASSERT_TRUE(MakeThreeAreaFile(file));
  const std::string report = (dir.Path() / "report.json").string();
  // The simulator is asked for a report and to compare what it receives with the file; an empty
  // Device() means it did not come up.
  SimProcess sim(QZ20_SIM, {"--report", QString::fromStdString(report), "--expect",
                            QString::fromStdString(file)});
  ASSERT_FALSE(sim.Device().empty());

  const std::string log = (dir.Path() / "downloads.jsonl").string();
  // Both variables are set before the window is built and last until the test ends.
  const ScopedVariable logVariable("QZ20_LOG", log);
  const std::string writeRecord = (dir.Path() / "writes.jsonl").string();
  const ScopedVariable recordVariable("QZ20_WRITE_RECORD", writeRecord);
  ModalBoxWatcher boxes;
  WindowOnDevice onDevice(sim.Device(), file);
  frmSchermataPrincipale& window = onDevice.window;
  const auto find = [&](const char* name) { return window.findChild<QPushButton*>(name); };
  auto* fileMenu = window.findChild<QMenu*>("mnuFile");

  QTest::mouseClick(find("cmdConnessioneDispositivo"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isEnabled(); }, 60000));
  EXPECT_EQ(window.findChild<QLabel*>("lblConnessione")->text(), "Dispositivo Hardware Presente");

  boxes.Expect({"File Corretto"});
  window.findChild<QAction*>("mnuOpen")->trigger();
  ASSERT_TRUE(find("cmdEseguiScaricamento")->isEnabled());

  boxes.Expect({"Download terminato"});
  QTest::mouseClick(find("cmdEseguiScaricamento"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllSeen(); }, 60000))
      << boxes.Seen().join("; ").toStdString();
  EXPECT_EQ(window.findChild<QProgressBar*>("PrgBarScaricamento")->value(), 100);

  QTest::mouseClick(find("cmdExit"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.ExitStatus(), 0);
  // Finish(true) gives the simulator's exit status; the violations list and match flag are then
  // read from its report.
  EXPECT_EQ(sim.Finish(true), 0);
  const QJsonObject result = ReadSimReport(report);
  EXPECT_TRUE(result["violations"].toArray().isEmpty());
  EXPECT_TRUE(result["expect"].toObject()["match"].toBool());

  // On record: the window's start and end, every byte after "V", the file as
  // sha256sum reads it.
  const std::vector<QJsonObject> records = ReadLogRecords(log);
  // One start record and one end record, each naming the window, the port, the file, its SHA-256
  // and as many areas as the simulator saw.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["event"], "start");
  EXPECT_EQ(records[1]["event"], "end");
  for (const QJsonObject& record : records) {
    EXPECT_EQ(record["front_end"], "window");
    EXPECT_EQ(record["port"], QString::fromStdString(sim.Device()));
    EXPECT_EQ(record["file"], QString::fromStdString(file));
    EXPECT_EQ(record["file_sha256"], QString::fromStdString(Sha256Sum(file)));
    EXPECT_EQ(record["areas"].toArray().size(), result["areas"].toArray().size());
  }
  EXPECT_EQ(records[1]["result"], "sent");
  // The log counts the bytes after "V", so its total is one less than what the simulator received.
  EXPECT_EQ(records[1]["bytes"].toInteger(), result["bytes_received"].toInteger() - 1);

  const HostPace pace = JudgeHostPace(writeRecord);
  EXPECT_EQ(pace.writes, records[1]["writes"].toInteger() + 1);  // and the "V"
  // The streamed message is evaluated only on failure, when tooClose is not empty.
  EXPECT_TRUE(pace.tooClose.empty()) << pace.tooClose.front();
}

// A button that disables itself must not hand the focus to EXIT, where the
// operator's next Space would end the program mid-download. Return presses
// the focused button as Space does.
TEST_F(WindowTest, KeysPressedOnADisabledButtonNeverReachExit) {
  link.devices["\\\\.\\COM1"] = {true, std::string(kQz20Programmer.identity)};
  discovery.present = {1};
  // Keys go where the window's focus is, as they would once it is active again
  // after a box.
  const auto press = [&](Qt::Key key) {
    if (QWidget* focus = window.focusWidget()) QTest::keyClick(focus, key);
  };
  auto* exitButton = Find<QPushButton>("cmdExit");

  Find<QPushButton>("cmdConnessioneDispositivo")->setFocus();
  // Return presses the focused connect button. Once it disables itself, the focus must lie
  // somewhere other than EXIT, so the Space and Return that follow leave the window open.
  press(Qt::Key_Return);
  EXPECT_FALSE(Find<QPushButton>("cmdConnessioneDispositivo")->isEnabled());
  EXPECT_NE(window.focusWidget(), exitButton);
  press(Qt::Key_Space);
  press(Qt::Key_Return);
  ASSERT_TRUE(window.isVisible());
  ASSERT_TRUE(WaitFor([&] { return FileMenu()->isEnabled(); }));

  chosenFile =
      QString::fromStdString(dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 3000, 32))));
  boxes.Expect({"File Corretto"});
  OpenFromMenu();
  Find<QPushButton>("cmdEseguiScaricamento")->setFocus();
  // Space presses the download button; the next Space and Return must not reach EXIT while the
  // download runs.
  press(Qt::Key_Space);
  EXPECT_FALSE(Find<QPushButton>("cmdEseguiScaricamento")->isEnabled());
  EXPECT_NE(window.focusWidget(), exitButton);
  press(Qt::Key_Space);
  press(Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
  boxes.Expect({"Download terminato"});
  ASSERT_TRUE(WaitFor([&] { return boxes.AllSeen(); }));
  EXPECT_EQ(link.writes.size(), ExpectedDownloadWrites(generico).size() + 1);  // and the "V"
}

// The programmer is pulled mid-download; another one comes up on the same
// path; the operator connects again and downloads, without restarting.
TEST(WindowOnVirtualProgrammer, ConnectsAgainAfterTheProgrammerWasPulled) {
  TempDir dir;
  const std::string file = (dir.Path() / "fw.mot").string();
  ASSERT_TRUE(MakeThreeAreaFile(file));
  // Both simulators are given this path with --link, so the window opens the same path for both
  // programmers.
  const QString link = QString::fromStdString((dir.Path() / "programmer").string());
  const std::string report = (dir.Path() / "report.json").string();

  ModalBoxWatcher boxes;
  WindowOnDevice onDevice(link.toStdString(), file);
  frmSchermataPrincipale& window = onDevice.window;
  const auto find = [&](const char* name) { return window.findChild<QPushButton*>(name); };
  auto* fileMenu = window.findChild<QMenu*>("mnuFile");
  auto* label = window.findChild<QLabel*>("lblConnessione");
  // One connect, open and download, with lastBox as the download's final box.
  const auto downloadOnce = [&](const QString& lastBox) {
    QTest::mouseClick(find("cmdConnessioneDispositivo"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isEnabled(); }, 60000));
    boxes.Expect({"File Corretto"});
    window.findChild<QAction*>("mnuOpen")->trigger();
    boxes.Expect({lastBox});
    QTest::mouseClick(find("cmdEseguiScaricamento"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllSeen(); }, 60000))
        << boxes.Seen().join("; ").toStdString();
  };

  {
    // This programmer hangs up partway through the download. The block ends its process before the
    // next one starts.
    SimProcess pulled(QZ20_SIM, {"--link", link, "--hangup-after", "3000"});
    ASSERT_FALSE(pulled.Device().empty());
    downloadOnce("Scaricamento interrotto: errore di scrittura sulla porta");
    pulled.Finish(false);
  }
  // After the failed write, the window shows itself disconnected, offers the connect button again
  // and closes File until a new connection.
  EXPECT_EQ(label->text(), "Dispositivo Hardware Disconnesso");
  EXPECT_TRUE(find("cmdConnessioneDispositivo")->isEnabled());
  EXPECT_FALSE(fileMenu->isEnabled());
  EXPECT_LT(window.findChild<QProgressBar*>("PrgBarScaricamento")->value(), 100);

  // A new simulator on the same path, this time checking the image it receives.
  SimProcess plugged(QZ20_SIM, {"--link", link, "--report", QString::fromStdString(report),
                                "--expect", QString::fromStdString(file)});
  ASSERT_FALSE(plugged.Device().empty());
  downloadOnce("Download terminato");
  // The second connection succeeds in the same window, without a restart.
  EXPECT_EQ(label->text(), "Dispositivo Hardware Presente");
  QTest::mouseClick(find("cmdExit"), Qt::LeftButton);
  EXPECT_EQ(window.ExitStatus(), 0);
  EXPECT_EQ(plugged.Finish(true), 0);
  const QJsonObject result = ReadSimReport(report);
  EXPECT_TRUE(result["violations"].toArray().isEmpty());
  EXPECT_TRUE(result["expect"].toObject()["match"].toBool());
}

TEST_F(WindowTest, TheRealOpenDialogHasItsTitleAndFilter) {
  QFileDialog dialog;
  // Checks the configuration given to a real QFileDialog, which the other tests replace with the
  // chooser.
  ConfigureOpenDialog(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Open");
  EXPECT_EQ(dialog.nameFilters(), QStringList{"Mot File(*.mot)"});
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
}

// The bench window in the operator's language (a program of its own under
// CTest, since a language is the whole program's): why a file cannot be read,
// what a loaded file holds and why a port cannot be opened are told in
// Italian; the boxes' own titles stay as they are, and what goes on record
// keeps its English.
TEST_F(WindowTest, ItalianTellsWhatAFileHoldsAndWhyItCannotBeRead) {
  // UseLanguage returns the language it set; the test stops if Italian is not the one in use.
  ASSERT_EQ(UseLanguage("it"), "it");
  ConnectToProgrammer();
  chosenFile =
      QString::fromStdString(dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 700, 32))));
  boxes.Expect({"File Corretto"});
  OpenFromMenu();
  ASSERT_TRUE(boxes.AllSeen());
  EXPECT_TRUE(boxes.SeenDetails().back().contains("Area 0: inizio 0x008000, 700 byte, 3 pagine"))
      << boxes.SeenDetails().back().toStdString();

  // The last two characters are changed to a value they did not hold: "01" if they were "00",
  // otherwise "00". This way the checksum is always wrong.
  std::string damaged = mot::S2(0x8000, {1, 2, 3, 4});
  damaged.replace(damaged.size() - 2, 2, damaged.ends_with("00") ? "01" : "00");
  chosenFile = QString::fromStdString(dir.Write("damaged.mot", mot::File({damaged})));
  boxes.Expect({"errore lettura"});
  OpenFromMenu();
  ASSERT_TRUE(boxes.AllSeen());
  const std::string said = boxes.SeenDetails().back().toStdString();
  EXPECT_NE(said.find("damaged.mot, riga 2: checksum errato (la riga ha "), std::string::npos)
      << said;
}

TEST(WindowInItalian, ItalianTellsWhyAPortCannotBeOpened) {
  ASSERT_EQ(UseLanguage("it"), "it");
  TempDir dir;
  // A regular file is given as the only port, so opening it fails because it is not a serial port.
  const std::string file = dir.Write("regular", "not a port");
  PortTable table({file});
  SerialPort port(table);
  Generico generico;
  ModalBoxWatcher boxes;
  frmSchermataPrincipale bench(generico, table);
  bench.Load(port);
  bench.show();
  // Two boxes with English titles; only their details are in Italian.
  boxes.Expect({"Com Port \\\\.\\COM1 not available.", "\\\\.\\COM1 Not available!"});
  QTest::mouseClick(bench.findChild<QPushButton*>("cmdConnessioneDispositivo"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllSeen(); }, 60000));
  const QStringList& details = boxes.SeenDetails();
  ASSERT_EQ(details.size(), 2);
  // The first detail names the file, followed by a colon and the reason.
  EXPECT_TRUE(details[0].contains(QString::fromStdString(file) + ": "));
  EXPECT_TRUE(details[0].contains("Questa non è una porta seriale")) << details[0].toStdString();
  EXPECT_TRUE(details[1].contains("Non è stato possibile aprire")) << details[1].toStdString();
  // The same failure, as the log and qz20-cli take it.
  EXPECT_NE(OpenFailureMessage(port.LastOpenFailure()).details.find("This is not a serial port"),
            std::string::npos);
}

}  // namespace
