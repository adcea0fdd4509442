/*
 * Builds LRC lines into a TLxJS text list: StartLyrics replaces the list with the header tags, and
 * each AddLyricLine appends one time-tagged sentence, so StartLyrics comes first for every scene.
 * save either hands the list to TLxJS's own saver or writes the UTF-8 lines itself through an
 * AtomicFile.
 */
#include "export/LrcLyrics.h"

#include "support/AtomicFile.h"
#include "support/TextTable.h"

namespace talvora::mp3 {

namespace {

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString lrcTime(qint64 ms)
{
    // Example: 83456 ms gives 45 hundredths, 23 seconds and 1 minute, so the text is "1:23.45"
    // before widening.
    const qint64 hundredths = (ms % 1000) / 10;
    const qint64 seconds = ms / 1000 % 60;
    const qint64 minutes = ms / 60000 % 60;
    const qint64 hours = ms / 3600000;
    QString time;
    if (hours > 0)
        time = QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
    else if (minutes > 0)
        time = QString::number(minutes) + u':' + twoDigits(seconds);
    else
        time = QString::number(seconds);
    time += u'.' + twoDigits(hundredths);
    // Short forms widen to mm:ss.xx.
    switch (time.size()) {
    case 4: return tx(Text::LrcTimePrefix4) + time;
    case 5: return tx(Text::LrcTimePrefix5) + time;
    case 7: return tx(Text::LrcTimePrefix7) + time;
    default: return time;
    }
}

void LrcLyrics::StartLyrics(const QString& title, const QString& artist, const QString& album)
{
    m_list.Lines = {
        tx(Text::LrcTitleOpen) + title + tx(Text::LrcTagClose),
        tx(Text::LrcArtistOpen) + artist + tx(Text::LrcTagClose),
        tx(Text::LrcAlbumOpen) + album + tx(Text::LrcTagClose),
        tx(Text::LrcFixedLine),
    };
}

void LrcLyrics::AddLyricLine(qint64 ms, const QString& sentence)
{
    m_list.Lines << tx(Text::LrcTimeOpen) + lrcTime(ms) + tx(Text::LrcTagClose) + sentence;
}

bool LrcLyrics::save(const QString& path, LyricEncoding encoding) const
{
    if (encoding == LyricEncoding::Gb18030)
        return m_list.saveToFile(path);
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : m_list.Lines)
        bytes += line.toUtf8() + "\r\n";
    AtomicFile file(path);
    // The steps run in order and the first failure ends the chain, so commit is reached only after
    // the whole text was written.
    return file.open() && file.write(bytes) && file.commit();
}

} // namespace talvora::mp3
