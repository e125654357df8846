#include "central/ReportQuery.h"

namespace {

// The downloads: one row per station, host and download id, made in one pass
// over the starts, ends and rejections (one without its download id is no
// record to a log's reader, and is left out). A download's fields are those
// of its start and its end alike: the end repeats its start.
constexpr const char* kDownloads = R"sql(
downloads AS MATERIALIZED (
  SELECT station, host, download_id,
    min(id) FILTER (WHERE paired) AS first_id,
    min(id) FILTER (WHERE event = 'start') AS start_id,
    max(id) FILTER (WHERE event = 'end') AS end_id,
    max(id) FILTER (WHERE event = 'rejected') AS rejected_id,
    coalesce(min(result) FILTER (WHERE event = 'end'), '') AS result,
    min(session_id) FILTER (WHERE paired) AS session_id, min(slot) FILTER (WHERE paired) AS slot,
    min(slot_name) FILTER (WHERE paired) AS slot_name, min(round) FILTER (WHERE paired) AS round,
    min(board) FILTER (WHERE paired) AS board, min(attempt) FILTER (WHERE paired) AS attempt,
    min(port) FILTER (WHERE paired) AS port, min(usb_serial) FILTER (WHERE paired) AS usb_serial,
    min(file) FILTER (WHERE paired) AS file,
    min(file_sha256) FILTER (WHERE paired) AS file_sha256
  FROM (SELECT id, event, event IN ('start', 'end') AS paired,
          coalesce(host, '') COLLATE "C" AS host, coalesce(station, '') COLLATE "C" AS station,
          download_id COLLATE "C" AS download_id,
          coalesce(session_id, '') COLLATE "C" AS session_id, coalesce(slot, 0) AS slot,
          coalesce(slot_name, '') COLLATE "C" AS slot_name, coalesce(round, 0) AS round,
          board COLLATE "C" AS board, coalesce(attempt, 1) AS attempt, coalesce(port, '') AS port,
          coalesce(usb_serial, '') COLLATE "C" AS usb_serial, coalesce(file, '') COLLATE "C" AS file,
          coalesce(file_sha256, '') COLLATE "C" AS file_sha256,
          coalesce(result, '') COLLATE "C" AS result
        FROM qz20_records
        WHERE event IN ('start', 'end', 'rejected') AND coalesce(download_id, '') <> ''
          AND %WHERE%) r
  GROUP BY station, host, download_id
))sql";

// The attempts, as the shift report makes them: the end's result whatever
// the order of start and end, and rejected by a rejection that follows the
// attempt's first record. A board is a chain of attempts on one slot of one run: an
// attempt after the first that names the same board as the slot's attempt
// before it continues it, any other begins a new one; it is counted where
// its last attempt ran.
constexpr const char* kBoards = R"sql(
attempts AS (
  SELECT *, coalesce(rejected_id > first_id, false) AS rejected,
         CASE WHEN end_id IS NULL THEN '' ELSE result END AS outcome
  FROM downloads WHERE first_id IS NOT NULL
),
linked AS (
  SELECT *, sum(CASE WHEN attempt > 1 AND before IS NOT NULL AND board IS NOT DISTINCT FROM
                          board_before THEN 0 ELSE 1 END) OVER (slot_of_run ORDER BY first_id) AS chain
  FROM (SELECT *, lag(first_id) OVER (slot_of_run ORDER BY first_id) AS before,
               lag(board) OVER (slot_of_run ORDER BY first_id) AS board_before
        FROM attempts WINDOW slot_of_run AS (PARTITION BY station, session_id, slot)) a
  WINDOW slot_of_run AS (PARTITION BY station, session_id, slot)
),
boards AS MATERIALIZED (
  SELECT *, CASE WHEN NOT settles THEN NULL WHEN chain_rejected THEN 'rejected'
                 WHEN outcome = '' THEN 'unfinished' WHEN outcome = 'sent' THEN 'sent'
                 ELSE 'held' END AS disposition
  FROM (SELECT *, last_value(first_id) OVER board = first_id AS settles,
               first_value(attempt = 1 AND outcome = 'sent') OVER board AS first_pass,
               bool_or(rejected) OVER board AS chain_rejected
        FROM linked
        WINDOW board AS (PARTITION BY station, session_id, slot, chain ORDER BY first_id
                         ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)) b
))sql";

std::string Downloads(const std::string& where) {
  std::string downloads = kDownloads;
  downloads.replace(downloads.find("%WHERE%"), 7, where.empty() ? "true" : where);
  return downloads;
}

}  // namespace

std::string StationFiguresQuery(const std::string& where) {
  return "WITH " + Downloads(where) + "," + kBoards + R"sql(
SELECT station, count(*) FILTER (WHERE end_id IS NOT NULL AND result = 'sent'),
       count(*) FILTER (WHERE end_id IS NOT NULL AND result <> 'sent'),
       count(*) FILTER (WHERE settles), count(*) FILTER (WHERE settles AND first_pass),
       count(*) FILTER (WHERE disposition = 'sent'),
       count(*) FILTER (WHERE disposition = 'rejected'),
       count(*) FILTER (WHERE disposition = 'held')
FROM boards GROUP BY station ORDER BY station)sql";
}
