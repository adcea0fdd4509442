// The skin scheme and the translucency as the main window runs them: loading at start,
// "界面方案", RandomFace, RestoreDefaults, and the opacity of the word bar and tool windows.
#include "app/Program.h"
#include "ProgramFixture.h"
#include "audio/SpeechEngine.h"
#include "reader/Skins.h"
#include "support/TLxJS.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

using namespace talvora;
using talvora::testing::ProgramFixture;

namespace {

struct SkinFixture : ProgramFixture {
    void writeSettings(const QByteArray& talvoraKeys, const QByteArray& kelmoraKeys = {})
    {
        QFile f(programDir + tx(Text::SettingsFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Talvora]\r\n" + talvoraKeys + "[Kelmora]\r\n" + kelmoraKeys);
    }
    QString sheetOf(int scheme)
    {
        const auto content = PackageFile::open(programDir + tx(Text::ContentPackageFile));
        return SkinBook::load(**content, scheme)->styleSheet;
    }
    static int markedScheme(ReaderSession& form)
    {
        for (QAction* a : form.menu().submenu(QStringLiteral("FaceMenu"))->actions())
            if (a->isChecked())
                return a->data().toInt();
        return 0;
    }
};

} // namespace

TEST_F(SkinFixture, TheSavedSchemeLoadsAtStartAndIsMarked)
{
    const struct {
        QByteArray saved;
        int loaded;
    } cases[] = {{"NFaceIndex=0\r\n", 4}, {"NFaceIndex=1\r\n", 1}, {"NFaceIndex=19\r\n", 19}, {"NFaceIndex=20\r\n", 4}, {"", 4}};
    for (const auto& c : cases) {
        writeSettings(c.saved);
        Program program(programDir, false, shell(), audio::speechEngine());
        ReaderSession& form = program.session();
        EXPECT_EQ(form.settings().NFaceIndex, c.loaded) << c.saved.constData();
        EXPECT_EQ(qApp->styleSheet(), sheetOf(c.loaded)) << c.saved.constData();
        EXPECT_EQ(markedScheme(form), c.loaded);
    }
}

TEST_F(SkinFixture, RandomFaceDrawsASchemeThatTheExitSaves)
{
    writeSettings("NFaceIndex=7\r\nRandomFace=1\r\n");
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    const int drawn = form.settings().NFaceIndex;
    ASSERT_GE(drawn, 1);
    ASSERT_LE(drawn, 19);
    EXPECT_EQ(qApp->styleSheet(), sheetOf(drawn));
    EXPECT_EQ(markedScheme(form), drawn);
    form.shutDown();
    TLxJS saved;
    ASSERT_TRUE(saved.loadFromFile(programDir + tx(Text::SettingsFileName)));
    EXPECT_TRUE(saved.Lines.contains(QStringLiteral("NFaceIndex=%1").arg(drawn)));
    EXPECT_TRUE(saved.Lines.contains(QStringLiteral("RandomFace=1")));
}

TEST_F(SkinFixture, ChoosingASchemeRestylesRefitsAndEndsRandomFace)
{
    writeSettings("RandomFace=1\r\n");
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
    QWidget tool; // an open window restyles with the bar
    tool.show();
    form.menu().submenu(QStringLiteral("FaceMenu"))->actions()[8]->trigger();
    EXPECT_EQ(form.settings().NFaceIndex, 9);
    EXPECT_FALSE(form.settings().RandomFace);
    EXPECT_EQ(markedScheme(form), 9);
    EXPECT_EQ(qApp->styleSheet(), sheetOf(9));
    EXPECT_EQ(tool.palette().color(QPalette::Window), QColor(QStringLiteral("#fbfaf4")));
    const QRect bar = program.wordBar().wordShowBar()->geometry();
    EXPECT_EQ(program.wordBar().height(), bar.y() + bar.height() + 2);

    form.restoreDefaults();
    EXPECT_EQ(form.settings().NFaceIndex, 4);
    EXPECT_EQ(markedScheme(form), 4);
    EXPECT_EQ(qApp->styleSheet(), sheetOf(4));
}

TEST_F(SkinFixture, TranslucencyOnlyWithWindowEffectsAndToolWindowsOnlyWithAGZFace)
{
    const QByteArray translucent = "MainWindowTM=1\r\nMainWindowTMV=128\r\nMenuTM=1\r\nMenuTMV=200\r\n"
                                   "HintTM=1\r\nHintTMV=150\r\nMessageWindowTM=1\r\nMessageWindowTMV=180\r\n";
    const struct {
        bool effects;
        QByteArray agzFace;
        double bar, menu, tool, toolMenu, hints, boxes;
    } cases[] = {
        {true, "AGZFace=0\r\n", 128 / 255.0, 200 / 255.0, 1.0, 1.0, 150 / 255.0, 180 / 255.0},
        {true, "AGZFace=1\r\n", 128 / 255.0, 200 / 255.0, 128 / 255.0, 200 / 255.0, 150 / 255.0, 180 / 255.0},
        {false, "AGZFace=1\r\n", 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effects);
        SCOPED_TRACE(c.agzFace.constData());
        writeSettings(translucent, c.agzFace);
        Program program(programDir, c.effects, shell(), audio::speechEngine());
        ReaderSession& form = program.session();
        EXPECT_DOUBLE_EQ(program.wordBar().windowOpacity(), c.bar);
        EXPECT_DOUBLE_EQ(form.menu().menu()->windowOpacity(), c.menu);
        EXPECT_DOUBLE_EQ(form.menu().submenu(QStringLiteral("FaceMenu"))->windowOpacity(), c.menu);
        EXPECT_DOUBLE_EQ(form.windowAlpha().hints(), c.hints);
        EXPECT_DOUBLE_EQ(form.windowAlpha().messageBoxes(), c.boxes);
        QDialog dictation;
        auto* menu = new QMenu(&dictation);
        ToolFrame::applyTranslucency(dictation, form.settings(), c.effects);
        EXPECT_DOUBLE_EQ(dictation.windowOpacity(), c.tool);
        EXPECT_DOUBLE_EQ(menu->windowOpacity(), c.toolMenu);
    }
}
