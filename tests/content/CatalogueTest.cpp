// The content package as the build wrote it, read the way the program reads it: every entry
// the catalogue names exists, the lists line up, every sentence line is a pair.
#include "package/ContentPassword.h"
#include "package/EntryCipher.h"
#include "package/StoredSkin.h"
#include "package/TLxVP.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

using namespace talvora;

namespace {

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CONTENT_PACKAGE))) << CONTENT_PACKAGE;
        ASSERT_TRUE(m_package.OpenArchive(QStringLiteral(CONTENT_PACKAGE)).ok());
        package::installEntryCipher(m_package);
    }

    bool has(const QString& name) const { return m_package.IndexOfEntry(name) >= 0; }

    QStringList list(const QString& name)
    {
        EXPECT_TRUE(has(name)) << name.toStdString();
        if (!has(name))
            return {};
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        // As the program reads it: with the content password (no settings override here).
        const package::Status extracted = m_package.ExtractStream(b, name, package::effectiveContentPassword());
        EXPECT_TRUE(extracted.ok()) << extracted.error().message().toStdString();
        TLxJS lines;
        lines.loadFromBytes(b.data());
        // Text lists end every line with CR LF and carry no byte-order mark.
        EXPECT_TRUE(b.data().isEmpty() || b.data().endsWith("\r\n")) << name.toStdString();
        EXPECT_FALSE(b.data().startsWith("\xEF\xBB\xBF")) << name.toStdString();
        return lines.Lines;
    }

    TLxVP m_package;
};

QString smallList(int b)
{
    return QString::number(b) + tx(Text::SmallSceneListSuffix);
}

QString sentenceFile(int b, int s)
{
    return QStringLiteral("%1-%2").arg(b).arg(s) + tx(Text::SentenceFileSuffix);
}

} // namespace

TEST_F(Catalogue, ScenesLineUpWithTheirEntries)
{
    const QStringList big = list(tx(Text::BigSceneListEntry));
    ASSERT_FALSE(big.isEmpty());
    int pairs = 0;
    for (int b = 0; b < big.size(); ++b) {
        EXPECT_FALSE(big[b].trimmed().isEmpty());
        const QStringList small = list(smallList(b));
        EXPECT_FALSE(small.isEmpty()) << "big scene " << b;
        for (int s = 0; s < small.size(); ++s) {
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(big[b], small[s]).toStdString());
            ASSERT_TRUE(has(sentenceFile(b, s)));
            // Sentence files are enciphered with the content password.
            const TLxVP::Record r = *m_package.entry(m_package.IndexOfEntry(sentenceFile(b, s)));
            EXPECT_TRUE(r.method == 2 || r.method == 3) << int(r.method);
            const QStringList lines = list(sentenceFile(b, s));
            int kept = 0;
            for (const QString& line : lines) {
                // Every line is a pair: the Japanese, three spaces, the translation.
                const qsizetype cut = line.indexOf(QStringLiteral("   "));
                ASSERT_GT(cut, 0) << line.toStdString();
                EXPECT_FALSE(line.mid(cut + 3).trimmed().isEmpty()) << line.toStdString();
                ++kept;
            }
            EXPECT_GE(kept, 8);
            pairs += kept;
        }
        EXPECT_FALSE(has(sentenceFile(b, static_cast<int>(small.size())))) << "an entry beyond the list";
    }
    EXPECT_FALSE(has(smallList(static_cast<int>(big.size())))) << "an entry beyond the list";
    EXPECT_GT(pairs, 0);
}

TEST_F(Catalogue, SceneTreeMatchesTheLists)
{
    const QStringList big = list(tx(Text::BigSceneListEntry));
    QStringList expected;
    for (int b = 0; b < big.size(); ++b) {
        expected << big[b];
        for (const QString& s : list(smallList(b)))
            expected << u'\t' + s;
    }
    EXPECT_EQ(list(tx(Text::SceneTreeEntry)), expected);
}

TEST_F(Catalogue, EveryGrammarTopicHasItsText)
{
    const QStringList topics = list(tx(Text::GrammarListEntry));
    ASSERT_FALSE(topics.isEmpty());
    for (int i = 0; i < topics.size(); ++i) {
        const QString name = QString::number(i) + tx(Text::GrammarTextSuffix);
        ASSERT_TRUE(has(name)) << topics[i].toStdString();
        const QStringList text = list(name);
        EXPECT_FALSE(text.isEmpty()) << topics[i].toStdString();
        EXPECT_FALSE(text.first().trimmed().isEmpty());
    }
    EXPECT_FALSE(has(QString::number(topics.size()) + tx(Text::GrammarTextSuffix)));
}

TEST_F(Catalogue, TipsPlaylistAndMarker)
{
    const QStringList tips = list(tx(Text::TipListEntry));
    EXPECT_FALSE(tips.isEmpty());
    for (const QString& t : tips)
        EXPECT_FALSE(t.trimmed().isEmpty());
    EXPECT_TRUE(has(tx(Text::ContentMarkerEntry)));
    EXPECT_FALSE(list(tx(Text::ContentMarkerEntry)).isEmpty());
    // The playlist names the tunes the music folder gets, in file order.
    QStringList tunes;
    for (const QString& n : QDir(QStringLiteral(CONTENT_SOURCE_DIR "/music"))
                                .entryList({QStringLiteral("[0-9][0-9]-*.notes")}, QDir::Files, QDir::Name))
        tunes << QFileInfo(n).completeBaseName() + QStringLiteral(".mid");
    EXPECT_EQ(list(tx(Text::DefaultPlaylistEntry)), tunes);
}

TEST_F(Catalogue, EverySentenceHasItsReadingStored)
{
    const QStringList readings = list(tx(Text::KanaReadingsEntry));
    QSet<QString> stored;
    for (const QString& line : readings)
        stored << line.section(u'\t', 0, 0);
    const QStringList big = list(tx(Text::BigSceneListEntry));
    for (int b = 0; b < big.size(); ++b) {
        const QStringList small = list(smallList(b));
        for (int s = 0; s < small.size(); ++s)
            for (const QString& line : list(sentenceFile(b, s))) {
                if (line.contains(QStringLiteral("   "))) {
                    EXPECT_TRUE(stored.contains(line.section(QStringLiteral("   "), 0, 0))) << line.toStdString();
                }
            }
    }
}

TEST_F(Catalogue, NoEntryIsLeftOver)
{
    QSet<QString> expected{tx(Text::BigSceneListEntry), tx(Text::SceneTreeEntry), tx(Text::GrammarListEntry),
                           tx(Text::TipListEntry),      tx(Text::DefaultPlaylistEntry), tx(Text::ContentMarkerEntry),
                           tx(Text::KanaReadingsEntry)};
    const QStringList big = list(tx(Text::BigSceneListEntry));
    for (int b = 0; b < big.size(); ++b) {
        expected << smallList(b);
        const QStringList small = list(smallList(b));
        for (int s = 0; s < small.size(); ++s)
            expected << sentenceFile(b, s);
    }
    const QStringList topics = list(tx(Text::GrammarListEntry));
    for (int i = 0; i < topics.size(); ++i)
        expected << QString::number(i) + tx(Text::GrammarTextSuffix);
    for (int n = 1; n <= package::kSkinSchemes; ++n)
        expected << package::skinEntryName(n);
    QSet<QString> present;
    for (int i = 0; i < m_package.EntryCount(); ++i)
        present << m_package.entry(i)->fullName();
    EXPECT_EQ(present, expected);
}
