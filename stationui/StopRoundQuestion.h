#pragma once

#include <QCoreApplication>
#include <QMessageBox>

class QPushButton;

// Asks before a window closes on a running round. "Keep sending" is the
// default and the answer to Escape, so that a key pressed by habit (Space,
// Return, a foot switch) never stops the round; it looks safe, and the
// answer that stops the round looks like what it does. Its words are the
// log's: a board stopped goes on record as interrupted. When the round ends
// while it asks, nothing is left to stop: the question goes by itself.
class StopRoundQuestion {
  Q_DECLARE_TR_FUNCTIONS(StopRoundQuestion)

 public:
  StopRoundQuestion(QWidget* parent, int slotsWorking);

  // Shows the question and waits; true when the operator chose to stop the
  // round.
  bool Ask();
  void SetSlotsWorking(int slotsWorking);
  // The round is over: the question closes, and nothing is stopped.
  void RoundEnded();

 private:
  QMessageBox box_;
  QPushButton* stop_ = nullptr;
  QPushButton* keep_ = nullptr;
};
