#pragma once

#include <string>

// Makes, with srec_cat, a firmware file of random data laid out in three
// areas: a run at 0xC000, the high page in two pieces, and a run that the high
// page runs into from 0xFF80 to 0x104FF. Returns false when srec_cat failed.
bool MakeThreeAreaFile(const std::string& path);

// The path of srec_cat.
const char* SRecCatPath();
