/*
 * Turns a slot's result word, its reason text and its port into one short line for a tile or a
 * list. ResultHeading maps a result word to its translated heading, and ReasonLine builds on that
 * heading with the helpers here. A write failure gets its write count and the bracketed system
 * words. Any other result gets its heading and the reason's first sentence, or only that sentence
 * when it already begins with the heading.
 */
#include "stationui/ReasonLine.h"

#include <QCoreApplication>
#include <cctype>
#include <utility>

#include "control/DownloadOutcome.h"

namespace {

// The first sentence, with the port as the serial layer names a port of one
// ("/dev/ttyUSB0 (COM1)") or as given said as "the port".
std::string FirstSentence(const std::string& reason, const std::string& port) {
  // Cuts at the first ". "; when there is none, find gives npos and substr keeps the whole reason.
  // A single period left at the end is then dropped.
  std::string sentence = reason.substr(0, reason.find(". "));
  if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
  if (port.empty()) return sentence;
  // The longer form is replaced first, so "/dev/ttyUSB0 (COM1)" becomes "the port" whole instead
  // of leaving " (COM1)" behind. Every occurrence of each form is replaced.
  for (const std::string& name : {port + " (COM1)", port}) {
    for (std::size_t at; (at = sentence.find(name)) != std::string::npos;) {
      sentence.replace(at, name.size(), "the port");
    }
  }
  return sentence;
}

// The system's words that close a sentence in brackets: "... (Input/output error)".
std::string SystemWords(const std::string& sentence) {
  if (sentence.empty() || sentence.back() != ')') return {};
  // Takes the text after the last '(' up to the closing ')': "Write error (Input/output error)"
  // gives "Input/output error". Without any '(' it gives nothing.
  const std::size_t open = sentence.rfind('(');
  return open == std::string::npos ? std::string()
                                   : sentence.substr(open + 1, sentence.size() - open - 2);
}

// A case-insensitive prefix test, byte by byte; the cast to unsigned char keeps tolower defined
// for bytes above 127.
bool StartsWithWords(const std::string& text, const std::string& words) {
  if (text.size() < words.size()) return false;
  for (std::size_t index = 0; index < words.size(); ++index) {
    if (std::tolower(static_cast<unsigned char>(text[index])) !=
        std::tolower(static_cast<unsigned char>(words[index]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ResultHeading(const std::string& result) {
  constexpr std::pair<DownloadResult, const char*> kHeadings[] = {
      {DownloadResult::Sent, QT_TRANSLATE_NOOP("ReasonLine", "Sent")},
      {DownloadResult::WriteFailed, QT_TRANSLATE_NOOP("ReasonLine", "Write failed")},
      {DownloadResult::NoProgrammer, QT_TRANSLATE_NOOP("ReasonLine", "No programmer")},
      {DownloadResult::PortError, QT_TRANSLATE_NOOP("ReasonLine", "Port error")},
      {DownloadResult::Refused, QT_TRANSLATE_NOOP("ReasonLine", "Refused")},
      {DownloadResult::Interrupted, QT_TRANSLATE_NOOP("ReasonLine", "Stopped")},
      {DownloadResult::NotRecorded, QT_TRANSLATE_NOOP("ReasonLine", "Not on record")},
  };
  for (const auto& [word, heading] : kHeadings) {
    if (result == ResultWord(word)) {
      return QCoreApplication::translate("ReasonLine", heading).toStdString();
    }
  }
  // A result word missing from the table is shown as its own heading.
  return result;
}

std::string ReasonLine(const std::string& result, const std::string& reason,
                       const std::string& port, std::int64_t writes) {
  const std::string heading = ResultHeading(result);
  std::string sentence = FirstSentence(reason, port);
  if (result == ResultWord(DownloadResult::WriteFailed)) {
    std::string line = heading;
    // A negative count means it is not known and is left out. A count of 1 reads "after 1 write"
    // and 56 reads "after 56 writes".
    if (writes >= 0) {
      line += " " + (writes == 1
                         ? QCoreApplication::translate("ReasonLine", "after 1 write")
                         : QCoreApplication::translate("ReasonLine", "after %1 writes").arg(writes))
                        .toStdString();
    }
    const std::string words = SystemWords(sentence);
    if (!words.empty()) return line + ": " + words;
    return sentence.empty() ? line : line + ": " + sentence;
  }
  if (sentence.empty()) return heading;
  // Heading "Refused" with sentence "refused: no image" would say the word twice, so the sentence
  // stands alone with its first letter raised.
  if (StartsWithWords(sentence, heading)) {
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence;
  }
  return heading + ": " + sentence;
}
