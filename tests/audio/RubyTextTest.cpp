// The ruby form against a table of furigana written from a dictionary, and against the speech
// itself over every built-in sentence: the readings say what is spoken and the drawn pitch is
// the one `lxsay --reading` marks.
#include "audio/RubyText.h"

#include "BuiltInSentences.h"
#include "audio/KanaReader.h"
#include "audio/PitchAccent.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

using namespace talvora::audio;

namespace {

std::vector<QStringList> tableRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    std::vector<QStringList> rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            rows.push_back(line.split(u'\t'));
    return rows;
}

// The drawn pitch: H or L for each mora, / before each phrase but the first.
QString drawnPitch(const RubyText& ruby)
{
    QString out;
    for (const RubySpan& span : ruby.spans)
        for (const RubyMora& m : span.morae) {
            if (m.phraseStart && !out.isEmpty())
                out += u'/';
            out += m.high ? u'H' : u'L';
        }
    return out;
}

bool isMoraLetter(QChar c)
{
    return (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC && c.unicode() != 0x30FB) || (c.unicode() < 0x80 && c.isLetterOrNumber());
}

// The pitch that an accented reading (ア'メガ/フ'ル) marks, by the Tokyo rule: a phrase starts
// low unless its first mora carries the fall, is high up to the fall and low after it; a phrase
// ends at / and at punctuation.
QString markedPitch(const QString& accented)
{
    QString out;
    QStringList phrase;
    int nucleus = 0;
    const auto close = [&] {
        if (!phrase.isEmpty() && !out.isEmpty())
            out += u'/';
        for (int m = 1; m <= phrase.size(); ++m)
            out += (nucleus == 1 ? m == 1 : m != 1 && (nucleus == 0 || m <= nucleus)) ? u'H' : u'L';
        phrase.clear();
        nucleus = 0;
    };
    for (const QString& m : splitMorae(accented)) {
        if (m == u"'")
            nucleus = static_cast<int>(phrase.size());
        else if (isMoraLetter(m.front()))
            phrase << m;
        else
            close();
    }
    close();
    return out;
}

QString katakana(QString s)
{
    for (QChar& c : s)
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096)
            c = QChar(c.unicode() + 0x60);
    return s;
}

// Whether a spelled kana says the spoken one: the same, or a long vowel spelled with its vowel,
// or the particles は, へ, を, or ヅ/ヂ, which sound as ズ/ジ.
bool spellsSound(QChar spelled, QChar spoken)
{
    static const QStringList same = {QStringLiteral("ーアイウエオ"), QStringLiteral("ワハ"), QStringLiteral("エヘ"),
                                     QStringLiteral("オヲ"), QStringLiteral("ズヅ"), QStringLiteral("ジヂ")};
    return spelled == spoken
        || std::any_of(same.begin(), same.end(), [&](const QString& s) { return s.front() == spoken && s.contains(spelled); });
}

bool agrees(const QString& spelled, const QString& spoken)
{
    if (spelled.size() != spoken.size())
        return false;
    for (qsizetype i = 0; i < spelled.size(); ++i)
        if (!spellsSound(spelled.at(i), spoken.at(i)))
            return false;
    return true;
}

// Whether every span's reading (or its own kana) says what is spoken there: the spans are
// matched against `spoken` in order. Kana words may also be said otherwise than written only
// as いう, said ゆう.
bool readsAsSpoken(const RubyText& ruby, const QString& spoken)
{
    qsizetype at = 0;
    for (const RubySpan& span : ruby.spans) {
        const QString shown = katakana(span.reading.isEmpty() ? ruby.surface(span) : span.reading);
        const QString heard = spoken.mid(at, shown.size());
        if (!agrees(shown, heard) && (!span.reading.isEmpty() || !agrees(QString(shown).replace(QStringLiteral("イウ"), QStringLiteral("ユウ")), heard)))
            return false;
        at += shown.size();
    }
    return at == spoken.size();
}

TEST(RubyTextTest, FuriganaAndPitchAsTheTableWritesThem)
{
    for (const QStringList& row : tableRows(QStringLiteral(TALVORA_AUDIO_TEST_DATA "/ruby-cases.tsv"))) {
        ASSERT_GE(row.size(), 2) << row.join(u'|').toStdString();
        const RubyText ruby = rubyText(row[0]);
        EXPECT_EQ(ruby.marked(), row[1]) << row[0].toStdString();
        if (row.size() > 2) {
            EXPECT_EQ(drawnPitch(ruby), row[2]) << row[0].toStdString();
        }
    }
}

TEST(RubyTextTest, EveryBuiltInSentenceShowsWhatIsSpoken)
{
    const auto pairs = talvora::testing::builtInSentencePairs();
    ASSERT_GT(pairs.size(), 100);
    for (const auto& [sentence, translation] : pairs) {
        const RubyText ruby = rubyText(sentence);
        int covered = 0;
        for (const RubySpan& span : ruby.spans) {
            ASSERT_EQ(span.position, covered) << sentence.toStdString();
            covered += span.length;
        }
        EXPECT_EQ(covered, sentence.size()) << sentence.toStdString();
        const QString spoken = KanaReader::read(sentence).kana;
        EXPECT_TRUE(readsAsSpoken(ruby, spoken))
            << sentence.toStdString() << ": ruby " << ruby.marked().toStdString() << ", spoken " << spoken.toStdString();
        const QString accented = KanaReader::accentedReading(sentence);
        EXPECT_EQ(drawnPitch(ruby), markedPitch(accented)) << sentence.toStdString() << ": " << accented.toStdString();
    }
}

} // namespace
