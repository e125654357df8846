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
  std::string unit;    // a board's own value, laid in as the station's [unit] says
  std::string config;  // the station file, with --unit
};

// Why the options cannot be run (OUT.bin is the firmware file under another
// name); empty when they can.
std::string CaptureOptionsProblem(const CaptureOptions& options);

int RunCapture(const CaptureOptions& options, Generico& generico, std::ostream& out,
               std::ostream& err);
