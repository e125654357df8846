/*
 * Parses a comma-separated settings string into LineSettings, checking baud, parity, data bits and
 * stop bits in that order and stopping at the first bad field with a message naming it.
 */
#include "serial/LineSettings.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::stringstream stream(text);
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  // getline yields no field after a trailing comma, so one is added: "57600,n,8," gives four
  // fields, the last empty, and fails at stop bits rather than at the field count.
  if (!text.empty() && text.back() == ',') fields.emplace_back();
  return fields;
}

bool IsNumber(const std::string& text) {
  // At most nine digits keeps std::stoi within the range of int.
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

LineSettingsParse Problem(std::string problem) { return {std::nullopt, std::move(problem)}; }

}  // namespace

LineSettingsParse ParseLineSettings(const std::string& text) {
  const std::vector<std::string> fields = Fields(text);
  if (fields.size() != 4) {
    return Problem("expected baud,parity,data bits,stop bits, such as 57600,n,8,1");
  }
  LineSettings settings;
  if (!IsNumber(fields[0]) || std::stoi(fields[0]) <= 0) {
    return Problem("baud rate '" + fields[0] + "' is not a positive number");
  }
  settings.baudRate = std::stoi(fields[0]);

  if (fields[1].size() != 1 || std::string("neoms").find(static_cast<char>(
                                   std::tolower(fields[1][0]))) == std::string::npos) {
    return Problem("parity '" + fields[1] + "' is not one of n, e, o, m, s");
  }
  // Parity is accepted in either case and stored lowercase: "E" becomes 'e'.
  settings.parity = static_cast<char>(std::tolower(fields[1][0]));

  if (!IsNumber(fields[2]) || std::stoi(fields[2]) < 5 || std::stoi(fields[2]) > 8) {
    return Problem("data bits '" + fields[2] + "' are not 5 to 8");
  }
  settings.dataBits = std::stoi(fields[2]);

  if (fields[3] == "1") {
    settings.stopBits = 1;
  } else if (fields[3] == "1.5") {
    settings.stopBits = 1.5;
  } else if (fields[3] == "2") {
    settings.stopBits = 2;
  } else {
    return Problem("stop bits '" + fields[3] + "' are not 1, 1.5 or 2");
  }
  return {settings, {}};
}
