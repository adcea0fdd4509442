#pragma once
// The spoken form of Japanese text: kanji and particles turned into katakana as they are
// pronounced (私は → ワタシワ), from MeCab's dictionary and a small override table.
#include <QList>
#include <QString>
#include <QStringList>

namespace talvora::audio {

struct KanaReading {
    QString kana;              // the whole text in its spoken form
    QStringList unknownTokens; // tokens with no known reading (neither dictionary nor overrides)
};

// One word of the text with its spoken form. The tokens of a text cover it without gaps.
struct KanaToken {
    int position = 0; // in the text, in QString units
    int length = 0;
    QString kana;     // katakana; punctuation, spaces and unknown words keep their surface
    bool known = true;
};

class KanaReader {
public:
    // Reads `text`. Punctuation keeps its place, so the speech can pause there.
    static KanaReading read(const QString& text);
    // The same reading word by word, for speech events that point into the text.
    static QList<KanaToken> tokens(const QString& text);

    // Readings worked out in advance (the content builder stores those of every built-in
    // sentence), so that reading those texts needs no dictionary in memory. Each line is what
    // knownReadingLine() gives; a text read later that matches a line (also after trimming its
    // spaces) takes its tokens from there.
    static void addKnownReadings(const QStringList& lines);
    static QString knownReadingLine(const QString& text);
};

} // namespace talvora::audio
