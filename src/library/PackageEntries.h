#pragma once
// Read access to the named entries of an open package, as the catalogue needs it.
#include <QByteArray>
#include <QString>

namespace talvora {

class PackageEntries {
public:
    virtual ~PackageEntries() = default;
    virtual bool hasEntry(const QString& name) const = 0;
    // The entry's decoded bytes. A missing or damaged entry is reported to the package's
    // failure channel and gives empty bytes.
    virtual QByteArray extract(const QString& name) = 0;
};

} // namespace talvora
