#include "support/TLxJS.h"

#include "support/AtomicFile.h"
#include "support/TextCodec.h"

#include <QFile>

namespace talvora {

QStringList TLxJS::splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

void TLxJS::loadFromBytes(const QByteArray& bytes)
{
    Lines = splitLines(decodeLocalText(bytes));
}

QByteArray TLxJS::saveToBytes() const
{
    QString text;
    for (const QString& line : Lines)
        text += line + u"\r\n";
    return encodeLocalText(text);
}

bool TLxJS::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Lines.clear();
        return false;
    }
    loadFromBytes(file.readAll());
    return true;
}

bool TLxJS::saveToFile(const QString& path) const
{
    AtomicFile file(path);
    return file.open() && file.write(saveToBytes()) && file.commit();
}

void TLxJS::removeUnfinishedSaves(const QString& path)
{
    AtomicFile::removeUnfinished(path);
}

} // namespace talvora
