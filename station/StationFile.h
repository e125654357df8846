#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "station/UnitSetup.h"

// One programmer on one port.
struct SlotSetup {
  std::string name;  // "Fixture A"; "slot N" when the station file gives none
  std::string port;  // the device path as the operator gave it
};

// What a station runs: the slots, the firmware and where the boards go on
// record. The station file and the command line both fill it; the command
// line wins.
struct StationSetup {
  std::vector<SlotSetup> slotSetups;
  std::string firmware;
  std::string expectedSha256;     // lower-case hex; empty: any file
  std::string log;                // empty: the default log
  bool strict = false;            // refuse a file whose load reports anything left out
  std::optional<UnitSetup> unit;  // per-board data; none without a [unit] section
  std::string station;            // the name in every record; empty: the host name
  std::string database;           // the central record's address; empty: none
                                  // (QZ20_DATABASE fills it when the station starts)
  // Each scanned label is one board on the next slot without one, instead of
  // the label of a whole round.
  bool boardsPerSlot = false;
  bool autostart = false;             // per slot: start once every slot holds a board
  std::string rejectCode = "REJECT";  // a scanned line that rejects the held boards
  // How the station window shows it; the command line's station ignores them.
  bool fullscreen = false;
  int columns = 0;  // of the window's grid of tiles; 0: the grid that fills the screen best
};

struct StationFileRead {
  std::optional<StationSetup> setup;
  std::string error;  // "FILE, line N: what is wrong", when setup is empty
};

// Reads a station file, a text file the operator edits by hand:
//
//   # a comment
//   [station]
//   firmware = /srv/firmware/modem-2.4.mot
//   sha256   = 3b5d...            (optional: refuse any other file)
//   log      = /var/log/qz20/line3.jsonl
//   strict   = yes
//   fullscreen = yes              (optional: the window fills the screen)
//   columns  = 4                  (optional: the window's tiles in 4 columns)
//   station  = line 3             (optional: the host name by default)
//   database = postgresql://qz20@central/qz20   (optional: the central record)
//   boards   = per-slot          (optional: per-round, the default, labels a round)
//   autostart = yes              (optional, per slot: start once every slot holds a board)
//   reject_code = REJECT         (optional: the scanned line that rejects held boards)
//
//   [slot]
//   name = Fixture A
//   port = /dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0
//
//   [slot]
//   ...
//
//   [unit]                        (optional: a value of its own for each board)
//   address = 0x00FF00
//   format  = u32be               (u16le u16be u32le u32be u64le u64be ascii:N bcd:N)
//   source  = counter             (counter, list or label)
//   first   = 1000                (counter; step = 1 unless given)
//   list    = imei-batch7.txt     (list)
//   ledger  = units.ledger
//   on_fail = skip                (or reuse)
//
// Each [slot] section is the next slot, in order. Relative paths are taken
// from the folder of the station file. An unknown section or key, a key given
// twice, an empty path, a slot without a port, two slots on one device, or a
// malformed line is an error with its line number, so that a typing mistake
// never silently changes what a line flashes.
StationFileRead ReadStationFile(const std::string& path);

// The same from text; `origin` names it in errors and gives the folder for
// relative paths.
StationFileRead ParseStationFile(const std::string& text, const std::string& origin);

// "per-slot" (true) or "per-round" (false), in either case; nothing otherwise.
std::optional<bool> ParseBoardsMode(const std::string& value);

// True when text is 64 hexadecimal digits (either case).
bool IsSha256Text(const std::string& text);
