#include "export/ExportChoices.h"

#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace talvora::mp3 {

namespace {

constexpr int kMaxFileNameChars = 150;

} // namespace

LameSettings ExportChoices::encoderSettings() const
{
    LameSettings s;
    s.SampleRate = 44100;
    s.Bitrate = kBitrates[std::clamp(bitrateIndex, 0, 5)];
    s.MaxBitrate = s.Bitrate;
    s.EnableVBR = s.WriteVBRHeader = false;
    s.Mode = static_cast<TLameMode>(std::clamp(modeIndex, 0, 2));
    s.CRC = false;
    s.Original = true;
    static constexpr MpegQuality kQualities[] = {MpegQuality::HIGH_QUALITY, MpegQuality::NORMAL_QUALITY,
                                                 MpegQuality::LOW_QUALITY};
    s.Quality = kQualities[std::clamp(qualityIndex, 0, 2)];
    return s;
}

QString ExportChoices::utterancePrefix() const
{
    return tx(Text::PitchTags).split(u'|').value(pitch) + tx(Text::SpeedTags).split(u'|').value(speed);
}

QString ExportChoices::utterance(const QString& sentence) const
{
    return utterancePrefix() + QStringLiteral(" \\map=\"") + sentence + QStringLiteral("\"=\"\"\\");
}

QString safeFileName(const QString& text)
{
    QString name;
    for (const QChar c : text) {
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c)
            || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        name += refused ? u'_' : c;
    }
    name = name.trimmed().left(kMaxFileNameChars);
    // Windows drops trailing dots and spaces; a leading dot hides the file.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    if (name.startsWith(u'.'))
        name[0] = u'_';
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (name.isEmpty() || reserved.match(name).hasMatch())
        name.prepend(u'_');
    return name;
}

ExportFiles::ExportFiles(const QString& folder, const ExportScene& scene)
    : base(QDir(folder).filePath(safeFileName(scene.titleText())))
    , wave(base + tx(Text::ExportWorkExtension) + tx(Text::ExportTempExtension))
    , work(base + tx(Text::ExportWorkExtension) + tx(Text::ExportMp3Extension))
    , mp3(base + tx(Text::ExportMp3Extension))
    , lyrics(base + tx(Text::LrcExtension))
{
}

void ExportFiles::removeAll() const
{
    QFile::remove(wave);
    QFile::remove(work);
    QFile::remove(work + u'~'); // Id3Tags' copy while the tag is put in front
}

bool ExportFiles::publish() const
{
    // rename() replaces the older file in one step; QFile::rename would refuse it.
    return std::rename(QFile::encodeName(work).constData(), QFile::encodeName(mp3).constData()) == 0;
}

void ExportFiles::removeLeftovers(const QString& folder, const QList<ExportScene>& scenes)
{
    for (const ExportScene& scene : scenes) {
        const ExportFiles files(folder, scene);
        files.removeAll();
        // A lyric file whose save was cut off.
        TLxJS::removeUnfinishedSaves(files.lyrics);
    }
}

ReadingSequence::ReadingSequence(int sentenceCount, int repeats)
    : m_count(sentenceCount)
    , m_repeats(std::max(1, repeats))
    , m_done(sentenceCount <= 0)
{
}

ReadingSequence::Reading ReadingSequence::next()
{
    Reading r;
    r.sentence = m_sentence;
    r.speakerA = m_nextA;
    m_nextA = !m_nextA;
    if (++m_repeat == m_repeats) {
        m_repeat = 0;
        ++m_sentence;
    }
    r.last = m_sentence == m_count;
    m_done = r.last;
    return r;
}

} // namespace talvora::mp3
