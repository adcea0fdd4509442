#include "app/MainWindow.h"
#include "MainWindowFixture.h"
#include "audio/Mixer.h"
#include "audio/SpeechEngine.h"
#include "support/Clock.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace talvora;

using talvora::testing::MainWindowFixture;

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

TEST_F(MainWindowFixture, ToolFrameRunsTheSameStepsAroundEveryWindowEvenWhenItFails)
{
    VirtualClock clock;
    Clock::setInstance(&clock);
    {
        TForm1 form(programDir, false, shell(), audio::speechEngine());
        form.show();
        form.move(300, 400);
        form.engine().PlayStopReadClick(); // the user stopped reading: a closing tool starts it again
        ASSERT_FALSE(form.engine().isReading());
        const CharacterCast::Places before = form.cast().places();

        ToolWindowStyle style;
        style.pausesReading = true;
        style.toolMode = true;
        style.mark = OpenMark::Dictation;
        style.title = Text::AboutTitle;
        struct Seen {
            bool reading = true, marked = false, toolMode = false;
            QString title;
            int leftA = 0, leftB = 0;
        } seen;
        int afterSteps = 0;
        auto window = [&](std::function<void(QDialog*)> whileOpen) {
            return ToolWindow{[&, whileOpen] {
                                  auto dialog = std::make_unique<QDialog>();
                                  QTimer::singleShot(0, dialog.get(), [&, whileOpen, d = dialog.get()] {
                                      const auto places = form.cast().places();
                                      seen = {form.engine().isReading(), form.engine().marks().dictation,
                                              form.settings().AutoHide, QApplication::applicationDisplayName(),
                                              places[0]->x(), places[1]->x()};
                                      whileOpen(d);
                                  });
                                  return dialog;
                              },
                              [](CharacterCast& cast, QDialog&) {
                                  cast.park(Speaker::A);
                                  cast.park(Speaker::B);
                              },
                              [&] { ++afterSteps; }};
        };
        auto checkClosed = [&] {
            EXPECT_FALSE(seen.reading);
            EXPECT_TRUE(seen.marked);
            EXPECT_TRUE(seen.toolMode);
            EXPECT_EQ(seen.title, tx(Text::AboutTitle));
            EXPECT_EQ(seen.leftA, CharacterCast::kParkedLeft);
            EXPECT_EQ(seen.leftB, CharacterCast::kParkedLeft);
            EXPECT_TRUE(form.engine().isReading());
            EXPECT_FALSE(form.engine().marks().dictation);
            EXPECT_FALSE(form.settings().AutoHide);
            EXPECT_EQ(form.y(), 400);
            EXPECT_EQ(form.cast().places(), before);
            EXPECT_FALSE(form.toolFrame().isOpen());
        };

        EXPECT_EQ(form.toolFrame().open(style, window([](QDialog* d) { d->accept(); })), QDialog::Accepted);
        checkClosed();
        EXPECT_EQ(afterSteps, 1);
        EXPECT_TRUE(errors.isEmpty());

        form.engine().PlayStopReadClick();
        seen = {};
        EXPECT_EQ(form.toolFrame().open(style, window([](QDialog*) { throw std::runtime_error("the tool failed"); })),
                  QDialog::Rejected);
        checkClosed();
        EXPECT_EQ(afterSteps, 2);
        EXPECT_EQ(errors, QStringList{QStringLiteral("the tool failed")});
    }
    Clock::setInstance(nullptr);
}

TEST_F(MainWindowFixture, EveryEnabledMenuItemRunsAHandlerAndAboutOpensThroughTheFrame)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    // Every command has its handler: none is offered disabled.
    const QStringList waiting = {};
    for (const QAction* a : form.menu().menu()->findChildren<QAction*>()) {
        if (MainMenu::commandOf(a) && a->isVisible()) {
            EXPECT_EQ(a->isEnabled(), !waiting.contains(a->objectName())) << a->objectName().toStdString();
        }
    }
    QTimer::singleShot(0, &form, [&form] {
        auto* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->objectName(), QStringLiteral("AboutBox"));
        EXPECT_TRUE(form.engine().isReading()); // the About box does not pause the reading
        about->close();
    });
    form.menu().item(QStringLiteral("AboutMenu"))->trigger();
    EXPECT_FALSE(form.toolFrame().isOpen());
}

TEST_F(MainWindowFixture, RepeaterOpensThroughTheFrameAndDeletesItsRecordingFile)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    QTimer::singleShot(0, &form, [&form] {
        auto* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("TForm12"));
        EXPECT_TRUE(form.engine().marks().repeater);
        EXPECT_FALSE(form.engine().isReading());
        window->close();
    });
    form.menu().item(QStringLiteral("N8"))->trigger();
    EXPECT_FALSE(form.toolFrame().isOpen());
    EXPECT_FALSE(form.engine().marks().repeater);
    EXPECT_TRUE(form.engine().isReading());
    EXPECT_FALSE(QFile::exists(programDir + tx(Text::RepeaterRecordingFile)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainWindowFixture, Mp3ExportOpensThroughTheFramePausingTheReading)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    QTimer::singleShot(0, &form, [&form] {
        auto* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("TForm16"));
        EXPECT_EQ(window->windowTitle(), tx(Text::ExportCaption));
        EXPECT_TRUE(form.engine().marks().mp3);
        EXPECT_FALSE(form.engine().isReading());
        window->close();
    });
    form.menu().item(QStringLiteral("MP31"))->trigger();
    EXPECT_FALSE(form.toolFrame().isOpen());
    EXPECT_FALSE(form.engine().marks().mp3);
    EXPECT_TRUE(form.engine().isReading());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainWindowFixture, DailyTipAtStartUpMusicAndMixer)
{
    struct Case {
        const char* name;
        const char* settings;
        bool tipShown;
        bool firstTip;
    };
    const Case cases[] = {
        {"first run, StartTip off", "StartTip=0\n", true, true},
        {"later run, StartTip off", "StartTip=0\nFirstRun=0\n%1=1\n", false, false},
        {"later run, StartTip on", "FirstRun=0\nAutoPlayMusic=1\n%1=1\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLxJS ini;
        ini.Lines = TLxJS::splitLines(u'[' + settingskeys::mainSection() + QStringLiteral("]\n")
                                      + QString::fromUtf8(c.settings).arg(settingskeys::firstExitKey()));
        ASSERT_TRUE(ini.saveToFile(programDir + tx(Text::SettingsFileName)));
        audio::mixer() = audio::Mixer();
        TForm1 form(programDir, false, shell(), audio::speechEngine());
        form.show();
        EXPECT_EQ(form.tipWindow().isVisible(), c.tipShown);
        if (c.firstTip) {
            EXPECT_EQ(form.tipWindow().tip().index(), 0);
        }
        // The default playlist; the music plays only when asked to.
        const QList<QAction*> tunes = form.menu().submenu(QStringLiteral("MusicListMenu"))->actions();
        EXPECT_EQ(tunes.size(), form.music().names().size());
        EXPECT_GE(tunes.size(), 5);
        EXPECT_EQ(form.music().isPlaying(), form.settings().AutoPlayMusic);
        EXPECT_EQ(tunes.value(0)->isChecked(), form.settings().AutoPlayMusic);
        // Recording master at its start-up level.
        EXPECT_EQ(audio::mixer().device(0).destination(1).master().volume(), 16);
        form.tipWindow().close();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
}
