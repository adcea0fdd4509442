#pragma once
// Writes the content package from the checked sources: the scene catalogue (big scene list,
// small scene lists, enciphered sentence files, scene tree), the grammar topics, the tips,
// the default playlist and the marker entry, under the entry names of the text table.
#include "ContentSources.h"

#include "package/StoredSkin.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace talvora::content {

struct PackageEntry {
    QString name;
    QByteArray bytes;
    bool encrypt = false;
};

// The entries of the content package, in the order they are written.
QList<PackageEntry> packageEntries(const Content& content, const QString& marker);

// The skin entries of schemes 1..n in their stored form, unenciphered: the program reads
// them with the package password cleared.
QList<PackageEntry> skinEntries(const QList<package::SkinData>& skins);

// Writes the entries into `output` (replacing it atomically); false with `error` set when the
// package cannot be written.
bool writePackage(const QList<PackageEntry>& entries, const QString& output, const QString& password, QString* error);

} // namespace talvora::content
