#pragma once

#include <string>

#include "central/Database.h"

// The central record's tables: one row per record of any station's log, the
// fields that reports ask for as columns (nullable: an older record, or one
// of another kind, may not have them) and the whole record as jsonb; and the
// version of the schema, so that a later qz20 migrates an older database.
inline constexpr int kSchemaVersion = 3;
// The version that brought the rows the shift report reads.
inline constexpr int kReportRowsSchemaVersion = 3;

struct SchemaSetUp {
  int before = 0;  // the version the database had; 0: none
  int after = 0;
  std::string failure;  // empty when the schema is in place
};

// Creates the tables, or brings an older schema to this version, in one
// transaction; a schema that is already current is left as it is, so that it
// can run any number of times, even from two places at once.
SchemaSetUp SetUpSchema(Database& database);

// The SQL that SetUpSchema runs for a database without the tables, for a
// database administrator who prefers to read it first.
std::string SchemaSql();

// The database's schema version: one row of one column, 0 when none was set
// up yet.
Database::Result ReadSchemaVersion(Database& database);

// A failure's text, with the way out when the database has no qz20 tables.
std::string SchemaFailure(const Database::Result& result);
