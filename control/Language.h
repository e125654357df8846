#pragma once

#include <string>

// The language of a program's own texts: Italian or English, the original.
// `forced` is what --language gave ("it" or "en"); when it is empty the
// system's locale decides (LANG=it_IT.UTF-8 gives Italian). Installs the
// translations of our texts and of Qt's own dialogs into the running
// application and returns the language now in use. The operator window's
// own Italian texts and machine-readable output are never translated.
std::string UseLanguage(const std::string& forced);

// The languages --language takes.
constexpr const char* kLanguages[] = {"it", "en"};
