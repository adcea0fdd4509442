#include "tools/grammar/GrammarWindow.h"
#include "FakePackage.h"
#include "support/TextTable.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace talvora;
using talvora::testing::FakePackage;

namespace {

struct Grammar : ::testing::Test {
    FakePackage package;
    void SetUp() override
    {
        package.put(tx(Text::GrammarListEntry), {QStringLiteral("は和が"), QStringLiteral("缺少正文"), QStringLiteral("て形")});
        package.put(GrammarNotes::textEntry(0), {QStringLiteral("「は」提示主题。"), QStringLiteral("例：わたしは学生です。")});
        package.put(GrammarNotes::textEntry(2), {QStringLiteral("<h3>て形</h3><p><b>例：</b>食べて</p>")});
    }
};

TEST_F(Grammar, ShowsTheFirstTopicAtOnceAndKeepsTheTextWhenOneIsMissing)
{
    GrammarWindow window(package);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("YFList"));
    auto* text = window.findChild<QTextEdit*>(QStringLiteral("YFMean"));
    ASSERT_TRUE(list && text);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("「は」提示主题。\n例：わたしは学生です。"));
    EXPECT_EQ(list->toolTip(), QStringLiteral("は和が"));
    EXPECT_EQ(text->textCursor().position(), 0); // read from the top

    list->setCurrentRow(1);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("「は」提示主题。\n例：わたしは学生です。"));
    EXPECT_EQ(list->toolTip(), QStringLiteral("缺少正文"));

    list->setCurrentRow(2); // written in the HTML subset
    EXPECT_EQ(text->toPlainText(), QStringLiteral("て形\n例：食べて"));
    EXPECT_EQ(text->document()->lastBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

TEST_F(Grammar, WrappingFollowsTheCheckBox)
{
    GrammarWindow window(package);
    auto* wrap = window.findChild<QCheckBox*>(QStringLiteral("ZDHuanHang"));
    auto* text = window.findChild<QTextEdit*>(QStringLiteral("YFMean"));
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(text->lineWrapMode(), QTextEdit::WidgetWidth);
    wrap->click();
    EXPECT_EQ(text->lineWrapMode(), QTextEdit::NoWrap);
    wrap->click();
    EXPECT_EQ(text->lineWrapMode(), QTextEdit::WidgetWidth);
}

TEST_F(Grammar, PrintsTheSelectedTopicAsOneTitledJobWithinTheMargins)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grammar.pdf"));
    GrammarWindow window(package);
    bool answer = false;
    window.printer().askPrint = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(pdf);
        return answer;
    };
    window.findChild<QListWidget*>(QStringLiteral("YFList"))->setCurrentRow(2);
    window.YFMeanPrintClick(); // cancelled
    EXPECT_FALSE(QFileInfo::exists(pdf));

    answer = true;
    window.YFMeanPrintClick();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(window.printer().printer().docName(), tx(Text::ProductTitle) + QStringLiteral("-て形"));
    EXPECT_EQ(window.printer().printer().pageLayout().margins(QPageLayout::Millimeter), QMarginsF(25, 25, 25, 25));
}

} // namespace
