#pragma once
// What the voice says, written over the text: furigana for the words that hold kanji or digits
// (in hiragana, spelled as a dictionary spells them, okurigana left outside: 食[た]べる) and
// the Tokyo pitch of every spoken mora, taken from the same tokens the speech is made of.
#include "audio/KanaReader.h"

#include <QList>
#include <QString>

namespace talvora::audio {

// A spoken mora as it is written: where it sits in the span's shown kana, and its pitch.
struct RubyMora {
    int offset = 0; // into the span's reading, or into its text when it has no reading
    int length = 1;
    bool high = false;
    bool phraseStart = false; // an accent phrase starts with this mora
    bool nucleus = false;     // the pitch falls after this mora
};

// A piece of the text: a run of kanji or digits with its reading, or text read as written
// (kana, punctuation, Latin letters).
struct RubySpan {
    int position = 0; // in the text, in QString units
    int length = 0;
    QString reading;      // hiragana; empty: the text is not annotated
    QList<RubyMora> morae; // none where nothing is spoken
};

struct RubyText {
    QString text;
    QList<RubySpan> spans; // cover the text in order, without gaps

    // The spans as text, each annotated one as {SURFACE|reading}: {今日|きょう}は{雨|あめ}です。
    QString marked() const;
    QString surface(const RubySpan& span) const { return text.mid(span.position, span.length); }
};

// The ruby form of `text`, from KanaReader::tokens(text): what is shown is what is spoken.
RubyText rubyText(const QString& text);
RubyText rubyText(const QString& text, const QList<KanaToken>& tokens);

// Katakana to hiragana (ー and other characters unchanged).
QString toHiragana(const QString& kana);

} // namespace talvora::audio
