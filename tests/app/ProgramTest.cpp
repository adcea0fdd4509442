#include "app/Program.h"
#include "ProgramFixture.h"
#include "audio/Mixer.h"
#include "audio/SpeechEngine.h"
#include "package/ContentPassword.h"
#include "support/Clock.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "tools/tip/TipWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace talvora;

using talvora::testing::ProgramFixture;

namespace {

TipWindow* tip(ReaderSession& session)
{
    return static_cast<TipWindow*>(session.modelessWindow(QStringLiteral("tip")));
}

} // namespace

TEST_F(ProgramFixture, BorderlessTopMostWordBarWithoutTaskbarEntry)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    const Qt::WindowFlags flags = program.wordBar().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    for (const char* name : {"WordShowBar", "EnglishWord", "ChineseWord", "SceneContent"})
        EXPECT_NE(program.wordBar().findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The restored scene's title stands on the bar until the first sentence.
    EXPECT_FALSE(program.wordBar().sceneContent()->text().isEmpty());
    program.wordBar().show();
    EXPECT_EQ(program.wordBar().windowTitle(), tx(Text::MainWindowCaption));
    EXPECT_FALSE(program.wordBar().englishWord()->text().isEmpty()); // the first sentence is shown at once
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ProgramFixture, ClosingThePopupMenuFreesTheBar)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), program.wordBar().mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&program.wordBar(), &rightClick);
    ASSERT_TRUE(form.menu().menu()->isVisible());
    EXPECT_TRUE(program.wordBar().dragging);
    form.menu().menu()->hide(); // Escape, or a click beside the menu
    EXPECT_FALSE(program.wordBar().dragging);
}

TEST_F(ProgramFixture, SettingsReachTheFileOnlyAtNormalExit)
{
    const QString settingsFile = programDir + tx(Text::SettingsFileName);
    {
        Program program(programDir, false, shell(), audio::speechEngine());
        ReaderSession& form = program.session();
        form.settings().AgentRepeat = 4;
        program.wordBar().show();
    } // destroyed without the exit steps, as after a crash
    EXPECT_FALSE(QFile::exists(settingsFile));

    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    form.settings().AgentRepeat = 4;
    program.wordBar().show();
    QAction* exit = form.menu().item(QStringLiteral("ExitMenu"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("退出(&X)"));
    exit->trigger();
    EXPECT_FALSE(program.wordBar().isVisible());
    form.shutDown();
    TLxJS text;
    ASSERT_TRUE(text.loadFromFile(settingsFile));
    EXPECT_TRUE(text.Lines.contains(QStringLiteral("AgentRepeat=4")));
    EXPECT_TRUE(text.Lines.contains(QStringLiteral("FirstRun=0")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    TLxJS names;
    ASSERT_TRUE(names.loadFromFile(programDir + tx(Text::PlaylistNamesFile)));
    EXPECT_GE(names.Lines.size(), 5);
}

// Each part hears the keys it owns: the reading timer its interval, the bar its lines, the
// cast its speed tag, the menu its check marks.
// A new tool is its declaration: the menu gains its item, the frame opens it with its style
// and hands it the characters' events, and `--open` finds it by its id.
TEST_F(ProgramFixture, ADeclaredToolOpensFromItsMenuItemAndByItsId)
{
    CharacterEventSink notesEvents;
    ToolDeclaration notes;
    notes.id = QStringLiteral("notes");
    notes.menuItems = {QStringLiteral("NotesMenu")};
    notes.menuCaption = QStringLiteral("学习笔记");
    notes.style.pausesReading = true;
    notes.factory = [&notesEvents](const ToolContext& c, int page) {
        ToolWindow w;
        w.create = [&c, page]() -> std::unique_ptr<QDialog> {
            auto window = std::make_unique<QDialog>(&c.bar);
            window->setObjectName(QStringLiteral("NotesWindow"));
            window->setProperty("page", page);
            return window;
        };
        w.events = [&notesEvents](QDialog&) { return &notesEvents; };
        return w;
    };
    ToolRegistry tools;
    tools.add(notes);
    EXPECT_EQ(tools.ids(), QStringList{QStringLiteral("notes")});

    UserFiles files(programDir);
    SettingsStore settingsFile(files, false);
    auto content = PackageFile::open(programDir + tx(Text::ContentPackageFile),
                                     package::effectiveContentPassword(std::nullopt));
    ASSERT_TRUE(content);
    ReaderSession session({files, settingsFile, settingsFile.load([] { return 4; }), std::move(content).value(), false,
                           shell(), audio::speechEngine(), tools, {}});
    session.wordBar().show();
    QAction* item = session.menu().item(QStringLiteral("NotesMenu"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("学习笔记"));
    EXPECT_TRUE(item->isEnabled());
    // Among the study tools: before the separator that ends them.
    const QList<QAction*> top = session.menu().menu()->actions();
    EXPECT_EQ(top.indexOf(item) + 1, top.indexOf(session.menu().item(QStringLiteral("N15"))));

    int opened = 0;
    auto whileOpen = [&] {
        auto* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("NotesWindow"));
        EXPECT_FALSE(session.engine().isReading());
        EXPECT_EQ(session.engine().eventSink(), &notesEvents);
        EXPECT_FALSE(session.openTool(QStringLiteral("notes"))); // one tool window at a time
        ++opened;
        window->close();
    };
    QTimer::singleShot(0, &session, whileOpen);
    item->trigger();
    QTimer::singleShot(0, &session, whileOpen);
    EXPECT_TRUE(session.openTool(QStringLiteral("notes")));
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(session.engine().isReading());
    EXPECT_EQ(session.engine().eventSink(), nullptr);
    EXPECT_FALSE(session.openTool(QStringLiteral("nothing")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The popup menu closes before its item runs, and closing it lays the bar out: reading stopped
// from the menu starts again from the menu.
TEST_F(ProgramFixture, ReadingStoppedFromTheMenuStartsAgainFromTheMenu)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
    QAction* item = form.menu().item(QStringLiteral("PlayStopRead"));
    auto choose = [&] {
        program.wordBar().dragging = true;
        emit form.menu().menu()->aboutToHide();
        item->trigger();
    };
    choose();
    EXPECT_FALSE(form.engine().isReading());
    EXPECT_EQ(item->text(), tx(Text::PlayStopReadStartCaption));
    choose();
    EXPECT_TRUE(form.engine().isReading());
    EXPECT_EQ(item->text(), tx(Text::MenuPlayStopRead));
}

TEST_F(ProgramFixture, ChangedSettingsReachThePartsThatOwnThem)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
    Settings edited = form.settings();
    edited.AgentInterval = 5000;
    edited.AutoShowCWord = false;
    edited.AgentSuDu = 4;
    edited.MusicIndex = 3; // the program's own state: not the dialog's to change
    form.changeSettings(edited);
    EXPECT_EQ(form.engine().readTimer()->interval(), 5000);
    EXPECT_FALSE(program.wordBar().chineseWord()->isVisibleTo(&program.wordBar()));
    EXPECT_EQ(form.cast().speedTag(), tx(Text::SpeedTags).split(u'|').value(4));
    EXPECT_TRUE(form.menu().item(QStringLiteral("N30"))->isChecked());
    EXPECT_NE(form.settings().MusicIndex, 3);
}

TEST_F(ProgramFixture, RestoreDefaultsKeepsTheSceneAndStartTip)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
    form.settings().StartTip = false;
    form.settings().AgentRepeat = 5;
    form.catalogue().selectSmallScene(2, 1);
    form.restoreDefaults();
    EXPECT_EQ(form.settings().AgentRepeat, 1);
    EXPECT_FALSE(form.settings().StartTip);
    EXPECT_EQ(form.catalogue().bigScene, 2);
    EXPECT_EQ(form.catalogue().smallScene, 1);
}

TEST_F(ProgramFixture, ToolFrameRunsTheSameStepsAroundEveryWindowEvenWhenItFails)
{
    VirtualClock clock;
    Clock::setInstance(&clock);
    {
        Program program(programDir, false, shell(), audio::speechEngine());
        ReaderSession& form = program.session();
        program.wordBar().show();
        program.wordBar().move(300, 400);
        form.engine().PlayStopReadClick(); // the user stopped reading: a closing tool starts it again
        ASSERT_FALSE(form.engine().isReading());
        const CharacterCast::Places before = form.cast().places();

        ToolWindowStyle style;
        style.pausesReading = true;
        style.toolMode = true;
        style.holdsCharacters = true;
        style.title = Text::AboutTitle;
        CharacterEventSink sink;
        struct Seen {
            bool reading = true, marked = false, eventsToTool = false, toolMode = false;
            QString title, displayName;
            int leftA = 0, leftB = 0;
        } seen;
        int afterSteps = 0;
        auto window = [&](std::function<void(QDialog*)> whileOpen) {
            return ToolWindow{[&, whileOpen] {
                                  auto dialog = std::make_unique<QDialog>();
                                  QTimer::singleShot(0, dialog.get(), [&, whileOpen, d = dialog.get()] {
                                      const auto places = form.cast().places();
                                      seen = {form.engine().isReading(), form.toolFrame().holdsCharacters(),
                                              form.engine().eventSink() == &sink, form.settings().AutoHide, program.wordBar().windowTitle(),
                                              QApplication::applicationDisplayName(),
                                              places[0]->x(), places[1]->x()};
                                      whileOpen(d);
                                  });
                                  return dialog;
                              },
                              [](CharacterCast& cast, QDialog&) {
                                  cast.park(Speaker::A);
                                  cast.park(Speaker::B);
                              },
                              [&] { ++afterSteps; },
                              [&](QDialog&) { return &sink; }};
        };
        auto checkClosed = [&] {
            EXPECT_FALSE(seen.reading);
            EXPECT_TRUE(seen.marked);
            EXPECT_TRUE(seen.eventsToTool);
            EXPECT_TRUE(seen.toolMode);
            EXPECT_EQ(seen.title, tx(Text::AboutTitle));
            // A display name of its own Qt would add after every window's title ("打印预览 —
            // 整篇朗读"); unset, it is the application's name.
            EXPECT_EQ(seen.displayName, QApplication::applicationName());
            EXPECT_EQ(program.wordBar().windowTitle(), tx(Text::MainWindowCaption));
            EXPECT_EQ(seen.leftA, CharacterCast::kParkedLeft);
            EXPECT_EQ(seen.leftB, CharacterCast::kParkedLeft);
            EXPECT_TRUE(form.engine().isReading());
            EXPECT_FALSE(form.toolFrame().holdsCharacters());
            EXPECT_EQ(form.engine().eventSink(), nullptr);
            EXPECT_FALSE(form.settings().AutoHide);
            EXPECT_EQ(program.wordBar().y(), 400);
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

TEST_F(ProgramFixture, EveryEnabledMenuItemRunsAHandlerAndAboutOpensThroughTheFrame)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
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

TEST_F(ProgramFixture, RepeaterOpensThroughTheFrameAndDeletesItsRecordingFile)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
    QTimer::singleShot(0, &form, [&form] {
        auto* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("TForm12"));
        EXPECT_NE(form.engine().eventSink(), nullptr);
        EXPECT_FALSE(form.engine().isReading());
        window->close();
    });
    form.menu().item(QStringLiteral("N8"))->trigger();
    EXPECT_FALSE(form.toolFrame().isOpen());
    EXPECT_EQ(form.engine().eventSink(), nullptr);
    EXPECT_TRUE(form.engine().isReading());
    EXPECT_FALSE(QFile::exists(programDir + tx(Text::RepeaterRecordingFile)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ProgramFixture, Mp3ExportOpensThroughTheFramePausingTheReading)
{
    Program program(programDir, false, shell(), audio::speechEngine());
    ReaderSession& form = program.session();
    program.wordBar().show();
    QTimer::singleShot(0, &form, [&form] {
        auto* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("TForm16"));
        EXPECT_EQ(window->windowTitle(), tx(Text::ExportCaption));
        EXPECT_NE(form.engine().eventSink(), nullptr);
        EXPECT_FALSE(form.engine().isReading());
        window->close();
    });
    form.menu().item(QStringLiteral("MP31"))->trigger();
    EXPECT_FALSE(form.toolFrame().isOpen());
    EXPECT_EQ(form.engine().eventSink(), nullptr);
    EXPECT_TRUE(form.engine().isReading());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ProgramFixture, DailyTipAtStartUpMusicAndMixer)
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
        Program program(programDir, false, shell(), audio::speechEngine());
        ReaderSession& form = program.session();
        program.wordBar().show();
        EXPECT_EQ((tip(form) && tip(form)->isVisible()), c.tipShown);
        if (c.firstTip) {
            EXPECT_EQ(tip(form)->tip().index(), 0);
        }
        // The default playlist; the music plays only when asked to.
        const QList<QAction*> tunes = form.menu().submenu(QStringLiteral("MusicListMenu"))->actions();
        EXPECT_EQ(tunes.size(), form.music().names().size());
        EXPECT_GE(tunes.size(), 5);
        EXPECT_EQ(form.music().isPlaying(), form.settings().AutoPlayMusic);
        EXPECT_EQ(tunes.value(0)->isChecked(), form.settings().AutoPlayMusic);
        // Recording master at its start-up level.
        EXPECT_EQ(audio::mixer().device(0).destination(1).master().volume(), 16);
        if (tip(form))
            tip(form)->close();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
}
