#pragma once
// A learner's file the program cannot read is never deleted nor overwritten: it is renamed
// beside itself, so that it can still be mended or sent in with a bug report.
#include <QDir>
#include <QString>

#include <optional>

namespace talvora {

// The path of `base` + `suffix` in `dir`, or of base + " (2)" + suffix ... when that exists.
QString freeFileName(const QDir& dir, const QString& base, const QString& suffix);

// Renames `path` to the free name of its own name + the damaged-file suffix; the new path, or
// nothing when the system refuses.
std::optional<QString> setFileAside(const QString& path);

} // namespace talvora
