#pragma once
// What independent tools see in an MP3 file: mutagen for the stream and both tags, mpg123
// for the decoded length.
#include <QJsonObject>
#include <QString>

namespace talvora::mp3::test {

// Empty when the tools fail on the file.
QJsonObject probeMp3(const QString& path);

// A file of `bytes`, written whole; false when it cannot be written.
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

} // namespace talvora::mp3::test
