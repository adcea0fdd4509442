#include "library/PackageFile.h"

#include "package/EntryCipher.h"
#include "support/Log.h"

#include <QBuffer>

namespace talvora {

namespace {

void logFailure(const package::PackageError& error)
{
    qCWarning(lcPackage).noquote() << error.message();
}

} // namespace

PackageFile::PackageFile() : m_failed(logFailure) {}

package::Result<std::unique_ptr<PackageFile>> PackageFile::open(const QString& path, std::optional<QString> password)
{
    std::unique_ptr<PackageFile> file(new PackageFile);
    if (const package::Status opened = file->m_archive.OpenArchive(path); !opened)
        return opened.error();
    if (password) {
        package::installEntryCipher(file->m_archive);
        file->m_password = *password;
    }
    return file;
}

package::Result<std::unique_ptr<PackageFile>> PackageFile::create(const QString& path)
{
    std::unique_ptr<PackageFile> file(new PackageFile);
    if (const package::Status created = file->m_archive.CreateArchive(path); !created)
        return created.error();
    return file;
}

PackageFile::~PackageFile()
{
    if (m_archive.isOpen())
        m_archive.CloseArchive();
}

bool PackageFile::hasEntry(const QString& name) const
{
    return m_archive.IndexOfEntry(name) >= 0;
}

package::Result<QByteArray> PackageFile::read(const QString& name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (const package::Status extracted = m_archive.ExtractStream(buffer, name, m_password); !extracted)
        return extracted.error();
    buffer.close();
    return bytes;
}

QByteArray PackageFile::extract(const QString& name)
{
    package::Result<QByteArray> bytes = read(name);
    if (!bytes) {
        m_failed(bytes.error());
        return {};
    }
    return std::move(bytes).value();
}

void PackageFile::setFailureChannel(FailureChannel channel)
{
    m_failed = channel ? std::move(channel) : FailureChannel(logFailure);
}

} // namespace talvora
