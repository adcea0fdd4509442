#pragma once
// The checks that run before any window exists.
#include "app/SingleInstance.h"

#include <QString>
#include <QStringList>

namespace talvora {

// The files the program cannot start without, relative to the program folder.
QStringList requiredFiles();
// The required files missing from `programDir` (which ends with a separator).
QStringList missingFiles(const QString& programDir, const QStringList& required);

// Opens the content package (a damaged one ends the process) and looks for its marker entry.
bool contentPackageHasMarker(const QString& programDir);

} // namespace talvora
