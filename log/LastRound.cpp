#include "log/LastRound.h"

#include <algorithm>

#include "log/LogReader.h"

int LastRoundInLog(const std::string& path, const std::string& host) {
  int last = 0;
  ReadLog(path, [&](const LogRecord& record) {
    if (record.host == host) last = std::max(last, record.round);
  });
  return last;
}
