#include "tests/support/ProgramRun.h"

#include <QProcess>

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const ProgramSetup& setup) {
  QProcess process;
  process.setProcessEnvironment(setup.environment);
  if (!setup.workingDirectory.isEmpty()) process.setWorkingDirectory(setup.workingDirectory);
  process.start(program, arguments);
  process.closeWriteChannel();
  ProgramRun run;
  run.ended = process.waitForFinished(kProgramBoundMs);
  if (!run.ended) {
    process.kill();
    process.waitForFinished(kProgramBoundMs);
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}
