#include "central/Schema.h"

#include "central/Database.h"

namespace {

// Each migration takes the schema from the version before it to its own.
// A migration that has been released is never changed: a new one follows it.
constexpr const char* kMigrations[] = {
    // 1: the records and their indexes.
    R"sql(
CREATE TABLE qz20_records (
  id           bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  record_id    uuid NOT NULL UNIQUE,
  time         timestamptz,
  event        text NOT NULL,
  host         text,
  station      text,
  slot         integer,
  slot_name    text,
  round        integer,
  board        text,
  attempt      integer,
  unit         text,
  port         text,
  usb_serial   text,
  file         text,
  file_sha256  text,
  front_end    text,
  result       text,
  reason       text,
  bytes        bigint,
  writes       bigint,
  duration_ms  bigint,
  session_id   text,
  download_id  text,
  record       jsonb NOT NULL,
  received_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX qz20_records_time ON qz20_records (time);
CREATE INDEX qz20_records_station_time ON qz20_records (station, time);
CREATE INDEX qz20_records_board ON qz20_records (board text_pattern_ops);
CREATE INDEX qz20_records_download ON qz20_records (download_id);
CREATE INDEX qz20_records_failures ON qz20_records (id)
  WHERE event = 'end' AND result IS DISTINCT FROM 'sent';
)sql",
    // 2: a record's unit is an object (value, address, format): the column
    // holds its value, as reports read it; rows stored before held none.
    R"sql(
UPDATE qz20_records
  SET unit = CASE WHEN jsonb_typeof(record->'unit'->'value') = 'string'
                  THEN record->'unit'->>'value' ELSE '' END
  WHERE unit IS NULL AND jsonb_typeof(record->'unit') = 'object';
)sql",
};

constexpr const char* kVersionTable = R"sql(
CREATE TABLE IF NOT EXISTS qz20_schema (
  version     integer PRIMARY KEY,
  applied_at  timestamptz NOT NULL DEFAULT now()
)
)sql";

// Two set-ups at once take turns: the second finds the first one's tables.
constexpr const char* kTakeTurns = "SELECT pg_advisory_xact_lock(2022022022)";

}  // namespace

std::string SchemaSql() {
  std::string sql = std::string(kVersionTable) + ";\n";
  for (int version = 1; version <= kSchemaVersion; ++version) {
    sql += kMigrations[version - 1];
    sql += "INSERT INTO qz20_schema (version) VALUES (" + std::to_string(version) + ");\n";
  }
  return sql;
}

SchemaSetUp SetUpSchema(Database& database) {
  static_assert(std::size(kMigrations) == kSchemaVersion);
  SchemaSetUp setUp;
  const auto fail = [&](const Database::Result& result) {
    database.Run("ROLLBACK");
    setUp.failure = "cannot set up the schema: " + result.failure;
    return setUp;
  };
  for (const char* step : {"BEGIN", kTakeTurns, kVersionTable}) {
    if (Database::Result result = database.Run(step); !result.Ok()) return fail(result);
  }
  Database::Result current = database.Run("SELECT coalesce(max(version), 0) FROM qz20_schema");
  if (!current.Ok()) return fail(current);
  setUp.before = std::stoi(current.Text(0, 0));
  if (setUp.before > kSchemaVersion) {
    database.Run("ROLLBACK");
    setUp.failure = "the database's schema is version " + std::to_string(setUp.before) +
                    ", newer than this qz20's " + std::to_string(kSchemaVersion) +
                    ": it was set up by a later qz20";
    return setUp;
  }
  for (int version = setUp.before + 1; version <= kSchemaVersion; ++version) {
    if (Database::Result result = database.Run(kMigrations[version - 1]); !result.Ok()) {
      return fail(result);
    }
    if (Database::Result result = database.Run("INSERT INTO qz20_schema (version) VALUES ($1)",
                                               {std::to_string(version)});
        !result.Ok()) {
      return fail(result);
    }
  }
  if (Database::Result result = database.Run("COMMIT"); !result.Ok()) return fail(result);
  setUp.after = kSchemaVersion;
  return setUp;
}
