#pragma once
// The program's text table: every text shown at run time, every file and entry name and
// every fixed string. The build enciphers the entries of the .texts files into the
// executable; `TextTable::fill()` deciphers them once at process start.
#include "support/TextIds.h"

#include <QString>

namespace talvora {

class TextTable {
public:
    // Deciphers every entry. Called once at process start, before any window exists;
    // later calls do nothing.
    static void fill();
    static bool isFilled();
};

// The text of entry `id`. Fills the table first when a tool or test has not done so.
const QString& tx(Text id);

} // namespace talvora
