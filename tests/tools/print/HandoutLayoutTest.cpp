#include "tools/print/HandoutLayout.h"
#include "FakePackage.h"
#include "support/TextTable.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace talvora;
using talvora::testing::FakePackage;

namespace {

const QString kTitle = tx(Text::ProductTitle) + u' ' + QStringLiteral(TALVORA_VERSION);

struct Handout : ::testing::Test {
    FakePackage package;
    QTextDocument doc;
    HandoutLayout layout{package};

    void SetUp() override
    {
        package.put(QStringLiteral("0-0.jtx"), {QStringLiteral("はじめまして   初次见面"), QStringLiteral("no pair here"),
                                                QStringLiteral("よろしく   请多关照")});
        package.put(QStringLiteral("0-1.jtx"), {QStringLiteral("はい   是")});
    }
    static PrintEntry greeting() { return {QStringLiteral("问候-初次见面"), QStringLiteral("0-0.jtx")}; }

    // The document's text runs by colour (k black, j Japanese colour, c Chinese colour); a
    // run going on into the next paragraph shows the break as "/".
    QStringList runs(const HandoutStyle& style) const
    {
        QStringList out;
        QString lastKey;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            bool newBlock = true;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                const QColor c = f.foreground().color();
                const QString key = c == style.japanese && c != Qt::black ? QStringLiteral("j:")
                                    : c == style.chinese && c != Qt::black ? QStringLiteral("c:")
                                    : c == Qt::black                      ? QStringLiteral("k:")
                                                                          : QStringLiteral("?:");
                if (key == lastKey)
                    out.last() += (newBlock ? QStringLiteral("/") : QString()) + it.fragment().text();
                else
                    out << key + it.fragment().text();
                lastKey = key;
                newBlock = false;
            }
        }
        return out;
    }
};

TEST_F(Handout, ArrangementsWithAndWithoutColour)
{
    struct Case {
        Arrangement arrangement;
        bool colour;
        QString body; // after the title and the heading
        QStringList runs;
    };
    const QString head = kTitle + QStringLiteral("\n\n问候 - 初次见面\n\n");
    const QString k = QStringLiteral("k:") + kTitle + QStringLiteral("/问候 - 初次见面");
    const Case cases[] = {
        {Arrangement::SideBySide, true, QStringLiteral("はじめまして   初次见面\nよろしく   请多关照\n"),
         {k, "j:はじめまして   ", "c:初次见面", "j:よろしく   ", "c:请多关照"}},
        {Arrangement::SideBySide, false, QStringLiteral("はじめまして   初次见面\nよろしく   请多关照\n"),
         {k + "/はじめまして   初次见面/よろしく   请多关照"}},
        {Arrangement::Stacked, true, QStringLiteral("はじめまして\n初次见面\n\nよろしく\n请多关照\n\n"),
         {k, "j:はじめまして", "c:初次见面", "j:よろしく", "c:请多关照"}},
        {Arrangement::Stacked, false, QStringLiteral("はじめまして\n初次见面\n\nよろしく\n请多关照\n\n"),
         {k + "/はじめまして/初次见面/よろしく/请多关照"}},
        {Arrangement::Paragraphs, true, QStringLiteral("【日文句子】\nはじめまして\nよろしく\n\n【中文解释】\n初次见面\n请多关照\n\n"),
         {k, "j:【日文句子】/はじめまして/よろしく", "c:【中文解释】/初次见面/请多关照"}},
        {Arrangement::Paragraphs, false, QStringLiteral("【日文句子】\nはじめまして\nよろしく\n\n【中文解释】\n初次见面\n请多关照\n"),
         {k + "/【日文句子】/はじめまして/よろしく/【中文解释】/初次见面/请多关照"}},
    };
    for (const Case& c : cases) {
        HandoutStyle style;
        style.arrangement = c.arrangement;
        style.colour = c.colour;
        ASSERT_TRUE(layout.regenerate(doc, {greeting()}, style));
        SCOPED_TRACE(::testing::Message() << "arrangement " << int(c.arrangement) << " colour " << c.colour);
        EXPECT_EQ(doc.toPlainText(), head + c.body);
        EXPECT_EQ(runs(style), c.runs);
    }
}

TEST_F(Handout, TheFourSizesAndTheTwoAutomaticColours)
{
    const std::pair<int, int> sizes[] = {{0, 9}, {1, 11}, {2, 13}, {3, 16}};
    for (auto [index, points] : sizes) {
        HandoutStyle style;
        style.sizeIndex = index;
        layout.regenerate(doc, {greeting()}, style);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                EXPECT_EQ(it.fragment().charFormat().fontPointSize(), points) << index;
    }
    EXPECT_EQ(windowsColor(4210688), QColor(0, 64, 64));
    EXPECT_EQ(windowsColor(4194432), QColor(128, 0, 64));
}

TEST_F(Handout, HeadingsAreSpacedAndAMissingEntryTakesThePreviousScenesText)
{
    EXPECT_EQ(HandoutLayout::heading(QStringLiteral("问候-初次见面")), QStringLiteral("问候 - 初次见面"));
    EXPECT_EQ(HandoutLayout::heading(QStringLiteral("车站-JR-地铁")), QStringLiteral("车站 - JR - 地铁"));

    HandoutStyle style;
    style.colour = false;
    const PrintEntry missing{QStringLiteral("问候-道别"), QStringLiteral("9-9.jtx")};
    layout.regenerate(doc, {missing, greeting(), missing}, style);
    EXPECT_EQ(doc.toPlainText(), kTitle + QStringLiteral("\n\n问候 - 道别\n\n"
                                                         "\n\n问候 - 初次见面\n\nはじめまして   初次见面\nよろしく   请多关照\n"
                                                         "\n\n问候 - 道别\n\nはじめまして   初次见面\nよろしく   请多关照\n"));
    EXPECT_EQ(layout.lastHeading(), QStringLiteral("问候 - 道别"));
    EXPECT_EQ(HandoutLayout::jobTitle(layout.lastHeading()), tx(Text::ProductTitle) + QStringLiteral("-问候 - 道别"));
}

TEST_F(Handout, StoppingBeforeASceneLeavesThePartialDocument)
{
    const PrintEntry yes{QStringLiteral("问候-回答"), QStringLiteral("0-1.jtx")};
    std::vector<int> asked;
    EXPECT_FALSE(layout.regenerate(doc, {greeting(), yes}, {}, [&](int k) {
        asked.push_back(k);
        return k == 0;
    }));
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("请多关照")));
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("问候 - 回答")));
}

TEST(PrintList, DuplicatesRefusedAndTheLastEntryStays)
{
    PrintList list;
    EXPECT_TRUE(list.add({QStringLiteral("问候-初次见面"), QStringLiteral("0-0.jtx")}));
    EXPECT_FALSE(list.canDelete(0));
    EXPECT_FALSE(list.remove(0));
    EXPECT_FALSE(list.add({QStringLiteral("问候-初次见面"), QStringLiteral("other")}));
    EXPECT_TRUE(list.add({QStringLiteral("问候-道别"), QStringLiteral("0-1.jtx")}));
    EXPECT_FALSE(list.canDelete(-1));
    EXPECT_FALSE(list.canDelete(2));
    EXPECT_TRUE(list.remove(0));
    EXPECT_EQ(list.entries(), (QList<PrintEntry>{{QStringLiteral("问候-道别"), QStringLiteral("0-1.jtx")}}));
}

} // namespace
