#pragma once
// What an export is made of: the user's choices, the scenes to read and where their files
// go, and the order of the readings.
#include "export/LameCoder.h"
#include "export/LrcLyrics.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace talvora::mp3 {

// The choices of the record-to-MP3 window (and of lxexport), as list positions.
struct ExportChoices {
    static constexpr int kBitrates[] = {320, 256, 192, 160, 128, 96};

    int bitrateIndex = 2;  // 192 kbit/s
    int modeIndex = 0;     // stereo, joint stereo, dual channel
    int qualityIndex = 1;  // high, normal, low
    int speed = 2;         // 0..4
    int pitch = 1;         // 0..2
    int repeats = 1;       // readings of each sentence, 1..6
    int pauseSeconds = 1;  // between readings, 1..6
    bool lyrics = false;   // also write the lyric file
    LyricEncoding lyricEncoding = LyricEncoding::Gb18030;
    bool fast = true;      // render straight into the encoder instead of recording in real time
    QString folder;
    // The speech engine modes of character A and B.
    QString voiceA;
    QString voiceB;

    LameSettings encoderSettings() const;
    // Speed and pitch tags that start every utterance.
    QString utterancePrefix() const;
    // The utterance of one reading: the tags, then the sentence spoken with an empty balloon.
    QString utterance(const QString& sentence) const;
};

// One small scene to export.
struct ExportScene {
    QString bigTitle;
    QString smallTitle;
    QStringList sentences;

    // Big title, "-", small title: the MP3's title and its file name.
    QString titleText() const { return bigTitle + u'-' + smallTitle; }
};

// A file name made of `text`: no path separators, control characters, leading dot or the
// characters and names Windows refuses, at most 150 characters; never empty.
QString safeFileName(const QString& text);

// The files of one scene's export, all inside `folder`. The MP3 is made under a work name
// and takes its own name only when it is complete and tagged, replacing an older one at once:
// a crash or a kill leaves the older MP3 or the new one, never a part.
struct ExportFiles {
    ExportFiles(const QString& folder, const ExportScene& scene);
    QString base;
    QString wave;   // the temporary recording
    QString work;   // the MP3 while it is made
    QString mp3;
    QString lyrics;

    // Removes the temporary recording and the unfinished MP3 (with the copy made while its
    // tag is put in front). The MP3 and the lyric file of an earlier export stay: they are
    // replaced only by a finished one.
    void removeAll() const;
    // The finished MP3 takes its name.
    [[nodiscard]] bool publish() const;
    // Removes the work files an export of `scenes` ended by a crash or a kill left in
    // `folder`, and no other file: the folder is the user's.
    static void removeLeftovers(const QString& folder, const QList<ExportScene>& scenes);
};

// The readings of an export in order: each sentence `repeats` times in a row, the speakers
// taking turns at every reading, A first.
class ReadingSequence {
public:
    struct Reading {
        int sentence = 0;
        bool speakerA = true;
        bool last = false;
    };

    ReadingSequence(int sentenceCount, int repeats);
    bool atEnd() const { return m_done; }
    Reading next();
    int count() const { return m_count * m_repeats; }

private:
    int m_count;
    int m_repeats;
    int m_sentence = 0;
    int m_repeat = 0;
    bool m_nextA = true;
    bool m_done;
};

} // namespace talvora::mp3
