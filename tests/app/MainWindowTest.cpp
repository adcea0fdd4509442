#include "app/MainWindow.h"
#include "audio/SpeechEngine.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

struct MainWindowFixture : ::testing::Test {
    QTemporaryDir dir;
    QString programDir = dir.path() + u'/';
    QStringList errors;

    void SetUp() override
    {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(TALVORA_DIST "/."), dir.path()});
        ASSERT_TRUE(cp.waitForFinished(60000) && cp.exitCode() == 0);
        QFile::remove(programDir + tx(Text::SettingsFileName));
    }
    TForm1::Shell shell()
    {
        return {[](const QString&) {}, [this](const QString& m) { errors.append(m); }, [](const QString&) { return true; },
                [](const QString&) {}};
    }
};

} // namespace

TEST_F(MainWindowFixture, BorderlessTopMostWordBarWithoutTaskbarEntry)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    for (const char* name : {"WordShowBar", "EnglishWord", "ChineseWord", "SceneContent"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The restored scene's title stands on the bar until the first sentence.
    EXPECT_FALSE(form.sceneContent()->text().isEmpty());
    form.show();
    EXPECT_EQ(form.windowTitle(), tx(Text::MainWindowCaption));
    EXPECT_FALSE(form.englishWord()->text().isEmpty()); // the first sentence is shown at once
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainWindowFixture, ClosingThePopupMenuFreesTheBar)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), form.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&form, &rightClick);
    ASSERT_TRUE(form.menu().menu()->isVisible());
    EXPECT_TRUE(form.dragging);
    form.menu().menu()->hide(); // Escape, or a click beside the menu
    EXPECT_FALSE(form.dragging);
}

TEST_F(MainWindowFixture, SettingsReachTheFileOnlyAtNormalExit)
{
    const QString settingsFile = programDir + tx(Text::SettingsFileName);
    {
        TForm1 form(programDir, false, shell(), audio::speechEngine());
        form.settings().AgentRepeat = 4;
        form.show();
    } // destroyed without the exit steps, as after a crash
    EXPECT_FALSE(QFile::exists(settingsFile));

    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.settings().AgentRepeat = 4;
    form.show();
    QAction* exit = form.menu().item(QStringLiteral("ExitMenu"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("退出(&X)"));
    exit->trigger();
    EXPECT_FALSE(form.isVisible());
    form.FormDestroy();
    TLxJS text;
    ASSERT_TRUE(text.loadFromFile(settingsFile));
    EXPECT_TRUE(text.Lines.contains(QStringLiteral("AgentRepeat=4")));
    EXPECT_TRUE(text.Lines.contains(QStringLiteral("FirstRun=0")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    TLxJS names;
    ASSERT_TRUE(names.loadFromFile(programDir + tx(Text::PlaylistNamesFile)));
    EXPECT_GE(names.Lines.size(), 5);
}

TEST_F(MainWindowFixture, RestoreDefaultsKeepsTheSceneAndStartTip)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    form.settings().StartTip = false;
    form.settings().AgentRepeat = 5;
    form.catalogue().selectSmallScene(2, 1);
    form.RestoreDefaults();
    EXPECT_EQ(form.settings().AgentRepeat, 1);
    EXPECT_FALSE(form.settings().StartTip);
    EXPECT_EQ(form.catalogue().bigScene, 2);
    EXPECT_EQ(form.catalogue().smallScene, 1);
}
