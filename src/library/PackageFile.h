#pragma once
// A package file opened for reading its entries: the content package (enciphered entries
// readable with its password) or the custom scene library.
#include "library/PackageEntries.h"
#include "package/PackageError.h"
#include "package/TLxVP.h"

#include <functional>
#include <memory>
#include <optional>

namespace talvora {

class PackageFile : public PackageEntries {
public:
    using FailureChannel = std::function<void(const package::PackageError&)>;

    // Opens `path`; fails when the package is missing or damaged. With a password, the entry
    // cipher is installed so enciphered entries can be read.
    static package::Result<std::unique_ptr<PackageFile>> open(const QString& path,
                                                              std::optional<QString> password = {});
    // A new, empty package under `path`, written with its first entry; fails when a file of
    // that name exists.
    static package::Result<std::unique_ptr<PackageFile>> create(const QString& path);
    ~PackageFile() override;

    bool hasEntry(const QString& name) const override;
    // As read(); a failure goes to the failure channel and gives empty bytes.
    QByteArray extract(const QString& name) override;
    // The decoded bytes of entry `name`, or why they cannot be had.
    package::Result<QByteArray> read(const QString& name);

    // Where extract() reports failures; by default one warning line in the log.
    void setFailureChannel(FailureChannel channel);

    TLxVP& archive() { return m_archive; }

private:
    PackageFile();

    TLxVP m_archive;
    QString m_password;
    FailureChannel m_failed;
};

} // namespace talvora
