#pragma once
// The spoken form of Japanese text: kanji and particles turned into katakana as they are
// pronounced (私は → ワタシワ), numbers read with their counters (三匹 サンビキ), and the Tokyo
// pitch accent of every accent phrase, from MeCab's dictionary, rules for numbers and a small
// override table.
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
    bool phraseStart = false; // an accent phrase starts with this word
    int nucleus = 0;          // the pitch falls after this mora of `kana` (from 1); 0: not here
    // `kana` as a dictionary spells the word, mora for mora: セイ where the voice says セー, ハ
    // of the particle spoken ワ, ヲ of オ. For furigana.
    QString spelling;
};

class KanaReader {
public:
    // Reads `text`. Punctuation keeps its place, so the speech can pause there.
    static KanaReading read(const QString& text);
    // The same reading word by word, for speech events that point into the text.
    static QList<KanaToken> tokens(const QString& text);
    // The spoken form with the accent: phrases separated by '/', ' after the mora where the
    // pitch falls (雨が降る → ア'メガ/フ'ル); flat phrases carry no mark.
    static QString accentedReading(const QString& text);
    static QString accentedReading(const QList<KanaToken>& tokens);

    // Readings worked out in advance (the content builder stores those of every built-in
    // sentence), so that reading those texts needs no dictionary in memory. Each line is what
    // knownReadingLine() gives; a text read later that matches a line (also after trimming its
    // spaces) takes its tokens from there.
    static void addKnownReadings(const QStringList& lines);
    static QString knownReadingLine(const QString& text);
};

} // namespace talvora::audio
