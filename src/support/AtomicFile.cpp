#include "support/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace talvora {

namespace {

const QString kUnfinishedMark = QStringLiteral(".talvora-save-");
constexpr int kRandomChars = 6;
constexpr int kNameAttempts = 100;

QString randomChars()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < kRandomChars; ++i)
        s += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    return s;
}

} // namespace

AtomicFile::AtomicFile(const QString& path)
    : m_target(QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path)
{
}

AtomicFile::~AtomicFile()
{
    if (!m_committed && !m_temp.fileName().isEmpty())
        m_temp.remove();
}

bool AtomicFile::open()
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_temp.setFileName(m_target + kUnfinishedMark + randomChars());
        if (m_temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (m_temp.error() != QFileDevice::OpenError || !QFileInfo::exists(m_temp.fileName()))
            break;
    }
    m_error = m_temp.errorString();
    m_temp.setFileName({});
    return false;
}

bool AtomicFile::write(const QByteArray& bytes)
{
    if (!m_failed && m_temp.isOpen() && m_temp.write(bytes) == bytes.size())
        return true;
    m_failed = true;
    m_error = m_temp.errorString();
    return false;
}

bool AtomicFile::commit()
{
    if (m_failed || !m_temp.isOpen())
        return false;
    // A full disk can fail the write at the flush or the sync while the rename would still
    // replace the file: each step is checked before the next.
    if (!m_temp.flush() || ::fsync(m_temp.handle()) != 0) {
        m_error = m_temp.errorString();
        return false;
    }
    m_temp.close();
    if (QFileInfo::exists(m_target))
        m_temp.setPermissions(QFile::permissions(m_target));
    if (std::rename(QFile::encodeName(m_temp.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_committed = true;
    return true;
}

void AtomicFile::removeUnfinished(const QString& path)
{
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QRegularExpression unfinished(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName() + kUnfinishedMark) + QStringLiteral("[A-Za-z0-9]{%1}").arg(kRandomChars)));
    for (const QString& name : dir.entryList({info.fileName() + kUnfinishedMark + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        if (unfinished.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
}

} // namespace talvora
