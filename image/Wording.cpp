/*
 * Keeps the operator's translator in an atomic function pointer and turns Phrases into text. In
 * sends a phrase's English text through the given Wording, words each value phrase with the same
 * Wording, then Fill puts the values into the %n places. An AsItIs phrase skips both steps, and a
 * Joined format is filled without being translated.
 */
#include "image/Wording.h"

#include <atomic>

namespace {

// Installed once, before any thread that words a text starts; read by the
// station's slots on their own threads.
std::atomic<Wording> installed{&InEnglish};

}  // namespace

std::string InEnglish(const char* /*context*/, const char* english) { return english; }

Wording OperatorWording() { return installed.load(); }

// A null wording falls back to InEnglish, so OperatorWording never hands out null.
void InstallOperatorWording(Wording wording) { installed.store(wording ? wording : &InEnglish); }

Phrase Phrase::AsItIs(std::string text) {
  Phrase phrase;
  phrase.text_ = std::move(text);
  return phrase;
}

Phrase& Phrase::Arg(std::string value) & { return Arg(AsItIs(std::move(value))); }

Phrase&& Phrase::Arg(std::string value) && { return std::move(Arg(AsItIs(std::move(value)))); }

Phrase& Phrase::Arg(Phrase value) & {
  values_.push_back(std::move(value));
  return *this;
}

Phrase&& Phrase::Arg(Phrase value) && { return std::move(Arg(std::move(value))); }

std::string Phrase::In(Wording words) const {
  // A null english_ marks a text shown as it is.
  if (english_ == nullptr) return text_;
  std::vector<std::string> values;
  values.reserve(values_.size());
  for (const Phrase& value : values_) values.push_back(value.In(words));
  return Fill(context_ ? words(context_, english_) : english_, values);
}

std::string Fill(const std::string& format, const std::vector<std::string>& values) {
  std::string text;
  text.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    const auto index = static_cast<std::size_t>(next - '1');
    // Only %1 to %9 with a value given are replaced. With two values, "%1 of %3" gives "a of %3",
    // and "%10" gives the first value followed by "0". The values are not scanned again.
    if (format[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      text += values[index];
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

// Only a count of 1 takes the singular; 0 and negatives read "bytes".
Phrase ByteCount(std::int64_t count) {
  return (count == 1 ? Phrase("Wording", "%1 byte") : Phrase("Wording", "%1 bytes"))
      .Arg(std::to_string(count));
}
