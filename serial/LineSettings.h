#pragma once

#include <optional>
#include <string>

// The line settings of a port, from a settings string such as "57600,n,8,1":
// baud rate, parity (n, e, o, m, s), data bits (5 to 8), stop bits (1, 1.5, 2).
// There is never flow control.
struct LineSettings {
  int baudRate = 0;
  char parity = 'n';
  int dataBits = 8;
  double stopBits = 1;
};

struct LineSettingsParse {
  std::optional<LineSettings> settings;
  std::string problem;  // what is wrong, when settings is empty
};

LineSettingsParse ParseLineSettings(const std::string& text);
