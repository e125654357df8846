#pragma once

#include <cstdint>
#include <string>

// "Write failed", "No programmer", ... for a slot's result word.
std::string ResultHeading(const std::string& result);

// A slot's failure in one line for a tile or a list: what failed and, for a
// write, after how many writes and the system's own words ("Write failed
// after 56 writes: Input/output error"); otherwise the first sentence of the
// reason, the slot's port said as "the port". The whole reason stays in the
// tooltip and the log. `writes` < 0 when not known.
std::string ReasonLine(const std::string& result, const std::string& reason,
                       const std::string& port, std::int64_t writes = -1);
