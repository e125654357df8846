/*
 * Builds a warning box that asks whether to stop a running round and close. It has two buttons of
 * its own, a red stop and a green keep. Ask runs the box modally and is true only when the stop
 * button was clicked. SetSlotsWorking rewrites the informative text with the current count.
 * RoundEnded clicks keep while the box is showing, so a pending Ask returns false.
 */
#include "stationui/StopRoundQuestion.h"

#include <QPushButton>
#include <QStyle>

StopRoundQuestion::StopRoundQuestion(QWidget* parent, int slotsWorking)
    : box_(QMessageBox::Warning, tr("qz20 station"), tr("A round is running. Stop it and close?"),
           QMessageBox::NoButton, parent) {
  box_.setObjectName("stopRoundQuestion");
  // Buttons of our own: a style's standard icons (a green tick on the
  // accepting answer, a red cross on the rejecting one) would say the
  // opposite of what each does here.
  stop_ = box_.addButton(tr("Stop the round and close"), QMessageBox::DestructiveRole);
  stop_->setObjectName("stopRound");
  stop_->setIcon(box_.style()->standardIcon(QStyle::SP_MediaStop));
  stop_->setStyleSheet(
      "QPushButton { color: white; background: #b71c1c; border: 2px solid #7f0000;"
      " border-radius: 4px; padding: 6px 14px; }"
      "QPushButton:focus { border: 4px solid #0a4fd6; }");
  // RejectRole plus the escape button below mean that closing the box by Escape counts as keeping
  // the round.
  keep_ = box_.addButton(tr("Keep sending"), QMessageBox::RejectRole);
  keep_->setObjectName("keepSending");
  // An empty icon clears any icon the style would give to a reject-role button.
  keep_->setIcon(QIcon());
  keep_->setStyleSheet(
      "QPushButton { font-weight: bold; color: #0d3c0f; background: #e3f4e4;"
      " border: 2px solid #1b7a2f; border-radius: 4px; padding: 6px 14px; }"
      "QPushButton:focus { border: 4px solid #0a4fd6; }");
  box_.setDefaultButton(keep_);
  box_.setEscapeButton(keep_);
  SetSlotsWorking(slotsWorking);
}

bool StopRoundQuestion::Ask() {
  box_.exec();
  // Escape or a RoundEnded click leaves keep_ as the clicked button, so only an explicit stop
  // gives true.
  return box_.clickedButton() == stop_;
}

void StopRoundQuestion::SetSlotsWorking(int slotsWorking) {
  box_.setInformativeText(
      tr("Slots still working: %1. Stopping now leaves their boards with part of the firmware; "
         "each goes on record in the log as \"interrupted\". Keep sending lets the round finish.")
          .arg(slotsWorking));
}

void StopRoundQuestion::RoundEnded() {
  // Only a visible box is answered; clicking keep ends the running exec, and Ask returns false.
  if (box_.isVisible()) keep_->click();
}
