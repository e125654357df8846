/*
 * Starts the command-line tool: plain event loops for new threads, a Qt core application, then
 * RunCommandLine's result as the exit status.
 */
#include <QCoreApplication>
#include <iostream>

#include "cli/CommandLine.h"
#include "control/PlainEventLoops.h"
#include "prepare/Generico.h"

int main(int argc, char* argv[]) {
  PlainEventLoopsForNewThreads();
  QCoreApplication application(argc, argv);
  Generico generico;
  return RunCommandLine({argv + 1, argv + argc}, generico, std::cout, std::cerr);
}
