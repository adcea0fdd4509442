#pragma once
// An in-memory package for catalogue tests: entries by name, text lists as GB18030 bytes.
#include "library/PackageEntries.h"
#include "support/TLxJS.h"

#include <QMap>
#include <stdexcept>

namespace talvora::testing {

class FakePackage : public PackageEntries {
public:
    void put(const QString& name, const QStringList& lines)
    {
        TLxJS list;
        list.Lines = lines;
        entries[name.toLower()] = list.saveToBytes();
    }
    bool hasEntry(const QString& name) const override { return entries.contains(name.toLower()); }
    QByteArray extract(const QString& name) override
    {
        if (!hasEntry(name))
            throw std::runtime_error("missing entry " + name.toStdString());
        return entries.value(name.toLower());
    }
    QMap<QString, QByteArray> entries;
};

} // namespace talvora::testing
