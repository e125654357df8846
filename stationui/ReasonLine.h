#pragma once

#include <string>

// A slot's failure reason as one line of a tile or a list: its first sentence
// (the rest is advice and counts, kept for the tooltip and the log), with the
// slot's port, which the tile shows already, said as "the port".
std::string ReasonLine(const std::string& reason, const std::string& port);
