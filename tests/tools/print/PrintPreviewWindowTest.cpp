/*
 * Drives PrintPreviewWindow over a FakePackage holding two big scenes (问候 with two small scenes,
 * 车站 with one), where each sentence line is Japanese and Chinese split by three spaces. The
 * fixture builds a SceneCatalogue from that package, opens the window preset to 问候 / 初次见面,
 * collects warnings and shows the form, so every test starts from a ready preview. Tests reach
 * widgets only through their object names, change them as a user would, and then read back the
 * preview document's text, the print list, the heading and the printer's job name.
 */
#include "tools/print/PrintPreviewWindow.h"
#include "FakePackage.h"
#include "support/TextTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace talvora;
using talvora::testing::FakePackage;

namespace {

struct Preview : ::testing::Test {
    FakePackage package;
    std::unique_ptr<SceneCatalogue> catalogue;
    std::unique_ptr<PrintPreviewWindow> window;
    QStringList warnings;

    // Big scene 0 gets two small scenes and big scene 1 gets one, so choosing (1, 0) can only mean
    // 买票.
    void SetUp() override
    {
        package.put(tx(Text::BigSceneListEntry), {QStringLiteral("问候"), QStringLiteral("车站")});
        package.put(SceneCatalogue::smallListEntry(0), {QStringLiteral("初次见面"), QStringLiteral("道别")});
        package.put(SceneCatalogue::smallListEntry(1), {QStringLiteral("买票")});
        package.put(SceneCatalogue::sentenceEntry(0, 0), {QStringLiteral("はじめまして   初次见面")});
        package.put(SceneCatalogue::sentenceEntry(0, 1), {QStringLiteral("さようなら   再见")});
        package.put(SceneCatalogue::sentenceEntry(1, 0), {QStringLiteral("切符をください   请给我车票")});
        // The factory handed to SceneCatalogue returns nullptr whatever its flag; these tests use
        // only the catalogue's lists.
        catalogue = std::make_unique<SceneCatalogue>(package, [](bool) { return nullptr; });
        catalogue->loadCatalogue();
        window = std::make_unique<PrintPreviewWindow>(
            package, *catalogue,
            PrintPreviewStart{QStringLiteral("问候"), QStringLiteral("初次见面"), SceneCatalogue::sentenceEntry(0, 0), {}, {}});
        // Warnings are kept in order, so the duplicate test can compare the whole list exactly.
        window->warn = [this](const QString& m) { warnings << m; };
        // The preview is built here, so the first test reads its text with no further step.
        window->FormShow();
    }
    template <typename W>
    W* child(const char* name)
    {
        // findChild returns nullptr for an unknown name, so a misspelt object name crashes at the
        // call site instead of failing an assertion.
        return window->findChild<W*>(QString::fromLatin1(name));
    }
    QString text() { return window->document().toPlainText(); }
    // The big scene is set before the small row, so the row indexes the small list of the chosen
    // big scene.
    void choose(int big, int small)
    {
        child<QComboBox>("PrintBigScene")->setCurrentIndex(big);
        child<QListWidget>("PrintSmallScene")->setCurrentRow(small);
    }
};

TEST_F(Preview, OpensWithTheHandedSceneAndItsChoicesPreset)
{
    // The heading, then a blank line, then the sentence line with its three-space gap kept.
    EXPECT_TRUE(text().contains(QStringLiteral("问候 - 初次见面\n\nはじめまして   初次见面")));
    EXPECT_EQ(child<QListWidget>("PrintSmallScene")->currentItem()->text(), QStringLiteral("初次见面"));
    EXPECT_TRUE(child<QProgressBar>("PrintJD")->isHidden());
    child<QListWidget>("PrintSceneList")->setCurrentRow(0);
    EXPECT_FALSE(child<QPushButton>("SDelBtn")->isEnabled()); // the only entry stays
}

TEST_F(Preview, PrintListAddsWithoutDuplicatesAndRegeneratesOnlyWhenLive)
{
    // With the live preview off, adding a scene grows the list but leaves the text alone until
    // PrintPreviewBtn is clicked.
    child<QCheckBox>("SKShiShi")->setChecked(false);
    const QString before = text();
    choose(0, 1);
    child<QPushButton>("SAddBtn")->click();
    EXPECT_EQ(window->printList().size(), 2);
    EXPECT_EQ(text(), before);
    child<QPushButton>("PrintPreviewBtn")->click();
    EXPECT_TRUE(text().contains(QStringLiteral("问候 - 道别\n\nさようなら   再见")));

    // Re-adding 初次见面 keeps the count at 2 and gives exactly one warning, naming the scene as
    // "big-small" with no spaces.
    choose(0, 0);
    child<QPushButton>("SAddBtn")->click();
    EXPECT_EQ(window->printList().size(), 2);
    EXPECT_EQ(warnings, QStringList{tx(Text::PrintDuplicateScene).arg(QStringLiteral("问候-初次见面"))});

    // With the live preview on, adding 买票 regenerates the document at once, and the print list now
    // holds three scenes.
    child<QCheckBox>("SKShiShi")->setChecked(true);
    choose(1, 0);
    child<QPushButton>("SAddBtn")->click();
    // A sentence with kanji is one object, drawn with its readings (kana alone stay text).
    EXPECT_TRUE(text().endsWith(QStringLiteral("车站 - 买票\n\n") + QChar(QChar::ObjectReplacementCharacter)
                                + QStringLiteral("   请给我车票\n")));
    EXPECT_EQ(window->heading(), QStringLiteral("车站 - 买票"));

    auto* list = child<QListWidget>("PrintSceneList");
    // Row 1 is 问候-道别. Deleting it regenerates the text without it and leaves two rows.
    list->setCurrentRow(1);
    ASSERT_TRUE(child<QPushButton>("SDelBtn")->isEnabled());
    child<QPushButton>("SDelBtn")->click();
    EXPECT_FALSE(text().contains(QStringLiteral("道别")));
    EXPECT_EQ(list->count(), 2);
}

TEST_F(Preview, ChoicesRegenerateAndWrapChangesOnlyThePreview)
{
    // Index 3 gives 16 pt and index 0 gives 9 pt, read from the first fragment of the first block.
    child<QComboBox>("PrintFontSize")->setCurrentIndex(3);
    EXPECT_EQ(window->document().begin().begin().fragment().charFormat().fontPointSize(), 16);
    child<QComboBox>("PrintFontSize")->setCurrentIndex(0);
    EXPECT_EQ(window->document().begin().begin().fragment().charFormat().fontPointSize(), 9);
    // Arrangement 1 puts the Japanese and the Chinese on lines of their own, with a blank line
    // after each sentence.
    child<QComboBox>("PrintPaiLie")->setCurrentIndex(1);
    EXPECT_TRUE(text().endsWith(QStringLiteral("はじめまして\n初次见面\n\n")));
    child<QCheckBox>("SKPrintColor")->setChecked(false);
    EXPECT_FALSE(child<QWidget>("EFontColor")->isEnabled());
    // Wrapping changes only the preview widget's mode; the document text is unaffected.
    child<QCheckBox>("SKHuanHan")->setChecked(true);
    EXPECT_EQ(child<QTextEdit>("SKPrint")->lineWrapMode(), QTextEdit::WidgetWidth);
}

TEST_F(Preview, PrintsOneJobTitledWithTheLastHeading)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("handout.pdf"));
    // Replacing askPrint skips any dialog: it sends the job to a PDF file and accepts.
    window->printer().askPrint = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(pdf);
        return true;
    };
    window->PrintBtnClick();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    // The job name is the product title, a hyphen, and the last heading; here only the preset
    // scene is in the list.
    EXPECT_EQ(window->printer().printer().docName(), tx(Text::ProductTitle) + QStringLiteral("-问候 - 初次见面"));
}

} // namespace
