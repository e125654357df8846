#pragma once

#include <string>

// The highest round the log holds for `host`, 0 when it holds none or cannot
// be read: a station's new session numbers its rounds after it, so that a
// round number names one round within a log.
int LastRoundInLog(const std::string& path, const std::string& host);
