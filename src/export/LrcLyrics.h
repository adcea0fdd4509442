#pragma once
// The lyric file beside an exported MP3: LRC title, artist and album tags, a fixed line, then
// one time tag per reading with the Japanese sentence, so players that show lyrics display
// each sentence while it is spoken. Saved as a text list (code page 936, CR LF), or in UTF-8
// with a byte order mark for the players that show GB18030 garbled.
#include "support/TLxJS.h"

#include <QString>

namespace talvora::mp3 {

// The LRC time of `ms`, always with ":" and "." whatever the locale: mm:ss.xx below an
// hour, h:mm:ss.xx from an hour on; hundredths truncated.
QString lrcTime(qint64 ms);

enum class LyricEncoding { Gb18030, Utf8 };

class LrcLyrics {
public:
    // Starts a new lyric text: the three ID tags and the fixed line.
    void StartLyrics(const QString& title, const QString& artist, const QString& album);
    // One reading that starts `ms` into the audio.
    void AddLyricLine(qint64 ms, const QString& sentence);
    // Replaces `path`; false when it cannot be written.
    [[nodiscard]] bool save(const QString& path, LyricEncoding encoding = LyricEncoding::Gb18030) const;

    const QStringList& lines() const { return m_list.Lines; }

private:
    TLxJS m_list;
};

} // namespace talvora::mp3
