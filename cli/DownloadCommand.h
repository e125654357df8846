#pragma once

#include <ostream>
#include <string>
#include <vector>

class Generico;

// qz20-cli download FILE.mot [--port DEVICE]: checks the file, finds the
// programmer on the given device or on the ports of the table, and downloads
// the file with the real state machine at its real timer intervals.
int RunDownload(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
                std::ostream& err);
