/*
 * Installs the function that words the core's texts: either one that looks each text up through
 * Qt's translations, or InEnglish.
 */
#include "control/OperatorWording.h"

#include <QCoreApplication>

#include "image/Wording.h"

namespace {

std::string Translated(const char* context, const char* english) {
  return QCoreApplication::translate(context, english).toStdString();
}

}  // namespace

void WordCoreTextsForOperator() { InstallOperatorWording(&Translated); }

void WordCoreTextsInEnglish() { InstallOperatorWording(&InEnglish); }
