#pragma once

#include <ostream>
#include <string>
#include <vector>

class Generico;

// qz20-cli capture FILE.mot -o OUT.bin [--ticks]: runs the real state machine
// from an identified programmer through "Esegui Scaricamento" to the end of
// the download, as fast as it can tick, writing the wire bytes to OUT.bin.
int RunCapture(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
               std::ostream& err);
