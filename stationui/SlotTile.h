#pragma once

#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>

#include "station/SlotOutcome.h"
#include "station/StationFile.h"

class ElidedLabel;
class FittedWord;
class QProgressBar;
class QPushButton;

// One slot of the station on the screen: its name, port and programmer, its
// state as a word (the result, SENT or FAILED, once its round is over), the
// reason in one line, the board it holds, the progress with the time left,
// its counters, and, while it holds a failed board, what to do and the
// buttons that retry or reject that board. Its text shrinks and grows with the
// tile, so that one to sixteen tiles fit the screen.
class SlotTile : public QFrame {
 public:
  SlotTile(int number, const SlotSetup& setup, QWidget* parent = nullptr);

  void SetProgrammer(const std::string& device, const std::string& usbSerial);
  void StartRound(int round, const std::string& board);
  // The board's own value (a serial number, an IMEI), once it is on record.
  void ShowUnit(const std::string& value);
  void ShowState(SlotState state);
  // millisecondsLeft < 0: not known yet.
  void ShowProgress(int percent, std::int64_t millisecondsLeft);
  void ShowOutcome(const SlotOutcome& outcome);
  void SetCounts(std::int64_t sent, std::int64_t rejected);
  // The line of the board the slot holds ("Board SN-7 · waiting for Start"),
  // whether it was just scanned onto the slot (the slot waits for Start),
  // and whether it is a failed board held until it is retried or rejected,
  // with what the operator does about it.
  void ShowBoard(const QString& line, bool assigned, bool held, const QString& advice);
  // The Retry and Reject buttons show while the slot holds a failed board and
  // work between rounds only.
  void SetRestartUsable(bool usable);

  bool Failed() const { return failed_; }
  bool Holds() const { return held_; }
  // In a round and not ended yet.
  bool Working() const { return working_; }
  QPushButton* RestartButton() const { return restart_; }
  QPushButton* RejectButton() const { return reject_; }

  std::function<void()> onRestart;
  std::function<void()> onReject;

  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitText();
  void ShowWord(SlotState state);
  QString RoundText() const;

  int number_;
  SlotSetup setup_;
  std::string board_;  // the label of the slot's last round
  std::string unit_;   // the value of the slot's last board
  int round_ = 0;
  ElidedLabel* name_ = nullptr;
  ElidedLabel* counts_ = nullptr;
  ElidedLabel* port_ = nullptr;
  ElidedLabel* serial_ = nullptr;
  FittedWord* word_ = nullptr;
  ElidedLabel* reason_ = nullptr;
  ElidedLabel* board_label_ = nullptr;
  ElidedLabel* advice_ = nullptr;
  QPushButton* restart_ = nullptr;
  QPushButton* reject_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool failed_ = false;
  bool held_ = false;
  bool working_ = false;
  int textPixels_ = 0;
};
