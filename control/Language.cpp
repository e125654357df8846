#include "control/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "control/OperatorWording.h"

namespace {

// Loaded into the application, which keeps it for the rest of the run.
bool Install(const QLocale& locale, const QString& name, const QString& folder) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(locale, name, "_", folder)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace

std::string UseLanguage(const std::string& forced) {
  const QLocale locale =
      forced.empty() ? QLocale::system() : QLocale(QString::fromStdString(forced));
  if (forced == "en" || !Install(locale, "qz20", ":/i18n")) {
    WordCoreTextsInEnglish();
    return "en";
  }
  WordCoreTextsForOperator();
  // Qt's own words (a file dialog's buttons) follow, where Debian's
  // qt6-translations-l10n is installed.
  Install(locale, "qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return locale.name().left(2).toStdString();
}
