#pragma once

#include <string>

// Each station's downloads sent and failed, and its boards as the shift
// report counts them (boards, sent at their first attempt, sent, rejected,
// held), over the records that `where` (an SQL condition over the records
// table; empty for all) admits: one row per station, by name.
std::string StationFiguresQuery(const std::string& where);
