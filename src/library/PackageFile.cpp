#include "library/PackageFile.h"

#include "package/EntryCipher.h"

#include <QBuffer>

namespace talvora {

PackageFile::PackageFile(const QString& path, const std::optional<QString>& password)
{
    m_archive.OpenArchive(path);
    if (password)
        package::installEntryCipher(m_archive, *password);
}

std::unique_ptr<PackageFile> PackageFile::create(const QString& path)
{
    std::unique_ptr<PackageFile> file(new PackageFile);
    file->m_archive.CreateArchive(path);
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

QByteArray PackageFile::extract(const QString& name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_archive.ExtractStream(buffer, name);
    return bytes;
}

} // namespace talvora
