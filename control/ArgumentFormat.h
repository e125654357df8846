#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

// What qz20-cli and qz20-sim share in reading their arguments with CLI11: the
// look of the help, a usage line that names the options a command takes, and
// the outcome of a parse that stopped early.

// Usage lines in the form "Usage: qz20-cli capture FILE.mot -o OUT.bin [--ticks]":
// arguments first, then the options, the optional ones in brackets (all of them
// as [OPTIONS] when there are many), then COMMAND where a command follows.
class UsageFormatter : public CLI::Formatter {
 public:
  UsageFormatter();
  std::string make_usage(const CLI::App* app, std::string name) const override;
  // A command in the list of commands, with its arguments: "info FILE.mot [--json]".
  std::string make_subcommand(const CLI::App* command) const override;
};

// Gives `app` the formatter and the help and version flags: -h/--help on it and
// on every command added later, --version when `version` is not empty.
void SetUpArguments(CLI::App& app, const std::string& version);

// Why a parse stopped before the end.
struct ParseStop {
  bool usageError = false;  // false for --help and --version
  std::string out;          // the help or the version
  std::string err;          // the problem, the usage line, where to read more
};

// The outcome of a parse of `app` that threw `error`. The help and the usage
// line are those of the command that was being read.
ParseStop StopOf(const CLI::App& app, const CLI::ParseError& error);

// Reads `arguments` (without the program's name) into `app`; the outcome when
// the parse stopped before the end (a usage error, --help, --version).
std::optional<ParseStop> ParseArguments(CLI::App& app, const char* program,
                                        const std::vector<std::string>& arguments);

// The usage line of `app` and the hint at its --help, for a problem found once
// the arguments were read.
std::string UsageHint(const CLI::App& app);

// The help of `app` itself, whatever command was given.
std::string HelpOf(const CLI::App& app);

// A check that refuses an empty value.
CLI::Validator NotEmpty(const std::string& what);
