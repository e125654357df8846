#pragma once

#include <ostream>
#include <string>

class Generico;

// qz20-cli capture FILE.mot -o OUT.bin [--ticks]: runs the real state machine
// from an identified programmer through "Esegui Scaricamento" to the end of
// the download, as fast as it can tick, writing the wire bytes to OUT.bin.
struct CaptureOptions {
  std::string firmware;
  std::string output;
  bool ticks = false;
};

// Why the options cannot be run (OUT.bin is the firmware file under another
// name); empty when they can.
std::string CaptureOptionsProblem(const CaptureOptions& options);

int RunCapture(const CaptureOptions& options, Generico& generico, std::ostream& out,
               std::ostream& err);
