#pragma once
// The diagnostic trace: with TALVORA_TRACE=FILE in the environment the program appends one
// UTF-8 line per event: milliseconds since process start, source (A, B, bar, scene), event,
// detail, separated by tabs. It serves bug reports and end-to-end tests; without the
// variable nothing is written.
#include <QString>

namespace talvora::trace {

bool enabled();
void write(const QString& source, const QString& event, const QString& detail = {});

} // namespace talvora::trace
