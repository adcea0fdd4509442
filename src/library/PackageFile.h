#pragma once
// A package file opened for reading its entries: the content package (enciphered entries
// readable with its password) or the custom scene library.
#include "library/PackageEntries.h"
#include "package/TLxVP.h"

#include <optional>

namespace talvora {

class PackageFile : public PackageEntries {
public:
    // Opens `path`; a missing or damaged package ends the process. With a password, the
    // entry cipher is installed so enciphered entries can be read.
    explicit PackageFile(const QString& path, const std::optional<QString>& password = std::nullopt);
    // A new, empty package under `path`, written with its first entry.
    static std::unique_ptr<PackageFile> create(const QString& path);
    ~PackageFile() override;

    bool hasEntry(const QString& name) const override;
    QByteArray extract(const QString& name) override;

    TLxVP& archive() { return m_archive; }

private:
    PackageFile() = default;

    TLxVP m_archive;
};

} // namespace talvora
