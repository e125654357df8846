/*
 * Runs the three programs as child processes and checks how each handles its command line: help
 * and version output, wrong usage, option syntax and the udev-rule command. Each test walks a
 * table of cases through Start, so every case gets the same ended and crash checks before its own
 * expectations. Help and version must go to standard output with exit status 0 and an empty
 * standard error. Wrong usage must go to standard error with status 64 and an empty standard
 * output. WithoutDisplay is called before the tests that run the window program with --help or
 * --version.
 */
#include <gtest/gtest.h>

#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

// Every wrong-usage case expects this status, whichever of the three programs it runs; the help
// texts list it as their "64   wrong" line.
constexpr int kUsageStatus = 64;

// A run that never ended fails the test here but is still returned, so the caller's checks report
// what output there was.
ProgramRun Start(const char* program, const QStringList& arguments) {
  ProgramRun run = RunProgram(program, arguments);
  EXPECT_TRUE(run.ended);
  // A crashed run gets exit code -1, so a crash can never match an expected 0 or 64.
  if (run.crashed) run.exitCode = -1;
  return run;
}

// The window answers --help and --version on a terminal without a display,
// as a manual page is made from them.
void WithoutDisplay() {
  // Clears each variable from this test process's environment; QT_QPA_PLATFORM is cleared too, so
  // no platform is named by the environment.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) qunsetenv(name);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every command answers --help (and "help COMMAND") on stdout with its usage
// line and every exit status it can end with.
TEST(CommandLineArguments, EveryCommandAnswersHelp) {
  // lastStatus is matched as a substring, so "  64   wrong" only has to begin the last line of the
  // exit-status list, not match it whole.
  const struct {
    const char* program;
    QStringList arguments;
    const char* usage;
    const char* lastStatus;
  } cases[] = {
      {QZ20_CLI, {"--help"}, "Usage: qz20-cli [--version] COMMAND\n", "  130  interrupted"},
      {QZ20_CLI, {"help"}, "Usage: qz20-cli [--version] COMMAND\n", "  130  interrupted"},
      {QZ20_CLI,
       {"info", "--help"},
       "Usage: qz20-cli info FILE.mot [--json] [--unit VALUE] [--config STATION]\n",
       "  64   wrong"},
      {QZ20_CLI,
       {"help", "info"},
       "Usage: qz20-cli info FILE.mot [--json] [--unit VALUE] [--config STATION]\n",
       "  64   wrong"},
      {QZ20_CLI,
       {"capture", "-h"},
       "Usage: qz20-cli capture FILE.mot -o OUT.bin [--ticks] [--unit VALUE] [--config STATION]\n",
       "  130  interrupted"},
      {QZ20_CLI,
       {"download", "--help"},
       "Usage: qz20-cli download FILE.mot [--port DEVICE] [--log FILE] [--database URL]\n",
       "  130  interrupted"},
      {QZ20_CLI, {"ports", "--help"}, "Usage: qz20-cli ports [--probe]\n", "  64   wrong"},
      {QZ20_CLI, {"log", "--help"}, "Usage: qz20-cli log [FILE] [OPTIONS]\n", "  64   wrong"},
      {QZ20_CLI,
       {"serve", "--help"},
       "Usage: qz20-cli serve [--database URL] [--listen HOST:PORT]\n",
       "  64   wrong"},
      {QZ20_CLI,
       {"upload", "--help"},
       "Usage: qz20-cli upload [LOG] [--database URL]\n",
       "  64   wrong"},
      {QZ20_SIM, {"--help"}, "Usage: qz20-sim [OPTIONS]\n", "  64   wrong"},
      {QZ20_WINDOW, {"--help"}, "Usage: qz20 [OPTIONS]\n", "  3    no programmer"},
  };
  // Called once before the loop, because the table ends with a case for the window program.
  WithoutDisplay();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ProgramRun run = Start(c.program, c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Has(run.out, c.usage)) << run.out;
    // The status list must begin with 0; the spaces after it line up with the other entries, as in
    // "  130  interrupted".
    EXPECT_TRUE(Has(run.out, "Exit status:\n  0    ")) << run.out;
    EXPECT_TRUE(Has(run.out, c.lastStatus)) << run.out;
    // Help must print nothing on standard error.
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLineArguments, EveryProgramTellsItsVersion) {
  WithoutDisplay();
  for (const char* program : {QZ20_CLI, QZ20_SIM, QZ20_WINDOW}) {
    const ProgramRun run = Start(program, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // Program paths may include directories; section('/', -1) keeps only the last part, so
    // "/x/bin/qz20-cli" must print a line that begins with "qz20-cli ".
    EXPECT_TRUE(run.out.starts_with(QString(program).section('/', -1).toStdString() + " "))
        << run.out;
  }
}

// Wrong usage has one status in both programs, says what is wrong (naming the
// option that lacks its value), and shows the usage line of the command.
TEST(CommandLineArguments, WrongUsageSaysWhatAndShowsTheUsageLine) {
  // Each case gives the arguments, a phrase naming what is wrong, and the start of the command's
  // usage line, both matched as substrings of standard error.
  const struct {
    const char* program;
    QStringList arguments;
    const char* problem;
    const char* usage;
  } cases[] = {
      {QZ20_CLI, {}, "qz20-cli: a command is required", "Usage: qz20-cli [--version] COMMAND"},
      {QZ20_CLI, {"frobnicate"}, "unknown command 'frobnicate'", "Usage: qz20-cli [--version]"},
      {QZ20_CLI, {"help", "frobnicate"}, "no command 'frobnicate'", "Usage: qz20-cli [--version]"},
      {QZ20_CLI, {"info"}, "qz20-cli info: FILE.mot is required", "Usage: qz20-cli info FILE.mot"},
      {QZ20_CLI, {"info", "a.mot", "b.mot"}, "unexpected argument 'b.mot'", "Usage: qz20-cli info"},
      {QZ20_CLI, {"info", "a.mot", "--jsn"}, "unexpected argument '--jsn'", "Usage: qz20-cli info"},
      {QZ20_CLI,
       {"capture", "a.mot"},
       "qz20-cli capture: --output is required",
       "Usage: qz20-cli capture FILE.mot -o OUT.bin"},
      {QZ20_CLI, {"capture", "a.mot", "-o"}, "--output: 1 required OUT.bin missing", "capture"},
      {QZ20_CLI,
       {"download", "a.mot", "--port"},
       "qz20-cli download: --port: 1 required DEVICE missing",
       "Usage: qz20-cli download FILE.mot [--port DEVICE]"},
      {QZ20_CLI, {"download", "a.mot", "--port="}, "--port: 1 required DEVICE missing", "download"},
      {QZ20_CLI, {"download", "a.mot", "--port", ""}, "--port: needs a device path", "download"},
      {QZ20_CLI, {"ports", "--prob"}, "unexpected argument '--prob'", "Usage: qz20-cli ports"},
      // An empty value never switches a check off.
      {QZ20_CLI,
       {"station", "a.mot", "--expect-sha256", ""},
       "--expect-sha256: needs the 64 hexadecimal digits sha256sum prints",
       "Usage: qz20-cli station"},
      {QZ20_CLI,
       {"station", "a.mot", "--expect-sha256="},
       "--expect-sha256: 1 required HEX missing",
       "Usage: qz20-cli station"},
      {QZ20_SIM, {"--link"}, "qz20-sim: --link: 1 required PATH missing", "Usage: qz20-sim"},
      {QZ20_SIM, {"--bogus"}, "qz20-sim: unexpected argument '--bogus'", "Usage: qz20-sim"},
      {QZ20_SIM, {"--reply-delay=-1"}, "--reply-delay: needs milliseconds", "Usage: qz20-sim"},
      {QZ20_WINDOW, {"--language", "fr"}, "qz20: --language: it or en, not 'fr'", "Usage: qz20"},
      {QZ20_WINDOW, {"--language"}, "qz20: --language: it or en, not ''", "Usage: qz20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ProgramRun run = Start(c.program, c.arguments);
    EXPECT_EQ(run.exitCode, kUsageStatus) << run.err;
    EXPECT_TRUE(Has(run.err, c.problem)) << run.err;
    EXPECT_TRUE(Has(run.err, c.usage)) << run.err;
    // Every error, whatever its cause, must also point the user to more information.
    EXPECT_TRUE(Has(run.err, "for more information")) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// --opt=VALUE is read as --opt VALUE, and after -- an argument that looks
// like an option is a file name.
TEST(CommandLineArguments, OptionValuesAfterEqualsAndNamesAfterDoubleDash) {
  TempDir dir;
  // The smallest firmware for the test: a single S2 record holding one byte, 0xAB, at 0x8000.
  const std::string firmware = mot::File({mot::S2(0x8000, {0xAB})});
  // The leading dash would make this name read as an option if it came before the "--".
  dir.Write("-fw.mot", firmware);
  ProgramSetup inDir;
  // The command runs inside the temporary directory, so both the relative input name and out.bin
  // resolve there.
  inDir.workingDirectory = QString::fromStdString(dir.Path().string());
  const ProgramRun run =
      RunProgram(QZ20_CLI, {"capture", "--output=out.bin", "--", "-fw.mot"}, inDir);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Only the first four bytes of the stream are compared; the rest of out.bin is not checked.
  EXPECT_EQ(dir.Read("out.bin").substr(0, 4), std::string("\x42\x01\x08\x00", 4));
}

// A setup script installs what udev-rule prints: with no adapter plugged in
// it prints nothing and fails (3), with one it prints a rule that holds it.
TEST(CommandLineArguments, UdevRulePrintsARuleOnlyForAdaptersPluggedIn) {
  const ProgramRun run = Start(QZ20_CLI, {"udev-rule"});
  // The result depends on the machine running the test: with no adapter the status is 3, and both
  // branches are accepted.
  if (run.exitCode == 3) {
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Has(run.err, "no USB serial adapter is plugged in, so no rule was printed"))
        << run.err;
  } else {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "SUBSYSTEM==\"tty\"")) << run.out;
  }
  // Whichever branch ran, the help of udev-rule must list status 3 with its meaning.
  EXPECT_TRUE(Has(Start(QZ20_CLI, {"udev-rule", "--help"}).out,
                  "3    no USB serial adapter is plugged in; no rule was printed"));
}

}  // namespace
