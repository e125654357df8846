/*
 * Sets up and runs the modal File > Open dialog and returns the first selected path, or an empty
 * string.
 */
#include "ui/OpenFileDialog.h"

void ConfigureOpenDialog(QFileDialog& dialog) {
  dialog.setWindowTitle("Open");
  dialog.setNameFilter("Mot File(*.mot)");
}

QString ChooseFirmwareFile(QWidget* parent) {
  QFileDialog dialog(parent);
  ConfigureOpenDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}
