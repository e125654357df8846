/*
 * Builds the main window's controls at fixed designed positions. Load, given a serial link,
 * creates the DownloadController and a best-effort DownloadRecorder and routes button clicks,
 * option toggles, timer ticks and File > Open to the controller. The controller drives the window
 * back through the WindowOperations overrides: message boxes, timers, enabling, the connection
 * label, progress, the port list and unload. controller_ is null until Load, so Controller() and
 * the handlers depend on Load having run. Every close, through Unload or the close box, stops the
 * timers, closes the port and hands the exit status to onUnloaded.
 */
#include "ui/frmSchermataPrincipale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>

#include "control/ExitStatus.h"
#include "log/DownloadLog.h"
#include "log/DownloadRecorder.h"
#include "serial/SerialLink.h"
#include "ui/OpenFileDialog.h"
#include "ui/WindowLayout.h"
#include "ui/WrappingButton.h"

// The icon lives in a static library, whose resources must be registered by hand.
static void InitResources() { Q_INIT_RESOURCE(qz20); }

namespace {

// One target radio button: its object name, shown caption, designed geometry and an optional tool
// tip, which is null when there is none.
struct TargetOption {
  const char* name;
  const char* caption;
  QRect geometry;
  const char* toolTip;
};

// In TargetId order. The captions follow the targets; the names do not
// (optQZ40 shows "QZ20 R2").
const std::array<TargetOption, 8> kTargetOptions = {{
    {"optQZ20", "QZ20 R1", layout::optQZ20, "Selezione Centrale QZ20"},
    {"optQZ40", "QZ20 R2", layout::optQZ40, "Selezione Centrale QZ40"},
    {"optQZ80", "QZ40 R1", layout::optQZ80, nullptr},
    {"optD4", "QZ40 R2", layout::optD4, nullptr},
    {"optD5", "QZS1", layout::optD5, nullptr},
    {"optD6", "QZS2", layout::optD6, nullptr},
    {"optD7", "QZ80 R1", layout::optD7, nullptr},
    {"optD8", "Modem", layout::optD8, nullptr},
}};
// Index of the Modem entry in kTargetOptions; it is the only option shown, and it starts checked.
constexpr int kModemOption = 7;

// The one warning of a log that cannot be written; downloads go on without it.
constexpr const char* kLogUnavailable = "Registro degli scaricamenti non disponibile";

// Base font of the window, 8 pt sans-serif, which every child that sets no font of its own
// inherits.
QFont WindowFont() {
  QFont font("Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8);
  return font;
}

// The options and "Attendere prego" use MS Sans Serif, bold, 13.5 pt, or a
// bold sans-serif where that font is missing.
QFont OptionFont() {
  // The installed families are looked up on each call, so the fallback follows the fonts of the
  // machine it runs on.
  const bool available = QFontDatabase::families().contains("MS Sans Serif");
  QFont font(available ? "MS Sans Serif" : "Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPointSizeF(13.5);
  return font;
}

// Entries stay whole on their line and the box grows to the widest; prose
// wraps.
QString DetailsText(const Message& message) {
  const QString details = QString::fromStdString(message.details);
  // Prose details go out as plain text, and the box wraps them; only the Entries layout is turned
  // into HTML.
  if (message.layout != Message::Details::Entries) return details;
  QString html;
  for (const QString& entry : details.split('\n')) {
    // Each line becomes its own paragraph with pre white-space, so an entry containing spaces is
    // never broken across lines. Escaping keeps any < or & in an entry literal.
    html += "<p style=\"white-space:pre; margin:0\">" + entry.toHtmlEscaped() + "</p>";
  }
  return html;
}

void SetTextColour(QWidget* widget, Rgb colour) {
  QPalette palette = widget->palette();
  const QColor qt(colour.red, colour.green, colour.blue);
  // This colour goes to every colour group; the disabled group is also set by name, so a disabled
  // label keeps the same colour.
  palette.setColor(QPalette::WindowText, qt);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, qt);
  widget->setPalette(palette);
}

// Gives a widget its object name and absolute geometry and returns it, so creating, placing and
// storing a control fit in one statement.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, const QRect& geometry) {
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}

}  // namespace

frmSchermataPrincipale::frmSchermataPrincipale(Generico& generico, PortDiscovery& discovery)
    : generico_(generico), discovery_(discovery), chooseFile_(ChooseFirmwareFile) {
  // Converted from its explicit size, so the title needs no terminating null.
  setWindowTitle(QString::fromUtf8(kApplicationTitle.data(),
                                   static_cast<qsizetype>(kApplicationTitle.size())));
  // Registered before the icon path below is looked up; without it the icon would be empty.
  InitResources();
  setWindowIcon(QIcon(":/qz20/qz20.png"));
  setFont(WindowFont());
  BuildControls();
  BuildMenu();
  // SetTabOrder reads the pointers BuildControls fills, so it must come after BuildControls.
  SetTabOrder();
}

frmSchermataPrincipale::~frmSchermataPrincipale() = default;

void frmSchermataPrincipale::BuildControls() {
  // Every control is a child of this fixed-size client widget, placed by absolute geometry with no
  // layout manager.
  auto* client = new QWidget(this);
  client->setObjectName("client");
  client->setFixedSize(layout::kClientArea);
  setCentralWidget(client);

  cmdEseguiScaricamento = Place(new WrappingButton("Esegui Scaricamento", client),
                                "cmdEseguiScaricamento", layout::cmdEseguiScaricamento);
  // Starts disabled; the controller turns it on through SetEnabled(StartButton).
  cmdEseguiScaricamento->setEnabled(false);

  cmdAvvia_Scrittura = Place(new WrappingButton("Lettura scrittura", client), "cmdAvvia_Scrittura",
                             layout::cmdAvvia_Scrittura);
  cmdAvvia_Scrittura->setEnabled(false);
  // Built, named and kept in the tab order, but hidden and disabled; cmdInvia_dato below is hidden
  // the same way.
  cmdAvvia_Scrittura->hide();

  cmdConnessioneDispositivo = Place(new WrappingButton("Connessione Hardware", client),
                                    "cmdConnessioneDispositivo", layout::cmdConnessioneDispositivo);
  cmdConnessioneDispositivo->setToolTip(
      QString::fromUtf8("Verifica se il dispositivo hardwar è connesso"));

  cmdExit = Place(new WrappingButton("EXIT", client), "cmdExit", layout::cmdExit);
  cmdInvia_dato =
      Place(new WrappingButton("Invia Dato", client), "cmdInvia_dato", layout::cmdInvia_dato);
  cmdInvia_dato->hide();

  PrgBarScaricamento =
      Place(new QProgressBar(client), "PrgBarScaricamento", layout::PrgBarScaricamento);
  PrgBarScaricamento->setRange(0, 100);
  PrgBarScaricamento->setValue(0);
  PrgBarScaricamento->setTextVisible(false);

  lblConnessione = Place(new QLabel("Dispositivo Hardware Disconnesso", client), "lblConnessione",
                         layout::lblConnessione);
  lblConnessione->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblConnessione->setWordWrap(true);
  // Keeps the designed width and replaces only the height.
  lblConnessione->resize(lblConnessione->width(), layout::kConnectionLabelHeight);

  LstPorts = Place(new QListWidget(client), "LstPorts", layout::LstPorts);
  LstPorts->hide();

  const QFont optionFont = OptionFont();
  for (std::size_t target = 0; target < kTargetOptions.size(); ++target) {
    const TargetOption& option = kTargetOptions[target];
    auto* button = Place(new QRadioButton(option.caption, client), option.name, option.geometry);
    button->setFont(optionFont);
    button->setEnabled(false);
    // All eight buttons are built and start disabled until TargetOptions is enabled. Only the
    // Modem option is shown.
    button->setVisible(static_cast<int>(target) == kModemOption);
    if (option.toolTip != nullptr) button->setToolTip(option.toolTip);
    targetOptions_[target] = button;
  }
  // The toggled connections are made later, in Load, so this first check does not reach
  // SelectTarget.
  targetOptions_[kModemOption]->setChecked(true);

  lblAttendere = Place(new QLabel("Attendere prego", client), "lblAttendere", layout::lblAttendere);
  lblAttendere->setAlignment(Qt::AlignCenter);
  lblAttendere->setFont(optionFont);
  SetTextColour(lblAttendere, {255, 0, 0});
  lblAttendere->hide();
}

void frmSchermataPrincipale::BuildMenu() {
  mnuFile = menuBar()->addMenu("&File");
  mnuFile->setObjectName("mnuFile");
  mnuFile->menuAction()->setObjectName("mnuFileAction");
  // The whole File menu starts disabled until the controller enables FileMenu.
  mnuFile->setEnabled(false);
  mnuOpen = mnuFile->addAction("&Open");
  mnuOpen->setObjectName("mnuOpen");
}

void frmSchermataPrincipale::SetTabOrder() {
  const std::array<QWidget*, 16> order = {targetOptions_[1],
                                          cmdEseguiScaricamento,
                                          targetOptions_[2],
                                          targetOptions_[0],
                                          PrgBarScaricamento,
                                          cmdAvvia_Scrittura,
                                          cmdConnessioneDispositivo,
                                          lblConnessione,
                                          LstPorts,
                                          cmdExit,
                                          cmdInvia_dato,
                                          targetOptions_[3],
                                          targetOptions_[4],
                                          targetOptions_[5],
                                          targetOptions_[6],
                                          targetOptions_[7]};
  // Each pair links order[i-1] to order[i], so focus moves through the array in order; Qt passes
  // over widgets that cannot take focus.
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmSchermataPrincipale::Load(SerialLink& link) {
  // Kept only so that closeEvent can close the port.
  link_ = &link;
  controller_ = std::make_unique<DownloadController>(generico_, link, *this);
  // The bench goes on without its log: the operator is told once, and each
  // download sends exactly what it would send with one.
  recorder_ = std::make_unique<DownloadRecorder>(generico_, "window", DefaultLogPath(),
                                                 DownloadRecorder::LogNeed::BestEffort);
  // Installed before controller_->Load(), so a log failure during loading already reaches the
  // operator.
  recorder_->onFailure = [this](const RecordFailure& failure) {
    ShowMessage({kLogUnavailable,
                 failure.reason + ". " +
                     tr("The downloads go on without a record while the log cannot be written; "
                        "this box is not shown again. QZ20_LOG=FILE names another log when qz20 "
                        "starts.")
                         .toStdString(),
                 MessageIcon::Exclamation});
  };
  // Registered before controller_->Load() runs. recorder_ is declared before controller_, so the
  // controller is destroyed first.
  controller_->AddObserver(recorder_.get());
  WireHandlers();
  // Handlers are wired before the load handler runs, so a timer it starts already ticks into the
  // controller.
  controller_->Load();
  // Fix the window to its client area and menu bar.
  adjustSize();
  // adjustSize fits the window to the fixed client and the menu bar; fixing that size then stops
  // the operator resizing it.
  setFixedSize(size());
}

void frmSchermataPrincipale::WireHandlers() {
  DownloadController& controller = *controller_;
  // The tick lambdas hold the controller by reference. timers_ is declared after controller_, so
  // the timers are destroyed before the controller.
  timers_.OnTicks([&controller] { controller.Tick(); }, [&controller] { controller.BlinkTick(); });
  connect(cmdConnessioneDispositivo, &QPushButton::clicked, this,
          [this] { controller_->Connect(discovery_); });
  connect(cmdEseguiScaricamento, &QPushButton::clicked, this,
          [this] { controller_->StartDownload(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { controller_->Exit(); });
  for (std::size_t target = 0; target < targetOptions_.size(); ++target) {
    // toggled also fires for the button that turns off; only the one turning on selects its
    // target, by its index in kTargetOptions.
    connect(targetOptions_[target], &QRadioButton::toggled, this, [this, target](bool chosen) {
      if (chosen) controller_->SelectTarget(static_cast<int>(target));
    });
  }
  connect(mnuOpen, &QAction::triggered, this, [this] { OpenCommand(); });
}

void frmSchermataPrincipale::OpenCommand() {
  const QString chosen = chooseFile_(this);
  // Cancelling is silent: nothing is opened and no message is shown.
  if (chosen.isEmpty()) return;
  recorder_->OpenFile(*controller_, chosen.toStdString());
}

int frmSchermataPrincipale::ExitStatus() const {
  // With no reason stored (for example a close-box close) or an Exit reason, the result is
  // kExitOk; any other reason gives kExitNoProgrammer.
  return !unloadReason_ || *unloadReason_ == EndReason::Exit ? kExitOk : kExitNoProgrammer;
}

void frmSchermataPrincipale::ShowMessage(const Message& message) {
  // Modal: exec blocks until OK, running a nested event loop, and the box borrows the window's
  // title.
  QMessageBox box(this);
  box.setWindowTitle(windowTitle());
  box.setText(QString::fromStdString(message.text));
  // Informative text is set only when there are details, so a box without details shows just the
  // main text.
  if (!message.details.empty()) box.setInformativeText(DetailsText(message));
  box.setIcon(message.icon == MessageIcon::Exclamation ? QMessageBox::Warning
                                                       : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void frmSchermataPrincipale::SetTimerEnabled(WindowTimer timer, bool enabled) {
  timers_.SetEnabled(timer, enabled);
}

void frmSchermataPrincipale::SetTimerInterval(WindowTimer timer, int milliseconds) {
  timers_.SetInterval(timer, milliseconds);
}

void frmSchermataPrincipale::SetButtonEnabled(QPushButton* button, bool enabled) {
  // A focused button that is disabled hands the focus to the next one in the
  // tab chain, which is EXIT: a second Space would end the program, mid-download.
  if (!enabled && focusWidget() == button) centralWidget()->setFocus(Qt::OtherFocusReason);
  button->setEnabled(enabled);
}

void frmSchermataPrincipale::SetEnabled(WindowControl control, bool enabled) {
  // Each control kind maps to its widgets; TargetOptions covers all eight buttons, hidden ones
  // included.
  switch (control) {
    case WindowControl::ConnectButton:
      // The buttons go through SetButtonEnabled for its focus handling, while the menu and the
      // options are set directly.
      SetButtonEnabled(cmdConnessioneDispositivo, enabled);
      break;
    case WindowControl::StartButton:
      SetButtonEnabled(cmdEseguiScaricamento, enabled);
      break;
    case WindowControl::FileMenu:
      mnuFile->setEnabled(enabled);
      break;
    case WindowControl::TargetOptions:
      for (QRadioButton* option : targetOptions_) option->setEnabled(enabled);
      break;
  }
}

void frmSchermataPrincipale::SetConnectionLabel(const std::string& caption, Rgb colour) {
  lblConnessione->setText(QString::fromStdString(caption));
  SetTextColour(lblConnessione, colour);
}

void frmSchermataPrincipale::SetAttendereVisible(bool visible) {
  lblAttendere->setVisible(visible);
}

// The value is shown against the 0..100 range set in BuildControls; QProgressBar ignores values
// outside that range.
void frmSchermataPrincipale::SetProgress(int percent) { PrgBarScaricamento->setValue(percent); }

void frmSchermataPrincipale::ShowPorts(const std::vector<std::string>& ports) {
  // Rebuilt from scratch on each call, so ports that have gone drop out; the list itself stays
  // hidden.
  LstPorts->clear();
  for (const std::string& port : ports) LstPorts->addItem(QString::fromStdString(port));
}

void frmSchermataPrincipale::Unload(EndReason reason) {
  // The first reason wins: after Unload(fatal reason) a later Unload(Exit) still gives
  // kExitNoProgrammer.
  if (!unloadReason_) unloadReason_ = reason;
  // close() runs closeEvent, which does the shutdown work for both this path and the close box.
  close();
}

void frmSchermataPrincipale::closeEvent(QCloseEvent* event) {
  // Timers stop first, so no tick reaches the controller while the port is closing.
  timers_.StopAll();
  // link_ is still null when the window closes before Load.
  if (link_ != nullptr) link_->ClosePort();
  event->accept();
  // ExitStatus is read after any Unload reason was stored, so the callback sees the final status.
  if (onUnloaded) onUnloaded(ExitStatus());
}
