#include "app/MainWindow.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

TForm1::Shell quietShell(QStringList* errors)
{
    return {[](const QString&) {}, [errors](const QString& m) { errors->append(m); }};
}

} // namespace

TEST(MainWindow, BorderlessTopMostWordBarWithoutTaskbarEntry)
{
    QTemporaryDir dir;
    QStringList errors;
    TForm1 form(dir.path() + u'/', false, quietShell(&errors));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(form.size(), QSize(503, 93));
    for (const char* name : {"WordShowBar", "EnglishWord", "ChineseWord", "SceneContent"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    form.show();
    EXPECT_EQ(form.windowTitle(), tx(Text::MainWindowCaption));
}

TEST(MainWindow, SettingsReachTheFileOnlyAtNormalExit)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(tx(Text::SettingsFileName));
    QStringList errors;
    {
        TForm1 form(dir.path() + u'/', false, quietShell(&errors));
        form.settings().AgentRepeat = 4;
        form.show();
    } // destroyed without the exit steps, as after a crash
    EXPECT_FALSE(QFile::exists(settingsFile));

    TForm1 form(dir.path() + u'/', false, quietShell(&errors));
    form.settings().AgentRepeat = 4;
    form.show();
    QAction* exit = form.popupMenu()->findChild<QAction*>(QStringLiteral("ExitMenu"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("退出(&X)"));
    exit->trigger();
    EXPECT_FALSE(form.isVisible());
    form.FormDestroy();
    TLxJS text;
    ASSERT_TRUE(text.loadFromFile(settingsFile));
    EXPECT_TRUE(text.Lines.contains(QStringLiteral("AgentRepeat=4")));
    EXPECT_TRUE(errors.isEmpty());
}
