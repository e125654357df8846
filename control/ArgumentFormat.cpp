/*
 * Builds the help and usage text for CLI11 and reads the outcome of a parse. UsageFormatter writes
 * usage lines from an app's options and uses the same code for the one-line entries in a list of
 * commands. ParseArguments builds an argv and runs the parse. When CLI11 throws, StopOf turns the
 * exception into a ParseStop: help or version text for standard output, or a problem with the
 * usage hint of the command that was being read.
 */
#include "control/ArgumentFormat.h"

#include <memory>

namespace {

// More optional options than this read as [OPTIONS] in a usage line.
constexpr std::size_t kListedOptionalOptions = 3;

// "-o OUT.bin", "--port DEVICE", "--ticks".
std::string OptionUsage(const CLI::Option& option) {
  // The short name is preferred. A type name is added only when the option takes a value, so a
  // flag such as --ticks shows bare.
  std::string text = option.get_snames().empty() ? "--" + option.get_lnames().front()
                                                 : "-" + option.get_snames().front();
  if (option.get_expected_max() > 0 && !option.get_type_name().empty()) {
    text += " " + option.get_type_name();
  }
  return text;
}

// The command being read when the parse stopped: the deepest one given.
const CLI::App* SelectedCommand(const CLI::App& app) {
  const CLI::App* command = &app;
  while (!command->get_subcommands().empty()) command = command->get_subcommands().front();
  return command;
}

// "qz20-cli download".
std::string FullName(const CLI::App& app) {
  std::string name = app.get_name();
  for (const CLI::App* parent = app.get_parent(); parent != nullptr;
       parent = parent->get_parent()) {
    // Each parent's name goes in front, up to the top-level app.
    name = parent->get_name() + " " + name;
  }
  return name;
}

}  // namespace

UsageFormatter::UsageFormatter() {
  label("Positionals", "Arguments");
  label("Usage", "Usage");
  column_width(28);
}

// Arguments come first: required ones bare and optional ones in brackets. The help option is left
// out. Four optional options collapse to [OPTIONS], while three are each listed in brackets.
std::string UsageFormatter::make_usage(const CLI::App* app, std::string name) const {
  std::string line = "Usage: " + name;
  for (const CLI::Option* option : app->get_options({})) {
    if (!option->get_positional()) continue;
    line += option->get_required() ? " " + option->get_name() : " [" + option->get_name() + "]";
  }
  std::vector<const CLI::Option*> optional;
  for (const CLI::Option* option : app->get_options({})) {
    if (option->get_positional() || option == app->get_help_ptr()) continue;
    if (option->get_required()) {
      line += " " + OptionUsage(*option);
    } else {
      optional.push_back(option);
    }
  }
  if (optional.size() > kListedOptionalOptions) {
    line += " [OPTIONS]";
  } else {
    for (const CLI::Option* option : optional) line += " [" + OptionUsage(*option) + "]";
  }
  if (!app->get_subcommands({}).empty()) line += " COMMAND";
  return line + "\n";
}

std::string UsageFormatter::make_subcommand(const CLI::App* command) const {
  // The usage line is built with the command's short name, then "Usage: " and the trailing newline
  // are cut off. CLI11 lines the description up at the column width.
  std::string synopsis = make_usage(command, command->get_name());
  synopsis = synopsis.substr(std::string("Usage: ").size());
  synopsis.pop_back();
  std::stringstream out;
  CLI::detail::format_help(out, synopsis, command->get_description(), get_column_width());
  return out.str();
}

void SetUpArguments(CLI::App& app, const std::string& version) {
  app.formatter(std::make_shared<UsageFormatter>());
  // An option given twice takes its last value, as options do in most tools.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "show this help and exit");
  // No --version flag is set up when the text is empty.
  if (!version.empty()) app.set_version_flag("--version", version, "show the version and exit");
}

ParseStop StopOf(const CLI::App& app, const CLI::ParseError& error) {
  // Help is not an error: usageError stays false and the selected command's help goes to standard
  // output.
  if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForAllHelp*>(&error) != nullptr) {
    return {false, HelpOf(*SelectedCommand(app)), {}};
  }
  if (dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr) {
    // For a version request, what() holds the version text.
    return {false, std::string(error.what()) + "\n", {}};
  }
  const CLI::App& command = *SelectedCommand(app);
  std::string problem = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // The leftovers are the selected command's. Two extras "a" and "b" read "unexpected arguments
    // 'a' 'b'".
    const std::vector<std::string> extras = command.remaining();
    problem = extras.size() == 1 ? "unexpected argument" : "unexpected arguments";
    for (const std::string& extra : extras) problem += " '" + extra + "'";
  }
  return {true, {}, FullName(command) + ": " + problem + "\n" + UsageHint(command)};
}

std::string UsageHint(const CLI::App& app) {
  const std::string name = FullName(app);
  // A new UsageFormatter is used, not the app's own, so the hint keeps this form.
  return UsageFormatter().make_usage(&app, name) + "Run '" + name +
         " --help' for more information.\n";
}

CLI::Validator NotEmpty(const std::string& what) {
  return CLI::Validator(
      [what](const std::string& value) { return value.empty() ? "needs " + what : std::string(); },
      "");
}

std::string HelpOf(const CLI::App& app) {
  return app.get_formatter()->make_help(&app, FullName(app), CLI::AppFormatMode::Normal);
}

std::optional<ParseStop> ParseArguments(CLI::App& app, const char* program,
                                        const std::vector<std::string>& arguments) {
  // The pointers point into `arguments`, which lives through the parse. The program's name fills
  // argv[0].
  std::vector<const char*> argv = {program};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    return StopOf(app, error);
  }
  return std::nullopt;
}
