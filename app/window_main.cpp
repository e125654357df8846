/*
 * Starts the operator's window. Help, version and a bad --language are answered before any
 * QApplication exists, so they need no display. Otherwise the window loads on the serial port, and
 * its unload ends the event loop with the window's exit status.
 */
#include <QApplication>
#include <iostream>

#include "app/WindowCommandLine.h"
#include "control/Language.h"
#include "prepare/Generico.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"
#include "ui/frmSchermataPrincipale.h"

int main(int argc, char* argv[]) {
  if (const auto answer = WindowHelpOrVersion({argv + 1, argv + argc})) {
    std::cout << *answer;
    return 0;
  }
  std::string usageError;
  const std::string language = WindowLanguage({argv + 1, argv + argc}, usageError);
  if (!usageError.empty()) {
    std::cerr << usageError;
    return kWindowUsageStatus;
  }
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // the window's unload sets the exit status
  UseLanguage(language);
  Generico generico;
  // A problem with the write record is only reported; the window still starts.
  if (const std::string problem = WriteRecord::EnvironmentProblem(); !problem.empty()) {
    std::cerr << "qz20: " << problem << ".\n";
  }
  PortTable ports = PortTable::FromSystem();
  frmSchermataPrincipale window(generico, ports);
  SerialPort port(ports);
  window.onUnloaded = [](int exitStatus) { QApplication::exit(exitStatus); };
  window.Load(port);
  window.show();
  return QApplication::exec();
}
