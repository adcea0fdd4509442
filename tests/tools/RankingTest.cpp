#include "tools/Ranking.h"
#include "tools/RankingWindows.h"

#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace talvora;
using namespace talvora::ranking;

namespace {

QString line(const QString& name, int score, const QString& test = QStringLiteral("问候-一"))
{
    return resultLine(QStringLiteral("2026/12/13 10:00:00"), name, {score, 4, score / 25, 4 - score / 25, 1, test});
}

QStringList column(const Table& t, int c)
{
    QStringList out;
    for (const Table::Row& r : t.rows())
        out.append(r.columns.at(c));
    return out;
}

} // namespace

TEST(Ranking, ResultLineHasTenFieldsAndNoFieldCanShiftTheOthers)
{
    const QString sep = tx(Text::RankingSeparator);
    const QString l = line(QStringLiteral(" 小王") + sep + QStringLiteral("x "), 75, QStringLiteral("自定义") + sep + u'甲');
    const QStringList c = columns(l);
    ASSERT_EQ(c.size(), kColumns);
    EXPECT_EQ(c.at(1), QStringLiteral(" 小王x ")); // kept as typed, less the separator
    EXPECT_EQ(c.at(2), QStringLiteral("75") + tx(Text::RankingScoreUnit));
    EXPECT_EQ(c.at(3), QStringLiteral("4") + tx(Text::RankingCountUnit));
    EXPECT_EQ(c.at(7), QStringLiteral("75%"));
    EXPECT_EQ(c.at(8), QStringLiteral("25%"));
    EXPECT_EQ(c.at(9), QStringLiteral("自定义甲"));
}

TEST(Ranking, ShortAndLongLines)
{
    const QString sep = tx(Text::RankingSeparator);
    const QStringList shortLine = columns(QStringLiteral("a") + sep + QStringLiteral("b") + sep + QStringLiteral("c"));
    EXPECT_EQ(shortLine, (QStringList{"a", "b", "", "", "", "", "", "", "", "c"}));
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(QString::number(i));
    const QStringList longLine = columns(eleven.join(sep));
    EXPECT_EQ(longLine.at(8), QStringLiteral("8"));
    EXPECT_EQ(longLine.at(9), QStringLiteral("9") + sep + QStringLiteral("10"));
}

TEST(Ranking, OrderedByScoreNumericallyWithRanksAndASharedToggle)
{
    Table t({line(QStringLiteral("乙"), 90), line(QStringLiteral("甲"), 100), line(QStringLiteral("丙"), 20)});
    EXPECT_EQ(column(t, 2), (QStringList{"100分", "90分", "20分"}));
    EXPECT_EQ(column(t, 1), (QStringList{"甲", "乙", "丙"}));
    EXPECT_EQ(column(t, 0), (QStringList{tx(Text::RankingRankFormat).arg(1), tx(Text::RankingRankFormat).arg(2),
                                         tx(Text::RankingRankFormat).arg(3)}));
    t.clickHeader(2); // the first click after showing reverses the score order
    EXPECT_EQ(column(t, 2), (QStringList{"20分", "90分", "100分"}));
    t.clickHeader(2);
    EXPECT_EQ(column(t, 2), (QStringList{"100分", "90分", "20分"}));
    t.clickHeader(0); // toggle off: ranks descending
    EXPECT_EQ(column(t, 1), (QStringList{"丙", "乙", "甲"}));
    t.clickHeader(0);
    EXPECT_EQ(column(t, 1), (QStringList{"甲", "乙", "丙"}));
    EXPECT_TRUE(t.rowHint(0).contains(QStringLiteral("甲")));
    // The date the result was stored with is shown, in its column and in the hint.
    EXPECT_EQ(column(t, kDateColumn), (QStringList{"2026/12/13 10:00:00", "2026/12/13 10:00:00", "2026/12/13 10:00:00"}));
    EXPECT_EQ(t.rowHint(0).split(QStringLiteral("\r\n")).size(), kShownColumns);
    EXPECT_TRUE(t.rowHint(0).endsWith(QStringLiteral("2026/12/13 10:00:00")));
}

TEST(Ranking, AScoreTooLongForANumberSortsAsTheHighest)
{
    // A damaged or foreign ranking file: twenty digits of score.
    QString huge = line(QStringLiteral("乙"), 0);
    huge.replace(QStringLiteral("\t0分\t"), QStringLiteral("\t99999999999999999999分\t"));
    const Table t({line(QStringLiteral("甲"), 100), huge});
    EXPECT_EQ(column(t, 1), (QStringList{"乙", "甲"}));
}

TEST(Ranking, NameEntryStoresAtomicallyRefusesBlanksAndCancelStoresNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ranking.txt"));
    QStringList shown;
    QString savedName;
    NameEntryWindow::Storage storage{file, QStringLiteral("小王"), [&](const QString& n) { savedName = n; },
                                     [&](const QStringList& lines) { shown = lines; }, [](const QString&) {}};
    const Result result{75, 4, 3, 1, 0, QStringLiteral("问候-一")};
    {
        NameEntryWindow cancelled(result, storage);
        EXPECT_EQ(cancelled.nameEdit()->text(), QStringLiteral("小王"));
        cancelled.reject();
    }
    EXPECT_FALSE(QFile::exists(file));

    NameEntryWindow blank(result, storage);
    blank.nameEdit()->setText(QStringLiteral("   "));
    blank.OKBtnClick();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(blank.result(), 0);

    for (const char* name : {" 小李 ", "小王"}) {
        NameEntryWindow entry(result, storage);
        entry.nameEdit()->setText(QString::fromUtf8(name));
        entry.OKBtnClick();
        EXPECT_EQ(entry.result(), QDialog::Accepted);
        EXPECT_EQ(savedName, QString::fromUtf8(name));
    }
    TLxJS stored;
    ASSERT_TRUE(stored.loadFromFile(file));
    ASSERT_EQ(stored.Lines.size(), 2);
    EXPECT_EQ(columns(stored.Lines.at(0)).at(1), QStringLiteral(" 小李 "));
    EXPECT_EQ(shown, stored.Lines);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ranking.txt"}); // no temporary file left

    RankingWindow window(RankingWindow::readFile(file));
    ASSERT_EQ(window.list()->topLevelItemCount(), 2);
    EXPECT_EQ(window.list()->headerItem()->text(9), QStringLiteral("测试内容"));
    // The date each result was stored with is shown.
    EXPECT_EQ(window.list()->headerItem()->text(kDateColumn), QStringLiteral("日期"));
    EXPECT_FALSE(window.list()->topLevelItem(0)->text(kDateColumn).isEmpty());
}
