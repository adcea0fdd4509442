#include "tools/DictationRules.h"

#include "audio/KanaReader.h"
#include "support/TextCodec.h"

#include <algorithm>
#include <vector>

namespace talvora::dictation {

namespace {

bool isKeptPunctuation(char32_t c)
{
    switch (c) {
    case U'!': case U',': case U'.': case U'?':
    case U'，': case U'。': case U'？': case U'！': case U'、':
        return true;
    default:
        return false;
    }
}

QString asciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

} // namespace

QString answerMask(const QString& sentence)
{
    QString mask;
    for (const char32_t c : sentence.toUcs4())
        mask += isKeptPunctuation(c) ? QString::fromUcs4(&c, 1) : QStringLiteral("#");
    return mask;
}

int byteLength(const QString& text)
{
    return static_cast<int>(encodeLocalText(text).size());
}

QString cutToBytes(const QString& text, int limit)
{
    int used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype next = end + (text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1);
        used += byteLength(text.mid(end, next - end));
        if (used > limit)
            break;
        end = next;
    }
    return text.left(end);
}

bool answerMatches(const QString& answer, const QString& sentence)
{
    return asciiLower(answer) == asciiLower(sentence);
}

int score(int questions, int right)
{
    return questions > 0 ? 100 / questions * right : 0;
}

QString rate(int count, int questions)
{
    return QStringLiteral("%1%").arg(questions > 0 ? count * 100 / questions : 0);
}

} // namespace talvora::dictation

namespace talvora::dictation {

QList<bool> missedCharacters(const QString& answer, const QString& sentence)
{
    const QList<uint> a = asciiLower(answer).toUcs4();
    const QList<uint> s = asciiLower(sentence).toUcs4();
    const qsizetype n = a.size();
    const qsizetype m = s.size();
    // lcs[i][j]: the longest common subsequence of a[i..] and s[j..].
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            lcs[i][j] = a[i] == s[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    QList<bool> missed(m, true);
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (a[i] == s[j]) {
            missed[j] = false;
            ++i;
            ++j;
        } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return missed;
}

} // namespace talvora::dictation

namespace talvora::dictation {

namespace {

// The reading as plain katakana: no accent marks, punctuation or spaces; a long vowel mark
// after an e or o sound written as the イ or ウ it stands for.
QString plainReading(const QString& text)
{
    static const QString eRow = QStringLiteral("エケセテネヘメレゲゼデベペェ");
    static const QString oRow = QStringLiteral("オコソトノホモヨロゴゾドボポョォ");
    const audio::KanaReading reading = audio::KanaReader::read(text);
    if (!reading.unknownTokens.isEmpty())
        return {};
    QString out;
    for (const QChar c : reading.kana) {
        if (c == u'ー' && !out.isEmpty()) {
            const QChar before = out.back();
            out += eRow.contains(before) ? QChar(u'イ') : oRow.contains(before) ? QChar(u'ウ') : c;
        } else if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC) {
            out += c;
        }
    }
    return out;
}

} // namespace

Difference answerDifference(const QString& answer, const QString& sentence)
{
    if (answerMatches(answer, sentence))
        return Difference::None;
    const auto words = [](const QString& text) {
        QString out;
        for (const QChar c : asciiLower(text))
            if (!c.isPunct() && !c.isSpace())
                out += c;
        return out;
    };
    if (words(answer) == words(sentence))
        return Difference::Punctuation;
    const QString reading = plainReading(sentence);
    return !reading.isEmpty() && reading == plainReading(answer) ? Difference::Writing : Difference::Words;
}

} // namespace talvora::dictation
