// The study tools opened from the popup menu of a real main window, through the tool frame.
#include "app/MainWindow.h"
#include "MainWindowFixture.h"
#include "audio/SpeechEngine.h"
#include "support/Clock.h"
#include "support/TextTable.h"
#include "tools/fulltext/FullTextWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

struct StudyTools : talvora::testing::MainWindowFixture {
    VirtualClock clock;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Clock::setInstance(&clock);
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
};

TEST_F(StudyTools, FullTextPausesTheReadingReadsTheFirstSceneAndPutsTheCharactersInTheCorners)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    const CharacterCast::Places before = form.cast().places();
    bool checked = false;
    QTimer::singleShot(0, &form, [&] {
        auto* window = qobject_cast<FullTextWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        checked = true;
        EXPECT_FALSE(form.engine().isReading());
        EXPECT_TRUE(form.engine().marks().fullText);
        EXPECT_EQ(window->windowTitle(), tx(Text::FullTextTitle));
        const QSize screen = form.cast().screenSize();
        const auto places = form.cast().places();
        EXPECT_EQ(places[0]->x(), 100);
        EXPECT_EQ(places[0]->y(), screen.height() - form.cast().character(Speaker::A)->Height() - 58);
        EXPECT_EQ(places[1]->x(), screen.width() - form.cast().character(Speaker::B)->Width() - 100);
        auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("SKTree"));
        EXPECT_EQ(tree->topLevelItemCount(), form.catalogue().MBigScene.Lines.size());
        auto* japanese = window->findChild<QListWidget*>(QStringLiteral("SKEText"));
        EXPECT_GT(japanese->count(), 0);
        EXPECT_EQ(japanese->currentRow(), 0);
        EXPECT_EQ(window->reader().nextSpeaker(), Speaker::B); // A is reading sentence 1
        window->close();
    });
    form.menu().item(QStringLiteral("N14"))->trigger();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(form.engine().marks().fullText);
    EXPECT_TRUE(form.engine().isReading());
    EXPECT_EQ(form.cast().places(), before);
}

TEST_F(StudyTools, TheGrammarCompendiumLeavesTheReadingAlone)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    QTimer::singleShot(0, &form, [&] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("TForm13"));
        EXPECT_TRUE(form.engine().isReading());
        auto* topics = window->findChild<QListWidget*>(QStringLiteral("YFList"));
        EXPECT_GT(topics->count(), 60);
        window->close();
    });
    form.menu().item(QStringLiteral("N41"))->trigger();
    EXPECT_TRUE(form.engine().isReading());
}

} // namespace
