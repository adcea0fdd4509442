#include "Mp3Probe.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace talvora::mp3::test {

QJsonObject probeMp3(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral(MP3INFO_SCRIPT), {path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace talvora::mp3::test
