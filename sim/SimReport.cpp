/*
 * Builds the session report as an indented Qt JSON document. ReportJson walks the decoded stream
 * section by section: FrameB codes, each download through DownloadJson and AreasJson, the capped
 * violation list with a count of unlisted ones, the timing of the last download, and the optional
 * --expect result. Each area carries the SHA-256 of its received bytes as lowercase hex.
 */
#include "sim/SimReport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "sim/DownloadTiming.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Sha256(const std::vector<std::uint8_t>& data) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(data.data(), static_cast<qsizetype>(data.size())), QCryptographicHash::Sha256);
  // toHex produces only ASCII, so Latin-1 decoding is exact.
  return QString::fromLatin1(digest.toHex());
}

QJsonArray TextArray(const std::vector<std::string>& lines) {
  QJsonArray array;
  for (const std::string& line : lines) array.append(Text(line));
  return array;
}

// The same keys as the "areas" of `qz20-cli info --json`.
QJsonArray AreasJson(const std::vector<DecodedArea>& areas, bool withBytes = false) {
  QJsonArray array;
  for (const DecodedArea& area : areas) {
    QJsonObject entry;
    entry["index"] = area.index;
    entry["start"] = static_cast<qint64>(area.StartAddress());
    entry["count"] = static_cast<qint64>(area.data.size());
    entry["pages"] = static_cast<qint64>(area.pages);
    entry["sha256"] = Sha256(area.data);
    if (withBytes) {
      // The bytes become one hex string in received order, two characters per byte: the k-th byte
      // of the area is at characters 2k and 2k + 1.
      entry["data"] =
          QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(area.data.data()),
                                         static_cast<qsizetype>(area.data.size()))
                                  .toHex());
    }
    array.append(entry);
  }
  return array;
}

QJsonObject DownloadJson(const DecodedDownload& download, bool withBytes) {
  QJsonArray rows;
  for (const TableRow& row : download.rows) {
    QJsonArray values;
    // Each row becomes an array of its byte values as JSON numbers.
    for (const std::uint8_t value : row) values.append(value);
    rows.append(values);
  }
  QJsonObject object;
  object["target"] = download.target;
  object["default_rows"] = download.defaultRows;
  object["rows"] = rows;
  object["frames_a"] = download.framesA;
  object["complete"] = download.complete;
  object["areas"] = AreasJson(download.areas, withBytes);
  return object;
}

QJsonObject TimingJson(const DownloadTiming& timing) {
  QJsonObject gaps;
  gaps["min"] = timing.gapMinMs;
  gaps["median"] = timing.gapMedianMs;
  gaps["p99"] = timing.gapP99Ms;
  gaps["max"] = timing.gapMaxMs;
  QJsonObject object;
  object["note"] =
      "arrival times at this device: the host's write times plus whatever delay the "
      "pseudo-terminal and the scheduler add, so an observation and never a verdict on the "
      "host's pace (the host's write record, QZ20_WRITE_RECORD, is)";
  object["writes"] = static_cast<qint64>(timing.writes);
  object["gap_ms"] = gaps;
  object["download_ms"] = timing.downloadMs;
  object["ideal_ms"] = timing.idealMs;
  object["ticks"] = static_cast<qint64>(timing.ticks);
  return object;
}

}  // namespace

std::string ReportJson(const SessionFacts& facts, const DecodedStream& stream,
                       const std::optional<ExpectedImage>& expected, bool withBytes) {
  QJsonArray framesB;
  for (const int code : stream.framesB) framesB.append(code);
  QJsonArray downloads;
  for (const DecodedDownload& download : stream.downloads)
    downloads.append(DownloadJson(download, withBytes));

  std::vector<std::string> violations = stream.violations;
  // violationCount counts every violation, while the list stops at its cap. With 3 counted beyond
  // the list, the last line reads "... and 3 more".
  const auto unlisted = stream.violationCount - static_cast<std::int64_t>(violations.size());
  if (unlisted > 0) violations.push_back("... and " + std::to_string(unlisted) + " more");

  QJsonObject report;
  report["device"] = Text(facts.device);
  report["identified"] = facts.identified;
  report["v_commands"] = stream.identifyCommands;
  report["frames_b"] = framesB;
  report["bytes_received"] = static_cast<qint64>(stream.bytesReceived);
  report["downloads"] = downloads;
  // The top-level areas repeat those of the last download, without bytes even under withBytes.
  // With no download they are an empty array.
  report["areas"] =
      stream.downloads.empty() ? QJsonArray() : AreasJson(stream.downloads.back().areas);
  report["violations"] = TextArray(violations);
  // Timing covers only the last download; with none, a default-constructed DownloadTiming is
  // reported.
  report["observed_timing"] = TimingJson(
      stream.downloads.empty() ? DownloadTiming{} : TimeDownload(stream.downloads.back()));
  // The "expect" object is present only when --expect was given; otherwise the key is absent.
  if (expected) {
    QJsonObject expect;
    expect["file"] = Text(expected->file);
    expect["match"] = expected->result.match;
    expect["differences"] = TextArray(expected->result.differences);
    report["expect"] = expect;
  }
  return QJsonDocument(report).toJson(QJsonDocument::Indented).toStdString();
}
