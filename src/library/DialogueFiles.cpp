#include "library/DialogueFiles.h"

#include "support/TextCodec.h"
#include "support/TextTable.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace talvora {

namespace {

bool holdsJapaneseOrChinese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)
            || c.isSurrogate())
            return true;
    }
    return false;
}

// The length of the valid UTF-8 sequence starting at `i` (1 for ASCII), or 0.
int utf8SequenceAt(const QByteArray& b, qsizetype i)
{
    const auto at = [&](qsizetype k) { return k < b.size() ? static_cast<unsigned char>(b[k]) : 0u; };
    const unsigned lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

// `bytes` as UTF-8, every byte that is not part of a valid sequence replaced by U+FFFD.
QString decodeReplacing(const QByteArray& bytes)
{
    QString text;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8SequenceAt(bytes, i);
        if (n > 0) {
            i += n;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + runStart, i - runStart) + QChar(QChar::ReplacementCharacter);
        runStart = ++i;
    }
    return text + QString::fromUtf8(bytes.constData() + runStart, bytes.size() - runStart);
}

// A text is mostly UTF-8 when its valid multi-byte sequences outnumber its runs of bad bytes
// by this much: in GBK text at most about one pair in three happens to be valid UTF-8, while a
// UTF-8 file damaged by an editor or cut short has only a few bad runs.
constexpr qsizetype kMostlyUtf8Ratio = 4;

} // namespace

FileRead readRegularFile(const QString& path, qint64 limit)
{
    if (!QFileInfo(path).isFile())
        return {{}, tx(Text::CustomImportNotRegular)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, tx(Text::CustomImportUnreadable).arg(file.errorString())};
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return {{}, tx(Text::CustomImportTooLarge).arg(limit / 1024)};
    return {std::move(bytes), {}};
}

LocalText dialogueTextToLocal(const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = bom ? bytes.mid(3) : bytes;
    qsizetype multiByte = 0;
    qsizetype bad = 0;
    qsizetype badRuns = 0;
    bool inBadRun = false;
    for (qsizetype i = 0; i < body.size();) {
        const int n = utf8SequenceAt(body, i);
        multiByte += n > 1;
        bad += n == 0;
        badRuns += n == 0 && !inBadRun;
        inBadRun = n == 0;
        i += std::max(n, 1);
    }
    if (multiByte == 0 || (bad > 0 && multiByte < kMostlyUtf8Ratio * badRuns))
        return {body, 0}; // ASCII, or the code page
    const QString text = decodeReplacing(body);
    if (bad > 0)
        return {encodeLocalText(text), bad};
    if (bom || holdsJapaneseOrChinese(text))
        return {encodeLocalText(text), 0};
    // Short GBK text can be valid UTF-8 too, reading as Greek or Hebrew letters: when the
    // bytes read as Japanese or Chinese in the library's code page, they are taken as they are.
    QStringDecoder local("GB18030");
    const QString asLocal = local.decode(body);
    if (!local.hasError() && holdsJapaneseOrChinese(asLocal))
        return {body, 0};
    return {encodeLocalText(text), 0};
}

QStringList DialogueImport::titles() const
{
    QStringList titles;
    for (const File& f : files)
        if (!f.title.isEmpty())
            titles.append(f.title);
    return titles;
}

std::optional<QString> dialogueImportMessage(const DialogueImport& report)
{
    if (report.files.isEmpty())
        return std::nullopt;
    QStringList lines{tx(Text::CustomImportReport)};
    for (const DialogueImport::File& f : report.files) {
        QString line = f.title.isEmpty() ? tx(Text::CustomImportRefusedLine).arg(f.name)
                                         : tx(Text::CustomImportDoneLine).arg(f.name, f.title);
        if (!f.note.isEmpty())
            line += tx(Text::CustomImportNote).arg(f.note);
        lines.append(line);
    }
    return lines.join(u'\n');
}

} // namespace talvora
