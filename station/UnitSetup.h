#pragma once

#include <cstdint>
#include <string>

#include "station/UnitFormat.h"

// Per-board data: where each board's own value goes in its image, in what
// form, where the values come from, and the ledger that issues each once.
struct UnitSetup {
  enum class Source {
    Counter,  // first, first + step, ...: moves on only when a value is issued
    List,     // one value per line of a file, taken in order
    Label,    // the board's scanned label
  };
  // What becomes of the value of a board that failed once something was sent.
  enum class OnFail {
    Skip,   // never issued again: the board may hold part of it
    Reuse,  // the next board gets it
  };

  std::int64_t address = 0;  // of the field's first byte
  UnitFormat format;
  Source source = Source::Counter;
  std::uint64_t first = 0;  // Counter
  std::uint64_t step = 1;   // Counter
  std::string list;         // List: the file
  std::string ledger;
  OnFail onFail = OnFail::Skip;
};

const char* SourceName(UnitSetup::Source source);
const char* OnFailName(UnitSetup::OnFail onFail);
