/*
 * Prints the schema SQL, or connects and sets up or migrates the central record's tables,
 * reporting which case happened.
 */
#include "cli/DatabaseCommand.h"

#include "central/Database.h"
#include "central/Schema.h"
#include "cli/CommandLine.h"

int RunDatabase(const DatabaseOptions& options, std::ostream& out, std::ostream& err) {
  if (options.printOnly) {
    out << SchemaSql();
    return kExitOk;
  }
  // An empty address means neither --database nor QZ20_DATABASE gave one.
  const std::string address = ChosenDatabase(options.database);
  if (address.empty()) {
    err << "qz20-cli db: no database: give --database URL or set QZ20_DATABASE\n";
    return kExitUsage;
  }
  Database::Opening opening = Database::Connect(address, {"qz20-cli db init", false});
  if (!opening.database) {
    err << "qz20-cli db: " << opening.failure << '\n';
    return kExitDatabase;
  }
  const SchemaSetUp setUp = SetUpSchema(*opening.database);
  if (!setUp.failure.empty()) {
    err << "qz20-cli db: " << setUp.failure << '\n';
    return kExitDatabase;
  }
  const std::string where = ShownAddress(address);
  // Same version before and after means nothing changed; version 0 before means the tables did not
  // exist, e.g. 0 to 3 is a setup and 2 to 3 a migration.
  if (setUp.before == setUp.after) {
    out << "The central record at " << where << " has schema version " << setUp.after
        << " already: nothing to do.\n";
  } else if (setUp.before == 0) {
    out << "The central record at " << where << " is set up: schema version " << setUp.after
        << ".\n";
  } else {
    out << "The central record at " << where << " is migrated from schema version " << setUp.before
        << " to " << setUp.after << ".\n";
  }
  return kExitOk;
}
