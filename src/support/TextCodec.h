#pragma once
// Text files and package text entries are stored in code page 936. We read and write them
// as GB18030: byte-identical to GBK for every character GBK has, and it also holds the
// characters GBK lacks (・, 〜, half-width kana), so a user's text is never lost.
#include <QByteArray>
#include <QString>

namespace talvora {

QString decodeLocalText(const QByteArray& bytes);
QByteArray encodeLocalText(const QString& text);

} // namespace talvora
