#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>

#include "station/SlotBoards.h"
#include "station/SlotOutcome.h"
#include "station/StationFile.h"

class ElidedLabel;
class FittedWord;
class QLabel;
class QProgressBar;
class QPushButton;

// One slot of the station on the screen: its name and board label, port and
// programmer, its state as a word (the result, SENT or FAILED, once its round
// is over), what happened and the next step, whole on as many lines as it
// takes, the progress with the time left, its counters of boards, and, while
// it holds a failed board, the buttons that retry or reject that board. Its
// text grows with the tile and never goes below what reads from two metres.
class SlotTile : public QFrame {
  Q_DECLARE_TR_FUNCTIONS(SlotTile)

 public:
  // retryByScan: a held board is tried again by scanning its label (boards
  // per slot), else by the tile's Retry; the tile's next step says which.
  SlotTile(int number, const SlotSetup& setup, bool retryByScan = false, QWidget* parent = nullptr);

  void SetProgrammer(const std::string& device, const std::string& usbSerial);
  void StartRound(int round, const std::string& board);
  // The board's own value (a serial number, an IMEI), once it is on record.
  void ShowUnit(const std::string& value);
  void ShowState(SlotState state);
  // millisecondsLeft < 0: not known yet.
  void ShowProgress(int percent, std::int64_t millisecondsLeft);
  void ShowOutcome(const SlotOutcome& outcome);
  void SetCounts(std::int64_t sent, std::int64_t rejected);
  // The board the slot holds now, and whether its last board was rejected:
  // its label, a board just scanned onto the slot waits for Start, a failed
  // one is held until it is retried or rejected.
  void ShowBoard(const SlotBoards::Board& board, bool rejected);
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
  QPushButton* HeldBoardButton(const QString& text, const QString& name,
                               const QString& accessibleName, const QString& tip,
                               std::function<void()>& pressed);
  void ShowWord(SlotState state);
  // The line under the word, and the technical account in its tooltip.
  void ShowReason(const QString& text, const QString& technical, bool failure);
  QString RoundText() const;
  QString FailureText() const;

  int number_;
  SlotSetup setup_;
  bool retryByScan_;
  std::string unit_;  // the value of the slot's last board
  int round_ = 0;
  int attempt_ = 0;  // of the slot's board
  SlotBoards::Stage stage_ = SlotBoards::Stage::Free;
  SlotOutcome outcome_;  // the last one, told again with the board's attempt
  ElidedLabel* name_ = nullptr;
  ElidedLabel* board_ = nullptr;
  ElidedLabel* counts_ = nullptr;
  ElidedLabel* port_ = nullptr;
  ElidedLabel* serial_ = nullptr;
  FittedWord* word_ = nullptr;
  QLabel* reason_ = nullptr;
  QPushButton* restart_ = nullptr;
  QPushButton* reject_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool failed_ = false;
  bool held_ = false;
  bool working_ = false;
  QSize fittedSize_;
  double fittedRatio_ = 0;
};
