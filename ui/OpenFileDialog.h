#pragma once

#include <QFileDialog>
#include <QString>

// The file dialog of File > Open: titled "Open", one filter "Mot File(*.mot)"
// matching "*.mot". Nothing else is set.
void ConfigureOpenDialog(QFileDialog& dialog);

// Shows the dialog modally; an empty path when the operator cancelled, which
// is not an error.
QString ChooseFirmwareFile(QWidget* parent);
