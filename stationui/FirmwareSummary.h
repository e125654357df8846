#pragma once

#include <string>
#include <vector>

#include "log/DownloadRecord.h"

// The short form of a SHA-256 that the operator compares at a glance: its
// first 12 hexadecimal digits.
std::string ShortSha256(const std::string& sha256);

// "area 0 at 0x00C000, 1912 bytes", one entry per area sent.
std::vector<std::string> AreaSummaries(const std::vector<AreaDigest>& areas);
