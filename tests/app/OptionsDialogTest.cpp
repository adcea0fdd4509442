// The options dialog opened from the popup menu of a real main window.
#include "app/MainWindow.h"
#include "MainWindowFixture.h"
#include "audio/SpeechEngine.h"
#include "prefs/OptionsWindow.h"
#include "support/Clock.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

struct OptionsDialog : talvora::testing::MainWindowFixture {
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
    // Runs `inside` on the open dialog, then presses `button`.
    static void whenOpen(TForm1& form, const char* button, std::function<void(OptionsWindow&)> inside)
    {
        QTimer::singleShot(0, &form, [&form, button, inside] {
            auto* w = qobject_cast<OptionsWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(form.engine().isReading());
            inside(*w);
            w->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    }
};

TEST_F(OptionsDialog, EachCommandOpensItsPageAndReadingGoesOnAfterwards)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    struct Case {
        const char* item;
        int page;
    };
    const Case cases[] = {{"SystemSetting", 1}, {"N3", 0}, {"N48", 1}, {"N56", 1}};
    for (const Case& c : cases) {
        int page = -1;
        whenOpen(form, "CancelBtn", [&page](OptionsWindow& w) { page = w.pages()->currentIndex(); });
        form.menu().item(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(page, c.page) << c.item;
        EXPECT_TRUE(form.engine().isReading()) << c.item;
    }
    int page = -1;
    whenOpen(form, "CancelBtn", [&page](OptionsWindow& w) { page = w.pages()->currentIndex(); });
    form.openTool(Tool::Options, 3); // "选项设置" of the music submenu
    EXPECT_EQ(page, 3);
}

TEST_F(OptionsDialog, DeletingTheCurrentTrackMakesTheFirstTrackCurrent)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    form.settings().MusicIndex = 1;
    whenOpen(form, "OKBtn", [](OptionsWindow& w) {
        auto* list = w.findChild<QListWidget*>("MusicList");
        ASSERT_GT(list->count(), 2);
        list->setCurrentRow(1);
        w.findChild<QPushButton*>("DelBtn")->setEnabled(true);
        w.findChild<QPushButton*>("DelBtn")->click();
    });
    form.openTool(Tool::Options, 3);
    EXPECT_EQ(form.settings().MusicIndex, 0);
}

TEST_F(OptionsDialog, AnEmptiedPlaylistIsRefilledWithTheDefaultOne)
{
    TForm1 form(programDir, false, shell(), audio::speechEngine());
    form.show();
    int defaultTracks = 0;
    whenOpen(form, "OKBtn", [&defaultTracks](OptionsWindow& w) {
        defaultTracks = w.findChild<QListWidget*>("MusicList")->count();
        w.findChild<QPushButton*>("ClsBtn")->click();
        EXPECT_EQ(w.findChild<QListWidget*>("MusicList")->count(), 0);
    });
    form.openTool(Tool::Options, 3);
    int after = -1;
    whenOpen(form, "CancelBtn", [&after](OptionsWindow& w) { after = w.findChild<QListWidget*>("MusicList")->count(); });
    form.openTool(Tool::Options, 3);
    EXPECT_GT(defaultTracks, 0);
    EXPECT_EQ(after, defaultTracks);
}

} // namespace
