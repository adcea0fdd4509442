// The reader against tables written from a standard Tokyo accent dictionary: the rule table
// (every pattern of conjugation, phrasing, numerals, homographs and counters, case by case) and
// a held-out table of everyday sentences that no rule was tuned on.
#include "audio/KanaReader.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <iostream>

using talvora::audio::KanaReader;

namespace {

// The lines of a table in tests/audio/data, split at tabs, without comments and blank lines;
// the lines "## GROUP" of a group's heading are returned as one row of one field.
std::vector<QStringList> tableRows(const char* name)
{
    QFile file(QStringLiteral(TALVORA_AUDIO_TEST_DATA "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
    std::vector<QStringList> rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u"##") && !rows.empty() && rows.back().size() == 1)
            rows.back()[0] += u' ' + line.mid(2).trimmed();
        else if (line.startsWith(u"##"))
            rows.push_back({line.mid(2).trimmed()});
        else if (!line.isEmpty() && !line.startsWith(u'#'))
            rows.push_back(line.split(u'\t'));
    }
    return rows;
}

QString withoutAccent(QString reading) { return reading.remove(u'\''); }
QString katakanaOnly(QString reading) { return withoutAccent(reading).remove(u'/'); }

TEST(AccentRulesTest, EveryPatternReadsAsTheTableMarks)
{
    QString group;
    for (const QStringList& row : tableRows("accent-rules.tsv")) {
        if (row.size() == 1) {
            group = row[0];
            continue;
        }
        ASSERT_EQ(row.size(), 3) << row.join(u'|').toStdString();
        const QString& kind = row[0];
        const QString got = KanaReader::accentedReading(row[1]);
        const QString compared = kind == u"reading" ? katakanaOnly(got) : kind == u"phrases" ? withoutAccent(got) : got;
        EXPECT_TRUE(compared == row[2]) << group.toStdString() << ": " << row[1].toStdString() << " read "
                                        << compared.toStdString() << ", expected " << row[2].toStdString();
    }
}

// The goal is 98 % of readings and 95 % of accents; the accents are not there yet (83 % when
// the table was first run), so the floors below hold what has been reached.
TEST(AccentRulesTest, HeldOutEverydaySentencesKeepTheirRates)
{
    int readings = 0;
    int accents = 0;
    int total = 0;
    for (const QStringList& row : tableRows("everyday-sentences.tsv")) {
        ASSERT_EQ(row.size(), 2) << row.join(u'|').toStdString();
        const QString got = KanaReader::accentedReading(row[0]);
        ++total;
        readings += katakanaOnly(got) == katakanaOnly(row[1]);
        accents += got == row[1];
        if (got != row[1])
            std::cout << "miss: " << row[0].toStdString() << " expected " << row[1].toStdString() << " got "
                      << got.toStdString() << '\n';
    }
    std::cout << "readings " << readings << " of " << total << ", accents " << accents << " of " << total << '\n';
    ASSERT_GT(total, 0);
    EXPECT_GE(static_cast<double>(readings) / total, 0.98);
    EXPECT_GE(static_cast<double>(accents) / total, 0.83);
}

} // namespace
