#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The seam between our own texts and the operator's language. The core has
// no translation of its own: a front end that shows texts to an operator
// installs its translator here, and until one does every text reads as it is
// written, in English. Records, machine-readable output and qz20-cli always
// take the English words.

// Turns an English text of ours, named by its context, into the words to show.
using Wording = std::string (*)(const char* context, const char* english);

// The text as it is written.
std::string InEnglish(const char* context, const char* english);

// What the front end installed; InEnglish until it installs another.
Wording OperatorWording();
void InstallOperatorWording(Wording wording);

// A text of ours with its values, worded only when it is shown: the English
// text (a literal, with %1, %2, ... for the values) is what gets translated,
// and the values go in afterwards, so numbers and names never reach a
// translation. A value may be a phrase itself, worded alike. So one failure
// can be told in English to the log and in the operator's words on screen.
// scripts/update-translations.sh collects every Phrase("Context", "text")
// into the translations.
class Phrase {
 public:
  Phrase() = default;
  Phrase(const char* context, const char* english) : context_(context), english_(english) {}
  // A text that is not ours (a name, the system's own message), shown as it is.
  static Phrase AsItIs(std::string text);
  // Phrases put together by a format that is no text to translate ("%1; %2").
  static Phrase Joined(const char* format) { return Phrase(nullptr, format); }

  // Fills the next of %1, %2, ...
  Phrase& Arg(std::string value) &;
  Phrase&& Arg(std::string value) &&;
  Phrase& Arg(Phrase value) &;
  Phrase&& Arg(Phrase value) &&;

  bool Empty() const { return english_ == nullptr && text_.empty(); }
  std::string In(Wording words) const;
  std::string English() const { return In(InEnglish); }
  std::string ForOperator() const { return In(OperatorWording()); }

 private:
  const char* context_ = nullptr;  // none for a format that is not translated
  const char* english_ = nullptr;  // none for a text shown as it is
  std::string text_;
  std::vector<Phrase> values_;
};

// "1 byte" or "N bytes".
Phrase ByteCount(std::int64_t count);

// `format` with %1, %2, ... replaced by the values in turn; a value's own
// "%1" stays as it is.
std::string Fill(const std::string& format, const std::vector<std::string>& values);
