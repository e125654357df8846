#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "control/DownloadController.h"
#include "control/WindowOperations.h"
#include "control/WindowTimers.h"

class DownloadRecorder;
class Generico;
class PortDiscovery;
class SerialLink;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The operator's window. It lays out the controls as designed, implements the
// toolkit operations the core needs (boxes, timers, labels, menu, port list,
// progress, unload), and wires each control to the core's command; all the
// behaviour is in DownloadController. Every download goes on record in the
// download log (QZ20_LOG, else the user's data folder).
class frmSchermataPrincipale : public QMainWindow, public WindowOperations {
  Q_DECLARE_TR_FUNCTIONS(frmSchermataPrincipale)

 public:
  // Returns the chosen firmware file, empty when the operator cancelled.
  using FileChooser = std::function<QString(QWidget* parent)>;

  frmSchermataPrincipale(Generico& generico, PortDiscovery& discovery);
  ~frmSchermataPrincipale() override;

  // Connects the serial link and the download log, and runs the window's load
  // handler.
  void Load(SerialLink& link);
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  // 0 after "EXIT" or the close box; non-zero after a fatal path.
  int ExitStatus() const;
  DownloadController& Controller() { return *controller_; }

  // Called once the window has unloaded, with its exit status; main() ends
  // the program there.
  std::function<void(int exitStatus)> onUnloaded;

  void ShowMessage(const Message& message) override;
  void SetTimerEnabled(WindowTimer timer, bool enabled) override;
  void SetTimerInterval(WindowTimer timer, int milliseconds) override;
  void SetEnabled(WindowControl control, bool enabled) override;
  void SetConnectionLabel(const std::string& caption, Rgb colour) override;
  void SetAttendereVisible(bool visible) override;
  void SetProgress(int percent) override;
  void ShowPorts(const std::vector<std::string>& ports) override;
  void Unload(EndReason reason) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void SetTabOrder();
  void WireHandlers();
  void OpenCommand();
  void SetButtonEnabled(QPushButton* button, bool enabled);

  Generico& generico_;
  PortDiscovery& discovery_;
  SerialLink* link_ = nullptr;
  std::unique_ptr<DownloadRecorder> recorder_;  // outlives the controller that tells it
  std::unique_ptr<DownloadController> controller_;
  FileChooser chooseFile_;
  std::optional<EndReason> unloadReason_;

  QPushButton* cmdEseguiScaricamento = nullptr;
  QPushButton* cmdAvvia_Scrittura = nullptr;
  QPushButton* cmdConnessioneDispositivo = nullptr;
  QPushButton* cmdExit = nullptr;
  QPushButton* cmdInvia_dato = nullptr;
  // In TargetId order: optQZ20, optQZ40, optQZ80, optD4, optD5, optD6, optD7, optD8.
  std::array<QRadioButton*, 8> targetOptions_{};
  QLabel* lblConnessione = nullptr;
  QLabel* lblAttendere = nullptr;
  QListWidget* LstPorts = nullptr;
  QProgressBar* PrgBarScaricamento = nullptr;
  QMenu* mnuFile = nullptr;
  QAction* mnuOpen = nullptr;
  WindowTimers timers_{this};  // tmrCheckConnection and TimerlblAttendere
};
