#pragma once

#include <ostream>
#include <string>
#include <vector>

// qz20-cli info FILE.mot [--json]: loads the file as the window does, without
// the box, and shows the areas, the rows and packets a download from the window
// sends (target 7), and how long it takes.
class Generico;

int RunInfo(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
            std::ostream& err);
