#include "stationui/StopRoundQuestion.h"

#include <QMessageBox>
#include <QPushButton>

bool AskToStopRound(QWidget* parent, int slotsWorking) {
  QMessageBox box(QMessageBox::Warning, "qz20 station", "A round is running. Stop it and close?",
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setObjectName("stopRoundQuestion");
  box.setInformativeText(
      QString::number(slotsWorking) + (slotsWorking == 1 ? " slot is" : " slots are") +
      " still working. Stopping now leaves their boards with part of the firmware; each is "
      "recorded in the log as stopped. Keep sending lets the round finish.");
  box.button(QMessageBox::Ok)->setText("Stop the round and close");
  box.button(QMessageBox::Cancel)->setText("Keep sending");
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}
