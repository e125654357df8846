/*
 * Starts programs through QProcess with a given environment, working folder and standard input. It
 * can also run them to their end within a bound, killing them past it, and reports the exit, any
 * crash and both outputs.
 */
#include "tests/support/ProgramRun.h"

void StartProgram(QProcess& process, const QString& program, const QStringList& arguments,
                  const ProgramSetup& setup) {
  process.setProcessEnvironment(setup.environment);
  if (!setup.workingDirectory.isEmpty()) process.setWorkingDirectory(setup.workingDirectory);
  process.start(program, arguments);
  if (!setup.input.empty()) {
    // Written data is buffered until the process takes it. Closing the write channel afterwards
    // ends the input once everything is sent.
    process.write(setup.input.data(), static_cast<qint64>(setup.input.size()));
  }
  if (!setup.keepInputOpen) process.closeWriteChannel();
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const ProgramSetup& setup, int boundMs) {
  QProcess process;
  StartProgram(process, program, arguments, setup);
  ProgramRun run;
  run.ended = process.waitForFinished(boundMs);
  if (!run.ended) {
    // After a kill the process is awaited once more, so ended stays false while the exit status
    // and outputs come from the killed process.
    process.kill();
    process.waitForFinished(boundMs);
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

ProgramSetup WithVariable(const QString& name, const QString& value) {
  ProgramSetup setup;
  setup.environment.insert(name, value);
  return setup;
}
