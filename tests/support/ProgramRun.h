#pragma once

#include <QProcess>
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
  QString workingDirectory;    // empty: this process's
  std::string input = {};      // written to its standard input
  bool keepInputOpen = false;  // else its standard input ends after `input`
};

inline constexpr int kProgramBoundMs = 60000;

// Starts `program` in `process`, for a test that watches it while it runs.
void StartProgram(QProcess& process, const QString& program, const QStringList& arguments,
                  const ProgramSetup& setup = {});

// Runs `program` to its end; killed when it has not ended within the bound.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const ProgramSetup& setup = {}, int boundMs = kProgramBoundMs);

// The same with the environment of this process and one variable more.
ProgramSetup WithVariable(const QString& name, const QString& value);
