// The fonts of the program folder: the word bar's two default fonts, also the program's font.
#pragma once

#include <QString>

namespace talvora {

// Registers every font of <programDir>/fonts/ with the application and, when the default
// Chinese font is among them, makes it the application's font at the platform's size.
// Without the folder the system's fonts stand in.
void useBundledFonts(const QString& programDir);

} // namespace talvora
