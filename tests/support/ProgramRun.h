#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

// How a program ended, run to its end or to a bound.
struct ProgramRun {
  bool ended = false;    // ended by itself within the bound
  bool crashed = false;  // ended by a signal
  int exitCode = -1;
  std::string out;
  std::string err;
};

struct ProgramSetup {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString workingDirectory;  // empty: this process's
};

inline constexpr int kProgramBoundMs = 60000;

// Runs `program` with no input; killed when it has not ended within the bound.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const ProgramSetup& setup = {});
