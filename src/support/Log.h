#pragma once
// The program's logging categories: failures that the user is not told about in a window
// leave one line on standard error ("talvora.audio: …"). QT_LOGGING_RULES filters them.
#include <QLoggingCategory>

namespace talvora {

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
Q_DECLARE_LOGGING_CATEGORY(lcReader)
Q_DECLARE_LOGGING_CATEGORY(lcPackage)

} // namespace talvora
