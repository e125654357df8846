#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>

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
// takes, the progress with the time left, its counters, and the button that
// starts it alone after a failure. Its text grows with the tile and never
// goes below what reads from two metres.
class SlotTile : public QFrame {
  Q_DECLARE_TR_FUNCTIONS(SlotTile)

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
  void SetCounts(std::int64_t sent, std::int64_t failed);
  // The restart button shows after a failure and works between rounds only.
  void SetRestartUsable(bool usable);

  bool Failed() const { return failed_; }
  // In a round and not ended yet.
  bool Working() const { return working_; }
  QPushButton* RestartButton() const { return restart_; }

  std::function<void()> onRestart;

  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitText();
  void ShowWord(SlotState state);
  // The line under the word, and the technical account in its tooltip.
  void ShowReason(const QString& text, const QString& technical, bool failure);
  QString RoundText() const;

  int number_;
  SlotSetup setup_;
  std::string unit_;  // the value of the slot's last board
  int round_ = 0;
  ElidedLabel* name_ = nullptr;
  ElidedLabel* board_ = nullptr;
  ElidedLabel* counts_ = nullptr;
  ElidedLabel* port_ = nullptr;
  ElidedLabel* serial_ = nullptr;
  FittedWord* word_ = nullptr;
  QLabel* reason_ = nullptr;
  QPushButton* restart_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool failed_ = false;
  bool working_ = false;
  QSize fittedSize_;
  double fittedRatio_ = 0;
};
