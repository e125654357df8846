/*
 * Builds the supervisor page's JSON from qz20_records with fixed SQL. ReadRecent finds stations by
 * an index skip, rebuilds each station's latest round from its newest 200 records, and adds the 20
 * newest failures. ReadDay reads per-station day figures and 24 hourly counts, SearchBoards does a
 * label prefix search, and NewestRecord gives the cheap change check the feed polls. Cell and
 * RowObject turn cells into JSON by column position, so each query's select order must match the
 * names listed for it. A failing query ends the read with that failure and an empty result.
 */
#include "central/SupervisorQueries.h"

#include <map>
#include <tuple>

#include "central/Database.h"
#include "central/ReportQuery.h"

namespace {

// A time as the records write theirs.
#define QZ20_UTC(column) \
  "to_char(" column " AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')"

// Each station, by a skip over the (station, time) index: one short index
// probe per station instead of a pass over every record.
constexpr const char* kStationNames = R"sql(
WITH RECURSIVE names (station) AS (
  (SELECT station FROM qz20_records WHERE station IS NOT NULL ORDER BY station LIMIT 1)
  UNION ALL
  SELECT (SELECT r.station FROM qz20_records r WHERE r.station > names.station
          ORDER BY r.station LIMIT 1)
  FROM names WHERE names.station IS NOT NULL)
SELECT station FROM names WHERE station IS NOT NULL)sql";

// A station's newest records: enough for its latest round of sixteen slots,
// each with a few attempts.
constexpr const char* kLatestRecords =
    "SELECT event, " QZ20_UTC("time") ", host, session_id, round, slot, slot_name, board, port, "
    "result, reason, download_id FROM qz20_records WHERE station = $1 AND time IS NOT NULL "
    "ORDER BY time DESC LIMIT 200";

// The last day of each station: downloads sent and failed, and its boards
// as the shift report counts them, so that the page's first-pass yield is the
// report's: boards sent at their first attempt over boards sent or rejected.
const std::string kDayFigures =
    StationFiguresQuery("station IS NOT NULL AND time >= now() - interval '24 hours'");

// Downloads that ended in each of the last 24 hours (UTC hours), every hour
// listed even when nothing ended in it.
constexpr const char* kHours = R"sql(
SELECT to_char(h AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24":00:00Z"'),
       count(r.id) FILTER (WHERE r.result = 'sent'),
       count(r.id) FILTER (WHERE r.result IS DISTINCT FROM 'sent')
FROM generate_series(date_trunc('hour', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC'
                       - interval '23 hours',
                     date_trunc('hour', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC',
                     interval '1 hour') AS h
LEFT JOIN qz20_records r
  ON r.event = 'end' AND r.time >= h AND r.time < h + interval '1 hour'
GROUP BY h ORDER BY h)sql";

// The same condition as the schema's partial index of failures.
constexpr const char* kFailures =
    "SELECT " QZ20_UTC("time") ", station, host, slot, slot_name, round, board, port, file, "
    "result, reason FROM qz20_records WHERE event = 'end' AND result IS DISTINCT FROM 'sent' "
    "ORDER BY id DESC LIMIT 20";

// Lists end records, plus the start records of downloads that have no end, so each download
// appears once in its latest known state. $1 is the LIKE pattern escaped by SearchBoards and $2
// the row limit; rows come newest first, with records lacking a time last.
constexpr const char* kBoards =
    "SELECT " QZ20_UTC("time") ", station, host, slot, slot_name, round, board, port, file, "
    "result, reason FROM qz20_records r WHERE board LIKE $1 ESCAPE '\\' AND (event = 'end' OR "
    "(event = 'start' AND NOT EXISTS (SELECT 1 FROM qz20_records e WHERE e.download_id = "
    "r.download_id AND e.event = 'end'))) ORDER BY time DESC NULLS LAST, id DESC LIMIT $2";

#undef QZ20_UTC

enum class Kind { Text, Number };

// Null cells stay null. A Number column must hold integer text: it is parsed as long long and
// stored as a double, as every JSON number is.
QJsonValue Cell(const Database::Result& result, int row, int column, Kind kind = Kind::Text) {
  if (result.IsNull(row, column)) return QJsonValue::Null;
  const std::string text = result.Text(row, column);
  if (kind == Kind::Number) return static_cast<double>(std::stoll(text));
  return QString::fromStdString(text);
}

// A row as an object: the names of its columns in their order.
QJsonObject RowObject(const Database::Result& result, int row,
                      std::initializer_list<std::pair<const char*, Kind>> names) {
  QJsonObject object;
  int column = 0;
  for (const auto& [name, kind] : names) object.insert(name, Cell(result, row, column++, kind));
  return object;
}

// The columns of a download as the failures and the search list it.
constexpr std::initializer_list<std::pair<const char*, Kind>> kDownloadColumns = {
    {"time", Kind::Text},   {"station", Kind::Text},   {"host", Kind::Text},
    {"slot", Kind::Number}, {"slot_name", Kind::Text}, {"round", Kind::Number},
    {"board", Kind::Text},  {"port", Kind::Text},      {"file", Kind::Text},
    {"result", Kind::Text}, {"reason", Kind::Text}};

// A station's latest round, and each slot's newest download in it, from the
// station's newest records (newest first).
QJsonObject LatestRound(const Database::Result& records, QJsonObject& station) {
  // The indexes follow kLatestRecords' select order, column for column.
  enum Column {
    kEvent,
    kTime,
    kHost,
    kSession,
    kRound,
    kSlot,
    kSlotName,
    kBoard,
    kPort,
    kResult,
    kReason,
    kDownload
  };
  const int rows = records.RowCount();
  // Without records the round is an empty object and the station gets no host or last_record.
  // Otherwise both come from row 0, the newest record.
  if (rows == 0) return {};
  station.insert("host", Cell(records, 0, kHost));
  station.insert("last_record", Cell(records, 0, kTime));
  int latestStart = -1;
  // The newest start record decides the round. If only end records are among the 200 rows, the
  // station shows no round.
  for (int row = 0; row < rows && latestStart < 0; ++row) {
    if (records.Text(row, kEvent) == "start") latestStart = row;
  }
  if (latestStart < 0) return {};
  // A round is host, session and round number together, so the same round number in another
  // session or on another host is a different round.
  const auto key = [&](int row) {
    return std::tuple{records.Text(row, kHost), records.Text(row, kSession),
                      records.Text(row, kRound)};
  };
  const auto round = key(latestStart);
  std::map<std::string, int> ends;  // by download id: the row of its end record
  // Rows are newest first and try_emplace keeps the first end it sees, so each download id maps to
  // its newest end.
  for (int row = 0; row < rows; ++row) {
    if (records.Text(row, kEvent) == "end") ends.try_emplace(records.Text(row, kDownload), row);
  }
  std::map<long long, QJsonObject> slots;  // by slot number: its newest download
  QJsonValue started;
  // Rows run newest first, so the first start seen for a slot is its newest attempt. started ends
  // up as the round's oldest start within the rows. If slot 3 was tried at 10:00 and 10:02, the
  // 10:02 attempt is shown, and started is 10:00 unless another slot started earlier.
  for (int row = 0; row < rows; ++row) {
    if (records.Text(row, kEvent) != "start" || key(row) != round) continue;
    started = Cell(records, row, kTime);
    // A start with no slot is filed under slot 0 and shares that key with a real slot 0.
    const long long slot = records.IsNull(row, kSlot) ? 0 : std::stoll(records.Text(row, kSlot));
    if (slots.contains(slot)) continue;
    QJsonObject download{{"slot", Cell(records, row, kSlot, Kind::Number)},
                         {"slot_name", Cell(records, row, kSlotName)},
                         {"board", Cell(records, row, kBoard)},
                         {"port", Cell(records, row, kPort)},
                         {"started", Cell(records, row, kTime)},
                         {"ended", QJsonValue::Null},
                         {"result", QJsonValue::Null},
                         {"reason", QJsonValue::Null}};
    if (const auto end = ends.find(records.Text(row, kDownload)); end != ends.end()) {
      download["ended"] = Cell(records, end->second, kTime);
      download["result"] = Cell(records, end->second, kResult);
      download["reason"] = Cell(records, end->second, kReason);
    }
    slots.emplace(slot, download);
  }
  QJsonArray slotList;
  // std::map iterates by key, so slots are listed by ascending number.
  for (const auto& [number, download] : slots) slotList.append(download);
  return {{"host", Cell(records, latestStart, kHost)},
          {"number", Cell(records, latestStart, kRound, Kind::Number)},
          {"started", started},
          {"slots", slotList}};
}

}  // namespace

QJsonObject EmptyDay() {
  return {{"sent", 0},
          {"failed", 0},
          {"boards", 0},
          {"first_pass", 0},
          {"rejected", 0},
          {"held", 0},
          {"first_pass_yield", QJsonValue(QJsonValue::Null)}};
}

SupervisorView ReadRecent(Database& database) {
  SupervisorView read;
  const auto failed = [&](const Database::Result& result) {
    if (result.Ok()) return false;
    read.failure = result.failure;
    return true;
  };
  const Database::Result names = database.Run(kStationNames);
  if (failed(names)) return read;
  QJsonArray stations;
  for (int row = 0; row < names.RowCount(); ++row) {
    const std::string name = names.Text(row, 0);
    const Database::Result latest = database.Run(kLatestRecords, {name});
    if (failed(latest)) return read;
    QJsonObject station{{"name", QString::fromStdString(name)}};
    station.insert("round", LatestRound(latest, station));
    stations.append(station);
  }
  const Database::Result failures = database.Run(kFailures);
  if (failed(failures)) return read;
  QJsonArray failureList;
  for (int row = 0; row < failures.RowCount(); ++row) {
    failureList.append(RowObject(failures, row, kDownloadColumns));
  }
  read.view = {{"stations", stations}, {"failures", failureList}};
  return read;
}

SupervisorView ReadDay(Database& database) {
  SupervisorView read;
  const Database::Result day = database.Run(kDayFigures);
  if (!day.Ok()) {
    read.failure = day.failure;
    return read;
  }
  QJsonObject days;
  for (int row = 0; row < day.RowCount(); ++row) {
    // Columns follow StationFiguresQuery: 0 the station name, then the counts. The yield is column
    // 4 over columns 5 and 6 together; for example 45 / (48 + 2) = 0.9. It stays null when that
    // sum is 0.
    const double boards = std::stod(day.Text(row, 3));
    const double firstPass = std::stod(day.Text(row, 4));
    const double finished = std::stod(day.Text(row, 5)) + std::stod(day.Text(row, 6));
    days.insert(QString::fromStdString(day.Text(row, 0)),
                QJsonObject{{"sent", Cell(day, row, 1, Kind::Number)},
                            {"failed", Cell(day, row, 2, Kind::Number)},
                            {"boards", boards},
                            {"first_pass", firstPass},
                            {"rejected", Cell(day, row, 6, Kind::Number)},
                            {"held", Cell(day, row, 7, Kind::Number)},
                            {"first_pass_yield", finished > 0 ? QJsonValue(firstPass / finished)
                                                              : QJsonValue(QJsonValue::Null)}});
  }
  const Database::Result hours = database.Run(kHours);
  if (!hours.Ok()) {
    read.failure = hours.failure;
    return read;
  }
  QJsonArray hourList;
  // generate_series yields 24 hours, the current one and the 23 before it, and the LEFT JOIN keeps
  // empty hours. The list therefore always has 24 entries, oldest first.
  for (int row = 0; row < hours.RowCount(); ++row) {
    hourList.append(RowObject(
        hours, row, {{"hour", Kind::Text}, {"sent", Kind::Number}, {"failed", Kind::Number}}));
  }
  read.view = {{"hours", hourList}, {"days", days}};
  return read;
}

BoardSearch SearchBoards(Database& database, const std::string& label) {
  // Backslash, '%' and '_' get a backslash, the query's ESCAPE character, and a trailing '%' makes
  // the label a prefix. For example, "SN_1" becomes "SN\_1%".
  std::string pattern;
  for (const char c : label) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  BoardSearch search;
  // The limit is passed as a text parameter like the pattern.
  const Database::Result rows = database.Run(kBoards, {pattern, std::to_string(kBoardSearchLimit)});
  if (!rows.Ok()) {
    search.failure = rows.failure;
    return search;
  }
  for (int row = 0; row < rows.RowCount(); ++row) {
    search.downloads.append(RowObject(rows, row, kDownloadColumns));
  }
  return search;
}

long long NewestRecord(Database& database, std::string& failure) {
  // coalesce turns an empty table into 0 rather than null, so -1 stays reserved for a failure.
  const Database::Result newest = database.Run("SELECT coalesce(max(id), 0) FROM qz20_records");
  if (!newest.Ok()) {
    failure = newest.failure;
    return -1;
  }
  return std::stoll(newest.Text(0, 0));
}
