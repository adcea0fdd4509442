#pragma once
// The password of the content package's enciphered entries.
//
// The built-in value is the text-table entry ContentPassword (package/package.texts). The
// settings file may override it: the program's settings code reads the key ContentPassword
// of section Talvora (the setting is never written) and passes its value here when the
// content package is opened. The command-line tool lxvp takes --password, then the
// environment variable LXVP_PASSWORD, then this default.
#include <QString>

#include <optional>

namespace talvora::package {

// The built-in password.
QString builtInContentPassword();

// The password to use: `override` when it is set and not blank, else the built-in one.
QString effectiveContentPassword(const std::optional<QString>& override = std::nullopt);

} // namespace talvora::package
