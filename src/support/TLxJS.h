#pragma once
// A text list: ordered lines, loaded with CR LF, LF or CR line ends and saved with CR LF
// after every line, the last one included. Bytes are code page 936 text (see TextCodec.h).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace talvora {

class TLxJS {
public:
    QStringList Lines;

    void loadFromBytes(const QByteArray& bytes);
    QByteArray saveToBytes() const;

    // Replaces Lines with the file's lines; false (Lines cleared) when it cannot be read.
    [[nodiscard]] bool loadFromFile(const QString& path);
    // Writes the file atomically; false when it cannot be written.
    [[nodiscard]] bool saveToFile(const QString& path) const;
    // A save goes through a temporary file beside `path` that replaces it when complete; a
    // save ended by a crash or a kill can leave that file behind. Removes it.
    static void removeUnfinishedSaves(const QString& path);

    static QStringList splitLines(const QString& text);
};

} // namespace talvora
