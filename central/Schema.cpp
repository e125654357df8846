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
    // 3: what the shift report reads of each record, in a narrow table of its
    // own that follows qz20_records (kept by triggers, so that every way a row
    // arrives, changes or goes is seen): the station and time to pick rows
    // by, the record's own time where the column could not hold it, and the
    // other fields packed into one text, each as its length in bytes, a
    // colon and its bytes, or "-" for NULL. A report reads three columns of a
    // small row rather than nineteen of a wide one.
    R"sql(
CREATE TABLE qz20_report_rows (
  id         bigint PRIMARY KEY,
  station    text,
  time       timestamptz,
  time_text  text,
  fields     text NOT NULL
);
CREATE INDEX qz20_report_rows_time ON qz20_report_rows (time);
-- Written out field by field: the server inlines this function, not one it
-- would call per field.
CREATE FUNCTION qz20_report_fields(r qz20_records) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN coalesce(octet_length(r.event) || ':' || r.event, '-') ||
    coalesce(octet_length(r.host) || ':' || r.host, '-') ||
    coalesce(octet_length(r.station) || ':' || r.station, '-') ||
    coalesce(octet_length(r.session_id) || ':' || r.session_id, '-') ||
    coalesce(octet_length(r.download_id) || ':' || r.download_id, '-') ||
    coalesce(octet_length(r.slot::text) || ':' || r.slot::text, '-') ||
    coalesce(octet_length(r.slot_name) || ':' || r.slot_name, '-') ||
    coalesce(octet_length(r.round::text) || ':' || r.round::text, '-') ||
    coalesce(octet_length(r.board) || ':' || r.board, '-') ||
    coalesce(octet_length(r.port) || ':' || r.port, '-') ||
    coalesce(octet_length(r.file) || ':' || r.file, '-') ||
    coalesce(octet_length(r.file_sha256) || ':' || r.file_sha256, '-') ||
    coalesce(octet_length(r.result) || ':' || r.result, '-') ||
    coalesce(octet_length(r.reason) || ':' || r.reason, '-') ||
    coalesce(octet_length(r.attempt::text) || ':' || r.attempt::text, '-') ||
    coalesce(octet_length(r.usb_serial) || ':' || r.usb_serial, '-') ||
    coalesce(octet_length(r.unit) || ':' || r.unit, '-');
-- Owned by the schema's owner: a station that may only insert records
-- still adds their report rows.
CREATE FUNCTION qz20_report_rows_follow() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
  IF TG_OP = 'TRUNCATE' THEN
    TRUNCATE qz20_report_rows;
    RETURN NULL;
  END IF;
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    DELETE FROM qz20_report_rows WHERE id IN (SELECT id FROM gone);
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    INSERT INTO qz20_report_rows
      SELECT r.id, r.station, r.time, CASE WHEN r.time IS NULL THEN r.record->>'time' END,
             qz20_report_fields(r)
      FROM added r;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER qz20_report_rows_insert AFTER INSERT ON qz20_records
  REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION qz20_report_rows_follow();
CREATE TRIGGER qz20_report_rows_update AFTER UPDATE ON qz20_records
  REFERENCING OLD TABLE AS gone NEW TABLE AS added
  FOR EACH STATEMENT EXECUTE FUNCTION qz20_report_rows_follow();
CREATE TRIGGER qz20_report_rows_delete AFTER DELETE ON qz20_records
  REFERENCING OLD TABLE AS gone FOR EACH STATEMENT EXECUTE FUNCTION qz20_report_rows_follow();
CREATE TRIGGER qz20_report_rows_truncate AFTER TRUNCATE ON qz20_records
  FOR EACH STATEMENT EXECUTE FUNCTION qz20_report_rows_follow();
INSERT INTO qz20_report_rows
  SELECT r.id, r.station, r.time, CASE WHEN r.time IS NULL THEN r.record->>'time' END,
         qz20_report_fields(r)
  FROM qz20_records r;
ANALYZE qz20_report_rows;
-- Whoever may read every record may read its report row: a supervisor's
-- role made before this version goes on running reports.
DO $$
DECLARE
  reader record;
BEGIN
  FOR reader IN
    SELECT DISTINCT coalesce(quote_ident(r.rolname), 'PUBLIC') AS name
    FROM pg_class c CROSS JOIN aclexplode(c.relacl) a LEFT JOIN pg_roles r ON r.oid = a.grantee
    WHERE c.oid = 'qz20_records'::regclass AND a.privilege_type = 'SELECT'
      AND a.grantee <> c.relowner
  LOOP
    EXECUTE 'GRANT SELECT ON qz20_report_rows TO ' || reader.name;
  END LOOP;
END
$$;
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
  // The server's notices of a table there already are no news to the operator.
  for (const char* step :
       {"BEGIN", "SET LOCAL client_min_messages = warning", kTakeTurns, kVersionTable}) {
    if (Database::Result result = database.Run(step); !result.Ok()) return fail(result);
  }
  Database::Result current = ReadSchemaVersion(database);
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

Database::Result ReadSchemaVersion(Database& database) {
  return database.Run("SELECT coalesce(max(version), 0) FROM qz20_schema");
}

std::string SchemaFailure(const Database::Result& result) {
  if (result.sqlState == "42P01") {
    return "the database has no qz20 tables (run qz20-cli db init): " + result.failure;
  }
  return result.failure;
}
