#include "support/Log.h"

namespace talvora {

Q_LOGGING_CATEGORY(lcApp, "talvora.app")
Q_LOGGING_CATEGORY(lcAudio, "talvora.audio")
Q_LOGGING_CATEGORY(lcReader, "talvora.reader")
Q_LOGGING_CATEGORY(lcPackage, "talvora.package")

} // namespace talvora
