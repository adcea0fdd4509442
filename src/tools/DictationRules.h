#pragma once
// The dictation's rules on text: the answer hint, the answer's length limit, when an answer
// is right, and the score.
#include <QList>
#include <QString>

namespace talvora::dictation {

// The answer hint: punctuation kept (half-width ! , . ? and full-width ，。？！、), every other
// character one '#'.
QString answerMask(const QString& sentence);

// The sentence's length in code page 936 (GB18030) bytes: the answer box takes no more.
int byteLength(const QString& text);
// The longest start of `text` that fits in `limit` bytes, never cutting a character.
QString cutToBytes(const QString& text, int limit);

// Right when equal after folding ASCII capitals to lower case; nothing else is normalised:
// spaces, punctuation and full-width letters must match exactly.
bool answerMatches(const QString& answer, const QString& sentence);

// (100 div N) × right: a 3-question test answered fully right scores 99.
int score(int questions, int right);
// "%d%%" of trunc(count × 100 ÷ N); 0 when N is 0.
QString rate(int count, int questions);

} // namespace talvora::dictation

namespace talvora::dictation {

// For each character of `sentence`: true when the answer misses or changes it, by a longest
// common subsequence of the two (ASCII case folded as in answerMatches).
QList<bool> missedCharacters(const QString& answer, const QString& sentence);

} // namespace talvora::dictation

namespace talvora::dictation {

// What keeps an answer from being right, as the learner is told.
enum class Difference {
    None,        // the answer is right
    Punctuation, // the same words; only punctuation or spaces differ ("," typed for "、")
    Writing,     // read the same, written otherwise (kana typed for kanji, or the other way round)
    Words,       // the words themselves
};
// The speech front end's readings decide Writing; long vowels written ー or イ/ウ count alike.
Difference answerDifference(const QString& answer, const QString& sentence);

} // namespace talvora::dictation
