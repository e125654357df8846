#include <QCoreApplication>
#include <iostream>

#include "cli/CommandLine.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  return RunCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
}
