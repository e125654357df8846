#include "log/LastRound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "log/LogReader.h"

namespace {

// `"host":"NAME"` as the records write it, escapes and all.
std::string HostField(const std::string& host) {
  const QByteArray array =
      QJsonDocument(QJsonArray{QString::fromStdString(host)}).toJson(QJsonDocument::Compact);
  return "\"host\":" + array.mid(1, array.size() - 2).toStdString();
}

// The round of a record line of `host`, else 0. Outside a string every quote
// of a record is a key's or a value's own: `"host":"` and `"round":` cannot
// stand inside a value, where their quotes would be escaped.
int RoundOf(std::string_view line, const std::string& hostField) {
  if (line.find(hostField) == std::string_view::npos) return 0;
  constexpr std::string_view kRound = "\"round\":";
  const std::size_t at = line.find(kRound);
  if (at == std::string_view::npos) return 0;
  const std::string digits(line.substr(at + kRound.size(), 12));
  return static_cast<int>(std::max(0L, std::strtol(digits.c_str(), nullptr, 10)));
}

}  // namespace

// The log is read in pieces and no line is held longer than a record can be;
// it is not parsed as JSON, so that a station with a long log starts at once.
int LastRoundInLog(const std::string& path, const std::string& host) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return 0;
  const std::string hostField = HostField(host);
  int last = 0;
  std::string line;
  bool overlong = false;
  char buffer[1 << 16];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    std::string_view piece(buffer, count);
    while (!piece.empty()) {
      const std::size_t end = piece.find('\n');
      const std::string_view part = piece.substr(0, end);
      if (!overlong) line.append(part);
      if (line.size() > kMaxLogLineLength) {
        overlong = true;
        line.clear();
      }
      if (end == std::string_view::npos) break;
      if (!overlong) last = std::max(last, RoundOf(line, hostField));
      line.clear();
      overlong = false;
      piece.remove_prefix(end + 1);
    }
  }
  if (!overlong) last = std::max(last, RoundOf(line, hostField));
  return last;
}
