#pragma once
// The spoken form of Japanese text: kanji and particles turned into katakana as they are
// pronounced (私は → ワタシワ), from MeCab's dictionary and a small override table.
#include <QString>
#include <QStringList>

namespace talvora::audio {

struct KanaReading {
    QString kana;              // the whole text in its spoken form
    QStringList unknownTokens; // tokens with no known reading (neither dictionary nor overrides)
};

class KanaReader {
public:
    // Reads `text`. Punctuation keeps its place, so the speech can pause there.
    static KanaReading read(const QString& text);
};

} // namespace talvora::audio
