#include "support/TLxJS.h"

#include "support/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A full disk can fail the write while commit() still replaces the file: check first.
    const QByteArray bytes = saveToBytes();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TLxJS::removeUnfinishedSaves(const QString& path)
{
    // QSaveFile's temporary files are the file's name and six random letters or digits.
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
}

} // namespace talvora
